#include "ui/photoframe.h"

#include <QBuffer>
#include <QImage>
#include <QMouseEvent>
#include <QPixmap>

namespace qv::ui {

PhotoFrame::PhotoFrame(const QString& objectName, QSize size, QWidget* parent) : QLabel(parent)
{
    setObjectName(objectName);
    setFrameShape(QFrame::StyledPanel);
    setAlignment(Qt::AlignCenter);
    setFixedSize(size);
    setScaledContents(true);
    setStyleSheet(QStringLiteral("QLabel#%1 { background: #f4f6f4; color: #8a948c; }").arg(objectName));
    clear();
}

void PhotoFrame::setJpeg(const QByteArray& jpeg)
{
    jpeg_ = jpeg;
    QPixmap p;
    if (jpeg.isEmpty() || !p.loadFromData(jpeg)) {
        setPixmap(QPixmap());
        setText(QStringLiteral("Foto"));
        return;
    }
    setPixmap(p);
}

void PhotoFrame::setImage(const QImage& image)
{
    QByteArray bytes;
    if (!image.isNull()) {
        QBuffer out(&bytes);
        out.open(QIODevice::WriteOnly);
        image.save(&out, "JPEG", 90);
    }
    setJpeg(bytes);
}

void PhotoFrame::clear()
{
    setJpeg(QByteArray());
}

void PhotoFrame::mouseReleaseEvent(QMouseEvent* event)
{
    QLabel::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit clicked();
}

}  // namespace qv::ui
