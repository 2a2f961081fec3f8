#pragma once
// The windows of a card request: the card-type dialog "Cartão do
// Associado", the confirmation "Verifique os Dados!" and the window of a
// member's verification link.

#include <QDialog>

#include "cards/provisional.h"

class QButtonGroup;
class QLabel;

namespace qv {
class Dialogs;
}

// "Cartão do Associado": six card models, one always chosen ("Padrão" at
// first). One for the run: the provisional card of a member follows its
// current choice.
class CardTypeDialog : public QDialog {
    Q_OBJECT
public:
    explicit CardTypeDialog(QWidget* parent = nullptr);
    // The choice now (1 to 6).
    int current() const;
    void setCurrent(int tipo);
};

// "Verifique os Dados!": the holder's data laid on a card picture, with
// the chosen type's text. "Informações corretas. Confirmar cartão!" asks
// whether to print a provisional card, then accepts; "Encontrei
// problemas. Cancelar cartão!", Esc and the close box reject.
class CardConfirmDialog : public QDialog {
    Q_OBJECT
public:
    CardConfirmDialog(const qv::cards::CardData& card, const QString& escolhido, qv::Dialogs& dialogs,
                      QWidget* parent = nullptr);
    bool provisional() const { return provisional_; }
    // Refused by "Encontrei problemas. Cancelar cartão!" or Esc, as against
    // the close box: only a refusal clears the type chosen before.
    bool refused() const { return refused_; }

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    bool provisional_ = false;
    bool refused_ = false;
};

// The link of a member's card: its QR symbol above, its text below.
class CardLinkDialog : public QDialog {
    Q_OBJECT
public:
    CardLinkDialog(const QString& link, QWidget* parent = nullptr);
};
