#include "ui/photocanvas.h"

#include <QMouseEvent>
#include <QPainter>

namespace m = qv::members;

namespace qv::ui {

PhotoCanvas::PhotoCanvas(QWidget* parent, m::CropRatio ratio) : QWidget(parent), ratio_(ratio)
{
    setObjectName(QStringLiteral("imgCanvas"));
    setFixedSize(m::kCanvasSide, m::kCanvasSide);
    setCursor(Qt::CrossCursor);
}

void PhotoCanvas::setPicture(const QImage& picture)
{
    clean_ = picture;
    selecting_ = dragging_ = false;
    update();
}

void PhotoCanvas::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), QColor(0xe8, 0xea, 0xe8));
    if (clean_.isNull())
        return;
    p.drawImage(0, 0, selecting_ ? withOutline() : clean_);
}

void PhotoCanvas::mousePressEvent(QMouseEvent* e)
{
    if (e->button() != Qt::LeftButton || clean_.isNull())
        return;
    // A new selection erases the earlier one.
    origin_ = corner_ = e->position().toPoint();
    dragging_ = selecting_ = true;
    update();
}

void PhotoCanvas::mouseMoveEvent(QMouseEvent* e)
{
    if (!dragging_)
        return;
    corner_ = m::cropCorner(origin_, e->position().toPoint(), m::kCanvasSide, ratio_);
    update();
}

void PhotoCanvas::mouseReleaseEvent(QMouseEvent* e)
{
    if (e->button() != Qt::LeftButton || !dragging_)
        return;
    dragging_ = false;
    if (corner_ == origin_)
        return;
    // An upward drag or a sliver leaves the result as it was.
    if (const std::optional<QImage> piece = m::cutOut(clean_, origin_, corner_); piece && onCut)
        onCut(*piece);
}

// The outline is drawn by inverting the pixels under it, so it shows on any
// picture, and it stays until the next press.
QImage PhotoCanvas::withOutline() const
{
    QImage shown = clean_.convertToFormat(QImage::Format_RGB32);
    const QRect box = QRect(origin_, corner_).normalized();
    auto invert = [&](int x, int y) {
        if (shown.rect().contains(x, y))
            shown.setPixel(x, y, ~shown.pixel(x, y) | 0xff000000u);
    };
    for (int x = box.left(); x <= box.right(); ++x) {
        invert(x, box.top());
        if (box.bottom() != box.top())
            invert(x, box.bottom());
    }
    for (int y = box.top() + 1; y < box.bottom(); ++y) {
        invert(box.left(), y);
        if (box.right() != box.left())
            invert(box.right(), y);
    }
    return shown;
}

}  // namespace qv::ui
