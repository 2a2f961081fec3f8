/*
 * Edits the eight board and fiscal council names of the session's union in one dialog. A table
 * pairs each caption and object name with a pointer to a Board member, and that one table drives
 * both directions. The constructor builds one line edit per entry, set up by qv::ui::upperCase
 * with the limit a::kBoardNameMax. load() copies each member into its field, and save() copies the
 * fields back into a new Board and writes it. load() fills the fields from the stored row before
 * the dialog is used, and "Salvar" closes the dialog only when the write succeeded.
 */
#include "ui/boarddialog.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "admin/board.h"
#include "app/datamodule.h"
#include "ui/adminrun.h"
#include "ui/fieldrules.h"
#include "ui/look.h"

namespace a = qv::admin;

namespace {

// One form row. member points at a QString inside Board, so the same entry both reads and writes
// the struct with b.*member, with no code per field.
struct FieldDef {
    const char* caption;
    const char* name;
    QString a::Board::*member;
};
// The order here sets the row order on screen and the index into fields_. The loops run to 8,
// which is the entry count and the size of fields_.
const FieldDef kFields[] = {
    {"Presidente:", "edtPresidente", &a::Board::presidente},
    {"Vice Presidente:", "edtVice", &a::Board::vice},
    {"Tesoureiro:", "edtTesoureiro", &a::Board::tesoureiro},
    {"Secretário Geral:", "edtSecretario", &a::Board::secretario},
    {"Conselho Fiscal 1:", "edtFiscal1", &a::Board::fiscal1},
    {"Conselho Fiscal 2:", "edtFiscal2", &a::Board::fiscal2},
    {"Conselho Fiscal 3:", "edtFiscal3", &a::Board::fiscal3},
    {"Conselho Fiscal 4:", "edtFiscal4", &a::Board::fiscal4},
};

}  // namespace

BoardDialog::BoardDialog(qv::TDM& dm, qv::Dialogs& dialogs, QWidget* parent)
    : QDialog(parent), dm_(dm), dialogs_(dialogs)
{
    setObjectName(QStringLiteral("TfDiretoria"));
    setWindowTitle(QStringLiteral("Cadastro de Diretoria e Conselho Fiscal"));
    auto* f = new QFormLayout;
    for (int i = 0; i < 8; ++i) {
        fields_[i] = new QLineEdit(this);
        fields_[i]->setObjectName(QLatin1String(kFields[i].name));
        qv::ui::upperCase(fields_[i], a::kBoardNameMax);
        f->addRow(QString::fromUtf8(kFields[i].caption), fields_[i]);
    }
    auto* salvar = new QPushButton(QStringLiteral("Salvar"), this);
    salvar->setObjectName(QStringLiteral("btnSalvarDiretoria"));
    connect(salvar, &QPushButton::clicked, this, &BoardDialog::save);
    auto* voltar = new QPushButton(QStringLiteral("Cancelar/Voltar"), this);
    voltar->setObjectName(QStringLiteral("btnCancelarDiretoria"));
    connect(voltar, &QPushButton::clicked, this, &QDialog::reject);
    auto* b = new QHBoxLayout;
    b->addStretch();
    b->addWidget(salvar);
    b->addWidget(voltar);
    auto* box = new QVBoxLayout(this);
    box->addLayout(f);
    box->addStretch();
    box->addLayout(b);
    qv::ui::fitToScreen(this, QSize(520, 330));
}

bool BoardDialog::load()
{
    // Stays empty when the union has no stored row.
    std::optional<a::Board> board;
    try {
        // A false from dm_.run is passed on as is, and the fields keep whatever they showed
        // before.
        if (!dm_.run([&] { board = a::loadBoard(dm_.db(), dm_.session.codStr); }))
            return false;
    } catch (const qv::db::DbError& e) {
        dialogs_.message(qv::failureMessage(e));
        return false;
    }
    // With no row, a default Board is used, so every field is still overwritten and no text from
    // an earlier load survives.
    const a::Board b = board.value_or(a::Board{});
    for (int i = 0; i < 8; ++i) {
        fields_[i]->setText(b.*kFields[i].member);
        // Puts the cursor at the start so a long name shows from its first letter.
        fields_[i]->setCursorPosition(0);
    }
    return true;
}

void BoardDialog::save()
{
    a::Board b;
    for (int i = 0; i < 8; ++i)
        b.*kFields[i].member = fields_[i]->text();
    // Built outside the lambda, so every call of the work during this click sees the same token.
    const qv::WriteToken token;
    // When runAdmin returns false, the dialog stays open with the typed names intact.
    if (qv::ui::runAdmin(dm_, dialogs_, [&] { return a::saveBoard(dm_.db(), dm_.session, b, token); }))
        accept();
}
