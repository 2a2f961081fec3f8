#pragma once
// "Pedir Cartão" of the three holders on screen: the request with its
// dialogs, the state shown on the holder's button, and the provisional
// card in the preview. A screen with a holder's button makes one and calls
// request() on a click and showState() whenever another holder comes on
// screen.

#include <QObject>
#include <optional>

#include "cards/requests.h"

class CardTypeDialog;
class QPushButton;
class QWidget;

namespace qv {
class Dialogs;
class TDM;
}

class CardDesk : public QObject {
    Q_OBJECT
public:
    CardDesk(qv::TDM& dm, qv::Dialogs& dialogs, QWidget* window);

    // The request of the holder, its dialogs, then its outcome on `button`
    // (and the provisional card when asked for).
    void request(const qv::cards::RequestInput& in, QPushButton* button);
    // The holder's stored state on `button`; id 0: "Pedir Cartão".
    void showState(qv::cards::Holder kind, int id, QPushButton* button);
    static void showCaption(QPushButton* button, const qv::cards::Caption& caption);
    // "Provisorio" of the holder (the member's own id, the dependent's, the
    // collaborator's) in the report preview. A member's layout follows the
    // type dialog's current choice.
    void printProvisional(qv::cards::Holder kind, int id);
    // "Cartão do Associado", one for the run.
    CardTypeDialog* typeDialog();

signals:
    // A member's or collaborator's request was read or written: the counts
    // of "Informações" are to be read again.
    void countsChanged();

private:
    std::optional<qv::cards::Choice> choose(const qv::cards::RequestInput& in);
    bool run(const std::function<void()>& work);

    qv::TDM& dm_;
    qv::Dialogs& dialogs_;
    QWidget* window_;
    CardTypeDialog* typeDialog_ = nullptr;
};
