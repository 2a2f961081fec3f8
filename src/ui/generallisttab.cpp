/*
 * Builds the general-list page and turns its widgets into report options. The constructor lays out
 * the field checklist, the option and order radio groups, the filter kind and value, the age range
 * and the show and export checkboxes, then wires their reactions. options() and show() read the
 * widgets back at print time. imprimir either loads the rows and exports a spreadsheet, or renders
 * a PDF through listPdf and shows it in a modal PdfPreview. Database reads go through runReported,
 * and a failed read ends the action with nothing produced.
 */
#include "ui/generallisttab.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QVBoxLayout>

#include "app/datamodule.h"
#include "printing/render/pdfrender.h"
#include "printing/spreadsheet.h"
#include "printing/unionheader.h"
#include "ui/desktopopen.h"
#include "ui/fieldrules.h"
#include "ui/formparts.h"
#include "ui/operation.h"
#include "ui/pdfpreview.h"

namespace m = qv::members;

namespace {

const QString kSlowMensa = QStringLiteral(
    "A seleção dessa opção torna a geração do relatório mais lenta. Clique uma vez somente em imprimir e aguarde!!!");
const QString kSlowExport =
    QStringLiteral("A exportação para planilha demora mais para concluir que o relatório normal.");

// Creates a checkbox with an object name for lookup by name and an initial state, parented to
// `parent`.
QCheckBox* check(const QString& caption, const char* name, bool on, QWidget* parent)
{
    auto* c = new QCheckBox(caption, parent);
    c->setObjectName(QLatin1String(name));
    c->setChecked(on);
    return c;
}

}  // namespace

GeneralListTab::GeneralListTab(qv::TDM& dm, QWidget* parent) : QWidget(parent), dm_(dm)
{
    setObjectName(QStringLiteral("frmListaGeral"));

    auto* camposBox = new QGroupBox(QStringLiteral("Campos a serem impressos"), this);
    campos_ = new QListWidget(camposBox);
    campos_->setObjectName(QStringLiteral("clbCampos"));
    // One checkable row per list field, in ListField order, so that options() and itemChanged can
    // use the row index as the field code. Only row 0 starts checked.
    for (int f = 0; f < m::kListFields; ++f) {
        auto* item = new QListWidgetItem(m::fieldCaption(m::ListField(f)), campos_);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        item->setCheckState(f == 0 ? Qt::Checked : Qt::Unchecked);
    }
    (new QVBoxLayout(camposBox))->addWidget(campos_);

    QStringList captions;
    // The four ListOption values in order. choiceGroup gives button i the id i, so checkedId()
    // converts straight back to a ListOption.
    for (int o = 0; o < 4; ++o)
        captions << m::optionCaption(m::ListOption(o));
    opcao_ = new QButtonGroup(this);
    QGroupBox* opcoesBox = qv::ui::choiceGroup(
        QStringLiteral("Opções"), QStringLiteral("rgOpcoes"), captions,
        {QStringLiteral("rbListaGeral"), QStringLiteral("rbInadimplentes"), QStringLiteral("rbEmDia"),
         QStringLiteral("rbAniversariantes")},
        opcao_, 1, this);
    qv::ui::choose(opcao_, 0);
    // doMes_ starts disabled and sits in the option group's grid on the row after the last radio
    // button. The idToggled handler below enables it only while Aniversariantes is the checked
    // option.
    doMes_ = check(QStringLiteral("do mês"), "chkDoMes", false, opcoesBox);
    doMes_->setEnabled(false);
    static_cast<QGridLayout*>(opcoesBox->layout())->addWidget(doMes_, int(captions.size()), 0);

    captions.clear();
    // Same scheme as the options: button i is ListOrder(i).
    for (int o = 0; o < 4; ++o)
        captions << m::orderCaption(m::ListOrder(o));
    ordem_ = new QButtonGroup(this);
    QGroupBox* ordemBox = qv::ui::choiceGroup(
        QStringLiteral("Ordenar por..."), QStringLiteral("rgOrdem"), captions,
        {QStringLiteral("rbOrdNome"), QStringLiteral("rbOrdMatricula"), QStringLiteral("rbOrdCPF"),
         QStringLiteral("rbOrdLocalidade")},
        ordem_, 1, this);
    qv::ui::choose(ordem_, 0);

    auto* filtrosBox = new QGroupBox(QStringLiteral("Filtros"), this);
    filtro_ = new QComboBox(filtrosBox);
    filtro_->setObjectName(QStringLiteral("cbFiltro"));
    // Filter kinds 1 to 4 are listed, each item carrying its kind as data. The starting index of
    // -1 shows the placeholder, and options() reads it as FilterKind::None.
    for (int k = 1; k <= 4; ++k)
        filtro_->addItem(m::filterCaption(m::FilterKind(k)), k);
    filtro_->setCurrentIndex(-1);
    filtro_->setPlaceholderText(QStringLiteral("(nenhum)"));
    valor_ = new QComboBox(filtrosBox);
    valor_->setObjectName(QStringLiteral("cbValorFiltro"));
    // Editable but with NoInsert, so a typed value not in the list is still read through
    // currentText() but is never added to the items.
    valor_->setEditable(true);
    valor_->setInsertPolicy(QComboBox::NoInsert);
    valor_->setMinimumContentsLength(28);
    qv::ui::upperCase(valor_->lineEdit(), 100);
    auto* fb = new QVBoxLayout(filtrosBox);
    fb->addWidget(filtro_);
    fb->addWidget(valor_);

    auto* idadeBox = new QGroupBox(QStringLiteral("Faixa Etária"), this);
    idadeDe_ = new QSpinBox(idadeBox);
    idadeDe_->setObjectName(QStringLiteral("edtIdadeDe"));
    idadeAte_ = new QSpinBox(idadeBox);
    idadeAte_->setObjectName(QStringLiteral("edtIdadeAte"));
    // Both ends of the age range accept 0 to 150.
    for (QSpinBox* s : {idadeDe_, idadeAte_})
        s->setRange(0, 150);
    auto* ib = new QHBoxLayout(idadeBox);
    ib->addWidget(new QLabel(QStringLiteral("De:"), idadeBox));
    ib->addWidget(idadeDe_);
    ib->addWidget(new QLabel(QStringLiteral("anos, até:"), idadeBox));
    ib->addWidget(idadeAte_);
    ib->addWidget(new QLabel(QStringLiteral("anos."), idadeBox));
    ib->addStretch();

    total_ = check(QStringLiteral("Mostrar total de sócios no final da listagem"), "chkMostrarTotal", true, this);
    data_ = check(QStringLiteral("Mostrar Data do Relatório"), "chkMostrarData", true, this);
    paginas_ = check(QStringLiteral("Mostrar Número de Páginas"), "chkMostrarPaginas", true, this);
    exportar_ = check(QStringLiteral("Exportar para Planilha"), "chkExportar", false, this);
    exportar_->setToolTip(
        QStringLiteral("Exporta os dados selecionados para Planilha. Compatível com Excel, OpenOffice e LibreOffice."));

    auto* imprimir = new QPushButton(QStringLiteral("Imprimir Lista com as opções selecionadas"), this);
    imprimir->setObjectName(QStringLiteral("btnImprimirLista"));
    imprimir->setMinimumHeight(36);

    auto* middle = new QVBoxLayout;
    auto* opRow = new QHBoxLayout;
    opRow->addWidget(opcoesBox);
    opRow->addWidget(ordemBox);
    middle->addLayout(opRow);
    middle->addWidget(filtrosBox);
    middle->addWidget(idadeBox);
    middle->addWidget(total_);
    middle->addWidget(data_);
    middle->addWidget(paginas_);
    middle->addWidget(exportar_);
    middle->addSpacing(8);
    middle->addWidget(imprimir);
    middle->addStretch();

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(6, 6, 6, 6);
    row->addWidget(camposBox);
    row->addLayout(middle);
    row->addStretch(1);

    connect(campos_, &QListWidget::itemChanged, this, &GeneralListTab::itemChanged);
    // idToggled fires for the button turned off as well as the one turned on, so doMes_ follows
    // the Aniversariantes button both ways.
    connect(opcao_, &QButtonGroup::idToggled, this, [this](int id, bool on) {
        if (id == int(m::ListOption::Aniversariantes))
            doMes_->setEnabled(on);
    });
    // Choosing a filter kind reloads the value list; the checklist, export and print reactions are
    // wired after it.
    connect(filtro_, &QComboBox::currentIndexChanged, this, &GeneralListTab::filterKindChosen);
    connect(exportar_, &QCheckBox::toggled, this, &GeneralListTab::exportToggled);
    connect(imprimir, &QPushButton::clicked, this, &GeneralListTab::imprimir);
}

void GeneralListTab::itemChanged(QListWidgetItem* item)
{
    // The row index is the field code, as set up in the constructor.
    const int f = campos_->row(item);
    // The Nome field can never be unchecked. Its check is put back with the list's signals
    // blocked, so this handler is not entered again by its own change.
    if (f == int(m::ListField::Nome) && item->checkState() != Qt::Checked) {
        const QSignalBlocker quiet(campos_);
        item->setCheckState(Qt::Checked);
        return;
    }
    // Only checking Mensa warns; unchecking it is silent.
    if (f == int(m::ListField::Mensa) && item->checkState() == Qt::Checked)
        dm_.dialogs().message(kSlowMensa);
}

void GeneralListTab::exportToggled(bool on)
{
    if (on)
        dm_.dialogs().message(kSlowExport);
}

void GeneralListTab::filterKindChosen(int index)
{
    // The old values go whatever the new kind, including when the filter is cleared to index -1.
    valor_->clear();
    valor_->setEditText(QString());
    if (index < 0)
        return;
    const auto kind = m::FilterKind(filtro_->itemData(index).toInt());
    QStringList values;
    // A failed read was already reported by runReported, and the value list then stays empty.
    if (!qv::ui::runReported(dm_, [&] { values = m::filterValues(dm_.db(), dm_.session, kind); }))
        return;
    valor_->addItems(values);
    // Adding items to an empty combo makes its first item current, so the selection and the edit
    // text are cleared again and no value is pre-chosen.
    valor_->setCurrentIndex(-1);
    valor_->setEditText(QString());
}

qv::members::ListOptions GeneralListTab::options() const
{
    m::ListOptions o;
    for (int f = 0; f < m::kListFields; ++f)
        o.tick(m::ListField(f), campos_->item(f)->checkState() == Qt::Checked);
    // checkedId() is -1 when no button is checked; qMax turns that into option 0.
    o.option = m::ListOption(qMax(0, opcao_->checkedId()));
    o.doMes = doMes_->isChecked();
    o.order = m::ListOrder(qMax(0, ordem_->checkedId()));
    o.filter = filtro_->currentIndex() < 0 ? m::FilterKind::None : m::FilterKind(filtro_->currentData().toInt());
    // The typed text is used whether or not it matches a listed value.
    o.filterValue = valor_->currentText();
    o.idadeDe = idadeDe_->value();
    o.idadeAte = idadeAte_->value();
    return o;
}

qv::printing::ListShow GeneralListTab::show() const
{
    return {total_->isChecked(), data_->isChecked(), paginas_->isChecked()};
}

QByteArray GeneralListTab::listPdf()
{
    const m::ListOptions o = options();
    QList<m::ListRow> rows;
    qv::printing::UnionHeader header;
    const int meses = dm_.config.value(QStringLiteral("meses")).toInt();
    // Rows and union header are read in one reported call. Either failure returns an empty array,
    // which imprimir treats as nothing to show.
    if (!qv::ui::runReported(dm_, [&] {
            rows = m::loadGeneralList(dm_.db(), dm_.session, meses, o);
            header = qv::printing::loadUnionHeader(dm_.db(), dm_.session.codStr);
        }))
        return {};
    // renderPdf takes its layout from rpLista (options plus show flags) and its data from
    // listData, dated with today's date.
    return qv::report::renderPdf(qv::printing::rpLista(o, show()),
                                 qv::printing::listData(header, o, rows, QDate::currentDate()));
}

void GeneralListTab::imprimir()
{
    const m::ListOptions o = options();
    // Exporting skips the PDF and the union header entirely; openWithDesktop is passed to the
    // export to open the result.
    if (exportar_->isChecked()) {
        QList<m::ListRow> rows;
        const int meses = dm_.config.value(QStringLiteral("meses")).toInt();
        if (!qv::ui::runReported(dm_, [&] { rows = m::loadGeneralList(dm_.db(), dm_.session, meses, o); }))
            return;
        qv::printing::exportSpreadsheet(dm_.dialogs(), QStringLiteral("Lista Geral"), qv::printing::listSheet(o, rows),
                                        qv::ui::openWithDesktop);
        return;
    }
    const QByteArray pdf = listPdf();
    // Empty means the read failed and was already reported, so no preview is opened.
    if (pdf.isEmpty())
        return;
    // Modal preview, parented to the top-level window and titled for the chosen option.
    PdfPreview preview(pdf, m::listTitle(o.option), dm_.dialogs(), window());
    preview.exec();
}
