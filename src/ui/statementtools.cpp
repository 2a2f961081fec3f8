/*
 * Lays out the three tools of the report page side by side in one row and hands each button's work
 * to the cashbook, bank or contabil functions through the shared TDM. For the statement, picking a
 * type enables the account list and reloads it from that chart. extrato() then gathers type,
 * account and period, and both the print and the spreadsheet buttons go through it, stopping when
 * it is not ok. Results come back as structs carrying an ok flag and a message, which is shown
 * through the TDM's dialogs. No state is kept between calls besides the widgets.
 */
#include "ui/statementtools.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/datamodule.h"
#include "cashbook/bank.h"
#include "cashbook/contabil.h"
#include "printing/extratoreport.h"
#include "printing/render/pdfrender.h"
#include "ui/datefield.h"
#include "ui/desktopopen.h"
#include "ui/formfields.h"
#include "ui/operation.h"
#include "ui/pdfpreview.h"
#include "ui/picklist.h"

namespace u = qv::ui;
using qv::chart::Chart;

StatementTools::StatementTools(qv::TDM& dm, QWidget* parent) : QWidget(parent), dm_(dm)
{
    setObjectName(QStringLiteral("pgRelatorios"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);

    // "Relatórios do Plano de Contas"
    auto* r = new QGroupBox(QStringLiteral("Relatórios do Plano de Contas"), this);
    r->setObjectName(QStringLiteral("grpRelatoriosPlano"));
    auto* rg = new QGridLayout(r);
    tipo_ = new QComboBox(r);
    tipo_->setObjectName(QStringLiteral("cbTipoRelatorio"));
    tipo_->addItems({qv::extrato::kTipoEntrada, qv::extrato::kTipoSaida});
    // With no type chosen the combo shows its placeholder, and the account list stays disabled
    // until tipoChosen gets an index of zero or more.
    tipo_->setCurrentIndex(-1);
    tipo_->setPlaceholderText(QStringLiteral("Tipo"));
    // The Saida chart only seeds the list: tipoChosen replaces its loader as soon as a type is
    // picked.
    rubrica_ = u::PickList::chart(QStringLiteral("cbRubricaRelatorio"), dm_, Chart::Saida, r);
    rubrica_->setEnabled(false);
    de_ = new u::DateField(QStringLiteral("edtPeriodoDe"), dm_.dialogs(), r);
    ate_ = new u::DateField(QStringLiteral("edtPeriodoAte"), dm_.dialogs(), r);
    const QDate hoje = QDate::currentDate();
    // The default period runs from the first of the current month to today: on the 17th of a
    // month, from the 1st to the 17th.
    de_->setDate(QDate(hoje.year(), hoje.month(), 1));
    ate_->setDate(hoje);
    rg->addWidget(u::caption(QStringLiteral("Tipo"), r), 0, 0);
    rg->addWidget(tipo_, 0, 1, 1, 3);
    rg->addWidget(u::caption(QStringLiteral("Rubrica:"), r), 1, 0);
    rg->addWidget(rubrica_, 1, 1, 1, 3);
    rg->addWidget(u::caption(QStringLiteral("Período:"), r), 2, 0);
    rg->addWidget(de_, 2, 1);
    rg->addWidget(u::caption(QStringLiteral("Até:"), r), 2, 2);
    rg->addWidget(ate_, 2, 3);
    auto* rb = new QHBoxLayout;
    auto* imprimir = u::button("btnImprimirRelatorio", QStringLiteral("Imprimir Relatório"), r);
    auto* planilha = u::button("btnExportarPlanilha", QStringLiteral("Exportar Planilha"), r);
    rb->addWidget(imprimir);
    rb->addWidget(planilha);
    rb->addStretch();
    rg->addLayout(rb, 3, 0, 1, 4);
    rg->setColumnStretch(1, 1);
    rg->setColumnStretch(3, 1);
    rg->setRowStretch(4, 1);
    connect(tipo_, &QComboBox::currentIndexChanged, this, &StatementTools::tipoChosen);
    connect(imprimir, &QPushButton::clicked, this, &StatementTools::imprimirRelatorio);
    connect(planilha, &QPushButton::clicked, this, &StatementTools::exportarPlanilha);
    // Stretch factors 3, 2 and 2 give the statement box three sevenths of the row's spare width
    // and each of the other boxes two sevenths.
    row->addWidget(r, 3);

    // "Consulta Cheques"
    auto* c = new QGroupBox(QStringLiteral("Consulta Cheques"), this);
    c->setObjectName(QStringLiteral("grpConsultaCheques"));
    auto* cg = new QGridLayout(c);
    contaCheque_ = u::PickList::bankAccounts(QStringLiteral("cbContaCheque"), dm_, c);
    numeroCheque_ = u::digitsField("edtConsultaCheque", qv::bank::kNumeroChequeDigits, c);
    auto* buscar = u::button("btnConsultarCheque", QStringLiteral("Pesquisar"), c);
    infoCheque_ = new QPlainTextEdit(c);
    infoCheque_->setObjectName(QStringLiteral("memInfoCheque"));
    infoCheque_->setReadOnly(true);
    cg->addWidget(u::caption(QStringLiteral("Conta:"), c), 0, 0);
    cg->addWidget(contaCheque_, 0, 1, 1, 2);
    cg->addWidget(u::caption(QStringLiteral("Nº do Cheque:"), c), 1, 0);
    cg->addWidget(numeroCheque_, 1, 1);
    cg->addWidget(buscar, 1, 2);
    cg->addWidget(new QLabel(QStringLiteral("Informações do cheque:"), c), 2, 0, 1, 3);
    cg->addWidget(infoCheque_, 3, 0, 1, 3);
    cg->setColumnStretch(1, 1);
    connect(buscar, &QPushButton::clicked, this, &StatementTools::consultarCheque);
    // Enter in the number field runs the same search as the button.
    connect(numeroCheque_, &QLineEdit::returnPressed, this, &StatementTools::consultarCheque);
    row->addWidget(c, 2);

    // "Exportação Contábil": the code for the accountant, and the journal.
    auto* e = new QGroupBox(QStringLiteral("Exportação Contábil"), this);
    e->setObjectName(QStringLiteral("grpExportacaoContabil"));
    auto* eb = new QVBoxLayout(e);
    auto* codigo = u::button("btnGerarCodigo", QStringLiteral("Gerar código para a contabilidade"), e);
    eb->addWidget(codigo);
    auto* obs = new QLabel(QStringLiteral("Obs.: O contador deve ter um cadastro com a LAVRANA"), e);
    obs->setWordWrap(true);
    eb->addWidget(obs);
    // The journal's screen keeps the choices of the partner systems and
    // of what to export, though the journal is built the same whatever
    // they hold: no file goes to any of them yet.
    auto* sistemas = new QComboBox(e);
    sistemas->setObjectName(QStringLiteral("cbSistemasConveniados"));
    sistemas->setPlaceholderText(QStringLiteral("Sistemas Conveniados"));
    sistemas->setCurrentIndex(-1);
    eb->addWidget(new QLabel(QStringLiteral("Sistemas Conveniados"), e));
    eb->addWidget(sistemas);
    auto* periodo = new QGroupBox(QStringLiteral("Período de exportação"), e);
    auto* pg = new QGridLayout(periodo);
    exportaDe_ = new u::DateField(QStringLiteral("edtExportaDe"), dm_.dialogs(), periodo);
    exportaAte_ = new u::DateField(QStringLiteral("edtExportaAte"), dm_.dialogs(), periodo);
    // The accountant books closed months: the last one is offered.
    const QDate mesAnterior = QDate(hoje.year(), hoje.month(), 1).addMonths(-1);
    exportaDe_->setDate(mesAnterior);
    // The end date is the first day of the previous month plus its length minus one: for a
    // February of 28 days, addDays(27) gives the 28th.
    exportaAte_->setDate(mesAnterior.addDays(mesAnterior.daysInMonth() - 1));
    pg->addWidget(u::caption(QStringLiteral("De:"), periodo), 0, 0);
    pg->addWidget(exportaDe_, 0, 1);
    pg->addWidget(u::caption(QStringLiteral("Até:"), periodo), 1, 0);
    pg->addWidget(exportaAte_, 1, 1);
    eb->addWidget(periodo);
    for (const auto& [name, text] : {std::pair{"chkExportarNotas", "Exportar Notas"},
                                     std::pair{"chkExportarRecibos", "Exportar Recibos"},
                                     std::pair{"chkExportarSalarios", "Exportar Salários"}}) {
        auto* box = new QCheckBox(QString::fromUtf8(text), e);
        box->setObjectName(QLatin1String(name));
        eb->addWidget(box);
    }
    auto* arquivo = u::button("btnGerarArquivoContabil", QStringLiteral("Gerar Arquivo Contábil (Em testes)"), e);
    eb->addWidget(arquivo);
    eb->addStretch();
    connect(codigo, &QPushButton::clicked, this, &StatementTools::gerarCodigo);
    connect(arquivo, &QPushButton::clicked, this, &StatementTools::gerarArquivo);
    row->addWidget(e, 2);
}

// Index -1 means the combo was cleared; it disables the list and keeps the old loader. Index 0 is
// the first item added, the entry type, and any other index is the exit type.
void StatementTools::tipoChosen(int index)
{
    rubrica_->setEnabled(index >= 0);
    if (index < 0)
        return;
    const Chart c = index == 0 ? Chart::Entrada : Chart::Saida;
    rubrica_->setLoader([c](qv::TDM& d) { return qv::chart::pickItems(d.db(), d.session, c); });
    // The choice is cleared before the refill, so an account from the other chart cannot stay
    // selected under the new type.
    rubrica_->clearChoice();
    rubrica_->refill();
}

// When no type is picked, in.tipo keeps the Input's default. A refusal whose message is empty is
// returned without any word to the user.
qv::extrato::Extrato StatementTools::extrato()
{
    qv::extrato::Input in;
    if (tipo_->currentIndex() >= 0)
        in.tipo = tipo_->currentIndex() == 0 ? Chart::Entrada : Chart::Saida;
    in.de = de_->date();
    in.ate = ate_->date();
    in.conta = rubrica_->currentId();
    qv::extrato::Extrato e = qv::extrato::gerar(dm_, in);
    if (!e.ok && !e.message.isEmpty())
        dm_.dialogs().message(e.message);
    return e;
}

void StatementTools::imprimirRelatorio()
{
    const qv::extrato::Extrato e = extrato();
    if (!e.ok)
        return;
    qv::printing::UnionHeader header;
    // The lambda fills header by reference. When runReported reports a failure, nothing is
    // rendered.
    if (!u::runReported(dm_, [&] { header = qv::printing::loadUnionHeader(dm_.db(), dm_.session.codStr); }))
        return;
    // The title line uses the account as the list shows it and the period as typed, not values
    // taken from the Extrato. The print date is today.
    const QByteArray pdf = qv::report::renderPdf(
        qv::printing::rpRelRubrica(),
        qv::printing::extratoData(header, rubrica_->currentText(), qv::extrato::periodo(de_->date(), ate_->date()), e,
                                  QDate::currentDate()));
    // An empty PDF means nothing was rendered, so no preview opens.
    if (pdf.isEmpty())
        return;
    // The preview is modal and parented to the top window; exec blocks until it is closed.
    PdfPreview preview(pdf, QStringLiteral("Relatório de Plano de Contas"), dm_.dialogs(), window());
    preview.exec();
}

void StatementTools::exportarPlanilha()
{
    const qv::extrato::Extrato e = extrato();
    if (!e.ok)
        return;
    // openWithDesktop is passed as the way to open the written sheet, which lets the "opened"
    // promise of the header be kept outside this class.
    qv::printing::exportSpreadsheet(dm_.dialogs(), QStringLiteral("Relatório de Plano de Contas"),
                                    qv::printing::extratoSheet(e), u::openWithDesktop);
}

void StatementTools::consultarCheque()
{
    // The cheque number goes as the raw text of the field, with no trimming here.
    const qv::bank::ChequeConsulta r = qv::bank::consultaCheque(dm_, contaCheque_->currentId(), numeroCheque_->text());
    // On a failed search the box keeps what it already showed.
    if (!r.ok) {
        if (!r.message.isEmpty())
            dm_.dialogs().message(r.message);
        return;
    }
    // The lines of earlier searches stay above.
    for (const QString& l : r.linhas)
        infoCheque_->appendPlainText(l);
}

void StatementTools::gerarCodigo()
{
    // Success and failure both arrive only as a message, and an empty one shows nothing.
    const qv::contabil::Codigo c = qv::contabil::codigoParaContador(dm_);
    if (!c.message.isEmpty())
        dm_.dialogs().message(c.message);
}

void StatementTools::gerarArquivo()
{
    // The two export dates go as one braced pair in the order De, Até. A cancelled run shows no
    // message, just as a successful one does.
    const qv::contabil::Outcome o = qv::contabil::gerarDiario(dm_, {exportaDe_->date(), exportaAte_->date()});
    // A journal built is told nothing: the accountant's system reads it.
    if (!o.ok && !o.cancelled)
        dm_.dialogs().message(o.message);
}
