/*
 * Prints a cash-book receipt in the form the union's heading selects: the page form goes to the
 * PDF preview, the text form goes to the receipt printer as one or more copies. When the printer
 * fails, printTextCopies offers to save the copies into one PDF chosen by the operator.
 */
#include "ui/receiptprinter.h"

#include <QFileDialog>
#include <QStandardPaths>

#include "app/datamodule.h"
#include "printing/receipts.h"
#include "printing/render/receiptprint.h"
#include "printing/render/textprint.h"
#include "printing/textreceipt.h"
#include "ui/pdfpreview.h"

namespace qv::ui {

void printTextCopies(const QList<QStringList>& copies, const QString& name, Dialogs& dialogs, QWidget* parent)
{
    bool printed = true;
    for (const QStringList& buffer : copies) {
        // Printing stops at the first copy that fails; the remaining copies are not attempted.
        if (!printing::printTextReceipt(buffer)) {
            printed = false;
            break;
        }
    }
    // Returns when everything printed, or when the operator declines the PDF.
    if (printed || !dialogs.ask(QStringLiteral("Impressora"), kNoPrinterQuestion))
        return;
    const QString dir = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    const QString path = QFileDialog::getSaveFileName(parent, QStringLiteral("Salvar PDF"),
                                                      dir + QLatin1Char('/') + name + QStringLiteral(".pdf"),
                                                      QStringLiteral("PDF (*.pdf)"));
    // An empty path means the save dialog was cancelled.
    if (path.isEmpty())
        return;
    // On paper the copies follow one another on the roll; so they do here.
    QStringList roll;
    for (const QStringList& buffer : copies)
        roll << buffer << QString();
    if (!printing::printTextReceipt(roll, path))
        dialogs.message(QStringLiteral("Não foi possível salvar o arquivo ") + path);
}

void printCashReceipt(TDM& dm, Dialogs& dialogs, QWidget* parent, const printing::CashReceipt& r)
{
    printing::UnionHeader h;
    try {
        // A false run leaves without printing or a message here; a DbError thrown through it is
        // reported by the catch below.
        if (!dm.run([&] { h = printing::loadUnionHeader(dm.db(), dm.session.codStr); }))
            return;
    } catch (const db::DbError& e) {
        dialogs.message(failureMessage(e));
        return;
    }
    const QString name = QStringLiteral("Recibo ") + r.numero;
    if (printing::printForm(h) == printing::PrintForm::Page) {
        QString message;
        const QByteArray pdf = printing::cashReceiptPdf(h, r, &message);
        // A note from rendering is shown before the preview, and the preview still opens.
        if (!message.isEmpty())
            dialogs.message(message);
        PdfPreview preview(pdf, name, dialogs, parent);
        preview.exec();
        return;
    }
    printTextCopies(printing::cashTextCopies(h, r), name, dialogs, parent);
}

}  // namespace qv::ui
