#pragma once
// Page receipts and charge letters as PDF: the templates of
// printing/receiptpages.h and printing/arrearsreport.h drawn with their
// data, the Pix charges' QR symbols made here.

#include <QByteArray>
#include <QList>
#include <QVector>

#include "dues/arrears.h"
#include "printing/receipts.h"
#include "printing/report.h"

namespace qv::printing {

// rpRecibo with one block per copy chosen (1 to 3).
QByteArray duesReceiptPdf(const UnionHeader& h, const DuesReceipt& r, QString* message = nullptr);
// Many dues receipts in one document, one receipt a page.
QByteArray duesReceiptsPdf(const UnionHeader& h, const QList<DuesReceipt>& receipts, QString* message = nullptr);
// rpSaida or rpEntrada, as the receipt names it.
QByteArray cashReceiptPdf(const UnionHeader& h, const CashReceipt& r, QString* message = nullptr);
// The charge letters, one member a page.
QByteArray chargeLettersPdf(const UnionHeader& h, const QVector<dues::ArrearsRow>& rows,
                            const QVector<QVector<dues::YearMonth>>& months);

// The QR picture of every Pix charge in the data: a document or a row
// holding "pix" (the payload) and "pixImagem" (the picture's key).
void addPixImages(report::Data& d);

}  // namespace qv::printing
