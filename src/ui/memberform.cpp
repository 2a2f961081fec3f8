/*
 * Runs the member record screen: a top grid of identity fields with the photo and card button,
 * sub-tabs for additional data, dependents and holdings, and a row of action buttons. editaSocio
 * loads a member through the data module, reset clears every field, and fill copies the member in
 * and emits shown so the sub-tabs follow the same member id (0 for a new record). salvar gathers
 * screenData, saves, then loads the member again so the screen shows what was stored. kept_
 * remembers masked fields shown as stored, so a save that did not touch them writes back the
 * stored form. Every database call goes through run, which shows a DbError as a message.
 */
#include "ui/memberform.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>
#include <variant>

#include "app/datamodule.h"
#include "db/database.h"
#include "cards/link.h"
#include "cards/requests.h"
#include "ui/attachmentsdialog.h"
#include "ui/carddesk.h"
#include "ui/carddialogs.h"
#include "ui/datefield.h"
#include "ui/dependentstab.h"
#include "ui/holdingstab.h"
#include "ui/fieldrules.h"
#include "ui/formfields.h"
#include "ui/look.h"
#include "ui/servicesdialog.h"
#include "ui/photoframe.h"
#include "ui/rafflewindows.h"
#include "raffle/raffle.h"

namespace m = qv::members;

namespace {

using qv::ui::caption;
using qv::ui::kCpfMask;
using qv::ui::kFoneMask;
using qv::ui::maskedField;
using qv::ui::maskedText;
using qv::ui::textField;
using qv::ui::upperField;

// Room for `chars` digits plus the frame: short fields stay short.
int fieldWidth(const QWidget* w, int chars)
{
    // Measured with the widget's own font, so the width follows the font size.
    return w->fontMetrics().horizontalAdvance(QString(chars, QLatin1Char('0'))) + 14;
}

// One row of a form: widgets at their own width, a Stretch{w} that takes
// the room left (Stretch{} for empty room) and fixed gaps in pixels.
struct Stretch {
    // A null widget means an empty stretch.
    QWidget* widget = nullptr;
};
using Part = std::variant<QWidget*, Stretch, int>;

// Each part is looked up by its type in the variant. line({a, 8, Stretch{b}}) gives a at its own
// width, an extra 8-pixel gap, then b taking all the room left. `spacing` applies between every
// pair of items on top of any gaps.
QHBoxLayout* line(std::initializer_list<Part> parts, int spacing = 6)
{
    auto* row = new QHBoxLayout;
    row->setSpacing(spacing);
    for (const Part& p : parts) {
        if (auto* w = std::get_if<QWidget*>(&p))
            row->addWidget(*w);
        else if (auto* s = std::get_if<Stretch>(&p))
            s->widget ? row->addWidget(s->widget, 1) : row->addStretch(1);
        else
            row->addSpacing(std::get<int>(p));
    }
    return row;
}

// Two decimals under the Brazilian locale, so "12,50" reads as 12.5. Values outside 0..maximum are
// not accepted.
QDoubleSpinBox* percentField(const char* name, double maximum, QWidget* parent)
{
    auto* s = new QDoubleSpinBox(parent);
    s->setObjectName(QLatin1String(name));
    s->setLocale(QLocale(QLocale::Portuguese, QLocale::Brazil));
    s->setDecimals(2);
    s->setRange(0, maximum);
    s->setButtonSymbols(QAbstractSpinBox::NoButtons);
    s->setAlignment(Qt::AlignRight);
    // "1.234,56": the thousands point, as every amount on screen.
    s->setGroupSeparatorShown(true);
    return s;
}

// Rounds to the nearest cent rather than cutting: 0.29 × 100 can come out as 28.999…, and rounding
// keeps it at 29 cents.
qv::Money percentOf(const QDoubleSpinBox* s)
{
    return qv::Money::fromCents(qRound64(s->value() * 100.0));
}

// The reverse of percentOf: 1250 cents shows as 12,50.
void setPercent(QDoubleSpinBox* s, qv::Money v)
{
    s->setValue(double(v.cents()) / 100.0);
}

// Radio buttons in a titled group; ids are the codes.
QGroupBox* choiceGroup(const QString& title, const char* name, const QStringList& options,
                       const QStringList& names, QButtonGroup* group, int columns, QWidget* parent)
{
    auto* box = new QGroupBox(title, parent);
    box->setObjectName(QLatin1String(name));
    auto* grid = new QGridLayout(box);
    grid->setContentsMargins(8, 2, 8, 4);
    grid->setVerticalSpacing(2);
    // Columns are filled top to bottom: 6 options in 2 columns give 3 rows, so option 4 lands at
    // row 1, column 1. Two options in two columns sit side by side.
    const int rows = (int(options.size()) + columns - 1) / columns;
    for (int i = 0; i < options.size(); ++i) {
        auto* b = new QRadioButton(options[i], box);
        b->setObjectName(names.value(i));
        // The id is the option's index, so checkedId gives the stored code, or -1 when nothing is
        // chosen.
        group->addButton(b, i);
        grid->addWidget(b, i % rows, i / rows);
    }
    return box;
}

// -1 leaves no button of the group chosen.
void choose(QButtonGroup* group, int id)
{
    // button returns null for -1 and for any id without a button, and those cases clear the group.
    if (QAbstractButton* b = group->button(id)) {
        b->setChecked(true);
        return;
    }
    // An exclusive group will not let its checked button be unchecked. Exclusivity is turned off
    // while clearing and then restored.
    group->setExclusive(false);
    for (QAbstractButton* b : group->buttons())
        b->setChecked(false);
    group->setExclusive(true);
}

}  // namespace

MemberForm::MemberForm(qv::TDM& dm, qv::Dialogs& dialogs, QWidget* parent)
    : QWidget(parent), dm_(dm), dialogs_(dialogs)
{
    // The widgets are built before anything that uses them: clearStanding needs situacao_, the
    // connects below need btnCartao_ from buildMain, and orderTabs needs every field.
    setObjectName(QStringLiteral("frmCadastroSocios"));

    situacao_ = new QLabel(this);
    situacao_->setObjectName(QStringLiteral("pnlSituacao"));
    situacao_->setAlignment(Qt::AlignCenter);
    situacao_->setMinimumHeight(28);
    QFont f = situacao_->font();
    f.setBold(true);
    f.setPointSizeF(f.pointSizeF() * 1.15);
    situacao_->setFont(f);
    clearStanding();

    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(4, 4, 4, 4);
    box->setSpacing(4);
    box->addWidget(buildMain());

    pages_ = new QTabWidget(this);
    pages_->setObjectName(QStringLiteral("pcCadastro"));
    pages_->addTab(buildAdditional(), QStringLiteral("Dados Adicionais"));
    auto* dependentes = new DependentsTab(dm_, dialogs_, pages_);
    pages_->addTab(dependentes, QStringLiteral("Dependentes"));
    // shown carries the member's id, or 0 after reset, so each sub-tab loads or clears with the
    // form.
    connect(this, &MemberForm::shown, dependentes, &DependentsTab::setMember);
    takeDependentPhotos(dependentes);
    cards_ = new CardDesk(dm_, dialogs_, this);
    connect(cards_, &CardDesk::countsChanged, this, &MemberForm::cardCountsChanged);
    takeDependentCards(dependentes);
    auto* posses = new HoldingsTab(dm_, dialogs_, pages_);
    pages_->addTab(posses, QStringLiteral("Posses e Culturas"));
    connect(this, &MemberForm::shown, posses, &HoldingsTab::setMember);
    box->addWidget(pages_, 1);

    auto* buttons = new QHBoxLayout;
    btnNovo_ = new QPushButton(QStringLiteral("Novo Cadastro"), this);
    btnNovo_->setObjectName(QStringLiteral("btnNovoCadastro"));
    btnSalvar_ = new QPushButton(QStringLiteral("Salvar Dados"), this);
    btnSalvar_->setObjectName(QStringLiteral("btnSalvarDados"));
    btnExcluir_ = new QPushButton(QStringLiteral("Excluir Cadastro"), this);
    btnExcluir_->setObjectName(QStringLiteral("btnExcluirCadastro"));
    btnServicos_ = new QPushButton(QStringLiteral("Serviços"), this);
    btnServicos_->setObjectName(QStringLiteral("btnServicos"));
    for (QPushButton* b : {btnNovo_, btnServicos_, btnSalvar_, btnExcluir_}) {
        b->setMinimumHeight(28);
        b->setMinimumWidth(130);
    }
    QFont bold = btnSalvar_->font();
    bold.setBold(true);
    btnSalvar_->setFont(bold);
    buttons->addWidget(btnNovo_);
    buttons->addWidget(btnServicos_);
    auto* anexos = new QPushButton(QStringLiteral("Anexos"), this);
    anexos->setObjectName(QStringLiteral("btnAnexos"));
    anexos->setMinimumHeight(28);
    connect(anexos, &QPushButton::clicked, this,
            [this] { AttachmentsDialog::openForMember(dm_, dialogs_, idSocio_, nome_->text(), this); });
    buttons->addWidget(anexos);
    auto* termo = new QPushButton(QStringLiteral("Imprimir Termo"), this);
    termo->setObjectName(QStringLiteral("btnTermo"));
    termo->setMinimumHeight(28);
    connect(termo, &QPushButton::clicked, this, &MemberForm::imprimirTermo);
    buttons->addWidget(termo);
    auto* relacao = new QPushButton(QStringLiteral("Relação cartelas"), this);
    relacao->setObjectName(QStringLiteral("btnRelacaoCartelasSocios"));
    relacao->setMinimumHeight(28);
    connect(relacao, &QPushButton::clicked, this, [this] { qv::ui::printMemberRaffleList(dm_, this); });
    buttons->addWidget(relacao);
    buttons->addStretch();
    buttons->addWidget(btnExcluir_);
    buttons->addWidget(btnSalvar_);
    box->addLayout(buttons);

    connect(btnNovo_, &QPushButton::clicked, this, &MemberForm::novoCadastro);
    connect(btnSalvar_, &QPushButton::clicked, this, &MemberForm::salvar);
    connect(btnServicos_, &QPushButton::clicked, this, &MemberForm::servicos);
    connect(btnCartao_, &QPushButton::clicked, this, &MemberForm::pedirCartao);
    // Only a member already stored can be removed. The form only asks for the removal and passes
    // the id and name.
    connect(btnExcluir_, &QPushButton::clicked, this, [this] {
        if (idSocio_ != 0)
            emit removalRequested(idSocio_, nome_->text());
    });
    // Leaving the CPF starts a lookup, and a click on the "Matrícula:" caption shows the
    // database's name (see eventFilter).
    cpf_->installEventFilter(this);
    lblMatricula_->installEventFilter(this);
    orderTabs();
}

void MemberForm::orderTabs()
{
    // The order Tab follows: top fields, the radio buttons of each group, then the sub-tabs, the
    // additional fields, the spouse and the buttons.
    QList<QWidget*> chain{matricula_, cpf_, ci_, nome_, endereco_, localidade_, cep_, cidade_, nascimento_,
                          email_, associacao_};
    for (QButtonGroup* g : {sexo_, tipoSocio_})
        for (QAbstractButton* b : g->buttons())
            chain << b;
    chain << ct_ << pages_ << apelido_ << fone_ << titulo_ << previdencia_ << cei_ << tp_ << renda_ << civil_
          << dtaEstCivil_ << perdesc_ << pai_ << mae_ << obs_;
    for (QAbstractButton* b : atividade_->buttons())
        chain << b;
    chain << atividades_ << conjNome_ << conjCi_ << conjCpf_ << conjNascimento_ << conjProfissao_
          << conjDependente_ << btnRemoverConjuge_ << btnNovo_ << btnServicos_ << btnExcluir_ << btnSalvar_;
    // Each widget is linked to the next: matricula_ to cpf_, cpf_ to ci_, and so on down the list.
    for (int i = 1; i < chain.size(); ++i)
        setTabOrder(chain[i - 1], chain[i]);
}

QWidget* MemberForm::buildMain()
{
    auto* w = new QWidget(this);
    auto* grid = new QGridLayout(w);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(3);

    // Shows a hand cursor because a click on it is caught by eventFilter.
    lblMatricula_ = caption(QStringLiteral("Matrícula:"), w);
    lblMatricula_->setObjectName(QStringLiteral("lblMatricula"));
    lblMatricula_->setCursor(Qt::PointingHandCursor);
    matricula_ = textField("edtMatricula", 10, w);
    // Wide enough for 8 digits.
    matricula_->setFixedWidth(fieldWidth(matricula_, 8));
    cpf_ = maskedField("edtCPF", kCpfMask, w);
    // "Outro Doc." holds what its column holds.
    ci_ = upperField("edtOutroDoc", 30, w);
    nome_ = upperField("edtNome", 45, w);
    endereco_ = upperField("edtEndereco", 45, w);
    localidade_ = upperField("edtLocalidade", 45, w);
    cidade_ = new QComboBox(w);
    cidade_->setObjectName(QStringLiteral("cbMunicipio"));
    cidade_->setEditable(true);
    cidade_->setInsertPolicy(QComboBox::NoInsert);
    qv::ui::upperCase(cidade_->lineEdit(), 30);
    cep_ = maskedField("edtCEP", QStringLiteral("99999-999"), w);
    nascimento_ = new qv::ui::DateField(QStringLiteral("dtNascimento"), dialogs_, w);
    associacao_ = new qv::ui::DateField(QStringLiteral("dtAssociacao"), dialogs_, w);
    email_ = textField("edtEmail", 100, w);
    qv::ui::lowerCase(email_, 100);
    ct_ = textField("edtCT", 20, w);
    ct_->setFixedWidth(fieldWidth(ct_, 13));

    int r = 0;
    grid->addWidget(lblMatricula_, r, 0);
    // Matrícula, CPF and "Outro Doc." share row 0, and the document field takes what width is
    // left.
    grid->addLayout(line({matricula_, 8, caption(QStringLiteral("CPF:"), w), cpf_, 8,
                             caption(QStringLiteral("Outro Doc.:"), w), Stretch{ci_}}),
                    r, 1, 1, 3);
    ++r;
    grid->addWidget(caption(QStringLiteral("Nome:"), w), r, 0);
    grid->addWidget(nome_, r, 1, 1, 3);
    ++r;
    grid->addWidget(caption(QStringLiteral("Endereço:"), w), r, 0);
    grid->addWidget(endereco_, r, 1, 1, 3);
    ++r;
    grid->addWidget(caption(QStringLiteral("Loc./Distr./Bairro:"), w), r, 0);
    grid->addWidget(localidade_, r, 1);
    grid->addWidget(caption(QStringLiteral("CEP:"), w), r, 2);
    grid->addWidget(cep_, r, 3);
    ++r;
    grid->addWidget(caption(QStringLiteral("Município:"), w), r, 0);
    grid->addWidget(cidade_, r, 1);
    grid->addWidget(caption(QStringLiteral("Dta Nascimento:"), w), r, 2);
    grid->addWidget(nascimento_, r, 3);
    ++r;
    grid->addWidget(caption(QStringLiteral("Email:"), w), r, 0);
    grid->addWidget(email_, r, 1);
    grid->addWidget(caption(QStringLiteral("Dta Associação:"), w), r, 2);
    grid->addWidget(associacao_, r, 3);
    ++r;

    foto_ = new qv::ui::PhotoFrame(QStringLiteral("imgFoto"), QSize(112, 148), w);
    foto_->setCursor(Qt::PointingHandCursor);
    foto_->setToolTip(QStringLiteral("Clique para escolher a foto"));
    connect(foto_, &qv::ui::PhotoFrame::clicked, this, &MemberForm::openPhoto);
    btnCartao_ = new QPushButton(qv::cards::kPedirCartao, w);
    btnCartao_->setObjectName(QStringLiteral("btnPedirCartao"));
    btnCartao_->setFixedWidth(112);
    btnCartao_->setMinimumHeight(40);
    // At this point r is 6, so the photo spans rows 0..5 of column 4, beside every field row.
    grid->addWidget(foto_, 0, 4, r, 1, Qt::AlignTop | Qt::AlignRight);

    sexo_ = new QButtonGroup(w);
    tipoSocio_ = new QButtonGroup(w);
    // The choice groups, the card button and CT fill row 6 across all five columns.
    grid->addLayout(line({choiceGroup(QStringLiteral("Sexo"), "rgSexo", m::sexoNames(),
                                         {QStringLiteral("rbMasculino"), QStringLiteral("rbFeminino")}, sexo_, 2, w),
                             choiceGroup(QStringLiteral("Tipo de Sócio"), "rgTipoSocio", m::tipoSocioNames(),
                                         {QStringLiteral("rbBalcao"), QStringLiteral("rbConvenio"),
                                          QStringLiteral("rbAssalariado")},
                                         tipoSocio_, 3, w),
                             Stretch{}, btnCartao_, caption(QStringLiteral("CT:"), w), ct_}),
                    r, 0, 1, 5);
    // Only the column of the long fields grows with the window.
    grid->setColumnStretch(1, 1);
    return w;
}

QWidget* MemberForm::buildAdditional()
{
    auto* w = new QWidget(this);
    w->setObjectName(QStringLiteral("tabDadosAdicionais"));
    auto* box = new QVBoxLayout(w);
    box->setContentsMargins(4, 6, 4, 4);
    box->setSpacing(3);

    apelido_ = upperField("edtApelido", 20, w);
    fone_ = maskedField("edtFone", kFoneMask, w);
    previdencia_ = textField("edtPrevidencia", 16, w);
    cei_ = textField("edtCEI", 15, w);
    // Typed by the one rule of every amount field (db/money.h).
    renda_ = new QLineEdit(w);
    renda_->setObjectName(QStringLiteral("edtRenda"));
    renda_->setAlignment(Qt::AlignRight);
    renda_->setFixedWidth(fieldWidth(renda_, 12));
    // A valid amount is rewritten in its standard form. An invalid one is left as typed, for
    // salvar to report.
    connect(renda_, &QLineEdit::editingFinished, this, [this] {
        const qv::TypedAmount a = rendaTyped();
        if (a.ok())
            renda_->setText(a.value.toPlain());
    });
    tp_ = textField("edtInscProdutor", 15, w);
    titulo_ = textField("edtTitulo", 12, w);
    titulo_->setFixedWidth(fieldWidth(titulo_, 12));
    civil_ = new QComboBox(w);
    civil_->setObjectName(QStringLiteral("cbEstCivil"));
    civil_->addItems(m::civilNames());
    // -1 leaves no civil status chosen, and screenData then stores -1.
    civil_->setCurrentIndex(-1);
    civil_->setMinimumContentsLength(8);
    civil_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    dtaEstCivil_ = new qv::ui::DateField(QStringLiteral("dtEstCivil"), dialogs_, w);
    dtaEstCivil_->setToolTip(QStringLiteral("Data de início do estado civil."));
    perdesc_ = percentField("edtDescMensalidade", 100.0, w);
    perdesc_->setFixedWidth(fieldWidth(perdesc_, 6));
    pai_ = upperField("edtPai", 45, w);
    mae_ = upperField("edtMae", 45, w);
    obs_ = textField("edtObs", 300, w);

    box->addLayout(line({caption(QStringLiteral("Apelido:"), w), Stretch{apelido_}, 8,
                            caption(QStringLiteral("Fone:"), w), fone_, 8, caption(QStringLiteral("Título Eleit.:"), w),
                            titulo_}));
    box->addLayout(line({caption(QStringLiteral("Inscr. Prev. Nº:"), w), Stretch{previdencia_}, 8,
                            caption(QStringLiteral("CEI Nº:"), w), Stretch{cei_}, 8,
                            caption(QStringLiteral("Insc. P. Rural:"), w), Stretch{tp_}}));
    box->addLayout(line({caption(QStringLiteral("Renda:"), w), renda_, caption(QStringLiteral("Est. Civil:"), w),
                            civil_, dtaEstCivil_, Stretch{}, caption(QStringLiteral("Desc. Mensalidade:"), w),
                            perdesc_, new QLabel(QStringLiteral("%"), w)},
                        4));
    box->addLayout(line({caption(QStringLiteral("Nome Pai:"), w), Stretch{pai_}, 8,
                            caption(QStringLiteral("Nome Mãe:"), w), Stretch{mae_}}));
    box->addLayout(line({caption(QStringLiteral("Obs.:"), w), Stretch{obs_}}));

    auto* activities = new QHBoxLayout;
    activities->setSpacing(6);
    atividade_ = new QButtonGroup(w);
    QStringList radioNames;
    for (int i = 0; i < m::kAtividades; ++i)
        radioNames << QStringLiteral("rbAtividade%1").arg(i);
    activities->addWidget(choiceGroup(QStringLiteral("Principais Atividades"), "rgAtividade", m::atividadeNames(),
                                      radioNames, atividade_, 2, w));
    atividades_ = new QListWidget(w);
    atividades_->setObjectName(QStringLiteral("lstAtividades"));
    atividades_->setToolTip(QStringLiteral("Atividades do sócio"));
    for (const QString& name : m::atividadeNames()) {
        auto* item = new QListWidgetItem(name, atividades_);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
    }
    // All six visible at once: a checklist that scrolls hides ticks.
    atividades_->setFixedHeight(atividades_->sizeHintForRow(0) * m::kAtividades + 2 * atividades_->frameWidth() + 2);
    atividades_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    atividades_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    activities->addWidget(atividades_, 1, Qt::AlignBottom);
    box->addLayout(activities);
    box->addWidget(buildSpouse(w));
    box->addStretch();

    // Ticking an activity makes it the main one as well; unticking changes nothing.
    connect(atividades_, &QListWidget::itemChanged, this, [this](QListWidgetItem* item) {
        if (item->checkState() == Qt::Checked)
            choose(atividade_, atividades_->row(item));
    });
    return w;
}

QWidget* MemberForm::buildSpouse(QWidget* parent)
{
    auto* g = new QGroupBox(QStringLiteral("Dados do Cônjuge"), parent);
    g->setObjectName(QStringLiteral("grpConjuge"));
    conjNome_ = upperField("edtConjNome", 45, g);
    conjCi_ = upperField("edtConjIdentidade", 11, g);
    conjCi_->setFixedWidth(fieldWidth(conjCi_, 12));
    conjCpf_ = maskedField("edtConjCPF", kCpfMask, g);
    conjNascimento_ = new qv::ui::DateField(QStringLiteral("dtConjNascimento"), dialogs_, g);
    conjProfissao_ = upperField("edtConjProfissao", 20, g);
    conjDependente_ = new QCheckBox(QStringLiteral("Dependente"), g);
    conjDependente_->setObjectName(QStringLiteral("chkConjDependente"));
    auto* remover = new QPushButton(QStringLiteral("Remover Conjuge"), g);
    remover->setObjectName(QStringLiteral("btnRemoverConjuge"));
    btnRemoverConjuge_ = remover;
    connect(remover, &QPushButton::clicked, this, &MemberForm::removerConjuge);

    auto* rows = new QVBoxLayout(g);
    rows->setContentsMargins(6, 2, 6, 6);
    rows->setSpacing(4);
    rows->addLayout(line({caption(QStringLiteral("Nome:"), g), Stretch{conjNome_}, 8,
                             caption(QStringLiteral("Identidade:"), g), conjCi_, 8, caption(QStringLiteral("CPF:"), g),
                             conjCpf_}));
    rows->addLayout(line({caption(QStringLiteral("Data Nascimento:"), g), conjNascimento_,
                             caption(QStringLiteral("Profissão:"), g), Stretch{conjProfissao_}, conjDependente_,
                             remover}));
    return g;
}

void MemberForm::prepare()
{
    // Clearing the list also empties the edit text, so the typed town is kept across the refill.
    const QString keep = cidade_->currentText();
    cidade_->clear();
    cidade_->addItems(qv::members::municipios(dm_.db()));
    cidade_->setCurrentIndex(-1);
    cidade_->setEditText(keep);
}

// Returns what the data module's run returns. A DbError becomes a message and false, so callers
// just stop.
bool MemberForm::run(const std::function<void()>& work)
{
    try {
        return dm_.run(work);
    } catch (const qv::db::DbError& e) {
        dialogs_.message(qv::failureMessage(e));
        return false;
    }
}

void MemberForm::clearStanding()
{
    situacao_->setText(QString());
    situacao_->setStyleSheet(QStringLiteral("QLabel { background: rgb(228, 241, 228); border: 1px solid #c3c8c3; }"));
}

void MemberForm::showStanding(int inadimplente)
{
    // Only the value 1 shows "Adimplente"; any other value shows "Inadimplente".
    const bool emDia = inadimplente == 1;
    situacao_->setText(emDia ? QStringLiteral("Adimplente") : QStringLiteral("Inadimplente"));
    situacao_->setStyleSheet(
        emDia ? QStringLiteral("QLabel { background: rgb(207, 226, 207); border: 1px solid #9fb89f; }")
              : QStringLiteral("QLabel { background: rgb(255, 191, 191); border: 1px solid #d49a9a; }"));
}

void MemberForm::clearSpouse()
{
    conjNome_->clear();
    conjCi_->clear();
    conjCpf_->clear();
    conjNascimento_->setDate(QDate());
    conjProfissao_->clear();
}

void MemberForm::reset(bool newNumber)
{
    clearStanding();
    idSocio_ = 0;
    cpf_->clear();
    nome_->clear();
    matricula_->clear();
    // A new record gets a proposed matrícula. If the proposal fails, its message is shown and the
    // field stays empty.
    if (newNumber) {
        m::Proposal p;
        if (run([&] { p = m::proposeMatricula(dm_.db(), dm_.session); })) {
            if (p.ok)
                matricula_->setText(p.matricula);
            else
                dialogs_.message(p.message);
        }
    }
    for (QLineEdit* e : {endereco_, ci_, localidade_, cep_, email_, ct_, apelido_, fone_, previdencia_, cei_, pai_,
                         tp_, titulo_, mae_, obs_})
        e->clear();
    // showStored may have removed a field's mask to show an unmasked value. The original mask goes
    // back before clearing, so the next record types through it.
    for (auto& [field, kept] : kept_) {
        field->setInputMask(kept.mask);
        field->clear();
    }
    kept_.clear();
    for (qv::ui::DateField* d : {nascimento_, associacao_, dtaEstCivil_})
        d->setDate(QDate());
    ++record_;
    photoPending_.reset();
    foto_->clear();
    renda_->setText(qv::Money().toPlain());
    setPercent(perdesc_, {});
    choose(sexo_, -1);
    choose(tipoSocio_, 0);
    civil_->setCurrentIndex(-1);
    // Chosen before the ticks are cleared. Unticking does not fire a choice, because the
    // itemChanged handler acts only on Checked.
    choose(atividade_, m::kAtividadeOutros);
    for (int i = 0; i < atividades_->count(); ++i)
        atividades_->item(i)->setCheckState(Qt::Unchecked);
    // Unticking above changes nothing, but keep the main choice explicit.
    choose(atividade_, m::kAtividadeOutros);
    clearSpouse();
    conjDependente_->setChecked(false);
    CardDesk::showCaption(btnCartao_, {qv::cards::kPedirCartao});
    // Sub-tabs clear to no member.
    emit shown(0);
}

void MemberForm::novoCadastro()
{
    reset(true);
    cpf_->setFocus();
    cpf_->setCursorPosition(0);
}

void MemberForm::editaSocio(int id)
{
    m::LoadResult r;
    // The member is read before anything is cleared, so a failed read leaves the screen as it was.
    if (!run([&] { r = m::loadMember(dm_.db(), dm_.session, id); }))
        return;
    if (!r.ok) {
        dialogs_.message(r.message);
        return;
    }
    reset(false);
    fill(r.member);
}

void MemberForm::fill(const m::LoadedMember& mem)
{
    const m::MemberData& d = mem.data;
    // idSocio_ is set before showStored, because storedOrTyped only keeps stored values for a
    // member with an id.
    idSocio_ = mem.id;
    showStanding(mem.inadimplente);
    cpf_->setText(d.cpf);
    nome_->setText(d.nome);
    matricula_->setText(d.matricula);
    endereco_->setText(d.endereco);
    ci_->setText(d.ci);
    email_->setText(d.email);
    ct_->setText(d.ct);
    localidade_->setText(d.localidade);
    nascimento_->setDate(d.nascimento);
    cidade_->setEditText(d.cidade);
    showStored(cep_, d.cep);
    associacao_->setDate(d.associacao);
    choose(sexo_, d.sexo);
    choose(tipoSocio_, d.tipoSocio);

    // The additional data is loaded with the rest whatever sub-tab shows,
    // so a save never writes blanks over data the screen did not read.
    apelido_->setText(d.apelido);
    showStored(fone_, d.fone);
    previdencia_->setText(d.previdencia);
    cei_->setText(d.cei);
    renda_->setText(d.renda.toPlain());
    pai_->setText(d.pai);
    civil_->setCurrentIndex(d.civil);
    dtaEstCivil_->setDate(d.dtaEstCivil);
    tp_->setText(d.tp);
    mae_->setText(d.mae);
    setPercent(perdesc_, d.perdesc);
    obs_->setText(d.obs);
    // Ticking an item through setCheckState also makes it the main activity through the
    // itemChanged handler. The stored main activity is therefore chosen after the ticks, so it is
    // the one that stays.
    for (int i = 0; i < m::kAtividades; ++i)
        atividades_->item(i)->setCheckState(d.atividades[std::size_t(i)] ? Qt::Checked : Qt::Unchecked);
    choose(atividade_, d.atividade);
    titulo_->setText(d.titulo);
    conjNome_->setText(d.conjuge.nome);
    conjCi_->setText(d.conjuge.ci);
    conjNascimento_->setDate(d.conjuge.nascimento);
    showStored(conjCpf_, d.conjuge.cpf);
    conjProfissao_->setText(d.conjuge.atividade);
    conjDependente_->setChecked(d.conjuge.dependente);
    foto_->setJpeg(mem.foto);
    // The card button's caption follows the card state of this member.
    cards_->showState(qv::cards::Holder::Member, idSocio_, btnCartao_);
    // Long values read from their beginning, not from where setText left the cursor.
    for (QLineEdit* e : findChildren<QLineEdit*>())
        e->setCursorPosition(0);
    // Emitted last, so the sub-tabs see a form already filled.
    emit shown(idSocio_);
}

void MemberForm::pedirCartao()
{
    qv::cards::RequestInput in;
    in.kind = qv::cards::Holder::Member;
    in.id = idSocio_;
    in.matricula = matricula_->text();
    in.associacao = associacao_->date();
    // Whether a photo exists is judged by whether the JPEG data is empty.
    in.photo = !foto_->jpeg().isEmpty();
    cards_->request(in, btnCartao_);
}

void MemberForm::takeDependentCards(DependentsTab* tab)
{
    connect(tab, &DependentsTab::dependentSelected, this, [this, tab](int id) {
        // An id of 0 means no dependent is selected, and the button is left as it is.
        if (id != 0)
            cards_->showState(qv::cards::Holder::Dependent, id, tab->cardButton());
    });
    connect(tab, &DependentsTab::cardRequested, this, [this, tab](int id) {
        qv::cards::RequestInput in;
        in.kind = qv::cards::Holder::Dependent;
        in.id = id;
        in.idSocio = tab->idSocio();
        cards_->request(in, tab->cardButton());
    });
}

void MemberForm::showCardLink(int id)
{
    if (id == 0)
        return;
    // The card settings are read again at every click.
    const std::optional<QString> link =
        qv::cards::link(qv::cards::CardSettings::read(), id, qv::cards::LinkKind::Member);
    if (!link) {
        dialogs_.message(qv::cards::kLinkNotConfigured);
        return;
    }
    CardLinkDialog dlg(*link, this);
    dlg.exec();
}

// A masked value stored in another form (older eight-digit phones, a CEP
// or CPF saved without its punctuation, an empty text) is shown as stored
// rather than forced through the mask, and a save that did not touch the
// field writes it back as it was: loading a member never changes him.
void MemberForm::showStored(QLineEdit* e, const QString& stored)
{
    auto it = kept_.find(e);
    // A mask saved for this field comes back from kept_, so a field left unmasked for the previous
    // member is masked again first.
    const QString mask = it != kept_.end() ? it->second.mask : e->inputMask();
    e->setInputMask(mask);
    e->setText(stored);
    // A value that is not blank and reads back through the mask differently from what was stored
    // is shown with no mask, exactly as stored.
    if (!m::blankMask(stored) && maskedText(e) != stored) {
        e->setInputMask(QString());
        e->setText(stored);
    }
    // Records the original mask, the stored value and what the screen showed, for reset and
    // storedOrTyped.
    kept_[e] = Kept{mask, stored, maskedText(e)};
}

QString MemberForm::storedOrTyped(QLineEdit* e) const
{
    const auto it = kept_.find(e);
    // The stored form is kept only for a member with an id, and only while the field still shows
    // what showStored put there. Any edit, even back to the same digits in another form, sends the
    // typed text.
    if (idSocio_ != 0 && it != kept_.end() && maskedText(e) == it->second.shown)
        return it->second.stored;
    return maskedText(e);
}

m::MemberData MemberForm::screenData() const
{
    m::MemberData d;
    d.matricula = matricula_->text();
    d.nome = nome_->text();
    d.endereco = endereco_->text();
    d.localidade = localidade_->text();
    d.cidade = cidade_->currentText();
    d.cep = storedOrTyped(cep_);
    d.cpf = maskedText(cpf_);
    d.ci = ci_->text();
    d.nascimento = nascimento_->date();
    d.associacao = associacao_->date();
    // No member type chosen is saved as type 0. No sex chosen stays -1.
    d.tipoSocio = tipoSocio_->checkedId() < 0 ? 0 : tipoSocio_->checkedId();
    d.sexo = sexo_->checkedId();
    d.apelido = apelido_->text();
    d.fone = storedOrTyped(fone_);
    d.previdencia = previdencia_->text();
    d.cei = cei_->text();
    d.email = email_->text();
    d.ct = ct_->text();
    d.tp = tp_->text();
    d.titulo = titulo_->text();
    // Only the value is taken here; salvar has already refused an invalid amount.
    d.renda = rendaTyped().value;
    d.civil = civil_->currentIndex();
    d.dtaEstCivil = dtaEstCivil_->date();
    d.perdesc = percentOf(perdesc_);
    d.pai = pai_->text();
    d.mae = mae_->text();
    d.obs = obs_->text();
    // No main activity chosen is saved as "Outros".
    d.atividade = atividade_->checkedId() < 0 ? m::kAtividadeOutros : atividade_->checkedId();
    for (int i = 0; i < m::kAtividades; ++i)
        d.atividades[std::size_t(i)] = atividades_->item(i)->checkState() == Qt::Checked;
    d.conjuge.nome = conjNome_->text();
    d.conjuge.ci = conjCi_->text();
    d.conjuge.cpf = storedOrTyped(conjCpf_);
    d.conjuge.nascimento = conjNascimento_->date();
    d.conjuge.atividade = conjProfissao_->text();
    d.conjuge.dependente = conjDependente_->isChecked();
    return d;
}

qv::TypedAmount MemberForm::rendaTyped() const
{
    return qv::readAmount(renda_->text(), m::kRendaMax, qv::EmptyAmount::Zero);
}

bool MemberForm::salvar()
{
    // A second call while one is running (a double click, or imprimirTermo calling in while a
    // dialog runs) returns false at once.
    if (busy_)
        return false;
    busy_ = true;
    // ok_ stays false unless this save reaches its end.
    ok_ = false;
    // Released on every way out, so a failed save never leaves the button dead.
    struct Release {
        bool& flag;
        ~Release() { flag = false; }
    } release{busy_};

    const qv::TypedAmount renda = rendaTyped();
    if (!renda.ok()) {
        dialogs_.message(renda.message);
        return false;
    }
    const m::SaveInput in{idSocio_, screenData(), photoPending_};
    const qv::WriteToken token;  // one save, however often the link drops
    qv::ActionDialogs asked(dialogs_);  // and each of its questions asked once
    m::SaveResult r;
    if (!run([&] { r = m::saveMember(dm_.db(), dm_.session, asked, in, token); }))
        return false;
    if (!r.ok) {
        if (!r.message.isEmpty())
            dialogs_.message(r.message);
        return false;
    }
    // The id and the matrícula the save assigned replace the screen's.
    idSocio_ = r.id;
    matricula_->setText(r.matricula);
    showStanding(r.inadimplente);
    for (const QString& notice : r.notices)
        dialogs_.message(notice);
    // Run before editaSocio reloads the form, which clears photoPending_ through reset.
    photoSaved(r.id);
    emit saved(r.id);
    // Reloads, so the screen shows what the database now holds.
    editaSocio(r.id);
    ok_ = true;
    return true;
}

void MemberForm::imprimirTermo()
{
    // Checked before saving, on the id and the CPF as typed.
    if (const auto refusal = qv::raffle::termoBeforeSave(idSocio_, maskedText(cpf_))) {
        dialogs_.message(*refusal);
        return;
    }
    // Only a member whose save went through gets cards and a term.
    if (!salvar())
        return;
    // Read after salvar, so it is the data just reloaded from the database.
    const m::MemberData d = screenData();
    if (const auto refusal = qv::raffle::termoAfterSave(d.nome, d.matricula, d.endereco, d.cidade)) {
        dialogs_.message(*refusal);
        return;
    }
    qv::ui::RaffleDialog dialog(dm_, idSocio_, this);
    dialog.exec();
}

void MemberForm::cpfLeft()
{
    // A FocusOut that arrives while a lookup is still running is ignored, so one CPF is never
    // looked up twice at once.
    if (lookingUpCpf_)
        return;
    lookingUpCpf_ = true;
    struct Release {
        bool& flag;
        ~Release() { flag = false; }
    } release{lookingUpCpf_};

    m::CpfLookup r;
    if (!run([&] { r = m::lookupCpf(dm_.db(), dm_.session, dialogs_, maskedText(cpf_), idSocio_); }))
        return;
    // The lookup decides the outcome: refuse with a message, switch to the member who already has
    // this CPF, empty the CPF, or nothing.
    switch (r.action) {
    case m::CpfLookup::Refused: dialogs_.message(r.message); break;
    case m::CpfLookup::LoadOther: editaSocio(r.id); break;
    case m::CpfLookup::ClearCpf: cpf_->clear(); break;
    case m::CpfLookup::Nothing: break;
    }
}

void MemberForm::removerConjuge()
{
    // A record not yet saved has no spouse stored to remove.
    if (idSocio_ == 0)
        return;
    const qv::WriteToken token;
    qv::ActionDialogs asked(dialogs_);
    m::SpouseRemoval r;
    if (!run([&] { r = m::removeSpouse(dm_.db(), dm_.session, asked, idSocio_, token); }))
        return;
    if (!r.message.isEmpty())
        dialogs_.message(r.message);
    // The spouse fields are cleared only when the removal went through. The dependent tick is left
    // as it is.
    if (r.removed)
        clearSpouse();
}

void MemberForm::servicos()
{
    // Services need a stored member.
    if (idSocio_ == 0) {
        dialogs_.message(m::kNoMemberForServices);
        return;
    }
    ServicesDialog dlg(dm_, idSocio_, nome_->text(), matricula_->text(), this);
    // If the load fails, the dialog is not shown.
    if (dlg.load())
        dlg.exec();
}

bool MemberForm::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == cpf_ && event->type() == QEvent::FocusOut)
        cpfLeft();
    else if (watched == lblMatricula_ && event->type() == QEvent::MouseButtonRelease)
        dialogs_.message(dm_.db().databaseName());

    // The event is always passed on; the filter only watches and never consumes it.
    return QWidget::eventFilter(watched, event);
}
