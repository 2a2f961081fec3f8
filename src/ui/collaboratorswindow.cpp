/*
 * Manages the union's collaborators in one modal window: a "Cadastro" form to include or update
 * one, and a "Consulta" grid of all of them with a photo, attachments, a card request and
 * deletion. reload reads the list into rows_ and fills the grid. Moving the grid's cursor clears
 * the form and shows that collaborator's photo. A double click loads the row into the form, sets
 * editingId_ and switches the save button to "Atualizar". gravar writes the form through
 * saveCollaborator while salvando_ is set, then reloads onto the written id. Photos are read on
 * demand and cached in photos_ until the next reload, and the photo dialog is made on first use
 * and hands its image back to the form.
 */
#include "ui/collaboratorswindow.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMetaMethod>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "app/datamodule.h"
#include "members/member.h"
#include "members/picture/imagefit.h"
#include "ui/attachmentsdialog.h"
#include "ui/datefield.h"
#include "ui/fieldrules.h"
#include "ui/formfields.h"
#include "ui/formparts.h"
#include "ui/gridlist.h"
#include "ui/look.h"
#include "ui/operation.h"
#include "ui/photodialog.h"
#include "ui/photoframe.h"

namespace c = qv::cards;
namespace m = qv::members;
using namespace qv::ui;

namespace {

// The save button's text shows the mode: kIncluir while editingId_ is 0, kAtualizar after
// enterUpdate.
const QString kIncluir = QStringLiteral("Incluir");
const QString kAtualizar = QStringLiteral("Atualizar");
// This is the card button's text at rest; every cursor move and every new form resets the button
// to it, with no icon.
const QString kPedirCartao = QStringLiteral("Pedir Cartão");

// Set for as long as a collaborator is being written, whatever way the
// write ends.
struct Busy {
    bool& flag;
    // The flag is set for the guard's whole lifetime.
    explicit Busy(bool& f) : flag(f) { flag = true; }
    // The destructor clears the flag on every way out, including gravar's early returns and
    // exceptions thrown through it.
    ~Busy() { flag = false; }
};

QPushButton* plainButton(const char* name, const QString& text, QWidget* parent)
{
    QPushButton* b = button(name, text, parent);
    // The button is not auto-default, so Enter in a field of the form does not press it.
    b->setAutoDefault(false);
    return b;
}

// The combo is editable with NoInsert, so typed text is kept as currentText but never added to the
// list. It starts with no item chosen, and limitChars bounds the typed length.
QComboBox* dropDown(const char* name, const QStringList& items, int maxChars, QWidget* parent)
{
    auto* cb = new QComboBox(parent);
    cb->setObjectName(QLatin1String(name));
    cb->setEditable(true);
    cb->setInsertPolicy(QComboBox::NoInsert);
    cb->addItems(items);
    cb->setCurrentIndex(-1);
    limitChars(cb->lineEdit(), maxChars);
    return cb;
}

}  // namespace

CollaboratorsWindow::CollaboratorsWindow(qv::TDM& dm, qv::Dialogs& dialogs, QWidget* parent)
    : QDialog(parent), dm_(dm), dialogs_(dialogs)
{
    setObjectName(QStringLiteral("TfColabora"));
    setWindowTitle(QStringLiteral("Cadastro de Colaboradores"));
    setModal(true);

    // "Cadastro": the form.
    auto* cadastro = new QGroupBox(QStringLiteral("Cadastro"), this);
    cadastro->setObjectName(QStringLiteral("grpCadastro"));
    nome_ = upperField("edtNome", 100, cadastro);
    cpf_ = maskedField("edtCPF", kCpfMask, cadastro);
    rg_ = upperField("edtRG", c::kRgTyped, cadastro);
    // The RG field is as wide as kRgTyped + 1 characters.
    rg_->setFixedWidth(fieldWidth(rg_, c::kRgTyped + 1));
    sexo_ = new QButtonGroup(cadastro);
    QGroupBox* sexo = choiceGroup(QStringLiteral("Sexo"), QStringLiteral("rgSexo"), m::sexoNames(),
                                  {QStringLiteral("rbMasculino"), QStringLiteral("rbFeminino")}, sexo_, 2, cadastro);
    endereco_ = upperField("edtEndereco", 150, cadastro);
    cidade_ = dropDown("cbCidade", {}, 80, cadastro);
    // The city's edit is also made upper case, with the same 80-character limit.
    upperCase(cidade_->lineEdit(), 80);
    cidade_->setMinimumContentsLength(20);
    escolaridade_ = dropDown("cbEscolaridade", c::escolaridadeNames(), 20, cadastro);
    nascimento_ = new DateField(QStringLiteral("dtNascimento"), dialogs_, cadastro);
    admissao_ = new DateField(QStringLiteral("dtAdmissao"), dialogs_, cadastro);
    civil_ = dropDown("cbCivil", m::civilNames(), 20, cadastro);
    profissional_ = upperField("edtProfissional", 50, cadastro);
    telefone_ = maskedField("edtTelefone", kFoneMask, cadastro);
    funcao_ = upperField("edtFuncao", 80, cadastro);
    email_ = textField("edtEmail", 100, cadastro);
    // The email is forced to lower case within its 100-character limit.
    lowerCase(email_, 100);
    assessor_ = new QCheckBox(QStringLiteral("Assessor Regional"), cadastro);
    assessor_->setObjectName(QStringLiteral("chkAssessor"));
    fotoCadastro_ = new PhotoFrame(QStringLiteral("imgFotoCadastro"), QSize(79, 105), cadastro);
    fotoCadastro_->setCursor(Qt::PointingHandCursor);
    btnGravar_ = plainButton("btnGravar", kIncluir, cadastro);
    btnGravar_->setMinimumWidth(110);
    btnNovo_ = plainButton("btnNovoCadastro", QStringLiteral("Novo Cadastro"), cadastro);

    auto* f = new QGridLayout(cadastro);
    f->setHorizontalSpacing(6);
    f->setVerticalSpacing(5);
    int r = 0;
    f->addWidget(caption(QStringLiteral("Nome:"), cadastro), r, 0);
    f->addWidget(nome_, r, 1, 1, 3);
    f->addWidget(caption(QStringLiteral("CPF:"), cadastro), r, 4);
    f->addWidget(cpf_, r, 5, Qt::AlignLeft);
    ++r;
    f->addWidget(caption(QStringLiteral("RG:"), cadastro), r, 0);
    f->addWidget(rg_, r, 1, Qt::AlignLeft);
    f->addWidget(caption(QStringLiteral("Data de Nascimento:"), cadastro), r, 2);
    f->addWidget(nascimento_, r, 3, Qt::AlignLeft);
    f->addWidget(caption(QStringLiteral("Est. Civil:"), cadastro), r, 4);
    f->addWidget(civil_, r, 5);
    ++r;
    f->addWidget(caption(QStringLiteral("Endereço:"), cadastro), r, 0);
    f->addWidget(endereco_, r, 1, 1, 3);
    f->addWidget(caption(QStringLiteral("Cidade:"), cadastro), r, 4);
    f->addWidget(cidade_, r, 5);
    ++r;
    f->addWidget(caption(QStringLiteral("Escolaridade:"), cadastro), r, 0);
    f->addWidget(escolaridade_, r, 1);
    f->addWidget(caption(QStringLiteral("Formação Profissional:"), cadastro), r, 2);
    f->addWidget(profissional_, r, 3, 1, 3);
    ++r;
    f->addWidget(caption(QStringLiteral("Data de Admissão no STR:"), cadastro), r, 0);
    f->addWidget(admissao_, r, 1, Qt::AlignLeft);
    f->addWidget(caption(QStringLiteral("Função no STR:"), cadastro), r, 2);
    f->addWidget(funcao_, r, 3, 1, 3);
    ++r;
    f->addWidget(caption(QStringLiteral("Telefone:"), cadastro), r, 0);
    f->addWidget(telefone_, r, 1, Qt::AlignLeft);
    f->addWidget(caption(QStringLiteral("Email:"), cadastro), r, 2);
    f->addWidget(email_, r, 3, 1, 3);
    ++r;
    f->addWidget(sexo, r, 0, 1, 2, Qt::AlignLeft);
    f->addWidget(assessor_, r, 2, 1, 2, Qt::AlignLeft);
    auto* acoes = new QHBoxLayout;
    acoes->addStretch();
    acoes->addWidget(btnNovo_);
    acoes->addWidget(btnGravar_);
    f->addLayout(acoes, r, 4, 1, 2);
    auto* foto = new QVBoxLayout;
    foto->addWidget(new QLabel(QStringLiteral("Foto"), cadastro), 0, Qt::AlignHCenter);
    foto->addWidget(fotoCadastro_, 0, Qt::AlignHCenter);
    foto->addStretch();
    // The photo column spans all r + 1 rows of the form.
    f->addLayout(foto, 0, 6, r + 1, 1);
    f->setColumnStretch(3, 1);
    f->setColumnStretch(5, 1);

    // "Consulta": the list and the actions on the selected collaborator.
    auto* consulta = new QGroupBox(QStringLiteral("Consulta"), this);
    consulta->setObjectName(QStringLiteral("grpConsulta"));
    grid_ = gridList(QStringLiteral("gridColaboradores"),
                     {QStringLiteral("Nome"), QStringLiteral("RG"), QStringLiteral("CPF"), QStringLiteral("Email"),
                      QStringLiteral("Telefone")},
                     consulta);
    grid_->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    grid_->horizontalHeader()->setStretchLastSection(false);
    for (int col = 1; col < grid_->columnCount(); ++col)
        grid_->horizontalHeader()->setSectionResizeMode(col, QHeaderView::ResizeToContents);
    auto* dica = new QLabel(QStringLiteral("* De dois cliques para editar"), consulta);
    dica->setObjectName(QStringLiteral("lblDicaColaboradores"));
    fotoConsulta_ = new PhotoFrame(QStringLiteral("imgFotoConsulta"), QSize(79, 105), consulta);
    fotoConsulta_->setCursor(Qt::PointingHandCursor);
    btnExcluir_ = plainButton("btnExcluirColaborador", QStringLiteral("Excluir colaborador selecionado"), consulta);
    btnSorteio_ = plainButton("btnSorteio", QStringLiteral("Sorteio"), consulta);
    // Hidden, as the layout has it: the staff raffle has a window of its own.
    btnSorteio_->hide();
    btnAnexos_ = plainButton("btnAnexos", QStringLiteral("Anexos"), consulta);
    btnCartao_ = plainButton("btnPedirCartao", kPedirCartao, consulta);
    btnCartao_->setMinimumHeight(44);
    btnCartao_->setIconSize(QSize(64, 40));
    // The card button starts marked as not built; connectNotify marks it built once a receiver
    // connects to cardRequested.
    markBuilt(btnCartao_, false);

    auto* lado = new QVBoxLayout;
    lado->addWidget(fotoConsulta_, 0, Qt::AlignHCenter);
    lado->addWidget(btnCartao_);
    lado->addWidget(btnAnexos_);
    lado->addWidget(btnSorteio_);
    lado->addWidget(btnExcluir_);
    lado->addStretch();
    auto* lista = new QVBoxLayout;
    lista->setSpacing(2);
    lista->addWidget(grid_, 1);
    lista->addWidget(dica);
    auto* cb = new QHBoxLayout(consulta);
    cb->addLayout(lista, 1);
    cb->addLayout(lado);

    auto* fechar = plainButton("btnFechar", QStringLiteral("Fechar"), this);
    auto* baixo = new QHBoxLayout;
    baixo->addStretch();
    baixo->addWidget(fechar);
    auto* box = new QVBoxLayout(this);
    box->addWidget(cadastro);
    box->addWidget(consulta, 1);
    box->addLayout(baixo);
    fitToScreen(this, QSize(960, 700));

    // Only a change of row clears and refills; moving between columns of the same row keeps a form
    // in progress.
    connect(grid_, &QTableWidget::currentCellChanged, this, [this](int row, int, int previous, int) {
        if (row != previous)
            cursorMoved();
    });
    connect(grid_, &QTableWidget::cellDoubleClicked, this, [this](int row, int) { enterUpdate(row); });
    connect(btnGravar_, &QPushButton::clicked, this, &CollaboratorsWindow::gravar);
    connect(btnNovo_, &QPushButton::clicked, this, &CollaboratorsWindow::novoCadastro);
    connect(btnExcluir_, &QPushButton::clicked, this, &CollaboratorsWindow::excluir);
    connect(btnAnexos_, &QPushButton::clicked, this, &CollaboratorsWindow::anexos);
    connect(btnCartao_, &QPushButton::clicked, this, &CollaboratorsWindow::pedirCartao);
    connect(btnSorteio_, &QPushButton::clicked, this, [this] { emit raffleRequested(selectedId()); });
    connect(fotoCadastro_, &PhotoFrame::clicked, this, &CollaboratorsWindow::openPhoto);
    connect(fotoConsulta_, &PhotoFrame::clicked, this, &CollaboratorsWindow::openPhoto);
    connect(fechar, &QPushButton::clicked, this, &QDialog::accept);

    // The city list is read in a reported run, and a failure leaves it empty. Clearing the index
    // afterwards leaves no city chosen.
    run([&] { cidade_->addItems(m::municipios(dm_.db())); });
    cidade_->setCurrentIndex(-1);
    // The form starts in "Incluir" mode. The constructor itself reads no collaborators, so the
    // grid stays empty until reload is called.
    clearForm();
}

void CollaboratorsWindow::connectNotify(const QMetaMethod& signal)
{
    QDialog::connectNotify(signal);
    // Only a connection to cardRequested marks the button; connections to other signals leave it
    // as it is.
    if (signal == QMetaMethod::fromSignal(&CollaboratorsWindow::cardRequested))
        markBuilt(btnCartao_, true);
}

bool CollaboratorsWindow::run(const std::function<void()>& work)
{
    // Every read and write of this window goes through runReported with dm_, which reports
    // failures and returns false for them.
    return runReported(dm_, work);
}

int CollaboratorsWindow::selectedId() const
{
    return gridCurrentId(grid_);
}

const c::Collaborator* CollaboratorsWindow::selected() const
{
    const int id = selectedId();
    for (const c::Collaborator& x : rows_)
        if (x.id == id && id != 0)
            return &x;
    return nullptr;
}

qv::ui::PhotoDialog* CollaboratorsWindow::photoDialog()
{
    if (!photoDialog_) {
        // The dialog is made once, with this window as its parent, so the connection below is made
        // only once.
        photoDialog_ = new PhotoDialog(dialogs_, captureDevices(dm_.install().cameraStandIn), this);
        connect(photoDialog_, &PhotoDialog::selected, this, [this](const m::PhotoTarget& target, const QImage& p) {
            // Only images for a collaborator reach the form's frame; any other target's image is
            // ignored.
            if (target.kind == m::PhotoKind::Collaborator)
                acceptPhoto(p);
        });
    }
    return photoDialog_;
}

void CollaboratorsWindow::reload(int id)
{
    // The photo cache is dropped on each reload, so a changed photo is read again.
    photos_.clear();
    QList<c::Collaborator> rows;
    // A failed read leaves the grid empty.
    if (!run([&] { rows = c::listCollaborators(dm_.db(), dm_.session); }))
        rows.clear();
    rows_ = rows;
    {
        // Signals are blocked while rows are added and the cursor placed, so cursorMoved runs
        // once, at the end, rather than for each row.
        const QSignalBlocker quiet(grid_);
        grid_->setRowCount(0);
        for (int row = 0; row < rows_.size(); ++row) {
            const c::Collaborator& x = rows_[row];
            setGridRow(grid_, row, x.id,
                       {x.nome, x.rg, m::blankMask(x.cpf) ? QString() : x.cpf, x.email,
                        m::blankMask(x.telefone) ? QString() : x.telefone});
        }
        // The cursor goes to id's row, or to the first row when id is not found (0, or a deleted
        // record). An empty list is left without a current cell.
        const int at = gridRowOf(grid_, id);
        if (!rows_.isEmpty())
            grid_->setCurrentCell(at < 0 ? 0 : at, 0);
    }
    cursorMoved();
}

void CollaboratorsWindow::cursorMoved()
{
    // A save under way re-reads the list itself.
    if (salvando_)
        return;
    // Every cursor move drops a form in progress and returns to "Incluir"; the form is filled only
    // by a double click.
    btnCartao_->setText(kPedirCartao);
    btnCartao_->setIcon(QIcon());
    clearForm();
    fotoConsulta_->clear();
    const int id = selectedId();
    // The signal is also emitted for 0, when no row is current.
    emit collaboratorSelected(id);
    if (id != 0)
        fotoConsulta_->setJpeg(photoOf(id));
}

QByteArray CollaboratorsWindow::photoOf(int id)
{
    // A cache hit, including a cached empty array for a collaborator without a photo, avoids
    // another read.
    auto it = photos_.constFind(id);
    if (it != photos_.constEnd())
        return *it;
    std::optional<QByteArray> photo;
    // A failed read is not cached, so the next call tries again.
    if (!run([&] { photo = c::collaboratorPhoto(dm_.db(), dm_.session, id); }))
        return {};
    // When there is no photo, an empty array is cached, and the frame is given empty bytes.
    photos_.insert(id, photo.value_or(QByteArray()));
    return photos_.value(id);
}

void CollaboratorsWindow::clearForm()
{
    for (QLineEdit* e : {nome_, rg_, endereco_, profissional_, funcao_, email_})
        e->clear();
    // The masks are set again before the masked fields are emptied.
    cpf_->setInputMask(kCpfMask);
    cpf_->clear();
    telefone_->setInputMask(kFoneMask);
    telefone_->clear();
    for (QComboBox* cb : {cidade_, escolaridade_, civil_}) {
        cb->setCurrentIndex(-1);
        cb->setEditText(QString());
    }
    nascimento_->setDate(QDate());
    admissao_->setDate(QDate());
    // Sex goes back to the first choice, 0, and the "Assessor Regional" box is cleared.
    choose(sexo_, 0);
    assessor_->setChecked(false);
    fotoCadastro_->clear();
    // With editingId_ at 0 the next save is an inclusion.
    editingId_ = 0;
    btnGravar_->setText(kIncluir);
}

void CollaboratorsWindow::novoCadastro()
{
    clearForm();
    fotoConsulta_->clear();
    btnCartao_->setText(kPedirCartao);
    btnCartao_->setIcon(QIcon());
    nome_->setFocus();
}

void CollaboratorsWindow::enterUpdate(int row)
{
    // A row without an id, or one whose id is not in rows_, leaves the form untouched.
    const int id = gridId(grid_, row);
    for (const c::Collaborator& x : rows_) {
        if (x.id != id || id == 0)
            continue;
        // clearForm resets editingId_, so the id is set after it.
        clearForm();
        editingId_ = id;
        btnGravar_->setText(kAtualizar);
        nome_->setText(x.nome);
        cpf_->setText(x.cpf);
        rg_->setText(x.rg);
        choose(sexo_, x.sexo);
        endereco_->setText(x.endereco);
        cidade_->setEditText(x.municipio);
        escolaridade_->setEditText(x.escolaridade);
        nascimento_->setDate(x.nascimento);
        admissao_->setDate(x.admissao);
        civil_->setEditText(x.civil);
        profissional_->setText(x.profissional);
        telefone_->setText(x.telefone);
        funcao_->setText(x.funcao);
        email_->setText(x.email);
        assessor_->setChecked(x.assessor);
        // The form's photo comes from the same cache as the grid's.
        fotoCadastro_->setJpeg(photoOf(id));
        // The cursor goes to the start of each field so that long texts show their beginning.
        for (QLineEdit* e : {nome_, endereco_, profissional_, funcao_, email_})
            e->setCursorPosition(0);
        return;
    }
}

c::Collaborator CollaboratorsWindow::typed() const
{
    c::Collaborator x;
    x.id = editingId_;
    x.nome = nome_->text();
    // CPF and phone are taken through maskedText rather than the raw text with its mask.
    x.cpf = maskedText(cpf_);
    x.rg = rg_->text();
    // Only button id 1 gives 1; any other id, including -1 when nothing is checked, gives 0.
    x.sexo = sexo_->checkedId() == 1 ? 1 : 0;
    x.endereco = endereco_->text();
    x.municipio = cidade_->currentText();
    x.escolaridade = escolaridade_->currentText();
    x.nascimento = nascimento_->date();
    x.admissao = admissao_->date();
    x.civil = civil_->currentText();
    x.profissional = profissional_->text();
    x.telefone = maskedText(telefone_);
    x.funcao = funcao_->text();
    x.email = email_->text();
    x.assessor = assessor_->isChecked();
    return x;
}

void CollaboratorsWindow::gravar()
{
    // A click during a save is ignored.
    if (salvando_)
        return;
    int written = 0;
    {
        // The guard lives inside this block, so salvando_ is false again before reload runs.
        // Otherwise cursorMoved would return at once and leave the old form on screen.
        const Busy busy(salvando_);
        // A date still being typed is checked (and refused) before anything else.
        if (!nascimento_->commit() || !admissao_->commit())
            return;
        // The photo sent is the one in the form's frame, possibly set through the photo dialog.
        const c::CollaboratorInput in{typed(), fotoCadastro_->jpeg()};
        const qv::WriteToken token;  // one write, however often the link drops
        c::CollaboratorOutcome r;
        if (!run([&] { r = c::saveCollaborator(dm_.db(), dm_.session, in, token); }))
            return;
        // On a refusal the message is shown and the form is kept, so it can be corrected and saved
        // again.
        if (!r.ok) {
            dialogs_.message(r.message);
            return;
        }
        written = r.id;
    }
    // The list read again with the cursor on the one written; the form
    // back to "Incluir", empty.
    reload(written);
}

void CollaboratorsWindow::excluir()
{
    const int id = selectedId();
    // Nothing is removed without a selection or while a save is under way.
    if (id == 0 || salvando_)
        return;
    const int row = grid_->currentRow();
    // The cursor goes next to the row below, or to the row above when the row below gives 0. When
    // both give 0, reload(0) falls to the first row.
    const int next = gridId(grid_, row + 1) ? gridId(grid_, row + 1) : gridId(grid_, row - 1);
    const qv::WriteToken token;
    qv::ActionDialogs asked(dialogs_);
    c::CollaboratorOutcome r;
    // A failed run returns with the grid as it was.
    if (!run([&] { r = c::removeCollaborator(dm_.db(), dm_.session, asked, id, token); }))
        return;
    if (!r.message.isEmpty())
        dialogs_.message(r.message);
    // The grid is read again when the record was removed, or when a message came back; a failure
    // without a message leaves the grid untouched.
    if (r.ok || !r.message.isEmpty())
        reload(next);
    // Only a removal emits collaboratorsChanged; gravar emits nothing.
    if (r.ok)
        emit collaboratorsChanged();
}

void CollaboratorsWindow::anexos()
{
    const c::Collaborator* x = selected();
    if (!x)
        return;
    // The attachments open for the selected row's id and name; nothing opens without a selection.
    AttachmentsDialog::openForCollaborator(dm_, dialogs_, x->id, x->nome, this);
}

void CollaboratorsWindow::pedirCartao()
{
    // The id is emitted as selectedId returns it, without a check here.
    emit cardRequested(selectedId());
}

void CollaboratorsWindow::openPhoto()
{
    // The dialog opens with the form's photo, not the grid's. Empty or undecodable bytes give a
    // null image.
    photoDialog()->openFor({m::PhotoKind::Collaborator, 0, 0},
                           m::decodeJpeg(fotoCadastro_->jpeg()).value_or(QImage()));
}

void CollaboratorsWindow::acceptPhoto(const QImage& photo)
{
    // Only the form's frame changes; the photo is written by the next gravar.
    fotoCadastro_->setImage(photo);
}
