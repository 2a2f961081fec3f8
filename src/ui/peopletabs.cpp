/*
 * Two register tabs, one for people and one for companies. Each has a form above, Incluir and
 * Excluir buttons, and a grid below. Adding builds a Person or Company from the inputs and calls
 * addPerson or addCompany. On success it reloads the grid, selects the new id, clears the form and
 * emits the tab's change signal. Deleting acts on the grid's selected id. A grid reads its list
 * again whenever the program itself shows its tab. The CPF or CNPJ field can show a warning when
 * the cursor leaves it.
 */
#include "ui/peopletabs.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QShowEvent>
#include <QVBoxLayout>

#include "app/datamodule.h"
#include "db/dates.h"
#include "members/member.h"
#include "people/people.h"
#include "ui/datefield.h"
#include "ui/formfields.h"

namespace p = qv::people;
namespace u = qv::ui;

namespace {

// The form above, the buttons and the grid below: both registers.
QVBoxLayout* registerLayout(QWidget* tab, const QString& title, const char* name, QGridLayout*& form)
{
    // The tab gets an outer layout holding a single group box. The group's inner layout is
    // returned so the caller can add the buttons and grid under the form, and form is handed back
    // through the reference.
    auto* group = new QGroupBox(title, tab);
    group->setObjectName(QLatin1String(name));
    auto* outer = new QVBoxLayout(tab);
    outer->addWidget(group);
    auto* box = new QVBoxLayout(group);
    // Added first, so the form sits above everything the caller adds later.
    form = new QGridLayout;
    form->setHorizontalSpacing(8);
    box->addLayout(form);
    return box;
}

// A document or phone stored as the bare mask reads as nothing in a grid.
QString shown(const QString& masked)
{
    return qv::members::blankMask(masked) ? QString() : masked;
}

// Shows a failed outcome's message unless it was cancelled. Outcomes that succeeded or were
// cancelled stay silent.
void tell(qv::TDM& dm, const p::Outcome& o)
{
    if (!o.ok && !o.cancelled)
        dm.dialogs().message(o.message);
}

// Leaving the document field: the warning, if any; the text stays.
void warnOnLeave(qv::TDM& dm, QLineEdit* field,
                 std::function<std::optional<QString>(QSqlDatabase, const qv::Session&, const QString&)> check)
{
    // The lambda keeps dm by reference and field and check by value. The check runs inside
    // cashbook::read; a failed read or no warning shows nothing, and the field's text is never
    // changed.
    u::onLeave(field, [&dm, field, check] {
        std::optional<QString> warning;
        if (qv::cashbook::read(dm, [&] { warning = check(dm.db(), dm.session, u::maskedText(field)); }) && warning)
            dm.dialogs().message(*warning);
    });
}

}  // namespace

PeopleTab::PeopleTab(qv::TDM& dm, QWidget* parent) : QWidget(parent), dm_(dm)
{
    setObjectName(QStringLiteral("tabPessoas"));
    QGridLayout* form = nullptr;
    QVBoxLayout* box =
        registerLayout(this, QStringLiteral("Cadastro de Pessoas, funcionários e diretores"), "grpPessoas", form);
    // Name and abbreviation share their length limits with the company form.
    nome_ = u::upperField("edtNomePessoa", p::kNomeMax, this);
    abrev_ = u::upperField("edtAbrevPessoa", p::kAbrevMax, this);
    cpf_ = u::maskedField("edtCpfPessoa", u::kCpfMask, this);
    nascimento_ = new u::DateField(QStringLiteral("edtNascimentoPessoa"), dm.dialogs(), this);
    fone_ = u::maskedField("edtFonePessoa", u::kFoneMask, this);
    sindicato_ = new QCheckBox(QStringLiteral("Diretor ou Funcionário do Sindicato"), this);
    sindicato_->setObjectName(QStringLiteral("chkSindicato"));
    form->addWidget(u::caption(QStringLiteral("Nome:"), this), 0, 0);
    form->addWidget(nome_, 0, 1, 1, 3);
    form->addWidget(u::caption(QStringLiteral("Abreviatura:"), this), 1, 0);
    form->addWidget(abrev_, 1, 1);
    form->addWidget(u::caption(QStringLiteral("CPF:"), this), 1, 2);
    form->addWidget(cpf_, 1, 3, Qt::AlignLeft);
    form->addWidget(u::caption(QStringLiteral("Dta Nascimento:"), this), 2, 0);
    form->addWidget(nascimento_, 2, 1, Qt::AlignLeft);
    form->addWidget(u::caption(QStringLiteral("Fone:"), this), 2, 2);
    form->addWidget(fone_, 2, 3, Qt::AlignLeft);
    form->addWidget(sindicato_, 3, 1, 1, 3);
    form->setColumnStretch(1, 1);
    form->setColumnStretch(3, 1);
    // Leaving the CPF field runs cpfWarning on its maskedText.
    warnOnLeave(dm_, cpf_, p::cpfWarning);

    auto* buttons = new QHBoxLayout;
    auto* incluir = u::button("btnIncluirPessoa", QStringLiteral("Incluir"), this);
    auto* excluir = u::button("btnExcluirPessoa", QStringLiteral("Excluir Pessoa Selecionada"), this);
    buttons->addWidget(incluir);
    buttons->addStretch();
    buttons->addWidget(excluir);
    box->addLayout(buttons);
    grid_ = u::grid("grdPessoas", {QStringLiteral("Nome"), QStringLiteral("Abreviatura"), QStringLiteral("CPF"),
                                   QStringLiteral("Nascimento"), QStringLiteral("Fone")},
                    this);
    box->addWidget(grid_, 1);
    connect(incluir, &QPushButton::clicked, this, &PeopleTab::include);
    connect(excluir, &QPushButton::clicked, this, &PeopleTab::deleteSelected);
}

void PeopleTab::reload()
{
    QVector<p::Person> rows;
    // On a failed read the grid keeps its previous rows.
    if (!qv::cashbook::read(dm_, [&] { rows = p::loadPeople(dm_.db(), dm_.session); }))
        return;
    QVector<QStringList> cells;
    QVector<int> ids;
    for (const p::Person& r : rows) {
        // A CPF or phone stored as the bare mask shows as an empty cell; the date is converted for
        // the screen.
        cells.push_back({r.nome, r.abrev, shown(r.cpf), qv::dates::toScreen(r.nascimento), shown(r.fone)});
        ids.push_back(r.id);
    }
    u::fillGrid(grid_, cells, ids);
}

// No input is checked here. addPerson gets the raw values, with CPF and phone read through
// maskedText, and tell reports any failure.
void PeopleTab::include()
{
    p::Person in;
    in.nome = nome_->text();
    in.abrev = abrev_->text();
    in.cpf = u::maskedText(cpf_);
    in.nascimento = nascimento_->date();
    in.fone = u::maskedText(fone_);
    in.sindicato = sindicato_->isChecked();
    const p::Outcome o = p::addPerson(dm_, in);
    tell(dm_, o);
    if (!o.ok)
        return;
    reload();
    // Selecting the new id works only after reload has put its row in the grid.
    u::selectId(grid_, o.id);
    clearInputs();
    emit peopleChanged();
}

void PeopleTab::deleteSelected()
{
    // An id of zero or less means no row is selected.
    const int id = u::selectedId(grid_);
    if (id <= 0)
        return;
    const p::Outcome o = p::deletePerson(dm_, id);
    tell(dm_, o);
    // A person already deleted elsewhere is told and the grid is still reloaded, so the stale row
    // goes away.
    if (o.ok || o.message == p::kPersonGone) {
        reload();
        emit peopleChanged();
    }
}

// Empties the text fields, sets a null birth date and clears the check box. Focus returns to the
// name for the next entry.
void PeopleTab::clearInputs()
{
    for (QLineEdit* e : {nome_, abrev_, cpf_, fone_})
        e->clear();
    nascimento_->setDate(QDate());
    sindicato_->setChecked(false);
    nome_->setFocus(Qt::OtherFocusReason);
}

// Same layout and flow as PeopleTab, with the CNPJ in place of the CPF and no birth date or check
// box.
CompaniesTab::CompaniesTab(qv::TDM& dm, QWidget* parent) : QWidget(parent), dm_(dm)
{
    setObjectName(QStringLiteral("tabEmpresas"));
    QGridLayout* form = nullptr;
    QVBoxLayout* box = registerLayout(this, QStringLiteral("Cadastro de Empresas"), "grpEmpresas", form);
    nome_ = u::upperField("edtNomeEmpresa", p::kNomeMax, this);
    abrev_ = u::upperField("edtAbrevEmpresa", p::kAbrevMax, this);
    cnpj_ = u::maskedField("edtCnpjEmpresa", u::kCnpjMask, this);
    fone_ = u::maskedField("edtFoneEmpresa", u::kFoneMask, this);
    form->addWidget(u::caption(QStringLiteral("Razão Social:"), this), 0, 0);
    form->addWidget(nome_, 0, 1, 1, 3);
    form->addWidget(u::caption(QStringLiteral("Abreviatura:"), this), 1, 0);
    form->addWidget(abrev_, 1, 1);
    form->addWidget(u::caption(QStringLiteral("CNPJ:"), this), 1, 2);
    form->addWidget(cnpj_, 1, 3, Qt::AlignLeft);
    form->addWidget(u::caption(QStringLiteral("Fone:"), this), 2, 0);
    form->addWidget(fone_, 2, 1, Qt::AlignLeft);
    form->setColumnStretch(1, 1);
    form->setColumnStretch(3, 1);
    // Leaving the CNPJ field runs cnpjWarning on its maskedText.
    warnOnLeave(dm_, cnpj_, p::cnpjWarning);

    auto* buttons = new QHBoxLayout;
    auto* incluir = u::button("btnIncluirEmpresa", QStringLiteral("Incluir"), this);
    auto* excluir = u::button("btnExcluirEmpresa", QStringLiteral("Excluir Empresa Selecionada"), this);
    buttons->addWidget(incluir);
    buttons->addStretch();
    buttons->addWidget(excluir);
    box->addLayout(buttons);
    grid_ = u::grid("grdEmpresas", {QStringLiteral("Razão Social"), QStringLiteral("Abreviatura"),
                                    QStringLiteral("CNPJ"), QStringLiteral("Fone")},
                    this);
    box->addWidget(grid_, 1);
    connect(incluir, &QPushButton::clicked, this, &CompaniesTab::include);
    connect(excluir, &QPushButton::clicked, this, &CompaniesTab::deleteSelected);
}

void CompaniesTab::reload()
{
    QVector<p::Company> rows;
    if (!qv::cashbook::read(dm_, [&] { rows = p::loadCompanies(dm_.db(), dm_.session); }))
        return;
    QVector<QStringList> cells;
    QVector<int> ids;
    for (const p::Company& r : rows) {
        cells.push_back({r.nome, r.abrev, shown(r.cnpj), shown(r.fone)});
        ids.push_back(r.id);
    }
    u::fillGrid(grid_, cells, ids);
}

void CompaniesTab::include()
{
    p::Company in;
    in.nome = nome_->text();
    in.abrev = abrev_->text();
    // CNPJ and phone are read through maskedText, as in PeopleTab.
    in.cnpj = u::maskedText(cnpj_);
    in.fone = u::maskedText(fone_);
    const p::Outcome o = p::addCompany(dm_, in);
    tell(dm_, o);
    if (!o.ok)
        return;
    reload();
    u::selectId(grid_, o.id);
    clearInputs();
    emit companiesChanged();
}

void CompaniesTab::deleteSelected()
{
    const int id = u::selectedId(grid_);
    if (id <= 0)
        return;
    const p::Outcome o = p::deleteCompany(dm_, id);
    tell(dm_, o);
    // A company already deleted elsewhere is told and the grid is still reloaded, so the stale row
    // goes away.
    if (o.ok || o.message == p::kCompanyGone) {
        reload();
        emit companiesChanged();
    }
}

// The company form has only text fields to clear.
void CompaniesTab::clearInputs()
{
    for (QLineEdit* e : {nome_, abrev_, cnpj_, fone_})
        e->clear();
    nome_->setFocus(Qt::OtherFocusReason);
}

// Spontaneous show events come from the window system, such as restoring a minimized window. Only
// shows caused by the program itself, like switching to this tab, read the list again.
void PeopleTab::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (!event->spontaneous())
        reload();
}

// Same rule as PeopleTab::showEvent: only shows caused by the program read the list again.
void CompaniesTab::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (!event->spontaneous())
        reload();
}
