/*
 * Builds the member card and sheet page: a search over its own list on the left, and on the right
 * the chosen member's name, the two print buttons, the sheet's section checklist and the
 * signature-footer box. Choosing a member in the search fills the name label. Both prints take the
 * id under the search's cursor and refuse with kSelectMember when it is 0. They read the report
 * data in a reported run, report kMemberGone when no data comes back, and otherwise preview the
 * rendered PDF under a title built from the document's title and the member's name. enter lets the
 * search follow the members tab's shared list.
 */
#include "ui/cardtab.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/datamodule.h"
#include "app/dialogs.h"
#include "members/member.h"
#include "raffle/raffle.h"
#include "printing/memberdocs.h"
#include "printing/render/pdfrender.h"
#include "ui/operation.h"
#include "ui/rafflewindows.h"
#include "ui/searchblock.h"

namespace {

// The sheet's checklist in its order; the first is always printed.
const char* const kOpcoes[] = {"Dados Principais", "Dados Adicionais", "Posses", "Criações",
                               "Propriedades",     "Culturas",         "Dependentes", "Financeiro"};

}  // namespace

CardTab::CardTab(qv::TDM& dm, QWidget* parent) : QWidget(parent), dm_(dm)
{
    setObjectName(QStringLiteral("frmCarteirinha"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(4, 4, 4, 4);

    auto* pesquisa = new QGroupBox(QStringLiteral("Pesquisa de Sócios"), this);
    pesquisa->setObjectName(QStringLiteral("grpPesquisaCarteirinha"));
    busca_ = new SearchBlock(dm, QStringLiteral("qryConsulta3"), SearchBlock::Click | SearchBlock::Enter, pesquisa);
    busca_->setObjectName(QStringLiteral("buscaCarteirinha"));
    auto* p = new QVBoxLayout(pesquisa);
    p->setContentsMargins(6, 4, 6, 6);
    p->addWidget(busca_);
    // Widens with the window, so long names read whole.
    pesquisa->setMinimumWidth(300);
    row->addWidget(pesquisa, 1);

    auto* right = new QVBoxLayout;
    auto* line = new QHBoxLayout;
    line->addWidget(new QLabel(QStringLiteral("Nome do Sócio:"), this));
    nome_ = new QLabel(this);
    nome_->setObjectName(QStringLiteral("lblNomeSocioCarteirinha"));
    // Plain text, so markup characters in a name are shown as they are.
    nome_->setTextFormat(Qt::PlainText);  // a name is never markup
    QFont bold = nome_->font();
    bold.setBold(true);
    nome_->setFont(bold);
    line->addWidget(nome_, 1);
    right->addLayout(line);

    auto* imprimir = new QHBoxLayout;
    auto* carteirinha = new QPushButton(QStringLiteral("Imprimir Carteirinha"), this);
    carteirinha->setObjectName(QStringLiteral("btnImprimirCarteirinha"));
    auto* ficha = new QPushButton(QStringLiteral("Imprimir Ficha"), this);
    ficha->setObjectName(QStringLiteral("btnImprimirFicha"));
    for (QPushButton* b : {carteirinha, ficha}) {
        b->setMinimumHeight(30);
        imprimir->addWidget(b);
    }
    imprimir->addStretch();
    right->addLayout(imprimir);

    auto* grupo = new QGroupBox(QStringLiteral("Opções de impressão da Ficha do Sócio"), this);
    grupo->setObjectName(QStringLiteral("grpOpcoesFicha"));
    auto* g = new QVBoxLayout(grupo);
    opcoes_ = new QListWidget(grupo);
    opcoes_->setObjectName(QStringLiteral("lstOpcoesFicha"));
    for (const char* o : kOpcoes) {
        auto* item = new QListWidgetItem(QString::fromUtf8(o), opcoes_);
        // The items can be ticked but not selected, so a click only toggles the tick.
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
    }
    // "Dados Principais" is the sheet itself: ticked, and it stays so.
    opcoes_->item(0)->setCheckState(Qt::Checked);
    // Setting the flags without ItemIsUserCheckable keeps this tick from being cleared.
    // imprimirFicha never reads row 0.
    opcoes_->item(0)->setFlags(Qt::ItemIsEnabled);
    // The height fits the eight rows plus 8 pixels, so the whole checklist shows without a scroll
    // bar when the rows are equal in height.
    opcoes_->setMaximumHeight(opcoes_->sizeHintForRow(0) * 8 + 8);
    g->addWidget(opcoes_);
    rodape_ = new QCheckBox(QStringLiteral("Rodapé com Assinaturas"), grupo);
    rodape_->setObjectName(QStringLiteral("chkRodape"));
    // The signature footer is on by default.
    rodape_->setChecked(true);
    g->addWidget(rodape_);
    grupo->setMaximumWidth(380);
    right->addWidget(grupo);
    right->addStretch();
    connect(carteirinha, &QPushButton::clicked, this, &CardTab::imprimirCarteirinha);
    connect(ficha, &QPushButton::clicked, this, &CardTab::imprimirFicha);
    row->addLayout(right, 2);

    // The label changes only when the search reports a chosen member; the prints read the cursor
    // through idSocio, not this label.
    connect(busca_, &SearchBlock::memberChosen, this, [this] {
        nome_->setText(busca_->currentValue(QStringLiteral("nome")).toString());
    });
}

void CardTab::enter(const SearchBlock& members)
{
    // The search follows only when the members tab has a list and it is not the one already
    // followed. Showing the page again with the same list does nothing, and a null list leaves the
    // search as it was.
    if (members.sharedList() && members.sharedList() != busca_->sharedList())
        busca_->follow(members);
}

int CardTab::idSocio() const
{
    return busca_->currentId();
}

void CardTab::imprimirCarteirinha()
{
    const int id = idSocio();
    // An id of 0 means there is no member under the cursor, and the print stops before anything is
    // read.
    if (id == 0) {
        dm_.dialogs().message(qv::raffle::kSelectMember);
        return;
    }
    std::optional<qv::report::Data> data;
    // If the read fails, the error has already been reported and nothing more is shown. A
    // successful read with no data means the member no longer exists, which is handled next.
    if (!qv::ui::runReported(dm_, [&] { data = qv::printing::membershipCardData(dm_.db(), dm_.session, id); }))
        return;
    if (!data) {
        dm_.dialogs().message(qv::members::kMemberGone);
        return;
    }
    // The preview's title is kCarteirinhaTitle, a space, then the data's Memo10 field.
    qv::ui::previewDocument(qv::report::renderPdf(qv::printing::rpCarteirinha(), *data),
                            qv::printing::kCarteirinhaTitle + QLatin1Char(' ') + data->fields.value(QStringLiteral("Memo10")),
                            dm_.dialogs(), window());
}

void CardTab::imprimirFicha()
{
    const int id = idSocio();
    if (id == 0) {
        dm_.dialogs().message(qv::raffle::kSelectMember);
        return;
    }
    // Row numbers match kOpcoes: 1 is "Dados Adicionais" and 7 is "Financeiro". The assignments
    // below depend on that order.
    const auto ticked = [this](int row) { return opcoes_->item(row)->checkState() == Qt::Checked; };
    qv::printing::SheetOptions o;
    o.adicionais = ticked(1);
    o.posses = ticked(2);
    o.criacoes = ticked(3);
    o.propriedades = ticked(4);
    o.culturas = ticked(5);
    o.dependentes = ticked(6);
    o.financeiro = ticked(7);
    o.rodape = rodape_->isChecked();
    std::optional<qv::report::Data> data;
    if (!qv::ui::runReported(dm_, [&] {
            // The union header is read in the same run as the sheet data, so a failure in either
            // one stops the print.
            const qv::printing::UnionHeader h = qv::printing::loadUnionHeader(dm_.db(), dm_.session.codStr);
            data = qv::printing::memberSheetData(dm_.db(), dm_.session, id, o, h);
        }))
        return;
    if (!data) {
        dm_.dialogs().message(qv::members::kMemberGone);
        return;
    }
    // The sheet's title uses the data's "nome" field, while the card's title uses Memo10.
    qv::ui::previewDocument(qv::report::renderPdf(qv::printing::rpFicha(), *data),
                            qv::printing::kFichaTitle + QLatin1Char(' ') + data->fields.value(QStringLiteral("nome")),
                            dm_.dialogs(), window());
}
