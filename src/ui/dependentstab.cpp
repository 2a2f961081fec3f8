/*
 * Runs the dependents sub-tab of a member's record: a grid of the member's dependents beside the
 * selected one's photo, and a group below that includes a new dependent or updates the one loaded
 * by a double click. reload and gravar both end in refill, which reads the list for idSocio(),
 * clears the photo cache and rebuilds the grid through fill, which calls cursorMoved once. Moving
 * the cursor empties the inputs, emits dependentSelected and shows the photo from photos_, reading
 * it only the first time. editingId_ tells an update (nonzero) from an include, and
 * estouAtualizandoDep_ blocks cursor handling and a second save while a write is running. The card
 * button and the photo frames take their active look only once something connects to cardRequested
 * or photoRequested.
 */
#include "ui/dependentstab.h"

#include <QButtonGroup>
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
#include "db/dates.h"
#include "members/member.h"
#include "ui/datefield.h"
#include "ui/fieldrules.h"
#include "ui/formfields.h"
#include "ui/formparts.h"
#include "ui/gridlist.h"
#include "ui/look.h"
#include "ui/photoframe.h"

namespace m = qv::members;
using namespace qv::ui;

namespace {

const QString kIncluir = QStringLiteral("Incluir");
const QString kAtualizar = QStringLiteral("Atualizar");
const QString kPedirCartao = QStringLiteral("Pedir Cartão");
const QString kNameFirst = QStringLiteral("Selecione um dependente ou informe o nome primeiro!");

// Set for as long as a dependent is being written, whatever way the write ends.
struct Busy {
    bool& flag;
    // The flag is set on construction and cleared by the destructor, so each early return in
    // gravar clears it as well.
    explicit Busy(bool& f) : flag(f) { flag = true; }
    ~Busy() { flag = false; }
};

}  // namespace

DependentsTab::DependentsTab(qv::TDM& dm, qv::Dialogs& dialogs, QWidget* parent) : MemberPage(dm, dialogs, parent)
{
    setObjectName(QStringLiteral("tabDependentes"));

    // Each row carries the dependent's id, which selectedId, gridId and gridRowOf read back; Nome
    // takes the spare width and the other columns fit their contents.
    grid_ = gridList(QStringLiteral("gridDependentes"),
                     {QStringLiteral("Nome"), QStringLiteral("Parentesco"), QStringLiteral("CI"), QStringLiteral("CPF"),
                      QStringLiteral("Nascimento"), QStringLiteral("Sexo")},
                     this);
    grid_->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    grid_->horizontalHeader()->setStretchLastSection(false);
    for (int c = 1; c < grid_->columnCount(); ++c)
        grid_->horizontalHeader()->setSectionResizeMode(c, QHeaderView::ResizeToContents);
    auto* dica = new QLabel(QStringLiteral("* De dois cliques em cima do dependente para atualizar seus dados."), this);
    dica->setObjectName(QStringLiteral("lblDicaDependentes"));

    fotoLista_ = new PhotoFrame(QStringLiteral("imgFotoDependente"), QSize(79, 105), this);
    btnCartao_ = new QPushButton(kPedirCartao, this);
    btnCartao_->setObjectName(QStringLiteral("btnPedirCartaoDependente"));
    btnCartao_->setMinimumHeight(40);
    btnExcluir_ = new QPushButton(QStringLiteral("Excluir"), this);
    btnExcluir_->setObjectName(QStringLiteral("btnExcluirDependente"));
    // The button stays unbuilt until connectNotify sees a receiver for cardRequested.
    markBuilt(btnCartao_, false);

    auto* group = new QGroupBox(QStringLiteral("Incluir Dependentes"), this);
    group->setObjectName(QStringLiteral("grpIncluirDependentes"));
    nome_ = upperField("edtNomeDependente", 45, group);
    parentesco_ = new QComboBox(group);
    parentesco_->setObjectName(QStringLiteral("cbParentesco"));
    parentesco_->setEditable(true);
    parentesco_->setInsertPolicy(QComboBox::NoInsert);
    parentesco_->addItems(m::parentescoNames());
    // The list offers the known kinships, but NoInsert keeps typed text out of the items; typing
    // is upper-cased and capped at kParentescoMax.
    upperCase(parentesco_->lineEdit(), m::kParentescoMax);
    parentesco_->setMinimumContentsLength(m::kParentescoMax);
    ci_ = textField("edtCIDependente", 11, group);
    ci_->setFixedWidth(fieldWidth(ci_, 12));
    cpf_ = maskedField("edtCPFDependente", kCpfMask, group);
    nascimento_ = new DateField(QStringLiteral("dtNascimentoDependente"), dialogs_, group);
    sexo_ = new QButtonGroup(group);
    QGroupBox* sexo = choiceGroup(QStringLiteral("Sexo"), QStringLiteral("rgSexoDependente"), m::sexoNames(),
                                  {QStringLiteral("rbMasculinoDependente"), QStringLiteral("rbFemininoDependente")},
                                  sexo_, 2, group);
    fotoInput_ = new PhotoFrame(QStringLiteral("imgFotoDependenteInput"), QSize(60, 80), group);
    btnGravar_ = new QPushButton(kIncluir, group);
    btnGravar_->setObjectName(QStringLiteral("btnGravarDependente"));
    btnGravar_->setMinimumWidth(100);

    // Laid out to stay within the record's other sub-tabs, so the window
    // keeps fitting the offices' screens.
    auto* inputs = new QGridLayout(group);
    inputs->setContentsMargins(6, 2, 6, 6);
    inputs->setHorizontalSpacing(6);
    inputs->setVerticalSpacing(4);
    inputs->addWidget(caption(QStringLiteral("Nome:"), group), 0, 0);
    inputs->addWidget(nome_, 0, 1, 1, 3);
    inputs->addWidget(caption(QStringLiteral("Parentesco:"), group), 0, 4);
    inputs->addWidget(parentesco_, 0, 5);
    inputs->addWidget(caption(QStringLiteral("C.I:"), group), 1, 0);
    inputs->addWidget(ci_, 1, 1);
    inputs->addWidget(caption(QStringLiteral("CPF:"), group), 1, 2);
    inputs->addWidget(cpf_, 1, 3, Qt::AlignLeft);
    inputs->addWidget(caption(QStringLiteral("Data Nascimento:"), group), 1, 4);
    inputs->addWidget(nascimento_, 1, 5);
    inputs->addWidget(sexo, 2, 0, 1, 4, Qt::AlignLeft);
    inputs->addWidget(btnGravar_, 2, 5, Qt::AlignBottom);
    // The input photo spans all three rows at the right; column 3 (the CPF's) absorbs the extra
    // width.
    inputs->addWidget(fotoInput_, 0, 6, 3, 1, Qt::AlignTop);
    inputs->setColumnStretch(3, 1);

    auto* beside = new QVBoxLayout;
    beside->addWidget(fotoLista_, 0, Qt::AlignHCenter);
    beside->addWidget(btnCartao_);
    beside->addWidget(btnExcluir_);
    beside->addStretch();
    auto* list = new QVBoxLayout;
    list->setSpacing(2);
    list->addWidget(grid_, 1);
    list->addWidget(dica);
    auto* top = new QHBoxLayout;
    top->addLayout(list, 1);
    top->addLayout(beside);
    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(4, 4, 4, 4);
    box->addLayout(top, 1);
    box->addWidget(group);

    connect(grid_, &QTableWidget::currentCellChanged, this,
            [this](int row, int, int previous, int) {
                // Only a change of row counts: moving between columns of the same row must not
                // empty a form being edited.
                if (row != previous)
                    cursorMoved();
            });
    connect(grid_, &QTableWidget::cellDoubleClicked, this, [this](int row, int) { enterUpdate(row); });
    connect(btnGravar_, &QPushButton::clicked, this, &DependentsTab::gravar);
    connect(btnExcluir_, &QPushButton::clicked, this, &DependentsTab::excluir);
    connect(btnCartao_, &QPushButton::clicked, this, [this] { emit cardRequested(selectedId()); });
    connect(fotoLista_, &PhotoFrame::clicked, this, &DependentsTab::photoClicked);
    connect(fotoInput_, &PhotoFrame::clicked, this, &DependentsTab::photoClicked);
}

// Receivers connected later switch on the matching controls; photoClicked also checks for a
// receiver before acting.
void DependentsTab::connectNotify(const QMetaMethod& signal)
{
    MemberPage::connectNotify(signal);
    if (signal == QMetaMethod::fromSignal(&DependentsTab::cardRequested))
        markBuilt(btnCartao_, true);
    else if (signal == QMetaMethod::fromSignal(&DependentsTab::photoRequested))
        for (PhotoFrame* f : {fotoLista_, fotoInput_})
            f->setCursor(Qt::PointingHandCursor);
}

int DependentsTab::selectedId() const
{
    return gridCurrentId(grid_);
}

QString DependentsTab::typedName() const
{
    return nome_->text();
}

// Leaves the group in include mode with the cursor on the first row.
void DependentsTab::reload()
{
    clearInputs();
    refill(0);
}

void DependentsTab::refill(int id)
{
    photos_.clear();
    m::DependentList l;
    // A failed run shows an empty grid; a read that answers not ok shows its message and still
    // fills whatever rows it carries.
    if (!run([&] { l = m::listDependents(dm_.db(), dm_.session, idSocio()); }))
        l.rows.clear();
    else if (!l.ok)
        dialogs_.message(l.message);
    fill(l.rows, id);
}

void DependentsTab::fill(const QList<m::Dependent>& rows, int id)
{
    // Filling with signals blocked keeps setCurrentCell from calling cursorMoved once per row; the
    // single call after the block runs even for an empty list, so dependentSelected(0) is emitted.
    rows_ = rows;
    {
        const QSignalBlocker quiet(grid_);
        grid_->setRowCount(0);
        for (int r = 0; r < rows.size(); ++r) {
            const m::Dependent& d = rows[r];
            setGridRow(grid_, r, d.id,
                       {d.nome, d.parentesco, d.ci, m::blankMask(d.cpf) ? QString() : d.cpf,
                        qv::dates::toScreen(d.nascimento), m::sexoText(d.sexo)});
        }
        const int row = gridRowOf(grid_, id);
        if (!rows.isEmpty())
            grid_->setCurrentCell(row < 0 ? 0 : row, 0);
    }
    cursorMoved();
}

void DependentsTab::clearInputs()
{
    nome_->clear();
    parentesco_->setCurrentIndex(-1);
    parentesco_->setEditText(QString());
    ci_->clear();
    // The mask is put back first, because showCpf may have removed it for a CPF stored in another
    // form.
    cpf_->setInputMask(kCpfMask);
    cpf_->clear();
    nascimento_->setDate(QDate());
    choose(sexo_, -1);
    fotoInput_->clear();
    editingId_ = 0;
    btnGravar_->setText(kIncluir);
}

// A CPF kept in another form than the mask's (without its punctuation)
// shows as stored, and an update writes it back as it was.
void DependentsTab::showCpf(const QString& stored)
{
    cpf_->setInputMask(kCpfMask);
    cpf_->setText(stored);
    // Example: a CPF stored as bare digits is reshaped by the mask, so the display no longer
    // equals the stored text and the field shows it unmasked; typed then reads it back unchanged.
    if (!m::blankMask(stored) && cpf_->displayText() != stored) {
        cpf_->setInputMask(QString());
        cpf_->setText(stored);
    }
}

void DependentsTab::cursorMoved()
{
    // Entering cursorMoved during a write would wipe the inputs being saved.
    if (estouAtualizandoDep_)
        return;
    btnCartao_->setText(kPedirCartao);
    btnCartao_->setIcon(QIcon());
    fotoLista_->clear();
    // Moving the cursor abandons an update in progress: the group goes back to Incluir.
    clearInputs();
    const int id = selectedId();
    emit dependentSelected(id);
    if (id != 0)
        fotoLista_->setJpeg(photoOf(id));
}

// A photo not yet read is fetched once and kept, an absent photo as an empty array; a failed read
// is not cached, so the next call tries again.
QByteArray DependentsTab::photoOf(int id)
{
    auto it = photos_.constFind(id);
    if (it != photos_.constEnd())
        return *it;
    std::optional<QByteArray> photo;
    if (!run([&] { photo = m::dependentPhoto(dm_.db(), dm_.session, id); }))
        return {};
    photos_.insert(id, photo.value_or(QByteArray()));
    return photos_.value(id);
}

void DependentsTab::enterUpdate(int row)
{
    const int id = gridId(grid_, row);
    if (id == 0)
        return;
    // The values come from rows_, the list as read, not from the grid's formatted cells.
    for (const m::Dependent& d : rows_) {
        if (d.id != id)
            continue;
        editingId_ = id;
        btnGravar_->setText(kAtualizar);
        nome_->setText(d.nome);
        parentesco_->setEditText(d.parentesco);
        ci_->setText(d.ci);
        showCpf(d.cpf);
        choose(sexo_, d.sexo);
        nascimento_->setDate(d.nascimento);
        fotoInput_->setJpeg(photoOf(id));
        // Long texts show from their start.
        for (QLineEdit* e : {nome_, ci_, cpf_})
            e->setCursorPosition(0);
        return;
    }
}

m::Dependent DependentsTab::typed() const
{
    m::Dependent d;
    d.id = editingId_;
    d.nome = nome_->text();
    d.parentesco = parentesco_->currentText();
    d.ci = ci_->text();
    // displayText keeps the mask's punctuation, matching the form showCpf compares against.
    d.cpf = cpf_->displayText();
    // With no option checked, checkedId gives -1, the same value clearInputs uses for none.
    d.sexo = sexo_->checkedId();
    d.nascimento = nascimento_->date();
    return d;
}

void DependentsTab::gravar()
{
    if (estouAtualizandoDep_)
        return;
    int written = 0;
    {
        const Busy busy(estouAtualizandoDep_);
        // A date still being typed is checked (and refused) before anything else.
        if (!nascimento_->commit())
            return;
        const m::DependentInput in{idSocio(), typed(), fotoInput_->jpeg()};
        const qv::WriteToken token;  // one write, however often the link drops
        m::DependentOutcome r;
        // When run fails or the save answers not ok, the inputs stay as typed so the clerk can try
        // again.
        if (!run([&] { r = m::saveDependent(dm_.db(), dm_.session, in, token); }))
            return;
        if (!r.ok) {
            dialogs_.message(r.message);
            return;
        }
        written = r.id;
    }
    // The list read again with the cursor on the dependent written; the
    // group back to "Incluir" with empty inputs.
    refill(written);
}

void DependentsTab::excluir()
{
    const int id = selectedId();
    if (id == 0 || estouAtualizandoDep_)
        return;
    // The cursor goes to the row after the removed one (or before it).
    const int row = grid_->currentRow();
    // Example: deleting row 2 of 4 moves to row 3's dependent; deleting the last row falls back to
    // the row before; with neither, gridId yields 0 and refill puts the cursor on the first row.
    const int next = gridId(grid_, row + 1) ? gridId(grid_, row + 1) : gridId(grid_, row - 1);
    const qv::WriteToken token;
    qv::ActionDialogs asked(dialogs_);
    m::DependentOutcome r;
    if (!run([&] { r = m::removeDependent(dm_.db(), dm_.session, asked, id, token); }))
        return;
    if (!r.message.isEmpty())
        dialogs_.message(r.message);
    // The list is read again when the removal succeeded or reported something, so the grid matches
    // the database either way.
    if (r.ok || !r.message.isEmpty())
        refill(next);
}

void DependentsTab::photoClicked()
{
    // Without a receiver for photoRequested the frames do nothing.
    if (!isSignalConnected(QMetaMethod::fromSignal(&DependentsTab::photoRequested)))
        return;
    // A dependent's photo needs the member saved and a name typed first.
    if (idSocio() == 0) {
        dialogs_.message(m::kSaveMemberFirst);
        return;
    }
    if (nome_->text().trimmed().isEmpty()) {
        dialogs_.message(kNameFirst);
        return;
    }
    emit photoRequested();
}

void DependentsTab::acceptPhoto(const QImage& photo)
{
    fotoInput_->setImage(photo);
    // While including, the picture stays in the frame and is written with the dependent by gravar.
    if (editingId_ == 0)
        return;
    const int id = editingId_;
    const QByteArray jpeg = fotoInput_->jpeg();
    const qv::WriteToken token;
    m::DependentOutcome r;
    if (!run([&] { r = m::saveDependentPhoto(dm_.db(), dm_.session, id, jpeg, token); }))
        return;
    if (!r.ok) {
        dialogs_.message(r.message);
        return;
    }
    // The cache and the list frame follow the new photo; the frame is refreshed only if the edited
    // dependent is still under the cursor.
    photos_.insert(id, jpeg);
    if (selectedId() == id)
        fotoLista_->setJpeg(jpeg);
}
