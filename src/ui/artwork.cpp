/*
 * Draws the product's pictures with QPainter instead of loading image files. paintBackdrop fills
 * an area with a diagonal green gradient and faint furrow lines. paintMark draws a white ring with
 * a wheat disc and a green sprout, kept square inside any rectangle. splashPixmap puts both on a
 * fixed-size transparent pixmap and adds the title, the subtitle and the client version.
 */
#include "ui/artwork.h"

#include <QFont>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include "app/session.h"
#include "db/dates.h"

namespace qv::ui {

namespace {

// These colours are shared by the backdrop, the mark and the subtitle.
const QColor kDeepGreen(0x1d, 0x5c, 0x38);
const QColor kFieldGreen(0x3d, 0x8b, 0x4e);
const QColor kWheat(0xf2, 0xc9, 0x4c);

}  // namespace

void paintBackdrop(QPainter& p, const QRectF& area)
{
    QLinearGradient g(area.topLeft(), area.bottomRight());
    g.setColorAt(0.0, kDeepGreen);
    g.setColorAt(1.0, kFieldGreen);
    p.fillRect(area, g);
    // Furrows: a few soft diagonal lines, like a ploughed field seen from above.
    p.save();
    // The clip keeps the lines inside the area; save/restore puts the earlier pen and clip back.
    p.setClipRect(area);
    p.setPen(QPen(QColor(255, 255, 255, 18), 2));
    // Each line rises at 45°, moving right by the area's height, so it starts one height left of
    // the area to cover the lower-left corner; on the 545×404 splash, x runs from -404 in steps of
    // 14, which gives 68 lines.
    for (qreal x = area.left() - area.height(); x < area.right(); x += 14)
        p.drawLine(QPointF(x, area.bottom()), QPointF(x + area.height(), area.top()));
    p.restore();
}

void paintMark(QPainter& p, const QRectF& area)
{
    // The mark is centred and square on the shorter side; a 140×140 area gives side 140.
    const qreal side = qMin(area.width(), area.height());
    const QRectF r(area.center().x() - side / 2, area.center().y() - side / 2, side, side);
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawEllipse(r);
    p.setBrush(kWheat);
    // The wheat disc is inset by 8% of the side on each edge, leaving a white ring 11.2 wide at
    // side 140.
    p.drawEllipse(r.adjusted(side * 0.08, side * 0.08, -side * 0.08, -side * 0.08));

    // A stem with two leaves.
    const qreal cx = r.center().x();
    const qreal top = r.top() + side * 0.22;
    const qreal bottom = r.bottom() - side * 0.2;
    // The stem pen is 6% of the side but never thinner than 1.5, so small marks still show a stem.
    p.setPen(QPen(kDeepGreen, qMax<qreal>(1.5, side * 0.06), Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(cx, bottom), QPointF(cx, top + side * 0.12));
    p.setPen(Qt::NoPen);
    p.setBrush(kDeepGreen);
    // dir is -1 for a left leaf and +1 for a right one; two quadratic curves run from the stem out
    // to the tip and back.
    auto leaf = [&](qreal dir, qreal y, qreal len) {
        QPainterPath path;
        path.moveTo(cx, y);
        path.quadTo(cx + dir * len * 0.55, y - len * 0.55, cx + dir * len, y - len * 0.45);
        path.quadTo(cx + dir * len * 0.45, y + len * 0.1, cx, y);
        p.drawPath(path);
    };
    leaf(-1, r.top() + side * 0.58, side * 0.32);
    leaf(+1, r.top() + side * 0.46, side * 0.34);
    // The bud sits just above the top of the stem.
    p.drawEllipse(QPointF(cx, top + side * 0.08), side * 0.07, side * 0.11);
    p.restore();
}

QPixmap splashPixmap()
{
    QPixmap pix(kSplashWidth, kSplashHeight);
    pix.fill(Qt::transparent);
    QPainter p(&pix);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF all(0, 0, kSplashWidth, kSplashHeight);
    paintBackdrop(p, all);
    p.setPen(QPen(QColor(255, 255, 255, 90), 1));
    p.setBrush(Qt::NoBrush);
    // The 1px border is inset by half a pixel so it falls on whole pixels instead of being blurred
    // across two.
    p.drawRect(all.adjusted(0.5, 0.5, -0.5, -0.5));

    // Centred across the width: x = 272.5 − 70 = 202.5, with 60 pixels above the mark.
    paintMark(p, QRectF(kSplashWidth / 2.0 - 70, 60, 140, 140));

    QFont title = p.font();
    title.setPixelSize(56);
    title.setBold(true);
    p.setFont(title);
    p.setPen(Qt::white);
    p.drawText(QRectF(0, 215, kSplashWidth, 70), Qt::AlignCenter, QStringLiteral("Quorvo"));

    QFont sub = p.font();
    sub.setPixelSize(18);
    sub.setBold(false);
    sub.setLetterSpacing(QFont::AbsoluteSpacing, 4);
    p.setFont(sub);
    p.setPen(kWheat);
    p.drawText(QRectF(0, 285, kSplashWidth, 30), Qt::AlignCenter, QStringLiteral("LAVRANA"));

    QFont small = p.font();
    small.setPixelSize(13);
    small.setLetterSpacing(QFont::AbsoluteSpacing, 0);
    p.setFont(small);
    p.setPen(QColor(255, 255, 255, 200));
    // The version sits 16 pixels from the right edge and 40 pixels above the bottom.
    p.drawText(QRectF(0, kSplashHeight - 40, kSplashWidth - 16, 24), Qt::AlignRight | Qt::AlignVCenter,
               QStringLiteral("V.") + dates::dottedVersion(kClientVersion));
    return pix;
}

}  // namespace qv::ui
