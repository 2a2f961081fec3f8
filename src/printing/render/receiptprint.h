#pragma once
// Page receipts as PDF: the templates of printing/receiptpages.h drawn
// with their data.

#include <QByteArray>

#include "printing/receipts.h"

namespace qv::printing {

// rpRecibo with one block per copy chosen (1 to 3).
QByteArray duesReceiptPdf(const UnionHeader& h, const DuesReceipt& r, QString* message = nullptr);
// rpSaida or rpEntrada, as the receipt names it.
QByteArray cashReceiptPdf(const UnionHeader& h, const CashReceipt& r, QString* message = nullptr);

}  // namespace qv::printing
