/*
 * Lists the union's users in a grid, creates new users and edits or deletes the selected one's
 * restrictions, all through the qv::admin calls run on the data module's session. Two sets of five
 * check boxes map one-to-one onto the Restrictions fields p1 to p5: one set for the new user and
 * one mirroring the selected row. Every successful write, and every restriction save whatever its
 * outcome, ends in reload(), which re-reads the list, refills the grid and re-syncs the mirrored
 * boxes with the selection.
 */
#include "ui/usersdialog.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "app/datamodule.h"
#include "ui/adminrun.h"
#include "ui/fieldrules.h"
#include "ui/formfields.h"
#include "ui/look.h"

namespace a = qv::admin;

namespace {

// The restriction boxes; "Convênios" is never offered and stays hidden.
std::array<QCheckBox*, 5> restrictionBoxes(QGroupBox* g, const char* prefix)
{
    // Captions follow Restrictions field order: caption i is the box for p(i+1), and the last
    // entry is the hidden fifth box.
    static const char* captions[] = {"Controle de Sócios", "Controle de Mensalidades", "Fluxo de Caixa",
                                     "Configurações", "Convênios"};
    std::array<QCheckBox*, 5> b{};
    auto* v = new QVBoxLayout(g);
    for (int i = 0; i < 5; ++i) {
        b[i] = new QCheckBox(QString::fromUtf8(captions[i]), g);
        // Object names run from 1, e.g. prefix "chkP" gives "chkP1" to "chkP5".
        b[i]->setObjectName(QLatin1String(prefix) + QString::number(i + 1));
        v->addWidget(b[i]);
    }
    b[4]->hide();
    return b;
}

void setBoxes(const std::array<QCheckBox*, 5>& b, const a::Restrictions& r)
{
    // The fifth value still reaches its box even though that box is hidden.
    const bool v[] = {r.p1, r.p2, r.p3, r.p4, r.p5};
    for (int i = 0; i < 5; ++i)
        b[i]->setChecked(v[i]);
}

QLineEdit* passwordField(const char* name, QWidget* parent)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(QLatin1String(name));
    e->setEchoMode(QLineEdit::Password);
    return e;
}

}  // namespace

UsersDialog::UsersDialog(qv::TDM& dm, qv::Dialogs& dialogs, QWidget* parent)
    : QDialog(parent), dm_(dm), dialogs_(dialogs)
{
    setObjectName(QStringLiteral("TfUsuarios"));
    setWindowTitle(QStringLiteral("Controle de Usuários"));
    auto* row = new QHBoxLayout;

    auto* novo = new QGroupBox(QStringLiteral("Novo Usuário"), this);
    novo->setObjectName(QStringLiteral("grpNovoUsuario"));
    auto* f = new QFormLayout(novo);
    nome_ = new QLineEdit(novo);
    nome_->setObjectName(QStringLiteral("edtNomeUsuario"));
    qv::ui::limitChars(nome_, 50);
    senha_ = passwordField("edtSenhaUsuario", novo);
    confirma_ = passwordField("edtConfirmarSenhaUsuario", novo);
    f->addRow(QStringLiteral("Nome Usuário:"), nome_);
    f->addRow(QStringLiteral("Senha:"), senha_);
    f->addRow(QStringLiteral("Confirmar senha:"), confirma_);
    auto* restr = new QGroupBox(QStringLiteral("Restrições"), novo);
    novo_ = restrictionBoxes(restr, "chkNovoP");
    f->addRow(restr);
    // Whoever is not the master hands on his own restrictions: they come
    // ticked and cannot be unticked.
    const a::Restrictions own = a::inheritedRestrictions(dm_.session);
    setBoxes(novo_, own);
    // Only the four visible boxes are locked; the hidden fifth keeps the inherited p5 tick and
    // goes into boxes(novo_) unchanged.
    const bool fixed[] = {own.p1, own.p2, own.p3, own.p4};
    for (int i = 0; i < 4; ++i)
        novo_[i]->setEnabled(!fixed[i]);
    auto* incluir = new QPushButton(QStringLiteral("Incluir novo usuário"), novo);
    incluir->setObjectName(QStringLiteral("btnIncluirUsuario"));
    connect(incluir, &QPushButton::clicked, this, &UsersDialog::include);
    f->addRow(incluir);
    row->addWidget(novo);

    auto* lista = new QGroupBox(QStringLiteral("Lista de Usuários"), this);
    lista->setObjectName(QStringLiteral("grpListaUsuarios"));
    auto* l = new QHBoxLayout(lista);
    grid_ = qv::ui::grid("gridUsuarios", {QStringLiteral("Nome")}, lista);
    grid_->setMinimumWidth(220);
    connect(grid_, &QTableWidget::itemSelectionChanged, this, &UsersDialog::showSelected);
    l->addWidget(grid_, 1);
    auto* right = new QVBoxLayout;
    auto* sel = new QGroupBox(QStringLiteral("Restrições (Marque o que  o usuário Não pode acessar)"), lista);
    sel->setObjectName(QStringLiteral("grpRestricoesUsuario"));
    lista_ = restrictionBoxes(sel, "chkP");
    right->addWidget(sel);
    auto* salvar = new QPushButton(QStringLiteral("Salvar"), lista);
    salvar->setObjectName(QStringLiteral("btnSalvarRestricoes"));
    connect(salvar, &QPushButton::clicked, this, &UsersDialog::saveRestrictions);
    auto* excluir = new QPushButton(QStringLiteral("Excluir"), lista);
    excluir->setObjectName(QStringLiteral("btnExcluirUsuario"));
    connect(excluir, &QPushButton::clicked, this, &UsersDialog::remove);
    right->addWidget(salvar);
    right->addWidget(excluir);
    right->addStretch();
    l->addLayout(right);
    row->addWidget(lista, 1);

    auto* fechar = new QPushButton(QStringLiteral("Fechar"), this);
    fechar->setObjectName(QStringLiteral("btnFechar"));
    connect(fechar, &QPushButton::clicked, this, &QDialog::accept);
    auto* foot = new QHBoxLayout;
    foot->addStretch();
    foot->addWidget(fechar);
    auto* box = new QVBoxLayout(this);
    box->addLayout(row, 1);
    box->addLayout(foot);
    qv::ui::fitToScreen(this, QSize(760, 420));
    reload();
}

bool UsersDialog::reload()
{
    QVector<a::UserRow> rows;
    try {
        // rows is assigned only inside the run; when the run is given up or throws, users_ and the
        // grid keep their previous contents and the caller gets false.
        if (!dm_.run([&] { rows = a::listUsers(dm_.db(), dm_.session); }))
            return false;
    } catch (const qv::db::DbError& e) {
        dialogs_.message(qv::failureMessage(e));
        return false;
    }
    users_ = rows;
    QVector<QStringList> names;
    QVector<int> ids;
    for (const a::UserRow& u : users_) {
        names << QStringList{u.nome};
        ids << u.id;
    }
    qv::ui::fillGrid(grid_, names, ids);
    // With no current selection the first user is picked, so the right-hand boxes never stay blank
    // while the list has users.
    if (selectedId() == 0 && !users_.isEmpty())
        grid_->selectRow(0);
    // Called directly as well, because the selection may not have changed (same row kept, or an
    // empty list), and then itemSelectionChanged would not refresh the boxes.
    showSelected();
    return true;
}

int UsersDialog::selectedId() const
{
    return qv::ui::selectedId(grid_);
}

void UsersDialog::showSelected()
{
    const int id = selectedId();
    // When no row matches, e.g. id 0 with nothing selected, the boxes show a default-constructed
    // Restrictions; with duplicate ids the last match wins.
    a::Restrictions r;
    for (const a::UserRow& u : users_)
        if (u.id == id)
            r = u.r;
    setBoxes(lista_, r);
}

a::Restrictions UsersDialog::boxes(const std::array<QCheckBox*, 5>& b)
{
    // Reads all five boxes, including the hidden fifth, in p1 to p5 order.
    return {b[0]->isChecked(), b[1]->isChecked(), b[2]->isChecked(), b[3]->isChecked(), b[4]->isChecked()};
}

void UsersDialog::include()
{
    const a::NewUser in{nome_->text(), senha_->text(), confirma_->text(), boxes(novo_)};
    const qv::WriteToken token;
    if (!qv::ui::runAdmin(dm_, dialogs_, [&] { return a::createUser(dm_.db(), dm_.session, dm_.install().passwordKey, in, token); }))
        return;
    // The text fields are cleared only after a successful create, so on a refusal the typed name
    // and passwords stay for correction.
    reload();
    // The boxes keep their state for the next user.
    nome_->clear();
    senha_->clear();
    confirma_->clear();
}

void UsersDialog::saveRestrictions()
{
    const int id = selectedId();
    const a::Restrictions r = boxes(lista_);
    const qv::WriteToken token;
    qv::ui::runAdmin(dm_, dialogs_, [&] { return a::saveRestrictions(dm_.db(), dm_.session, id, r, token); });
    // Reloaded even when the save fails, so the boxes fall back to the stored restrictions instead
    // of showing unsaved ticks.
    reload();
}

void UsersDialog::remove()
{
    const int id = selectedId();
    const qv::WriteToken token;
    // The question is asked once however often the link drops.
    qv::ActionDialogs asked(dialogs_);
    // The list is re-read only when the deletion went through.
    if (qv::ui::runAdmin(dm_, dialogs_, [&] { return a::deleteUser(dm_.db(), dm_.session, asked, id, token); }))
        reload();
}
