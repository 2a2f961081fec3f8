/*
 * Draws the card pictures with QPainter into QImage: a front and a back tinted by card type, a
 * delivered-card mark, and a preview with the holder's data. provisionalPdf encodes the front and
 * back as PNG together with the photo and a QR symbol of the link. It hands them, with the
 * provisional fields, to report::renderPdf under the image keys "frente", "verso", "foto" and
 * "qr".
 */
#include "printing/render/cardprint.h"

#include <QBuffer>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include "db/dates.h"
#include "printing/render/pdfrender.h"
#include "printing/render/qrimage.h"

namespace qv::cards {

namespace {

// Height over width of a 94 × 61 mm card. A width of 752 px gives a height of 488 px, after
// rounding in cardArt.
constexpr double kRatio = 61.0 / 94.0;

QColor tint(int tipo)
{
    // Types 2 to 6 have their own colours. Any other value, including 0, gets the neutral green.
    switch (tipo) {
    case 2: return QColor(0x2f, 0x7d, 0xc0);  // Jovem
    case 3: return QColor(0x8a, 0x6d, 0x3b);  // Aposentado
    case 4: return QColor(0xb0, 0x3a, 0x7a);  // Mulher
    case 5: return QColor(0x5b, 0x5f, 0x97);  // Assalariado
    case 6: return QColor(0xc0, 0x7a, 0x1f);  // Aposentado +Viagem
    default: return QColor(0x2e, 0x7d, 0x46);
    }
}

QByteArray png(const QImage& img)
{
    // Encodes into memory. If saving fails, the bytes stay empty and the image is simply not drawn
    // by the renderer.
    QByteArray bytes;
    QBuffer b(&bytes);
    b.open(QIODevice::WriteOnly);
    img.save(&b, "PNG");
    return bytes;
}

}  // namespace

QImage cardArt(Art side, int width, int tipo)
{
    const int height = int(width * kRatio + 0.5);
    QImage img(width, height, QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor c = tint(tipo);
    if (side == Art::Front) {
        // A pale field with a band of the card's colour at the top and foot.
        QLinearGradient g(0, 0, width, height);
        g.setColorAt(0, c.lighter(185));
        g.setColorAt(1, QColor(250, 252, 248));
        p.fillRect(img.rect(), g);
        p.fillRect(QRectF(0, 0, width, height * 0.06), c);
        p.fillRect(QRectF(0, height * 0.94, width, height * 0.06), c);
        QPainterPath hill;
        hill.moveTo(0, height * 0.94);
        hill.cubicTo(width * 0.35, height * 0.78, width * 0.65, height * 0.98, width, height * 0.82);
        hill.lineTo(width, height * 0.94);
        hill.closeSubpath();
        p.fillPath(hill, c.lighter(150));
        // Only this type gets a caption, placed just below the top band, with its font at least 8
        // px.
        if (tipo == kViagem) {
            QFont f = p.font();
            f.setBold(true);
            f.setPixelSize(qMax(8, height / 9));
            p.setFont(f);
            p.setPen(c.darker(130));
            p.drawText(QRectF(0, height * 0.07, width, height * 0.14), Qt::AlignCenter,
                       QStringLiteral("APOSENTADO +VIAGEM"));
        }
    } else {
        // The back is a plain field with a band of the type's colour over its bottom 10%.
        p.fillRect(img.rect(), QColor(246, 248, 244));
        p.fillRect(QRectF(0, height * 0.90, width, height * 0.10), c);
    }
    return img;
}

QImage deliveredCard(int width)
{
    // Draws a check mark on the neutral front with a stroke 12% of the card's height.
    QImage img = cardArt(Art::Front, width);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    const double h = img.height();
    QPen pen(QColor(0x1d, 0x7a, 0x3a), h * 0.12, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(pen);
    p.drawPolyline(QPolygonF{{width * 0.30, h * 0.52}, {width * 0.45, h * 0.72}, {width * 0.72, h * 0.28}});
    return img;
}

QImage cardPreview(const CardData& card, int width)
{
    QImage img = cardArt(Art::Front, width);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    // Positions and sizes below are in card millimetres times u. A preview 376 px wide has u = 4,
    // so an 8 pt title gets 12 px type, and no text goes below 6 px.
    const double u = width / 94.0;  // one millimetre of the card
    QFont f(QStringLiteral("DejaVu Sans"));
    auto text = [&](double x, double y, double w, double pt, bool bold, const QString& s, Qt::Alignment a = Qt::AlignLeft) {
        f.setPixelSize(qMax(6, int(pt * u * 0.38)));
        f.setBold(bold);
        p.setFont(f);
        p.setPen(Qt::black);
        p.drawText(QRectF(x * u, y * u, w * u, pt * u * 0.55), a | Qt::AlignVCenter, s);
    };
    text(4, 4, 86, 8, true, card.sindicato, Qt::AlignHCenter);
    text(4, 9, 86, 6, false, card.regional, Qt::AlignHCenter);
    const QRectF photo(4 * u, 15 * u, 22 * u, 29 * u);
    // A missing or unreadable photo leaves the frame empty, but the gray border is still drawn.
    // The photo is scaled to fill the frame and may be cropped at its sides.
    const QImage foto = QImage::fromData(card.foto);
    if (!foto.isNull())
        p.drawImage(photo, foto.scaled(photo.size().toSize(), Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation));
    p.setPen(QPen(Qt::gray, 1));
    p.drawRect(photo);
    const double x = 29;
    text(x, 15, 62, 5, false, QStringLiteral("Nome"));
    text(x, 18, 62, 7.5, true, card.nome);
    text(x, 24, 30, 5, false, QStringLiteral("CPF"));
    text(x, 27, 30, 7.5, true, card.cpf);
    text(x + 31, 24, 30, 5, false, QStringLiteral("RG"));
    text(x + 31, 27, 30, 7.5, true, card.ci);
    text(x, 33, 30, 5, false, QStringLiteral("Matrícula"));
    text(x, 36, 30, 7.5, true, card.matricula);
    text(x + 31, 33, 30, 5, false, QStringLiteral("Data"));
    text(x + 31, 36, 30, 7.5, true, card.data.isValid() ? card.data.toString(QStringLiteral("dd-MM-yyyy")) : QString());
    return img;
}

QByteArray provisionalPdf(const CardData& card, bool viagem, const QDate& today, const QString& link)
{
    // Without a QR symbol nothing else is built, and the result is empty.
    const QByteArray qr = qrPng(link);
    if (qr.isEmpty())
        return {};
    report::Data d;
    d.fields = provisionalFields(card, viagem, today);
    // The travel front is used only when a member asks for it. Every other holder gets the neutral
    // card.
    const int tipo = viagem && card.kind == Holder::Member ? kViagem : 0;
    d.images.insert(QStringLiteral("frente"), png(cardArt(Art::Front, 752, tipo)));
    d.images.insert(QStringLiteral("verso"), png(cardArt(Art::Back, 752, tipo)));
    d.images.insert(QStringLiteral("foto"), card.foto);
    d.images.insert(QStringLiteral("qr"), qr);
    return report::renderPdf(provisionalTemplate(), d);
}

}  // namespace qv::cards
