/*
 * Asks for the reason and date of one member's removal and carries it out. The constructor lays
 * out a bold title with the name, one radio button per removal reason, a date field set to today,
 * and OK and Cancel. OK stays disabled until a reason is clicked. confirm then commits the date
 * and runs removeMember inside runReported with a single write token. The dialog is accepted only
 * when the removal succeeded; on any failure it stays open.
 */
#include "ui/removaldialog.h"

#include <QButtonGroup>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "app/datamodule.h"
#include "members/removal.h"
#include "ui/datefield.h"
#include "ui/operation.h"

namespace m = qv::members;

RemovalDialog::RemovalDialog(qv::TDM& dm, int idSocio, const QString& nome, QWidget* parent)
    : QDialog(parent), dm_(dm), idSocio_(idSocio), nome_(nome)
{
    setObjectName(QStringLiteral("frmExclusao"));
    setWindowTitle(m::kRemovalTitle);
    setModal(true);

    auto* titulo = new QLabel(m::removalTitleLine(nome), this);
    titulo->setObjectName(QStringLiteral("lblTituloExclusao"));
    // Forces plain text so the name is shown exactly as stored.
    titulo->setTextFormat(Qt::PlainText);  // a name is never markup
    titulo->setWordWrap(true);
    QFont bold = titulo->font();
    bold.setBold(true);
    bold.setPointSizeF(bold.pointSizeF() * 1.1);
    titulo->setFont(bold);

    auto* grupo = new QGroupBox(m::kChooseReason, this);
    grupo->setObjectName(QStringLiteral("rgMotivo"));
    auto* opcoes = new QVBoxLayout(grupo);
    motivo_ = new QButtonGroup(this);
    // The button id is the index i, and confirm turns it back into a RemovalReason. The object
    // names therefore pair with the reasons by position.
    const char* const names[m::kRemovalReasons] = {"rbFalecimento", "rbMudanca", "rbDesligou", "rbOutros"};
    for (int i = 0; i < m::kRemovalReasons; ++i) {
        auto* b = new QRadioButton(m::reasonCaption(m::RemovalReason(i)), grupo);
        b->setObjectName(QLatin1String(names[i]));
        motivo_->addButton(b, i);
        opcoes->addWidget(b);
    }

    data_ = new qv::ui::DateField(QStringLiteral("dtExclusao"), dm.dialogs(), this);
    data_->setDate(QDate::currentDate());
    auto* linhaData = new QHBoxLayout;
    linhaData->addWidget(new QLabel(QStringLiteral("Data da exclusão:"), this));
    linhaData->addWidget(data_);
    linhaData->addStretch();

    auto* botoes = new QDialogButtonBox(this);
    ok_ = botoes->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    ok_->setObjectName(QStringLiteral("btnOK"));
    auto* cancelar = botoes->addButton(QStringLiteral("Cancelar"), QDialogButtonBox::RejectRole);
    cancelar->setObjectName(QStringLiteral("btnCancelar"));
    // Nothing is removed by a key pressed once too often: OK waits for a reason.
    ok_->setEnabled(false);
    // Neither button becomes the default when it takes focus, so Enter alone does not press OK or
    // Cancel.
    ok_->setAutoDefault(false);
    cancelar->setAutoDefault(false);
    // Once a reason is clicked, OK stays enabled. A radio button in the group cannot be unchecked
    // by clicking it again, so a reason stays chosen.
    connect(motivo_, &QButtonGroup::idClicked, this, [this] { ok_->setEnabled(true); });
    connect(ok_, &QPushButton::clicked, this, &RemovalDialog::confirm);
    connect(cancelar, &QPushButton::clicked, this, &QDialog::reject);

    auto* box = new QVBoxLayout(this);
    box->addWidget(titulo);
    box->addWidget(grupo);
    box->addLayout(linhaData);
    box->addWidget(botoes);
}

void RemovalDialog::confirm()
{
    // checkedId is -1 when no reason is checked. A date that does not commit also returns here,
    // with nothing written and the dialog still open.
    const int reason = motivo_->checkedId();
    if (reason < 0 || !data_->commit())
        return;
    const m::RemovalInput in{idSocio_, m::RemovalReason(reason), data_->date(), nome_};
    const qv::WriteToken token;  // one removal, however often the link drops
    m::Outcome r;
    // When runReported returns false, the dialog stays open so the clerk can try again.
    if (!qv::ui::runReported(dm_, [&] { r = m::removeMember(dm_.db(), dm_.session, in, token); }))
        return;
    // A removal refused by removeMember is shown as a message, and the dialog stays open.
    if (!r.ok) {
        dm_.dialogs().message(r.message);
        return;
    }
    // Accepted only after a successful removal, so the caller sees Accepted only when the member
    // was really removed.
    accept();
}
