#pragma once
// The page form of receipts (A4 on an ordinary printer): the templates
// rpRecibo (dues), rpSaida and rpEntrada (cash book) and the data that
// fills them. printing/render/receiptprint.h turns them into a PDF.

#include <QString>

#include "printing/receipts.h"
#include "printing/report.h"

namespace qv::printing {

// Three framed blocks of about 88 mm, one per copy (rows "vias").
const report::Template& rpRecibo();
// Two framed blocks (127 mm, then 140 mm when a second copy applies).
// The same blocks for many receipts, each receipt on a page of its own.
const report::Template& rpRecibos();
const report::Template& rpSaida();
const report::Template& rpEntrada();
const report::Template& cashTemplate(CashTemplate t);

// A value above the amount-in-words limit leaves that line empty and puts
// the message for the user in *message.
report::Data duesReceiptData(const UnionHeader& h, const DuesReceipt& r, QString* message = nullptr);
// The data of rpRecibos: every copy of every receipt, in order.
report::Data duesReceiptsData(const UnionHeader& h, const QList<DuesReceipt>& receipts, QString* message = nullptr);
report::Data cashReceiptData(const UnionHeader& h, const CashReceipt& r, QString* message = nullptr);

}  // namespace qv::printing
