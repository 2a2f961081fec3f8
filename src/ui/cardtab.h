#pragma once
// The "Carteirinha/Ficha de Sócio" page: the member search over its own
// list (qryConsulta3), the name of the member the card and sheet prints
// are for, beside "Nome do Sócio:", and the two prints with the sheet's
// options. Both print the member under this search's cursor, not the one
// loaded on the member record.

#include <QWidget>

class QCheckBox;
class QLabel;
class QListWidget;
class SearchBlock;

namespace qv {
class TDM;
}

class CardTab : public QWidget {
    Q_OBJECT
public:
    explicit CardTab(qv::TDM& dm, QWidget* parent = nullptr);

    // Each time the page is shown: the list again, the cursor kept.
    // Throws db::DbError.
    // Takes the member list the members tab holds (no read of the server).
    void enter(const SearchBlock& members);
    SearchBlock* search() const { return busca_; }
    // The member the prints are for: the one under the search's cursor.
    int idSocio() const;

    // "Imprimir Carteirinha" and "Imprimir Ficha".
    void imprimirCarteirinha();
    void imprimirFicha();

private:
    qv::TDM& dm_;
    SearchBlock* busca_;
    QLabel* nome_;
    QListWidget* opcoes_;
    QCheckBox* rodape_;
};
