/*
 * Runs the card request of the holder on screen and reflects the result on that holder's button.
 * Every database step goes through run(), which turns a DbError into a message and false, so each
 * caller just returns on false. request() passes choose() to a CardRequest as the step that asks
 * for the card type and the confirmation. From the outcome it updates the caption, emits
 * countsChanged, shows a message and may print the provisional card. The type dialog is created on
 * first use and kept, so printProvisional still reads the member's last chosen type.
 */
#include "ui/carddesk.h"

#include <QDate>
#include <QPushButton>

#include "app/datamodule.h"
#include "cards/link.h"
#include "cards/provisional.h"
#include "db/database.h"
#include "printing/render/cardprint.h"
#include "ui/carddialogs.h"
#include "ui/pdfpreview.h"

namespace c = qv::cards;

CardDesk::CardDesk(qv::TDM& dm, qv::Dialogs& dialogs, QWidget* window)
    : QObject(window), dm_(dm), dialogs_(dialogs), window_(window)
{
}

// Also returns false when dm_.run itself reports the work as not done.
bool CardDesk::run(const std::function<void()>& work)
{
    try {
        return dm_.run(work);
    } catch (const qv::db::DbError& e) {
        dialogs_.message(qv::failureMessage(e));
        return false;
    }
}

CardTypeDialog* CardDesk::typeDialog()
{
    // Parented to window_, so it lives as long as the window and keeps its selection between
    // requests.
    if (!typeDialog_)
        typeDialog_ = new CardTypeDialog(window_);
    return typeDialog_;
}

void CardDesk::showCaption(QPushButton* button, const c::Caption& caption)
{
    button->setText(caption.text);
    if (caption.deliveredPicture) {
        // Works out the icon width from the button. A button wider than 24 px uses width minus 12,
        // capped at 96: 200 gives 96 and 60 gives 48. Otherwise 72 is used. The icon size is then
        // taken from the image itself.
        const QSize size(button->width() > 24 ? qMin(button->width() - 12, 96) : 72, 0);
        const QImage img = c::deliveredCard(size.width());
        button->setIcon(QIcon(QPixmap::fromImage(img)));
        button->setIconSize(img.size());
    } else {
        // Clears the icon so a delivered picture from an earlier holder does not stay on the
        // button.
        button->setIcon(QIcon());
    }
}

void CardDesk::showState(c::Holder kind, int id, QPushButton* button)
{
    std::optional<int> status;
    // With id 0 nothing is read and status stays empty, which gives the "Pedir Cartão" caption. A
    // failed read leaves the button as it was.
    if (id != 0 && !run([&] { status = c::cardStatus(dm_.db(), dm_.session, kind, id); }))
        return;
    showCaption(button, c::stateCaption(kind, status));
}

std::optional<c::Choice> CardDesk::choose(const c::RequestInput& in)
{
    const QDate today = QDate::currentDate();
    std::optional<c::CardData> card;
    // A failed read or a holder with no card data ends the choice with nothing.
    if (!run([&] { card = c::cardData(dm_.db(), dm_.session, in.kind, in.id, today); }) || !card)
        return std::nullopt;
    QString escolhido = c::texts(in.kind).escolhido;
    // Holders other than members keep type 1 and the holder's own confirmation text.
    int tipo = 1;
    if (in.kind == c::Holder::Member) {
        CardTypeDialog* types = typeDialog();
        if (types->exec() != QDialog::Accepted)
            return std::nullopt;
        tipo = types->current();
        // The age is checked against today. On refusal the selection goes back to 1, so the next
        // opening starts on "Padrão".
        if (const std::optional<QString> tooYoung = c::checkAge(tipo, card->nascimento, today)) {
            dialogs_.message(*tooYoung);
            types->setCurrent(1);
            return std::nullopt;
        }
        // The confirmation then shows the chosen type's text instead of the holder's default.
        escolhido = c::cardType(tipo)->confirmed;
    }
    CardConfirmDialog confirm(*card, escolhido, dialogs_, window_);
    if (confirm.exec() != QDialog::Accepted) {
        // A card refused as wrong starts again from "Padrão".
        if (confirm.refused() && in.kind == c::Holder::Member)
            typeDialog()->setCurrent(1);
        return std::nullopt;
    }
    // The type and the clerk's answer on printing the provisional card, as set by the confirmation
    // dialog.
    return c::Choice{tipo, confirm.provisional()};
}

void CardDesk::request(const c::RequestInput& in, QPushButton* button)
{
    // choose is only handed over as a callback; CardRequest decides whether and when to call it.
    c::CardRequest action(dm_.session, dialogs_, in, [&] { return choose(in); });
    // On failure nothing on screen changes, and no message or print follows.
    if (!run([&] { action.run(dm_.db()); }))
        return;
    const c::RequestOutcome& r = action.outcome();
    if (r.caption)
        showCaption(button, *r.caption);
    if (r.countsChanged)
        emit countsChanged();
    if (!r.message.isEmpty())
        dialogs_.message(r.message);
    // Printing comes last, after the message has been shown.
    if (r.printProvisional)
        printProvisional(in.kind, in.id);
}

void CardDesk::printProvisional(c::Holder kind, int id)
{
    const QDate today = QDate::currentDate();
    std::optional<c::CardData> card;
    if (!run([&] { card = c::cardData(dm_.db(), dm_.session, kind, id, today); }) || !card)
        return;
    // Without a configured link, no PDF is made; only the message is shown.
    const std::optional<QString> link = c::link(c::CardSettings::read(), card->linkId, card->linkKind);
    if (!link) {
        dialogs_.message(c::kLinkNotConfigured);
        return;
    }
    // The travel layout is used only for a member whose type dialog currently holds kViagem. If
    // the dialog is created here, its current() is still 1.
    const bool viagem = kind == c::Holder::Member && typeDialog()->current() == c::kViagem;
    const QByteArray pdf = c::provisionalPdf(*card, viagem, today, *link);
    // Modal: returns when the preview is closed.
    PdfPreview preview(pdf, QStringLiteral("Provisorio"), dialogs_, window_);
    preview.exec();
}
