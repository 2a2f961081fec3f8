// Draws the program's icon at the sizes of the desktop's icon theme:
//   quorvo-icon OUTDIR  ->  OUTDIR/NxN/apps/quorvo.png for N in 16..256
// A wheat ear on the program's green, drawn with paths only (no font), so
// it needs no display and looks the same on every build machine.

#include <QDir>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <cstdio>

namespace {

QImage draw(int size)
{
    QImage img(size, size, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(size / 256.0, size / 256.0);

    QPainterPath back;
    back.addRoundedRect(QRectF(8, 8, 240, 240), 44, 44);
    p.fillPath(back, QColor(0x1d, 0x5c, 0x38));
    p.setPen(QPen(QColor(0x14, 0x44, 0x29), 6));
    p.drawPath(back);

    const QColor grain(0xf2, 0xc9, 0x4c);
    // The stem, bending a little to the right.
    QPainterPath stem;
    stem.moveTo(122, 226);
    stem.cubicTo(124, 180, 128, 130, 128, 64);
    p.setPen(QPen(grain, 10, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    p.drawPath(stem);

    // Grains in pairs up the stem, the top one upright.
    p.setPen(Qt::NoPen);
    p.setBrush(grain);
    auto seed = [&](double x, double y, double angle) {
        p.save();
        p.translate(x, y);
        p.rotate(angle);
        p.drawEllipse(QRectF(-13, -30, 26, 60));
        p.restore();
    };
    for (int i = 0; i < 4; ++i) {
        const double y = 170 - i * 32;
        seed(104, y, -32);
        seed(152, y, 32);
    }
    seed(128, 52, 0);
    // A leaf off the stem's foot.
    QPainterPath leaf;
    leaf.moveTo(124, 214);
    leaf.cubicTo(150, 196, 186, 196, 204, 206);
    leaf.cubicTo(182, 222, 150, 224, 124, 214);
    p.setBrush(QColor(0x9c, 0xd0, 0x8a));
    p.drawPath(leaf);
    p.end();
    return img;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: quorvo-icon OUTDIR\n");
        return 2;
    }
    const QString out = QString::fromLocal8Bit(argv[1]);
    for (int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
        const QString dir = QStringLiteral("%1/%2x%2/apps").arg(out).arg(size);
        if (!QDir().mkpath(dir) || !draw(size).save(dir + QStringLiteral("/quorvo.png"))) {
            std::fprintf(stderr, "quorvo-icon: cannot write %s\n", qPrintable(dir));
            return 1;
        }
    }
    return 0;
}
