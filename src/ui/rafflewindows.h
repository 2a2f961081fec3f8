#pragma once
// The two "Impressão de Cartelas" windows: a member's (opened by "Imprimir
// Termo" of the member record) with "Sócio Balcão", "Sindical" and
// "Termo", and a collaborator's (behind "Sorteio" of the collaborators'
// window) with its one card. Each issues, reprints or cancels the cards,
// prints the consent term and the list of cards; the documents go to the
// print preview after the write.

#include <QByteArray>
#include <QDate>
#include <QDialog>

class QCheckBox;

namespace qv {
class Dialogs;
class TDM;
}

namespace qv::ui {

// The print preview of one document, offered for saving as `title`.pdf.
void previewDocument(const QByteArray& pdf, const QString& title, Dialogs& dialogs, QWidget* parent);
// "Relação cartelas": the union's members' list of cards.
void printMemberRaffleList(TDM& dm, QWidget* parent);

class RaffleDialog : public QDialog {
    Q_OBJECT
public:
    RaffleDialog(TDM& dm, int idSocio, QWidget* parent = nullptr);

private:
    void imprimirCartelas();
    void imprimirTermo();

    TDM& dm_;
    int idSocio_;
    QCheckBox* balcao_;
    QCheckBox* sindical_;
    QCheckBox* termo_;
};

class StaffRaffleDialog : public QDialog {
    Q_OBJECT
public:
    StaffRaffleDialog(TDM& dm, int idFunc, QWidget* parent = nullptr);

    // "Sorteio": the date gate and the collaborator's data, each refusal
    // told; then the window, modal. `today` is the workstation's date.
    static void open(TDM& dm, int idFunc, QWidget* parent, const QDate& today = QDate::currentDate());

private:
    void imprimirCartela();
    void imprimirTermo();
    void imprimirRelacao();

    TDM& dm_;
    int idFunc_;
};

}  // namespace qv::ui
