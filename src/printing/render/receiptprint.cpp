#include "printing/render/receiptprint.h"

#include "printing/receiptpages.h"
#include "printing/render/pdfrender.h"

namespace qv::printing {

QByteArray duesReceiptPdf(const UnionHeader& h, const DuesReceipt& r, QString* message)
{
    return report::renderPdf(rpRecibo(), duesReceiptData(h, r, message));
}

QByteArray cashReceiptPdf(const UnionHeader& h, const CashReceipt& r, QString* message)
{
    return report::renderPdf(cashTemplate(r.modelo), cashReceiptData(h, r, message));
}

}  // namespace qv::printing
