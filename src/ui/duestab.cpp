/*
 * Builds the dues tab: a member search on the left and four pages on the right, which are the
 * ledger with its payment form, the history of deleted receipts, the batch page and the arrears
 * page. Choosing a member in the search runs selectMember, which sets the monthly value from the
 * union's "social" setting and the member's discount and loads his ledger. Ticked months are
 * checked against the database one by one, and cadastrarPagamento turns the form into a
 * PaymentInput, registers it, refreshes the ledger, signals tillChanged and prints the receipt.
 * The methods share idSocio_, interval_ (the "PagManual" mode), editando_/recibo_ while a receipt
 * opened from the ledger is being edited, and busy_, which keeps a register and a delete from
 * overlapping. Most database calls go through run, which turns a DbError into a message.
 */
#include "ui/duestab.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFileDialog>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QSplitter>
#include <QStandardPaths>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

#include "app/datamodule.h"
#include "db/database.h"
#include "dues/dues.h"
#include "dues/duesform.h"
#include "printing/receipts.h"
#include "printing/render/receiptprint.h"
#include "printing/render/textprint.h"
#include "printing/textreceipt.h"
#include "ui/arrearspage.h"
#include "ui/datefield.h"
#include "ui/duesbatchpage.h"
#include "ui/look.h"
#include "ui/pdfpreview.h"
#include "ui/receiptprinter.h"
#include "ui/searchblock.h"

namespace d = qv::dues;
using qv::Money;

namespace {

// Marks a ledger cell as a paid month. The delegate, openReceiptAt and deleteAt all read it, so a
// cell without it counts as unpaid whatever text it holds.
constexpr int kPaidRole = Qt::UserRole + 1;
const QColor kPaidColour(185, 255, 185);

// Pads with leading zeros to six digits, e.g. 42 gives "000042". The width is only a minimum, so a
// longer number prints whole.
QString sixDigits(int n)
{
    return QStringLiteral("%1").arg(n, 6, 10, QLatin1Char('0'));
}

// Paid months on light green, the text a little in from the left edge:
// the months still owed stand out at a glance.
class PaidCellDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // Unpaid cells get the default painting. Paid cells are filled green, a darker green when
    // selected, and their text is drawn by hand from 6 px in.
    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        if (!index.data(kPaidRole).toBool()) {
            QStyledItemDelegate::paint(p, option, index);
            return;
        }
        const bool selected = option.state & QStyle::State_Selected;
        p->save();
        p->fillRect(option.rect, selected ? kPaidColour.darker(130) : kPaidColour);
        p->setPen(option.palette.color(QPalette::Text));
        p->setFont(option.font);
        QRect text = option.rect.adjusted(6, 0, 0, 0);
        QString value = index.data().toString();
        // In a narrow column the currency sign shrinks before the amount
        // is cut: the amount is what the staff read.
        const QString sign = QStringLiteral("R$ ");
        // Example: "R$ 1.234,56" wider than the cell is drawn as "R$" at 70% of the font size,
        // then "1.234,56" at full size after it, elided on the right only if it still does not
        // fit.
        if (option.fontMetrics.horizontalAdvance(value) > text.width() && value.startsWith(sign)) {
            QFont smaller = option.font;
            smaller.setPointSizeF(option.font.pointSizeF() * 0.7);
            p->setFont(smaller);
            const QString s = sign.trimmed();
            p->drawText(text, Qt::AlignLeft | Qt::AlignVCenter, s);
            // The amount starts 1 px past the small sign so the two never touch.
            text.setLeft(text.left() + QFontMetrics(smaller).horizontalAdvance(s) + 1);
            p->setFont(option.font);
            value = value.mid(sign.size());
        }
        p->drawText(text, Qt::AlignLeft | Qt::AlignVCenter,
                    option.fontMetrics.elidedText(value, Qt::ElideRight, text.width()));
        p->restore();
    }
};

// A right-aligned caption, so the labels in a grid line up against their fields.
QLabel* caption(const QString& text, QWidget* parent)
{
    auto* l = new QLabel(text, parent);
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return l;
}

// At most 14 characters. The width fits "000.000,00" plus 16 px of padding.
QLineEdit* moneyField(const char* name, QWidget* parent)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(QLatin1String(name));
    e->setAlignment(Qt::AlignRight);
    e->setMaxLength(14);
    e->setFixedWidth(e->fontMetrics().horizontalAdvance(QStringLiteral("000.000,00")) + 16);
    return e;
}

// An emptied field stands for zero: entering a field that holds 0 empties it.
qv::TypedAmount amountIn(const QLineEdit* e)
{
    // The d::kAmountMax limit is passed to readAmount. The ok() and message of the result are what
    // cadastrarPagamento and the editing handlers act on.
    return qv::readAmount(e->text(), d::kAmountMax, qv::EmptyAmount::Zero);
}

// If the current year is Y, the picker runs from Y-26 to Y+10 and starts on Y.
QSpinBox* yearPicker(const char* name, QWidget* parent)
{
    auto* s = new QSpinBox(parent);
    s->setObjectName(QLatin1String(name));
    const int year = QDate::currentDate().year();
    s->setRange(year - 26, year + 10);
    s->setValue(year);
    return s;
}

QSpinBox* monthPicker(const char* name, int value, QWidget* parent)
{
    auto* s = new QSpinBox(parent);
    s->setObjectName(QLatin1String(name));
    s->setRange(1, 12);
    s->setValue(value);
    return s;
}

// The id given here is what checkedId and idClicked report later. The code below relies on forma_
// 0 = cash and 1 = transfer, impressao_ 0–2 = one to three copies and 3 = no printing, and
// historyChoice_ 0 = general and 1 = this member.
QRadioButton* radio(const QString& text, const char* name, QButtonGroup* group, int id, QWidget* parent)
{
    auto* b = new QRadioButton(text, parent);
    b->setObjectName(QLatin1String(name));
    group->addButton(b, id);
    return b;
}

// "20" or "12,5": the discount as the staff type it.
QString percentText(const QString& perdesc)
{
    // The discount is read as Money and divided back out of cents, then written in Brazilian
    // Portuguese with the fewest decimals, so 12.5 shows as "12,5" and 20 as "20". Text that
    // cannot be read counts as zero.
    const Money pct = Money::fromSqlText(perdesc).value_or(Money());
    return QLocale(QLocale::Portuguese, QLocale::Brazil)
        .toString(double(pct.cents()) / 100.0, 'f', QLocale::FloatingPointShortest);
}

}  // namespace

// The order of the addTab calls fixes the page indexes 0–3 that the currentChanged handler below
// switches on. reset() runs last, once every field exists.
DuesTab::DuesTab(qv::TDM& dm, qv::Dialogs& dialogs, QWidget* parent) : QWidget(parent), dm_(dm), dialogs_(dialogs)
{
    setObjectName(QStringLiteral("frmMensalidades"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);

    auto* pesquisa = new QGroupBox(QStringLiteral("Pesquisa de Sócios"), this);
    pesquisa->setObjectName(QStringLiteral("grpPesquisaMensalidades"));
    // The search reports a member on a click, on Enter and on the navigation keys. lastTrigger
    // tells the handler below which one it was.
    busca_ = new SearchBlock(dm_, QStringLiteral("qryConsulta2"),
                             SearchBlock::Click | SearchBlock::Enter | SearchBlock::NavigationKeys, pesquisa);
    busca_->setObjectName(QStringLiteral("buscaMensalidades"));
    auto* p = new QVBoxLayout(pesquisa);
    p->setContentsMargins(6, 4, 6, 6);
    p->addWidget(busca_);
    pesquisa->setMinimumWidth(280);

    pages_ = new QTabWidget(this);
    pages_->setObjectName(QStringLiteral("pcMensalidades"));
    pages_->addTab(buildLedgerPage(), QStringLiteral("Mensalidades"));
    pages_->addTab(buildHistoryPage(), QStringLiteral("Histórico de recibos excluídos"));
    // The two wide pages scroll on a small screen rather than widening the
    // whole tab beside the search.
    const auto scrolled = [this](QWidget* page, const char* name) {
        auto* scroll = new QScrollArea(pages_);
        scroll->setObjectName(QLatin1String(name));
        scroll->setWidgetResizable(true);
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setWidget(page);
        return scroll;
    };
    // The batch page is handed the same search, so its "Adicionar sócio" takes the member under
    // this search's cursor.
    batch_ = new DuesBatchPage(dm_, dialogs_, *busca_);
    pages_->addTab(scrolled(batch_, "scrollMensalidadesLote"), QStringLiteral("Mensalidades em lote"));
    arrears_ = new ArrearsPage(dm_, dialogs_);
    pages_->addTab(scrolled(arrears_, "scrollInadimplencia"), QStringLiteral("Inadimplência"));
    // A batch run may have paid months of the member shown here, so his ledger is reloaded after
    // the signal is passed on.
    connect(batch_, &DuesBatchPage::tillChanged, this, [this] {
        emit tillChanged();
        if (idSocio_ != 0)
            refreshLedger();
    });
    row->addWidget(qv::ui::searchBeside(pesquisa, pages_, QStringLiteral("splitMensalidades"), 400, 1280));

    // Enter keeps what is already on the form (newEntry false). A click or a navigation key starts
    // a fresh entry through reset.
    connect(busca_, &SearchBlock::memberChosen, this,
            [this](int id) { selectMember(id, busca_->lastTrigger() != SearchBlock::Enter); });
    // Page 0 needs nothing here. The history reloads, and the batch and arrears pages load their
    // own data each time they are shown.
    connect(pages_, &QTabWidget::currentChanged, this, [this](int index) {
        if (index == 1)
            refreshHistory();
        else if (index == 2)
            batch_->enter();
        else if (index == 3)
            arrears_->enter();
    });
    reset();
}

// Stacks the member's name with the editing panel and the standing label, the 13-column ledger
// (year plus twelve months), the notes and the payment form.
QWidget* DuesTab::buildLedgerPage()
{
    auto* w = new QWidget(this);
    w->setObjectName(QStringLiteral("tabPagamentos"));
    auto* box = new QVBoxLayout(w);
    box->setContentsMargins(4, 6, 4, 4);
    box->setSpacing(4);

    nome_ = new QLabel(w);
    nome_->setObjectName(QStringLiteral("lblNomeSocio"));
    nome_->setTextFormat(Qt::PlainText);  // a name is never markup
    QFont big = nome_->font();
    big.setBold(true);
    big.setPointSizeF(big.pointSizeF() * 1.2);
    nome_->setFont(big);
    nome_->setStyleSheet(QStringLiteral("color: #1d5c38;"));
    situacao_ = new QLabel(w);
    situacao_->setObjectName(QStringLiteral("pnlSituacaoMensalidades"));
    situacao_->setAlignment(Qt::AlignCenter);
    situacao_->setMinimumWidth(110);
    situacao_->setContentsMargins(8, 2, 8, 2);
    QFont bold = situacao_->font();
    bold.setBold(true);
    situacao_->setFont(bold);
    // Shown only while a receipt opened from the ledger is on the form. openReceiptAt shows it and
    // reset hides it.
    editPanel_ = new QFrame(w);
    editPanel_->setObjectName(QStringLiteral("pnlEditando"));
    editPanel_->setStyleSheet(
        QStringLiteral("QFrame#pnlEditando { background: rgb(255, 242, 204); border: 1px solid #d9c27a; }"));
    auto* ep = new QHBoxLayout(editPanel_);
    ep->setContentsMargins(8, 2, 8, 2);
    editLabel_ = new QLabel(editPanel_);
    editLabel_->setObjectName(QStringLiteral("lblEditando"));
    editLabel_->setFont(bold);
    ep->addWidget(editLabel_);
    editPanel_->hide();
    auto* head = new QHBoxLayout;
    head->addWidget(nome_, 1);
    head->addWidget(editPanel_);
    head->addWidget(situacao_);
    box->addLayout(head);

    // Column m+1 holds month m+1, so a column index is the month number 1–12 that openReceiptAt
    // and deleteAt pass straight on.
    ledger_ = new QTableWidget(1, 13, w);
    ledger_->setObjectName(QStringLiteral("grdMensalidades"));
    QStringList headers{QStringLiteral("Ano")};
    for (const char* m : {"Jan", "Fev", "Mar", "Abr", "Mai", "Jun", "Jul", "Ago", "Set", "Out", "Nov", "Dez"})
        headers << QString::fromLatin1(m);
    ledger_->setHorizontalHeaderLabels(headers);
    // Twelve months and the year share the width beside the search: a
    // slightly smaller face keeps "R$ 000,00" whole in each month.
    QFont small = ledger_->font();
    small.setPointSizeF(small.pointSizeF() * 0.9);
    ledger_->setFont(small);
    ledger_->verticalHeader()->hide();
    ledger_->verticalHeader()->setDefaultSectionSize(ledger_->fontMetrics().height() + 8);
    // The cells are filled only by refreshLedger and are never typed into.
    ledger_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ledger_->setSelectionMode(QAbstractItemView::SingleSelection);
    ledger_->setSelectionBehavior(QAbstractItemView::SelectItems);
    ledger_->setItemDelegate(new PaidCellDelegate(ledger_));
    ledger_->setWordWrap(false);
    // Tab moves on to the payment form; the arrows walk the months.
    ledger_->setTabKeyNavigation(false);
    QHeaderView* h = ledger_->horizontalHeader();
    h->setSectionResizeMode(QHeaderView::Stretch);
    // The year column keeps room for four digits. The months share the rest, down to 20 px, and
    // there the delegate shrinks the currency sign.
    h->setSectionResizeMode(0, QHeaderView::Fixed);
    ledger_->setColumnWidth(0, ledger_->fontMetrics().horizontalAdvance(QStringLiteral("0000")) + 14);
    h->setMinimumSectionSize(20);
    // eventFilter turns the Delete key on the ledger into deleteAt.
    ledger_->installEventFilter(this);
    // A double click loads that month's receipt onto the form for editing or reprinting.
    connect(ledger_, &QTableWidget::cellDoubleClicked, this, &DuesTab::openReceiptAt);
    box->addWidget(ledger_, 1);

    auto* notes = new QLabel(QStringLiteral("* Para excluir uma mensalidade: selecione o mês e ano desejado e tecle "
                                            "\"Delete ou Del\". \n** Para editar ou reimprimir o recibo, de dois "
                                            "cliques em um dos meses do pagamento."),
                             w);
    notes->setObjectName(QStringLiteral("lblNotas"));
    notes->setStyleSheet(QStringLiteral("color: #5a665d;"));
    box->addWidget(notes);

    box->addWidget(buildPaymentForm(w));
    return w;
}

// Only one of the two month panels is visible at a time. The checkboxes serve the monthly mode and
// the interval pickers serve the "PagManual" mode, as applyPaymentMethod sets.
QWidget* DuesTab::buildPaymentForm(QWidget* parent)
{
    auto* g = new QGroupBox(QStringLiteral("Pagamento"), parent);
    g->setObjectName(QStringLiteral("grpPagamento"));
    // A value the program computes must not look like one to type.
    g->setStyleSheet(QStringLiteral("QLineEdit[readOnly=\"true\"], QSpinBox[readOnly=\"true\"] "
                                    "{ background: #eef1ee; color: #2b3a2f; }"));
    auto* box = new QVBoxLayout(g);
    box->setContentsMargins(8, 4, 8, 8);
    box->setSpacing(6);

    monthsPanel_ = new QWidget(g);
    monthsPanel_->setObjectName(QStringLiteral("pnlMeses"));
    auto* grid = new QGridLayout(monthsPanel_);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(10);
    grid->setVerticalSpacing(2);
    // Box i stands for month i+1, in two rows of six. The handler hangs on clicked, which
    // setChecked does not emit, so unticking in code never reaches the database check.
    for (int i = 0; i < 12; ++i) {
        months_[i] = new QCheckBox(d::monthNames()[i], monthsPanel_);
        months_[i]->setObjectName(QStringLiteral("chkMes%1").arg(i + 1, 2, 10, QLatin1Char('0')));
        grid->addWidget(months_[i], i / 6, i % 6);
        connect(months_[i], &QCheckBox::clicked, this, [this, i](bool on) { monthClicked(i + 1, on); });
    }
    // Sits on the third row, across the first three columns.
    allMonths_ = new QCheckBox(QStringLiteral("Marcar todos meses"), monthsPanel_);
    allMonths_->setObjectName(QStringLiteral("chkTodosMeses"));
    QFont bold = allMonths_->font();
    bold.setBold(true);
    allMonths_->setFont(bold);
    grid->addWidget(allMonths_, 2, 0, 1, 3);
    connect(allMonths_, &QCheckBox::clicked, this, &DuesTab::allMonthsClicked);
    box->addWidget(monthsPanel_);

    intervalPanel_ = new QFrame(g);
    intervalPanel_->setObjectName(QStringLiteral("pnlIntervalo"));
    auto* iv = new QGridLayout(intervalPanel_);
    iv->setContentsMargins(0, 0, 0, 0);
    // The interval starts on January and ends on December of the current year, the same values
    // reset restores.
    anoIni_ = yearPicker("edtAnoInicial", intervalPanel_);
    mesIni_ = monthPicker("edtMesInicial", 1, intervalPanel_);
    anoFim_ = yearPicker("edtAnoFinal", intervalPanel_);
    mesFim_ = monthPicker("edtMesFinal", 12, intervalPanel_);
    auto* ini = new QHBoxLayout;
    ini->addWidget(caption(QStringLiteral("Ano:"), intervalPanel_));
    ini->addWidget(anoIni_);
    ini->addSpacing(8);
    ini->addWidget(caption(QStringLiteral("Mês inicial:"), intervalPanel_));
    ini->addWidget(mesIni_);
    ini->addSpacing(24);
    ini->addWidget(caption(QStringLiteral("Ano:"), intervalPanel_));
    ini->addWidget(anoFim_);
    ini->addSpacing(8);
    ini->addWidget(caption(QStringLiteral("Mês final:"), intervalPanel_));
    ini->addWidget(mesFim_);
    ini->addStretch();
    iv->addLayout(ini, 0, 0);
    auto* note = new QLabel(QStringLiteral("Selecione o intervalo de pagamento.\nPara pagar apenas um mês, deixe o "
                                           "mês e o ano inicial igual ao mês e o ano final."),
                            intervalPanel_);
    note->setStyleSheet(QStringLiteral("color: #5a665d;"));
    iv->addWidget(note, 1, 0);
    intervalPanel_->hide();
    box->addWidget(intervalPanel_);

    mensalidade_ = moneyField("edtMensalidade", g);
    ano_ = yearPicker("edtAnoPagamento", g);
    data_ = new qv::ui::DateField(QStringLiteral("dtPagamento"), dialogs_, g);
    data_->setDate(QDate::currentDate());
    total_ = moneyField("edtValorTotal", g);
    QFont totalFont = total_->font();
    totalFont.setBold(true);
    total_->setFont(totalFont);
    // The values, the form of payment and the copies side by side, each
    // a short column: the form fits beside the search at 1010 pixels.
    auto* values = new QGridLayout;
    values->setHorizontalSpacing(6);
    values->setVerticalSpacing(4);
    values->addWidget(caption(QStringLiteral("Valor da Mensalidade:"), g), 0, 0);
    values->addWidget(mensalidade_, 0, 1);
    values->addWidget(caption(QStringLiteral("Ano do pagamento:"), g), 1, 0);
    values->addWidget(ano_, 1, 1, Qt::AlignLeft);
    values->addWidget(caption(QStringLiteral("Data do Pgto:"), g), 2, 0);
    values->addWidget(data_, 2, 1);
    values->addWidget(caption(QStringLiteral("Valor Total:"), g), 3, 0);
    values->addWidget(total_, 3, 1);
    values->setRowStretch(4, 1);
    // All four value fields get the widest of the two maximum widths, so the column has one edge.
    const int fieldWidth = std::max(data_->maximumWidth(), total_->maximumWidth());
    for (QWidget* f : std::initializer_list<QWidget*>{mensalidade_, ano_, data_, total_})
        f->setFixedWidth(fieldWidth);

    auto* forma = new QGroupBox(QStringLiteral("Forma de pagamento"), g);
    forma->setObjectName(QStringLiteral("rgFormaPagamento"));
    forma_ = new QButtonGroup(forma);
    auto* fg = new QVBoxLayout(forma);
    fg->setContentsMargins(8, 2, 8, 6);
    fg->setSpacing(3);
    fg->addWidget(radio(QStringLiteral("Dinheiro"), "rbDinheiro", forma_, 0, forma));
    fg->addWidget(radio(QStringLiteral("Transferência/Depósito"), "rbTransferencia", forma_, 1, forma));
    // Enabled only for a transfer. fillAccounts fills it when transfer is chosen.
    conta_ = new QComboBox(forma);
    conta_->setObjectName(QStringLiteral("cbConta"));
    conta_->setMinimumContentsLength(12);
    conta_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    conta_->setEnabled(false);
    auto* contaRow = new QHBoxLayout;
    contaRow->addWidget(new QLabel(QStringLiteral("Conta:"), forma));
    contaRow->addWidget(conta_, 1);
    fg->addLayout(contaRow);
    fg->addStretch();
    // Cash and one copy are the defaults of a new entry.
    forma_->button(0)->setChecked(true);

    auto* impressao = new QGroupBox(QStringLiteral("Impressão do recibo"), g);
    impressao->setObjectName(QStringLiteral("rgImpressao"));
    impressao_ = new QButtonGroup(impressao);
    auto* ig = new QVBoxLayout(impressao);
    ig->setContentsMargins(8, 2, 8, 6);
    ig->setSpacing(3);
    ig->addWidget(radio(QStringLiteral("1 via"), "rb1Via", impressao_, 0, impressao));
    ig->addWidget(radio(QStringLiteral("2 vias"), "rb2Vias", impressao_, 1, impressao));
    ig->addWidget(radio(QStringLiteral("3 vias"), "rb3Vias", impressao_, 2, impressao));
    ig->addWidget(radio(QStringLiteral("Não imprimir"), "rbNaoImprimir", impressao_, 3, impressao));
    impressao_->button(0)->setChecked(true);

    auto* middle = new QHBoxLayout;
    middle->setSpacing(10);
    middle->addLayout(values);
    middle->addWidget(forma, 1);
    middle->addWidget(impressao);
    box->addLayout(middle);

    // Kept hidden until updateCaixaChoice shows it for an unprinted cash payment.
    atualizaCaixa_ = new QCheckBox(QStringLiteral("Atualizar o saldo do Caixa"), g);
    atualizaCaixa_->setObjectName(QStringLiteral("chkAtualizaSaldoCaixa"));
    atualizaCaixa_->hide();

    btnCadastrar_ = new QPushButton(QStringLiteral("Cadastrar Pagamento"), g);
    btnCadastrar_->setObjectName(QStringLiteral("btnCadastrarPagamento"));
    btnCadastrar_->setFont(bold);
    btnLimpar_ = new QPushButton(QStringLiteral("Limpar campos/Novo Lancamento"), g);
    btnLimpar_->setObjectName(QStringLiteral("btnLimpar"));
    for (QPushButton* b : {btnCadastrar_, btnLimpar_})
        b->setMinimumHeight(28);
    // The width of the current label plus 20 px is only a floor, so a longer label still widens
    // the button.
    btnCadastrar_->setMinimumWidth(btnCadastrar_->sizeHint().width() + 20);

    auto* bottom = new QHBoxLayout;
    bottom->setSpacing(8);
    bottom->addWidget(atualizaCaixa_);
    bottom->addStretch();
    bottom->addWidget(btnLimpar_);
    bottom->addWidget(btnCadastrar_);
    box->addLayout(bottom);

    // Entering a money field that holds 0 empties it for typing.
    mensalidade_->installEventFilter(this);
    total_->installEventFilter(this);
    // textEdited fires only on typing, not on setText, so setMonthly calls recomputeTotal itself.
    connect(mensalidade_, &QLineEdit::textEdited, this, [this] { recomputeTotal(); });
    // A readable amount is shown in the form it is stored in; anything else
    // stays as typed, so the operator sees what the refusal is about.
    for (QLineEdit* e : {mensalidade_, total_})
        connect(e, &QLineEdit::editingFinished, this, [e] {
            const qv::TypedAmount a = amountIn(e);
            if (a.ok())
                e->setText(a.value.toPlain());
        });
    // Any change of year unticks the months (see yearChanged).
    connect(ano_, &QSpinBox::valueChanged, this, &DuesTab::yearChanged);
    // The accounts are reloaded each time transfer is clicked, so an account added meanwhile shows
    // up. The cash-register choice depends on the form of payment too.
    connect(forma_, &QButtonGroup::idClicked, this, [this](int id) {
        if (id == 1)
            fillAccounts();
        conta_->setEnabled(id == 1);
        updateCaixaChoice();
    });
    connect(impressao_, &QButtonGroup::idClicked, this, &DuesTab::updateCaixaChoice);
    // The setting is written as soon as the box is clicked. If the write fails or is refused, the
    // tick goes back so the box matches what is stored. A DbError has already been reported by
    // run, so only the refusal is shown here.
    connect(atualizaCaixa_, &QCheckBox::clicked, this, [this](bool on) {
        std::optional<QString> refused;
        if (!run([&] { refused = d::setAtualizaSaldoCaixa(dm_, on); }) || refused) {
            if (refused)
                dialogs_.message(*refused);
            atualizaCaixa_->setChecked(!on);
        }
    });
    connect(btnLimpar_, &QPushButton::clicked, this, &DuesTab::reset);
    connect(btnCadastrar_, &QPushButton::clicked, this, &DuesTab::cadastrarPagamento);
    // Tab reaches the buttons as they read, left to right.
    setTabOrder(btnLimpar_, btnCadastrar_);
    return g;
}

// A choice between all deletions and those of the current member, above a four-column table of the
// deleted receipts.
QWidget* DuesTab::buildHistoryPage()
{
    auto* w = new QWidget(this);
    w->setObjectName(QStringLiteral("tabHistoricoExcluidos"));
    auto* box = new QVBoxLayout(w);
    box->setContentsMargins(6, 6, 6, 6);

    auto* choice = new QGroupBox(QStringLiteral("Histórico "), w);
    choice->setObjectName(QStringLiteral("rgHistorico"));
    historyChoice_ = new QButtonGroup(choice);
    auto* c = new QHBoxLayout(choice);
    c->setContentsMargins(8, 2, 8, 4);
    c->addWidget(radio(QStringLiteral("Histórico de exclusões Geral"), "rbHistoricoGeral", historyChoice_, 0, choice));
    c->addWidget(
        radio(QStringLiteral("Somente do sócio selecionado"), "rbHistoricoSocio", historyChoice_, 1, choice));
    c->addStretch();
    historyChoice_->button(0)->setChecked(true);
    box->addWidget(choice);

    history_ = new QTableWidget(0, 4, w);
    history_->setObjectName(QStringLiteral("grdHistorico"));
    history_->setHorizontalHeaderLabels({QStringLiteral("Nome"), QStringLiteral("Recibo"),
                                         QStringLiteral("Data exclusão"), QStringLiteral("Motivo da exclusão")});
    history_->verticalHeader()->hide();
    history_->verticalHeader()->setDefaultSectionSize(history_->fontMetrics().height() + 6);
    history_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    history_->setSelectionBehavior(QAbstractItemView::SelectRows);
    history_->setSelectionMode(QAbstractItemView::SingleSelection);
    history_->setAlternatingRowColors(true);
    history_->setWordWrap(false);
    history_->setTabKeyNavigation(false);
    QHeaderView* h = history_->horizontalHeader();
    h->setSectionResizeMode(0, QHeaderView::Interactive);
    h->setSectionResizeMode(3, QHeaderView::Stretch);
    const QFontMetrics fm = history_->fontMetrics();
    // The name column gets half the width of 24 "M"s plus 60 px and stays resizable. The reason
    // column takes the rest.
    history_->setColumnWidth(0, fm.horizontalAdvance(QString(24, QLatin1Char('M'))) / 2 + 60);
    history_->setColumnWidth(1, fm.horizontalAdvance(QStringLiteral("0000000")) + 16);
    history_->setColumnWidth(2, fm.horizontalAdvance(QStringLiteral("00/00/0000 00:00:00")) + 16);
    box->addWidget(history_, 1);

    // The clicked id is dropped, because refreshHistory reads checkedId itself.
    connect(historyChoice_, &QButtonGroup::idClicked, this, &DuesTab::refreshHistory);
    return w;
}

// Returns what dm_.run returns. A DbError becomes a message and false, and callers stop there.
// Other exceptions are not caught here.
bool DuesTab::run(const std::function<void()>& work)
{
    try {
        return dm_.run(work);
    } catch (const qv::db::DbError& e) {
        dialogs_.message(qv::failureMessage(e));
        return false;
    }
}

// Delete on the ledger is consumed even when no cell is current, so the table itself never handles
// it. FocusIn on a money field is passed on after the field is cleared.
bool DuesTab::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == ledger_ && event->type() == QEvent::KeyPress
        && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Delete) {
        const QModelIndex at = ledger_->currentIndex();
        if (at.isValid())
            deleteAt(at.row(), at.column());
        return true;
    }
    if ((watched == mensalidade_ || watched == total_) && event->type() == QEvent::FocusIn) {
        auto* e = static_cast<QLineEdit*>(watched);
        const qv::TypedAmount a = amountIn(e);
        // A read-only field keeps its 0, so a computed value is not wiped just by focusing it.
        if (!e->isReadOnly() && a.ok() && a.value.isZero())
            e->clear();
    }
    return QWidget::eventFilter(watched, event);
}

// applyPaymentMethod runs first, so interval_ is current before the ledger is drawn ("PAGO" or
// amounts). The caixa box is then reloaded from the stored setting with its signals held.
void DuesTab::enter()
{
    applyPaymentMethod();
    {
        const QSignalBlocker block(atualizaCaixa_);
        atualizaCaixa_->setChecked(dm_.config.value(QStringLiteral("atualizaSaldoCaixa")).toBool());
    }
    updateCaixaChoice();
    // Reloads the search and keeps the current member.
    run([&] { busca_->reload(idSocio_); });
    if (idSocio_ != 0)
        refreshLedger();
}

void DuesTab::applyPaymentMethod()
{
    // "PagManual" true means payment by interval: the total is typed and the monthly value and
    // year are not.
    interval_ = dm_.config.value(QStringLiteral("PagManual")).toBool();
    // A receipt open on the form keeps its own value: "Alterar/Reimprimir"
    // is often pressed only to reprint it.
    if (!interval_ && !editando_)
        fillMonthlyFromSettings();
    intervalPanel_->setVisible(interval_);
    monthsPanel_->setVisible(!interval_);
    // The form's height changes with the panel: the ledger takes the rest.
    intervalPanel_->parentWidget()->updateGeometry();
    // In manual mode the monthly value and the year are locked and the total is typed. In monthly
    // mode it is the other way round, since recomputeTotal computes the total.
    mensalidade_->setReadOnly(interval_);
    ano_->setReadOnly(interval_);
    ano_->setButtonSymbols(interval_ ? QAbstractSpinBox::NoButtons : QAbstractSpinBox::UpDownArrows);
    total_->setReadOnly(!interval_);
    // Repolishing makes the readOnly selector of the form's stylesheet follow the new state.
    for (QWidget* f : std::initializer_list<QWidget*>{mensalidade_, ano_, total_}) {
        f->style()->unpolish(f);
        f->style()->polish(f);
    }
}

// Reads the discount from the search list's row for the current member, or returns an empty string
// when he is not in the list (row -1).
QString DuesTab::perdesc() const
{
    const qv::members::MemberList& list = busca_->list();
    const int row = list.rowOfId(idSocio_);
    return row >= 0 ? list.value(row, QStringLiteral("perdesc")).toString() : QString();
}

// With "social" at zero the operator is warned and the monthly field keeps whatever it held.
void DuesTab::fillMonthlyFromSettings()
{
    const Money social = Money::fromSql(dm_.config.value(QStringLiteral("social")));
    if (social.isZero()) {
        dialogs_.message(d::kSocialZero);
        return;
    }
    // d::monthlyValue derives the member's value from "social" and his discount.
    setMonthly(d::monthlyValue(social, perdesc()));
}

void DuesTab::setMonthly(Money value)
{
    mensalidade_->setText(value.toPlain());
    recomputeTotal();
}

// In manual mode the total is typed, so it is left alone. Otherwise total = monthly × ticked
// months, e.g. 50 with 3 months gives 150. An unreadable monthly value leaves the total empty.
void DuesTab::recomputeTotal()
{
    if (interval_)
        return;
    int checked = 0;
    for (QCheckBox* b : months_)
        checked += b->isChecked() ? 1 : 0;
    // With nothing ticked the total is what the last untick left: 0. A
    // monthly value that is not an amount leaves no total to show.
    const qv::TypedAmount monthly = amountIn(mensalidade_);
    total_->setText(monthly.ok() ? (monthly.value * checked).toPlain() : QString());
}

void DuesTab::uncheckMonths()
{
    for (QCheckBox* b : months_)
        b->setChecked(false);
    allMonths_->setChecked(false);
}

// Clears the ticks, the total, the edit state and the dates, then refills the monthly value.
void DuesTab::reset()
{
    uncheckMonths();
    total_->setText(Money().toPlain());
    btnCadastrar_->setText(QStringLiteral("Cadastrar Pagamento"));
    editando_ = false;
    recibo_ = 0;
    editPanel_->hide();
    const QDate today = QDate::currentDate();
    data_->setDate(today);
    {
        // Held so yearChanged does not run in the middle of the reset.
        const QSignalBlocker block(ano_);
        ano_->setValue(today.year());
    }
    // The interval goes back to the whole current year.
    anoIni_->setValue(today.year());
    anoFim_->setValue(today.year());
    mesIni_->setValue(1);
    mesFim_->setValue(12);
    // The union's settings are not known before the login.
    if (dm_.session.loggedIn())
        fillMonthlyFromSettings();
    else
        mensalidade_->setText(Money().toPlain());
}

// With newEntry false the ticks and dates stay, but the monthly value is always recomputed for the
// new member.
void DuesTab::selectMember(int id, bool newEntry)
{
    if (newEntry)
        reset();
    idSocio_ = id;
    // A history page showing "Somente do sócio selecionado" follows the new member.
    if (pages_->currentIndex() == 1)
        refreshHistory();
    const qv::members::MemberList& list = busca_->list();
    const int row = list.rowOfId(id);
    const QString nome = row >= 0 ? list.value(row, QStringLiteral("nome")).toString() : QString();
    const QString pct = perdesc();
    const Money social = Money::fromSql(dm_.config.value(QStringLiteral("social")));
    // Warns only when the discount is not zero. The wording differs by mode because only monthly
    // mode fills the field with the discounted value.
    if (!Money::fromSqlText(pct).value_or(Money()).isZero()) {
        dialogs_.message(interval_ ? QStringLiteral("Lembrete!!! O associado ") + nome + QStringLiteral(" possui ")
                                         + percentText(pct) + QStringLiteral("% de desconto na mensalidade!")
                                   : QStringLiteral("O associado ") + nome + QStringLiteral(" possui ")
                                         + percentText(pct)
                                         + QStringLiteral("% de desconto na mensalidade! O campo mensalidade será "
                                                          "automaticamente calculado com este desconto."));
    }
    // In manual mode the field is read-only and recomputeTotal returns at once, so this only
    // updates the shown monthly value.
    setMonthly(d::monthlyValue(social, pct));
    nome_->setText(nome);
    refreshLedger();
}

// With no member an empty Ledger is drawn as one blank row. If the load fails, the old contents
// stay.
void DuesTab::refreshLedger()
{
    d::Ledger l;
    if (idSocio_ != 0 && !run([&] { l = d::loadLedger(dm_, idSocio_); }))
        return;
    ledger_->clearContents();
    ledger_->setRowCount(std::max<int>(1, int(l.years.size())));
    int row = 0;
    for (auto it = l.years.cbegin(); it != l.years.cend(); ++it, ++row) {
        auto* year = new QTableWidgetItem(QString::number(it.key()));
        year->setTextAlignment(Qt::AlignCenter);
        QFont f = year->font();
        f.setBold(true);
        year->setFont(f);
        ledger_->setItem(row, 0, year);
        for (int m = 0; m < 12; ++m) {
            const auto& paid = it.value()[std::size_t(m)];
            if (!paid)
                continue;
            // Manual mode shows "PAGO" instead of the amount. The tooltip gives the receipt number
            // from agrupador.
            auto* cell = new QTableWidgetItem(interval_ ? QStringLiteral("PAGO") : paid->valor.toScreen());
            cell->setData(kPaidRole, true);
            cell->setToolTip(QStringLiteral("Recibo ") + sixDigits(paid->agrupador));
            ledger_->setItem(row, m + 1, cell);
        }
    }
    // Puts the cursor on December of the last row, so the arrow keys start from the latest year's
    // end.
    ledger_->setCurrentCell(ledger_->rowCount() - 1, 12);
    refreshStanding();
}

// The label reads "Adimplente" only when the stored standing is 1. No member, no stored value or a
// failed query clears the label and its colours.
void DuesTab::refreshStanding()
{
    std::optional<int> standing;
    if (idSocio_ != 0)
        run([&] { standing = d::storedStanding(dm_, idSocio_); });
    if (!standing) {
        situacao_->clear();
        situacao_->setStyleSheet(QString());
        return;
    }
    const bool emDia = *standing == 1;
    situacao_->setText(emDia ? QStringLiteral("Adimplente") : QStringLiteral("Inadimplente"));
    situacao_->setStyleSheet(
        emDia ? QStringLiteral("QLabel { background: rgb(207, 226, 207); border: 1px solid #9fb89f; }")
              : QStringLiteral("QLabel { background: rgb(255, 191, 191); border: 1px solid #d49a9a; }"));
}

// "Only this member" with no member chosen shows an empty table without querying.
void DuesTab::refreshHistory()
{
    const bool onlyMember = historyChoice_->checkedId() == 1;
    QVector<d::DeletedReceipt> rows;
    if (!onlyMember || idSocio_ != 0) {
        if (!run([&] { rows = d::deletedReceipts(dm_, onlyMember ? std::optional<int>(idSocio_) : std::nullopt); }))
            return;
    }
    history_->clearContents();
    history_->setRowCount(int(rows.size()));
    for (int i = 0; i < rows.size(); ++i) {
        const d::DeletedReceipt& r = rows[i];
        history_->setItem(i, 0, new QTableWidgetItem(r.nome));
        auto* recibo = new QTableWidgetItem(sixDigits(r.recibo));
        recibo->setTextAlignment(Qt::AlignCenter);
        history_->setItem(i, 1, recibo);
        history_->setItem(i, 2, new QTableWidgetItem(r.data.toString(QStringLiteral("dd/MM/yyyy hh:mm:ss"))));
        auto* motivo = new QTableWidgetItem(r.motivo);
        motivo->setToolTip(r.motivo);
        history_->setItem(i, 3, motivo);
    }
}

// The caixa option is offered only when no receipt is printed (id 3) and the payment is in cash
// (id 0).
void DuesTab::updateCaixaChoice()
{
    atualizaCaixa_->setVisible(impressao_->checkedId() == 3 && forma_->checkedId() == 0);
}

// The account chosen before is kept by its id. If it is no longer active, findData gives -1 and no
// account is chosen. A failed query leaves the list as it was.
void DuesTab::fillAccounts()
{
    QVector<d::Account> accounts;
    if (!run([&] { accounts = d::activeAccounts(dm_); }))
        return;
    const QVariant keep = conta_->currentData();
    conta_->clear();
    for (const d::Account& a : accounts)
        conta_->addItem(a.banco.isEmpty() ? a.conta : a.conta + QStringLiteral(" - ") + a.banco, a.id);
    conta_->setCurrentIndex(keep.isValid() ? conta_->findData(keep) : -1);
}

// Only a tick is checked. While editing, the open receipt's number goes to checkMonth, otherwise
// 0. Any refusal or database failure unticks the box. An untick just recomputes the total.
void DuesTab::monthClicked(int mes, bool on)
{
    QCheckBox* box = months_[mes - 1];
    if (on) {
        std::optional<QString> refusal;
        if (idSocio_ == 0)
            refusal = d::kSelectMember;
        else if (!run([&] { refusal = d::checkMonth(dm_, idSocio_, ano_->value(), mes, editando_ ? recibo_ : 0); })) {
            box->setChecked(false);
            return;
        }
        if (refusal) {
            dialogs_.message(*refusal);
            box->setChecked(false);
            return;
        }
    }
    recomputeTotal();
}

// The whole year is checked with one call. The twelve boxes are then set in code, which does not
// emit clicked, so monthClicked is not run for each of them.
void DuesTab::allMonthsClicked(bool on)
{
    if (on) {
        std::optional<QString> refusal;
        if (idSocio_ == 0)
            refusal = d::kSelectMember;
        else if (!run([&] { refusal = d::checkWholeYear(dm_, idSocio_, ano_->value(), editando_ ? recibo_ : 0); })) {
            allMonths_->setChecked(false);
            return;
        }
        if (refusal) {
            dialogs_.message(*refusal);
            allMonths_->setChecked(false);
            return;
        }
    }
    for (QCheckBox* b : months_)
        b->setChecked(on);
    recomputeTotal();
}

void DuesTab::yearChanged()
{
    // Months ticked for one year were checked against that year only.
    uncheckMonths();
    recomputeTotal();
}

// Ignored in manual mode, during a register or delete, with no member, on the year column and on
// unpaid cells. The column number is the month passed to openReceipt.
void DuesTab::openReceiptAt(int row, int column)
{
    if (interval_ || busy_ || idSocio_ == 0 || column < 1 || column > 12)
        return;
    const QTableWidgetItem* cell = ledger_->item(row, column);
    const QTableWidgetItem* year = ledger_->item(row, 0);
    if (!cell || !year || !cell->data(kPaidRole).toBool())
        return;
    std::optional<d::OpenedReceipt> r;
    QString why;
    if (!run([&] { r = d::openReceipt(dm_, idSocio_, year->text().toInt(), column, &why); }))
        return;
    // A null receipt with an empty reason ends quietly.
    if (!r) {
        if (!why.isEmpty())
            dialogs_.message(why);
        return;
    }
    uncheckMonths();
    btnCadastrar_->setText(QStringLiteral("Alterar/Reimprimir"));
    {
        // Held so yearChanged does not untick the receipt's months that are ticked just below.
        const QSignalBlocker block(ano_);
        ano_->setValue(r->ano);
    }
    // Month numbers outside 1–12 are skipped.
    for (int m : r->months)
        if (m >= 1 && m <= 12)
            months_[m - 1]->setChecked(true);
    setMonthly(r->monthly);
    data_->setDate(r->date);
    // The receipt keeps its own form of payment unless the user changes it.
    forma_->button(r->tipoPag == 1 ? 1 : 0)->setChecked(true);
    conta_->setEnabled(r->tipoPag == 1);
    if (r->tipoPag == 1) {
        fillAccounts();
        // An account that is no longer active gives -1, which leaves no account chosen.
        conta_->setCurrentIndex(conta_->findData(r->conta));
    }
    updateCaixaChoice();
    // The edit state is set last, after the form holds the receipt's values.
    recibo_ = r->recibo;
    editando_ = true;
    editLabel_->setText(QStringLiteral("Editando Recibo: ") + sixDigits(recibo_));
    editPanel_->show();
}

// busy_ blocks a second run, and the scope guard clears it on every return path.
void DuesTab::cadastrarPagamento()
{
    if (busy_)
        return;
    busy_ = true;
    const auto release = qScopeGuard([this] { busy_ = false; });

    // Typed amounts are refused here, before any question is asked.
    const qv::TypedAmount monthly = amountIn(mensalidade_);
    const qv::TypedAmount total = amountIn(total_);
    // By hand, only the total is typed; otherwise the monthly value first.
    if (!interval_ && !monthly.ok()) {
        dialogs_.message(monthly.message);
        return;
    }
    if (!total.ok()) {
        dialogs_.message(total.message);
        return;
    }

    d::PaymentInput in;
    in.idSocio = idSocio_;
    in.interval = interval_;
    in.ano = ano_->value();
    for (int m = 1; m <= 12; ++m)
        if (months_[m - 1]->isChecked())
            in.months.push_back(m);
    in.anoIni = anoIni_->value();
    in.mesIni = mesIni_->value();
    in.anoFim = anoFim_->value();
    in.mesFim = mesFim_->value();
    in.monthly = monthly.value;
    in.total = total.value;
    in.date = data_->date();
    // Only transfer (id 1) carries an account. Any other choice is cash with account 0.
    in.tipoPag = forma_->checkedId() == 1 ? 1 : 0;
    in.conta = in.tipoPag == 1 ? conta_->currentData().toInt() : 0;
    const int copies = impressao_->checkedId();
    // Ids 0, 1 and 2 become 1, 2 and 3 copies. "Não imprimir" (3), or no choice at all (-1),
    // becomes 0.
    in.copies = copies >= 0 && copies < 3 ? copies + 1 : 0;
    in.atualizaSaldoCaixa = atualizaCaixa_->isChecked();
    // The number of the receipt being edited, or 0 for a new payment.
    in.editing = editando_ ? recibo_ : 0;

    d::Outcome out;
    try {
        // Called directly rather than through run, but a DbError is reported the same way.
        out = d::registerPayment(dm_, in);
    } catch (const qv::db::DbError& e) {
        dialogs_.message(qv::failureMessage(e));
        return;
    }
    if (!out.ok) {
        // A cancelled outcome ends without a message.
        if (!out.cancelled && !out.message.isEmpty())
            dialogs_.message(out.message);
        return;
    }
    // After a success the ledger is redrawn and the till is signalled before the receipt prints.
    // The form is reset only after printing, whatever the printer did.
    refreshLedger();
    emit tillChanged();
    if (out.receipt.copies > 0)
        printReceipt(out.receipt);
    else if (!out.message.isEmpty())
        dialogs_.message(out.message);
    reset();
}

// A failed header load stops before anything is printed. The "Page" form shows the PDF in a modal
// preview, after any message from building it. Any other form prints text copies.
void DuesTab::printReceipt(const d::ReceiptData& data)
{
    qv::printing::UnionHeader h;
    if (!run([&] { h = qv::printing::loadUnionHeader(dm_.db(), dm_.session.codStr); }))
        return;
    const qv::printing::DuesReceipt r =
        qv::printing::duesReceiptOf(data, dm_.session.nomeUsr, QDateTime::currentDateTime());

    if (qv::printing::printForm(h) == qv::printing::PrintForm::Page) {
        QString message;
        const QByteArray pdf = qv::printing::duesReceiptPdf(h, r, &message);
        if (!message.isEmpty())
            dialogs_.message(message);
        PdfPreview preview(pdf, QStringLiteral("Recibo ") + sixDigits(r.recibo), dialogs_, window());
        preview.exec();
        return;
    }
    qv::ui::printTextCopies(qv::printing::duesTextCopies(h, r), QStringLiteral("Recibo ") + sixDigits(r.recibo),
                            dialogs_, window());
}

// Uses the same guards as openReceiptAt, except that deleting also works in manual mode.
void DuesTab::deleteAt(int row, int column)
{
    if (busy_ || idSocio_ == 0 || column < 1 || column > 12)
        return;
    const QTableWidgetItem* cell = ledger_->item(row, column);
    const QTableWidgetItem* year = ledger_->item(row, 0);
    if (!cell || !year || !cell->data(kPaidRole).toBool())
        return;
    busy_ = true;
    const auto release = qScopeGuard([this] { busy_ = false; });

    d::Outcome out;
    try {
        out = d::deleteMonth(dm_, idSocio_, year->text().toInt(), column);
    } catch (const qv::db::DbError& e) {
        dialogs_.message(qv::failureMessage(e));
        return;
    }
    if (!out.ok) {
        // A refusal that carries a message also reloads the ledger, while a cancel changes
        // nothing.
        if (!out.cancelled && !out.message.isEmpty()) {
            dialogs_.message(out.message);
            refreshLedger();
        }
        return;
    }
    // A successful delete adds a history row, so the history, the ledger and the till listeners
    // are all refreshed.
    refreshHistory();
    refreshLedger();
    emit tillChanged();
    // The receipt on the form is gone: nothing is left to edit.
    if (editando_ && recibo_ == out.receipt.recibo)
        reset();
}
