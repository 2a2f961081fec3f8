/*
 * Builds the two raffle-card windows, one for a member and one for a collaborator, plus the free
 * functions that preview a PDF and print the members' list of cards. Every database step runs
 * inside runReported and reads the holder and the union's heading along with it; nothing is
 * previewed when runReported returns false. Issuing goes through r::issueCards, and reportIssue
 * then turns the result into messages and previews. A successful issue closes the window with
 * accept(), while a refusal keeps it open. StaffRaffleDialog::open checks the date and the
 * collaborator before the window is built.
 */
#include "ui/rafflewindows.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/datamodule.h"
#include "app/dialogs.h"
#include "printing/raffledocs.h"
#include "printing/render/pdfrender.h"
#include "raffle/raffle.h"
#include "ui/look.h"
#include "ui/operation.h"
#include "ui/pdfpreview.h"

namespace qv::ui {

namespace r = qv::raffle;
namespace pr = qv::printing;

namespace {

// Shared look for the windows' buttons: a fixed object name and a 30-pixel minimum height.
QPushButton* button(const QString& text, const char* name, QWidget* parent)
{
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QLatin1String(name));
    b->setMinimumHeight(30);
    return b;
}

// What an issue tells the user before its documents: the refusal, or the
// notices; then the holder's documents, or that he is gone. False when
// the window stays open.
template <class Holder, class Print>
bool reportIssue(TDM& dm, const r::IssueResult& result, const std::optional<Holder>& holder, Print print)
{
    // A refused issue shows only its message; the previews are skipped.
    if (!result.ok) {
        dm.dialogs().message(result.message);
        return false;
    }
    // Notices come before the documents, each in its own box.
    for (const QString& notice : result.notices)
        dm.dialogs().message(notice);
    if (holder)
        print(*holder);
    else
        dm.dialogs().message(r::kHolderGone);
    return true;
}

}  // namespace

void previewDocument(const QByteArray& pdf, const QString& title, Dialogs& dialogs, QWidget* parent)
{
    // An empty PDF means rendering failed, so a message is shown instead of an empty preview.
    if (pdf.isEmpty()) {
        dialogs.message(QStringLiteral("Não foi possível gerar o documento."));
        return;
    }
    PdfPreview preview(pdf, title, dialogs, parent);
    // Modal: the caller continues only after the preview closes, so several previews run one after
    // another.
    preview.exec();
}

void printMemberRaffleList(TDM& dm, QWidget* parent)
{
    QList<r::MemberListRow> rows;
    pr::UnionHeader header;
    // The rows and the heading are read in one call, so both come from the same attempt.
    if (!runReported(dm, [&] {
            rows = r::memberList(dm.db(), dm.session);
            header = pr::loadUnionHeader(dm.db(), dm.session.codStr);
        }))
        return;
    previewDocument(report::renderPdf(pr::rpListaCartelas(), pr::memberListData(header, rows)),
                    pr::kListaCartelasTitle, dm.dialogs(), parent);
}

RaffleDialog::RaffleDialog(TDM& dm, int idSocio, QWidget* parent) : QDialog(parent), dm_(dm), idSocio_(idSocio)
{
    setObjectName(QStringLiteral("TfSorteio"));
    setWindowTitle(r::kWindowTitle);
    auto* box = new QVBoxLayout(this);
    auto* tipo = new QGroupBox(QStringLiteral("Tipo da Cartela"), this);
    tipo->setObjectName(QStringLiteral("grpTipoCartela"));
    auto* t = new QVBoxLayout(tipo);
    balcao_ = new QCheckBox(QStringLiteral("Sócio Balcão"), tipo);
    balcao_->setObjectName(QStringLiteral("chkSocioBalcao"));
    sindical_ = new QCheckBox(QStringLiteral("Sindical"), tipo);
    sindical_->setObjectName(QStringLiteral("chkSindical"));
    t->addWidget(balcao_);
    t->addWidget(sindical_);
    box->addWidget(tipo);
    termo_ = new QCheckBox(QStringLiteral("Termo"), this);
    termo_->setObjectName(QStringLiteral("chkTermo"));
    // Ticked by default: unless the operator unticks it, the issue includes the consent term.
    termo_->setChecked(true);
    box->addWidget(termo_);
    auto* cartelas = button(QStringLiteral("Imprimir/Cancelar Cartela(s)"), "btnImprimirCartelas", this);
    auto* termo = button(QStringLiteral("Imprimir o Termo de Consentimento de Dados Pessoais"), "btnTermoConsentimento", this);
    auto* relacao = button(QStringLiteral("Imprimir relação de cartelas"), "btnRelacaoCartelas", this);
    box->addWidget(cartelas);
    box->addWidget(termo);
    box->addWidget(relacao);
    connect(cartelas, &QPushButton::clicked, this, &RaffleDialog::imprimirCartelas);
    connect(termo, &QPushButton::clicked, this, &RaffleDialog::imprimirTermo);
    // The list needs no member, so the free function is reused with this window as the preview's
    // parent.
    connect(relacao, &QPushButton::clicked, this, [this] { printMemberRaffleList(dm_, this); });
    fitToScreen(this, QSize(420, 300));
}

void RaffleDialog::imprimirCartelas()
{
    const WriteToken token;               // one issue, however often the link drops
    ActionDialogs asked(dm_.dialogs());   // and each question asked once
    // The second member is false here and true in the collaborator's issue.
    const r::IssueInput in{idSocio_, false, balcao_->isChecked(), sindical_->isChecked(), termo_->isChecked()};
    r::IssueResult result;
    std::optional<r::MemberHolder> holder;
    pr::UnionHeader header;
    if (!runReported(dm_, [&] {
            // The holder and the heading are read only after a successful issue, in the same run,
            // so the documents reflect what was just written.
            result = r::issueCards(dm_.db(), dm_.session, asked, in, token);
            if (result.ok) {
                holder = r::loadMemberHolder(dm_.db(), dm_.session, idSocio_);
                header = pr::loadUnionHeader(dm_.db(), dm_.session.codStr);
            }
        }))
        return;
    const bool done = reportIssue(dm_, result, holder, [&](const r::MemberHolder& h) {
        // The term is previewed only when the result says one goes with this issue; the cards only
        // when some were issued.
        if (result.termo)
            previewDocument(report::renderPdf(pr::rpTermoConsentimento(),
                                              pr::memberTermData(header, h, dm_.session.sindicato, QDate::currentDate())),
                            pr::termoTitle(h.nome), dm_.dialogs(), this);
        if (!result.cards.isEmpty())
            previewDocument(report::renderPdf(pr::rpCartelas(), pr::memberCardsData(header, h, result.cards)),
                            pr::cartelaTitle(h.nome), dm_.dialogs(), this);
    });
    if (!done)
        return;
    // Reached only when reportIssue returned true, including when the holder vanished after the
    // issue.
    accept();
}

void RaffleDialog::imprimirTermo()
{
    std::optional<r::MemberHolder> holder;
    pr::UnionHeader header;
    if (!runReported(dm_, [&] {
            holder = r::loadMemberHolder(dm_.db(), dm_.session, idSocio_);
            header = pr::loadUnionHeader(dm_.db(), dm_.session.codStr);
        }))
        return;
    // The member may have been removed since the window opened.
    if (!holder) {
        dm_.dialogs().message(r::kHolderGone);
        return;
    }
    previewDocument(report::renderPdf(pr::rpTermoConsentimento(), pr::memberTermData(header, *holder, dm_.session.sindicato,
                                                                         QDate::currentDate())),
                    pr::termoTitle(holder->nome), dm_.dialogs(), this);
}

StaffRaffleDialog::StaffRaffleDialog(TDM& dm, int idFunc, QWidget* parent) : QDialog(parent), dm_(dm), idFunc_(idFunc)
{
    setObjectName(QStringLiteral("TfSorteioF"));
    setWindowTitle(r::kWindowTitle);
    auto* box = new QVBoxLayout(this);
    // The term always goes with the card: its box stays ticked and hidden.
    auto* termo = new QCheckBox(QStringLiteral("Termo"), this);
    termo->setObjectName(QStringLiteral("chkTermoF"));
    termo->setChecked(true);
    // Kept ticked and never shown, so the operator cannot turn the term off here.
    termo->setVisible(false);
    auto* cartela = button(QStringLiteral("Imprimir Cartela"), "btnImprimirCartela", this);
    auto* soTermo =
        button(QStringLiteral("Imprimir somente o Termo de Consentimento de Dados Pessoais"), "btnImprimirTermoF", this);
    auto* relacao = button(QStringLiteral("Imprimir relação de cartelas"), "btnRelacaoCartelasF", this);
    box->addWidget(cartela);
    box->addWidget(soTermo);
    box->addWidget(relacao);
    connect(cartela, &QPushButton::clicked, this, &StaffRaffleDialog::imprimirCartela);
    connect(soTermo, &QPushButton::clicked, this, &StaffRaffleDialog::imprimirTermo);
    connect(relacao, &QPushButton::clicked, this, &StaffRaffleDialog::imprimirRelacao);
    fitToScreen(this, QSize(440, 180));
}

void StaffRaffleDialog::open(TDM& dm, int idFunc, QWidget* parent, const QDate& today)
{
    // The date gate stops before anything crosses the link.
    if (today < r::kStaffFrom) {
        dm.dialogs().message(r::kStaffNotYet);
        return;
    }
    std::optional<r::StaffHolder> f;
    if (!runReported(dm, [&] { f = r::loadStaffHolder(dm.db(), dm.session, idFunc); }))
        return;
    if (!f) {
        dm.dialogs().message(r::kHolderGone);
        return;
    }
    // staffRefusal checks the loaded collaborator against `today`; any refusal text is shown and
    // the window is not opened.
    if (const std::optional<QString> refusal = r::staffRefusal(*f, today)) {
        dm.dialogs().message(*refusal);
        return;
    }
    StaffRaffleDialog dialog(dm, idFunc, parent);
    // Modal and on the stack: open returns when the window is closed.
    dialog.exec();
}

void StaffRaffleDialog::imprimirCartela()
{
    const WriteToken token;
    ActionDialogs asked(dm_.dialogs());
    r::IssueResult result;
    std::optional<r::StaffHolder> holder;
    pr::UnionHeader header;
    if (!runReported(dm_, [&] {
            // The collaborator's issue passes only the id and true; the remaining IssueInput
            // members are left unset.
            result = r::issueCards(dm_.db(), dm_.session, asked, r::IssueInput{idFunc_, true}, token);
            if (result.ok) {
                holder = r::loadStaffHolder(dm_.db(), dm_.session, idFunc_);
                header = pr::loadUnionHeader(dm_.db(), dm_.session.codStr);
            }
        }))
        return;
    const bool done = reportIssue(dm_, result, holder, [&](const r::StaffHolder& h) {
        // For a collaborator the term is always previewed with the card; only the first card's
        // number goes onto the card document.
        previewDocument(report::renderPdf(pr::rpTermoConsentimento(),
                                          pr::staffTermData(header, h, dm_.session.sindicato, QDate::currentDate())),
                        pr::termoTitle(h.nome), dm_.dialogs(), this);
        if (!result.cards.isEmpty())
            previewDocument(report::renderPdf(pr::rpCartelaFuncionario(),
                                              pr::staffCardData(header, h, result.cards.first().numero)),
                            pr::cartelaTitle(h.nome), dm_.dialogs(), this);
    });
    if (!done)
        return;
    accept();
}

void StaffRaffleDialog::imprimirTermo()
{
    std::optional<r::StaffHolder> holder;
    pr::UnionHeader header;
    if (!runReported(dm_, [&] {
            holder = r::loadStaffHolder(dm_.db(), dm_.session, idFunc_);
            header = pr::loadUnionHeader(dm_.db(), dm_.session.codStr);
        }))
        return;
    // The collaborator may have been removed since the window opened.
    if (!holder) {
        dm_.dialogs().message(r::kHolderGone);
        return;
    }
    previewDocument(report::renderPdf(pr::rpTermoConsentimento(), pr::staffTermData(header, *holder, dm_.session.sindicato,
                                                                        QDate::currentDate())),
                    pr::termoTitle(holder->nome), dm_.dialogs(), this);
}

void StaffRaffleDialog::imprimirRelacao()
{
    QList<r::StaffListRow> rows;
    pr::UnionHeader header;
    if (!runReported(dm_, [&] {
            rows = r::staffList(dm_.db(), dm_.session);
            header = pr::loadUnionHeader(dm_.db(), dm_.session.codStr);
        }))
        return;
    // Uses the collaborators' list layout; the title is shared with the members' list.
    previewDocument(report::renderPdf(pr::rpListaCartelasFuncionarios(), pr::staffListData(header, rows)),
                    pr::kListaCartelasTitle, dm_.dialogs(), this);
}

}  // namespace qv::ui
