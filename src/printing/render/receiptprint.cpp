/*
 * Builds each document's report data, adds the QR pictures of its Pix charges and renders that
 * data with the matching template into PDF bytes.
 */
#include "printing/render/receiptprint.h"

#include "printing/arrearsreport.h"
#include "printing/receiptpages.h"
#include "printing/render/pdfrender.h"
#include "printing/render/qrimage.h"

namespace qv::printing {

namespace {

void addPix(report::Data& d, const report::Fields& f)
{
    const QString payload = f.value(QStringLiteral("pix"));
    const QString key = f.value(QStringLiteral("pixImagem"));
    // A picture is made once per key. The document's fields are visited before the rows, so when
    // several carry the same key, the first payload met wins. A payload that cannot be encoded
    // still stores empty bytes under its key.
    if (payload.isEmpty() || key.isEmpty() || d.images.contains(key))
        return;
    d.images.insert(key, cards::pixPng(payload));
}

}  // namespace

void addPixImages(report::Data& d)
{
    addPix(d, d.fields);
    for (const QList<report::Fields>& rows : std::as_const(d.rows))
        for (const report::Fields& f : rows)
            addPix(d, f);
}

QByteArray duesReceiptPdf(const UnionHeader& h, const DuesReceipt& r, QString* message)
{
    report::Data d = duesReceiptData(h, r, message);
    addPixImages(d);
    return report::renderPdf(rpRecibo(), d);
}

QByteArray duesReceiptsPdf(const UnionHeader& h, const QList<DuesReceipt>& receipts, QString* message)
{
    report::Data d = duesReceiptsData(h, receipts, message);
    addPixImages(d);
    return report::renderPdf(rpRecibos(), d);
}

QByteArray cashReceiptPdf(const UnionHeader& h, const CashReceipt& r, QString* message)
{
    // No Pix pictures are added on this path, so only images that cashReceiptData itself puts in
    // the data are drawn.
    return report::renderPdf(cashTemplate(r.modelo), cashReceiptData(h, r, message));
}

QByteArray chargeLettersPdf(const UnionHeader& h, const QVector<dues::ArrearsRow>& rows,
                            const QVector<QVector<dues::YearMonth>>& months)
{
    report::Data d = chargeLettersData(h, rows, months);
    addPixImages(d);
    return report::renderPdf(rpCartaCobranca(), d);
}

}  // namespace qv::printing
