#pragma once
// Printing a receipt the way the union's settings choose: the page form in
// the print preview, or the text form on the receipt printer, with a PDF
// offered when no printer is there. Called after the commit.

#include <QList>
#include <QString>
#include <QStringList>

class QWidget;

namespace qv {
class Dialogs;
class TDM;
}
namespace qv::printing {
struct CashReceipt;
}

namespace qv::ui {

inline const QString kNoPrinterQuestion =
    QStringLiteral("Nenhuma impressora disponível. Deseja salvar o recibo em um arquivo PDF?");

// Prints the buffers of a text receipt one after the other; with no
// printer, asks and saves them into a PDF named after `name`.
void printTextCopies(const QList<QStringList>& copies, const QString& name, Dialogs& dialogs, QWidget* parent);

// A cash-book receipt (entry, exit, advance, order payment): reads the
// union's heading through the lost-link handler, then prints.
void printCashReceipt(TDM& dm, Dialogs& dialogs, QWidget* parent, const printing::CashReceipt& r);

}  // namespace qv::ui
