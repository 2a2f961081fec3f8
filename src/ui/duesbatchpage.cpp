/*
 * Lets the clerk register dues for many members at once: a group of members and a set of months
 * are chosen, listed with what each still owes, then paid in one run with optional receipts. The
 * path is enter, which fills the place combos, then list, which turns the controls into a
 * BatchChoice and loads lines_ for the grid, then pay, which hands lines_ to runBatch and prints
 * the receipts it returns. running_ and cancel_ are shared by pay, its progress callback and the
 * Cancelar button. Touching a combo, month box or interval spin also checks the radio button it
 * belongs to.
 */
#include "ui/duesbatchpage.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>

#include "app/datamodule.h"
#include "dues/duesform.h"
#include "printing/receipts.h"
#include "printing/render/receiptprint.h"
#include "ui/datefield.h"
#include "ui/operation.h"
#include "ui/pdfpreview.h"
#include "ui/searchblock.h"

namespace d = qv::dues;
using qv::Money;

namespace {

// The button joins the group under id, so checkedId() later gives that value back; choice() casts
// it straight to BatchPick.
QRadioButton* radio(const QString& text, const char* name, QButtonGroup* group, int id, QWidget* parent)
{
    auto* b = new QRadioButton(text, parent);
    b->setObjectName(QLatin1String(name));
    group->addButton(b, id);
    return b;
}

// The range is set before the value: a QSpinBox starts at 0 to 99, so setting a year first would
// clamp it to 99.
QSpinBox* spin(const char* name, int min, int max, int value, QWidget* parent)
{
    auto* s = new QSpinBox(parent);
    s->setObjectName(QLatin1String(name));
    s->setRange(min, max);
    s->setValue(value);
    return s;
}

// The width follows 14 characters instead of the longest item, so long place names do not widen
// the page.
QComboBox* combo(const char* name, QWidget* parent)
{
    auto* c = new QComboBox(parent);
    c->setObjectName(QLatin1String(name));
    c->setMinimumContentsLength(14);
    c->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    return c;
}

// A member with no months in that column shows a dash.
QString monthsText(const QVector<d::YearMonth>& m)
{
    return m.isEmpty() ? QStringLiteral("-") : d::monthRanges(m);
}

// Grid column indices in display order; cCount, seven, is the column count given to the table.
enum Col { cMatricula, cNome, cMensal, cPagar, cPagos, cTotal, cSituacao, cCount };

}  // namespace

DuesBatchPage::DuesBatchPage(qv::TDM& dm, qv::Dialogs& dialogs, SearchBlock& search, QWidget* parent)
    : QWidget(parent), dm_(dm), dialogs_(dialogs), search_(search)
{
    setObjectName(QStringLiteral("tabMensalidadesLote"));
    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(4, 6, 4, 4);
    box->setSpacing(6);

    // Who pays.
    auto* socios = new QGroupBox(QStringLiteral("Sócios do lote"), this);
    socios->setObjectName(QStringLiteral("grpLoteSocios"));
    // Button ids are BatchPick values, so pick_->checkedId() converts back to the pick directly.
    pick_ = new QButtonGroup(socios);
    auto* sg = new QGridLayout(socios);
    sg->setContentsMargins(8, 4, 8, 6);
    sg->setVerticalSpacing(3);
    sg->addWidget(radio(QStringLiteral("Escolhidos na pesquisa"), "rbLoteEscolhidos", pick_, int(d::BatchPick::Chosen), socios), 0, 0);
    auto* add = new QPushButton(QStringLiteral("Adicionar sócio selecionado"), socios);
    add->setObjectName(QStringLiteral("btnLoteAdicionar"));
    auto* clear = new QPushButton(QStringLiteral("Limpar escolhidos"), socios);
    clear->setObjectName(QStringLiteral("btnLoteLimparEscolhidos"));
    chosenLabel_ = new QLabel(QStringLiteral("0 escolhido(s)"), socios);
    chosenLabel_->setObjectName(QStringLiteral("lblLoteEscolhidos"));
    auto* chosenRow = new QHBoxLayout;
    chosenRow->addWidget(add);
    chosenRow->addWidget(clear);
    chosenRow->addWidget(chosenLabel_);
    chosenRow->addStretch();
    sg->addLayout(chosenRow, 0, 1);
    sg->addWidget(radio(QStringLiteral("Tipo de sócio:"), "rbLoteTipo", pick_, int(d::BatchPick::Tipo), socios), 1, 0);
    tipo_ = combo("cbLoteTipo", socios);
    tipo_->addItems({QStringLiteral("Balcão"), QStringLiteral("Convênio"), QStringLiteral("Assalariado")});
    sg->addWidget(tipo_, 1, 1, Qt::AlignLeft);
    sg->addWidget(radio(QStringLiteral("Município:"), "rbLoteMunicipio", pick_, int(d::BatchPick::Municipio), socios), 2, 0);
    municipio_ = combo("cbLoteMunicipio", socios);
    sg->addWidget(municipio_, 2, 1, Qt::AlignLeft);
    sg->addWidget(radio(QStringLiteral("Localidade:"), "rbLoteLocalidade", pick_, int(d::BatchPick::Localidade), socios), 3, 0);
    localidade_ = combo("cbLoteLocalidade", socios);
    sg->addWidget(localidade_, 3, 1, Qt::AlignLeft);
    sg->addWidget(radio(QStringLiteral("Todos em atraso nos meses escolhidos"), "rbLoteAtraso", pick_,
                        int(d::BatchPick::EmAtraso), socios),
                  4, 0, 1, 2);
    // Chosen starts checked, matching the empty chosen-members label.
    pick_->button(int(d::BatchPick::Chosen))->setChecked(true);

    // Which months.
    auto* meses = new QGroupBox(QStringLiteral("Meses"), this);
    meses->setObjectName(QStringLiteral("grpLoteMeses"));
    monthsMode_ = new QButtonGroup(meses);
    auto* mg = new QGridLayout(meses);
    mg->setContentsMargins(8, 4, 8, 6);
    mg->setVerticalSpacing(2);
    const QDate today = QDate::currentDate();
    mg->addWidget(radio(QStringLiteral("Meses do ano:"), "rbLoteMesesAno", monthsMode_, 0, meses), 0, 0);
    // Years run from 26 before to 10 after the current one, starting on the current year; the
    // interval's year spins use the same range.
    ano_ = spin("edtLoteAno", today.year() - 26, today.year() + 10, today.year(), meses);
    mg->addWidget(ano_, 0, 1, Qt::AlignLeft);
    auto* checks = new QGridLayout;
    checks->setHorizontalSpacing(8);
    // Box i is month i + 1, laid out in two rows of six: i = 7 (month 8) goes to row 1, column 1.
    // Clicking any box switches to the year mode.
    for (int i = 0; i < 12; ++i) {
        months_[i] = new QCheckBox(d::monthNames()[i], meses);
        months_[i]->setObjectName(QStringLiteral("chkLoteMes%1").arg(i + 1, 2, 10, QLatin1Char('0')));
        checks->addWidget(months_[i], i / 6, i % 6);
        connect(months_[i], &QCheckBox::clicked, this, [this] { monthsMode_->button(0)->setChecked(true); });
    }
    mg->addLayout(checks, 1, 0, 1, 4);
    mg->addWidget(radio(QStringLiteral("Intervalo: de"), "rbLoteIntervalo", monthsMode_, 1, meses), 2, 0);
    mesIni_ = spin("edtLoteMesInicial", 1, 12, today.month(), meses);
    anoIni_ = spin("edtLoteAnoInicial", today.year() - 26, today.year() + 10, today.year(), meses);
    mesFim_ = spin("edtLoteMesFinal", 1, 12, today.month(), meses);
    anoFim_ = spin("edtLoteAnoFinal", today.year() - 26, today.year() + 10, today.year(), meses);
    auto* iv = new QHBoxLayout;
    iv->addWidget(mesIni_);
    iv->addWidget(new QLabel(QStringLiteral("/"), meses));
    iv->addWidget(anoIni_);
    iv->addWidget(new QLabel(QStringLiteral("até"), meses));
    iv->addWidget(mesFim_);
    iv->addWidget(new QLabel(QStringLiteral("/"), meses));
    iv->addWidget(anoFim_);
    iv->addStretch();
    mg->addLayout(iv, 2, 1, 1, 3);
    // Connected after the spins got their values, so the initial setValue calls do not switch the
    // mode; any later change selects the interval mode.
    for (QSpinBox* s : {mesIni_, anoIni_, mesFim_, anoFim_})
        connect(s, &QSpinBox::valueChanged, this, [this] { monthsMode_->button(1)->setChecked(true); });
    // The year mode starts checked, with no month boxes ticked.
    monthsMode_->button(0)->setChecked(true);

    // One above the other: beside the member search the page has about
    // 850 pixels of width.
    box->addWidget(socios);
    box->addWidget(meses);

    // How.
    auto* how = new QHBoxLayout;
    how->setSpacing(8);
    how->addWidget(new QLabel(QStringLiteral("Data do Pgto:"), this));
    data_ = new qv::ui::DateField(QStringLiteral("dtLotePagamento"), dialogs_, this);
    data_->setDate(today);
    how->addWidget(data_);
    how->addSpacing(12);
    forma_ = new QButtonGroup(this);
    how->addWidget(radio(QStringLiteral("Dinheiro"), "rbLoteDinheiro", forma_, 0, this));
    how->addWidget(radio(QStringLiteral("Transferência/Depósito"), "rbLoteTransferencia", forma_, 1, this));
    forma_->button(0)->setChecked(true);
    how->addWidget(new QLabel(QStringLiteral("Conta:"), this));
    conta_ = combo("cbLoteConta", this);
    // The account applies only to transfers; the forma_ handler enables and fills it when that
    // option is clicked.
    conta_->setEnabled(false);
    how->addWidget(conta_);
    how->addStretch();
    box->addLayout(how);
    auto* print = new QHBoxLayout;
    print->setSpacing(8);
    print->addWidget(new QLabel(QStringLiteral("Recibos:"), this));
    impressao_ = combo("cbLoteImpressao", this);
    // Each item's data is the number of copies, with 0 for no printing; pay passes it on as
    // BatchInput::copies.
    impressao_->addItem(QStringLiteral("1 via (um PDF)"), 1);
    impressao_->addItem(QStringLiteral("2 vias (um PDF)"), 2);
    impressao_->addItem(QStringLiteral("3 vias (um PDF)"), 3);
    impressao_->addItem(QStringLiteral("Não imprimir"), 0);
    print->addWidget(impressao_);
    print->addStretch();
    btnListar_ = new QPushButton(QStringLiteral("Listar Sócios"), this);
    btnListar_->setObjectName(QStringLiteral("btnLoteListar"));
    print->addWidget(btnListar_);
    box->addLayout(print);

    grid_ = new QTableWidget(0, cCount, this);
    grid_->setObjectName(QStringLiteral("grdLote"));
    grid_->setHorizontalHeaderLabels({QStringLiteral("Matrícula"), QStringLiteral("Nome"), QStringLiteral("Mensalidade"),
                                      QStringLiteral("Meses a pagar"), QStringLiteral("Já pagos (ignorados)"),
                                      QStringLiteral("Total"), QStringLiteral("Situação")});
    grid_->verticalHeader()->hide();
    grid_->verticalHeader()->setDefaultSectionSize(grid_->fontMetrics().height() + 6);
    grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid_->setAlternatingRowColors(true);
    grid_->setWordWrap(false);
    grid_->horizontalHeader()->setSectionResizeMode(cNome, QHeaderView::Stretch);
    grid_->horizontalHeader()->setSectionResizeMode(cSituacao, QHeaderView::Stretch);
    box->addWidget(grid_, 1);

    totals_ = new QLabel(this);
    totals_->setObjectName(QStringLiteral("lblLoteTotais"));
    QFont bold = totals_->font();
    bold.setBold(true);
    totals_->setFont(bold);
    progress_ = new QProgressBar(this);
    progress_->setObjectName(QStringLiteral("prgLote"));
    // A 0 to 1 range instead of 0 to 0, which QProgressBar shows as a busy indicator; the format
    // reads as value of maximum.
    progress_->setRange(0, 1);
    progress_->setValue(0);
    progress_->setFormat(QStringLiteral("%v de %m"));
    btnCancelar_ = new QPushButton(QStringLiteral("Cancelar"), this);
    btnCancelar_->setObjectName(QStringLiteral("btnLoteCancelar"));
    btnCancelar_->setEnabled(false);
    btnCadastrar_ = new QPushButton(QStringLiteral("Cadastrar Pagamentos"), this);
    btnCadastrar_->setObjectName(QStringLiteral("btnLoteCadastrar"));
    btnCadastrar_->setFont(bold);
    btnCadastrar_->setMinimumHeight(28);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(totals_);
    bottom->addWidget(progress_, 1);
    bottom->addWidget(btnCancelar_);
    bottom->addWidget(btnCadastrar_);
    box->addLayout(bottom);

    connect(add, &QPushButton::clicked, this, &DuesBatchPage::addChosen);
    // Clears only the chosen ids; the grid and lines_ keep the last listing until Listar Sócios is
    // pressed again.
    connect(clear, &QPushButton::clicked, this, [this] {
        chosen_.clear();
        chosenLabel_->setText(QStringLiteral("0 escolhido(s)"));
    });
    // activated fires only on a user's choice, so enter() refilling the combos does not move the
    // radio selection.
    for (QComboBox* c : {tipo_, municipio_, localidade_})
        connect(c, &QComboBox::activated, this, [this, c] {
            const int id = c == tipo_ ? int(d::BatchPick::Tipo)
                : c == municipio_     ? int(d::BatchPick::Municipio)
                                      : int(d::BatchPick::Localidade);
            pick_->button(id)->setChecked(true);
        });
    // Id 1 is Transferência/Depósito: the accounts are read again on each click on it, and the
    // combo is usable only while it is the chosen way.
    connect(forma_, &QButtonGroup::idClicked, this, [this](int id) {
        if (id == 1)
            fillAccounts();
        conta_->setEnabled(id == 1);
    });
    connect(btnListar_, &QPushButton::clicked, this, &DuesBatchPage::list);
    connect(btnCadastrar_, &QPushButton::clicked, this, &DuesBatchPage::pay);
    // Read by the runBatch callback in pay, which returns false to runBatch once it is set.
    connect(btnCancelar_, &QPushButton::clicked, this, [this] { cancel_ = true; });
}

void DuesBatchPage::enter()
{
    d::BatchPlaces p;
    // When the read fails the combos keep their old items.
    if (!qv::ui::runReported(dm_, [&] { p = d::batchPlaces(dm_); }))
        return;
    // Keeps the shown text when it is still among the new values; findText gives -1 for a vanished
    // one and max turns that into the first item.
    for (auto [c, values] : {std::pair{municipio_, p.municipios}, std::pair{localidade_, p.localidades}}) {
        const QString keep = c->currentText();
        c->clear();
        c->addItems(values);
        c->setCurrentIndex(std::max(0, c->findText(keep)));
    }
}

void DuesBatchPage::addChosen()
{
    // An id of 0 or less means no member is selected in the search block.
    const int id = search_.currentId();
    if (id <= 0) {
        dialogs_.message(d::kSelectMember);
        return;
    }
    // Adding the same member twice keeps one entry; the label counts distinct ids.
    if (!chosen_.contains(id))
        chosen_.push_back(id);
    chosenLabel_->setText(QStringLiteral("%1 escolhido(s)").arg(chosen_.size()));
    pick_->button(int(d::BatchPick::Chosen))->setChecked(true);
}

d::BatchChoice DuesBatchPage::choice() const
{
    // Every field is filled whatever pick is checked.
    d::BatchChoice c;
    c.pick = d::BatchPick(pick_->checkedId());
    c.ids = chosen_;
    c.tipoSocio = tipo_->currentIndex();
    // Localidade's text is used for every pick but Municipio.
    c.valor = c.pick == d::BatchPick::Municipio ? municipio_->currentText() : localidade_->currentText();
    if (monthsMode_->checkedId() == 1) {
        // An empty result here is reported by list() as an interval running backwards.
        c.months = d::monthsBetween(anoIni_->value(), mesIni_->value(), anoFim_->value(), mesFim_->value());
    } else {
        // Ticked boxes give months of the chosen year in calendar order: boxes 3 and 5 ticked give
        // (year, 3) then (year, 5).
        for (int m = 1; m <= 12; ++m)
            if (months_[m - 1]->isChecked())
                c.months.push_back({ano_->value(), m});
    }
    return c;
}

void DuesBatchPage::list()
{
    // processEvents during pay can deliver clicks, so a listing is refused while a run is going.
    if (running_)
        return;
    const d::BatchChoice c = choice();
    // Checks run in order: no months, more than kBatchMonthsMax months, then an empty chosen list
    // for the Chosen pick.
    if (c.months.isEmpty()) {
        dialogs_.message(monthsMode_->checkedId() == 1 ? d::kIntervalBackwards : d::kBatchNoMonths);
        return;
    }
    if (c.months.size() > d::kBatchMonthsMax) {
        dialogs_.message(d::kBatchTooManyMonths);
        return;
    }
    if (c.pick == d::BatchPick::Chosen && c.ids.isEmpty()) {
        dialogs_.message(QStringLiteral("Escolha os sócios na pesquisa e clique em \"Adicionar sócio selecionado\"."));
        return;
    }
    QVector<d::BatchLine> lines;
    // A failed load keeps the previous lines_ and grid; only a successful one replaces them and
    // clears the last result.
    if (!qv::ui::runReported(dm_, [&] { lines = d::loadBatch(dm_, c); }))
        return;
    lines_ = lines;
    result_ = {};
    // An empty load still redraws the grid, leaving it with no rows, before the message.
    showLines();
    if (lines_.isEmpty())
        dialogs_.message(d::kBatchNoMembers);
}

void DuesBatchPage::showLines()
{
    // setRowCount trims or grows the grid and every cell is set anew, so no text from the previous
    // listing stays.
    grid_->setRowCount(int(lines_.size()));
    Money total;
    int paying = 0;
    for (int i = 0; i < lines_.size(); ++i) {
        const d::BatchLine& l = lines_[i];
        const auto cell = [&](int col, const QString& text, bool right = false) {
            auto* it = new QTableWidgetItem(text);
            if (right)
                it->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            grid_->setItem(i, col, it);
        };
        cell(cMatricula, l.matricula);
        cell(cNome, l.nome);
        cell(cMensal, l.mensal.toScreen(), true);
        cell(cPagar, monthsText(l.toPay));
        cell(cPagos, monthsText(l.paid));
        cell(cTotal, l.total().toScreen(), true);
        // Lines with no months to pay stay in the grid, greyed, but are not counted as paying.
        cell(cSituacao, l.toPay.isEmpty() ? QStringLiteral("Meses já pagos: será ignorado") : QStringLiteral("A pagar"));
        if (l.toPay.isEmpty())
            grid_->item(i, cSituacao)->setForeground(QColor(0x80, 0x80, 0x80));
        // The total adds every line's total, while paying counts only lines with months to pay.
        total += l.total();
        paying += l.toPay.isEmpty() ? 0 : 1;
    }
    grid_->resizeColumnToContents(cMatricula);
    grid_->resizeColumnToContents(cMensal);
    grid_->resizeColumnToContents(cPagar);
    grid_->resizeColumnToContents(cPagos);
    grid_->resizeColumnToContents(cTotal);
    totals_->setText(QStringLiteral("%1 sócio(s), %2 a pagar - Total: %3")
                         .arg(lines_.size())
                         .arg(paying)
                         .arg(total.toScreen()));
    // A maximum of at least 1 keeps an empty listing from turning the bar into a busy indicator.
    progress_->setRange(0, std::max<int>(1, int(lines_.size())));
    progress_->setValue(0);
}

void DuesBatchPage::fillAccounts()
{
    QVector<d::Account> accounts;
    if (!qv::ui::runReported(dm_, [&] { accounts = d::activeAccounts(dm_); }))
        return;
    // The selection is kept by account id; when nothing was selected, or the id is no longer among
    // the active accounts, no account is selected.
    const QVariant keep = conta_->currentData();
    conta_->clear();
    for (const d::Account& a : accounts)
        conta_->addItem(a.banco.isEmpty() ? a.conta : a.conta + QStringLiteral(" - ") + a.banco, a.id);
    conta_->setCurrentIndex(keep.isValid() ? conta_->findData(keep) : -1);
}

// Disables Listar and Cadastrar and enables Cancelar while a run is going, and the reverse after.
void DuesBatchPage::setRunning(bool on)
{
    running_ = on;
    btnCancelar_->setEnabled(on);
    btnCadastrar_->setEnabled(!on);
    btnListar_->setEnabled(!on);
}

void DuesBatchPage::pay()
{
    if (running_)
        return;
    if (lines_.isEmpty()) {
        dialogs_.message(QStringLiteral("Liste os sócios do lote antes de cadastrar os pagamentos."));
        return;
    }
    // Recomputes the figures for the confirmation from lines_, the same way showLines does.
    int paying = 0;
    Money total;
    for (const d::BatchLine& l : lines_) {
        paying += l.toPay.isEmpty() ? 0 : 1;
        total += l.total();
    }
    if (paying == 0) {
        dialogs_.message(QStringLiteral("Todos os sócios do lote já pagaram os meses escolhidos."));
        return;
    }
    if (!dialogs_.ask(QStringLiteral("Confirma"), QStringLiteral("Cadastrar os pagamentos de %1 sócio(s), no total de "
                                                                 "%2?")
                                                      .arg(paying)
                                                      .arg(total.toScreen())))
        return;

    d::BatchInput in;
    in.lines = lines_;
    in.date = data_->date();
    // Any checked id other than 1 is taken as cash, and a cash payment carries account 0.
    in.tipoPag = forma_->checkedId() == 1 ? 1 : 0;
    in.conta = in.tipoPag == 1 ? conta_->currentData().toInt() : 0;
    in.copies = impressao_->currentData().toInt();
    in.atualizaSaldoCaixa = true;

    setRunning(true);
    cancel_ = false;
    // The guard restores the buttons on every way out of pay, including the refusal return and
    // exceptions.
    const auto done = qScopeGuard([this] { setRunning(false); });
    progress_->setRange(0, int(lines_.size()));
    progress_->setValue(0);
    QString refusal;
    // The callback gets n, the count of members done so far: it sets the bar to n and writes the
    // state into row n - 1. Its second argument is unused.
    result_ = d::runBatch(
        dm_, in,
        [&](int n, int, const d::BatchItem& item) {
            progress_->setValue(n);
            QString text;
            switch (item.state) {
            case d::BatchItem::State::Paid: {
                QStringList numbers;
                // Each receipt number is padded to six digits: 42 shows as 000042.
                for (int r : item.recibos)
                    numbers << QStringLiteral("%1").arg(r, 6, 10, QLatin1Char('0'));
                text = QStringLiteral("Pago - recibo ") + numbers.join(QStringLiteral(", "));
                break;
            }
            case d::BatchItem::State::Skipped: text = QStringLiteral("Ignorado: meses já pagos"); break;
            case d::BatchItem::State::Refused: text = QStringLiteral("Recusado: ") + item.reason; break;
            case d::BatchItem::State::Pending: break;
            }
            if (QTableWidgetItem* it = grid_->item(n - 1, cSituacao)) {
                it->setText(text);
                // Red for refused, green for paid, grey for skipped or pending.
                it->setForeground(item.state == d::BatchItem::State::Refused ? QColor(0xb0, 0x20, 0x20)
                                  : item.state == d::BatchItem::State::Paid  ? QColor(0x1d, 0x5c, 0x38)
                                                                             : QColor(0x80, 0x80, 0x80));
                grid_->scrollToItem(it);
            }
            // The clerk may press "Cancelar" between two members.
            QApplication::processEvents();
            // Returning false tells runBatch to stop; processEvents here is why list and pay check
            // running_.
            return !cancel_;
        },
        &refusal);
    // A refusal ends pay with just its message: no tillChanged, no summary and no receipts.
    if (!refusal.isEmpty()) {
        dialogs_.message(refusal);
        return;
    }
    // Emitted for any finished or stopped run, even one that paid nobody.
    emit tillChanged();
    QString summary = result_.summary();
    if (result_.stopped)
        summary = QStringLiteral("Lote interrompido. Liste os sócios de novo para continuar: os já pagos serão "
                                 "ignorados.\n")
            + summary;
    dialogs_.message(summary);
    // Nothing is printed when the run returned no receipts.
    if (!result_.receipts.isEmpty())
        printReceipts(result_.receipts);
}

void DuesBatchPage::printReceipts(const QVector<d::ReceiptData>& receipts)
{
    qv::printing::UnionHeader h;
    // Without the union header nothing is printed.
    if (!qv::ui::runReported(dm_, [&] { h = qv::printing::loadUnionHeader(dm_.db(), dm_.session.codStr); }))
        return;
    QList<qv::printing::DuesReceipt> pages;
    // One timestamp is taken for the whole batch, so every page shows the same time.
    const QDateTime now = QDateTime::currentDateTime();
    for (const d::ReceiptData& r : receipts)
        pages << qv::printing::duesReceiptOf(r, dm_.session.nomeUsr, now);
    QString message;
    const QByteArray pdf = qv::printing::duesReceiptsPdf(h, pages, &message);
    // A message from building the PDF is shown, and the preview still opens with whatever bytes
    // came back.
    if (!message.isEmpty())
        dialogs_.message(message);
    PdfPreview preview(pdf, QStringLiteral("Recibos do lote"), dialogs_, window());
    preview.exec();
}
