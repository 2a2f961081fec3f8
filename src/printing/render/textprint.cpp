#include "printing/render/textprint.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>

#include "printing/textreceipt.h"

namespace qv::printing {

QFont textReceiptFont()
{
    QFont f(QStringLiteral("Courier New"));
    f.setStyleHint(QFont::TypeWriter);
    f.setFixedPitch(true);
    f.setPointSize(10);
    return f;
}

bool printTextReceipt(const QStringList& buffer, const QString& pdfPath)
{
    QPrinter printer(QPrinter::HighResolution);
    if (pdfPath.isEmpty()) {
        const QPrinterInfo def = QPrinterInfo::defaultPrinter();
        if (def.isNull())
            return false;
        printer.setPrinterName(def.printerName());
    } else {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdfPath);
    }
    printer.setFullPage(true);
    printer.setDocName(QStringLiteral("Recibo"));

    QPainter p;
    if (!p.begin(&printer))
        return false;
    p.setFont(textReceiptFont());
    const QFontMetrics fm = p.fontMetrics();
    // Positions are in printer units, as receipt printers were set up for.
    const int lineHeight = fm.boundingRect(QStringLiteral("Tg")).height();
    const int pageHeight = printer.height();
    int y = 50;
    for (const QString& line : printableLines(buffer)) {
        // A line that would not fit whole starts the next page: one that
        // merely starts above the edge would be cut off by it.
        if (pageHeight < y + lineHeight) {
            printer.newPage();
            y = 50;
        }
        p.drawText(30, y + fm.ascent(), line);
        y += lineHeight + 5;
    }
    return p.end();
}

}  // namespace qv::printing
