/*
 * Shows a stored JPEG in a fixed-size label, keeps the original bytes for saving, and emits
 * clicked() on a left-button release inside the frame.
 */
#include "ui/photoframe.h"

#include <QImage>
#include <QMouseEvent>
#include <QPixmap>

#include "members/picture/imagefit.h"

namespace qv::ui {

PhotoFrame::PhotoFrame(const QString& objectName, QSize size, QWidget* parent) : QLabel(parent)
{
    setObjectName(objectName);
    setFrameShape(QFrame::StyledPanel);
    setAlignment(Qt::AlignCenter);
    setFixedSize(size);
    setScaledContents(true);
    // The rule is keyed by this frame's object name, so it styles only this label.
    setStyleSheet(QStringLiteral("QLabel#%1 { background: #f4f6f4; color: #8a948c; }").arg(objectName));
    clear();
}

void PhotoFrame::setJpeg(const QByteArray& jpeg)
{
    // The bytes are kept even when they do not decode, so jpeg() returns them as read.
    jpeg_ = jpeg;
    const std::optional<QImage> picture = members::decodeJpeg(jpeg);
    if (!picture) {
        setPixmap(QPixmap());
        setText(QStringLiteral("Foto"));
        return;
    }
    setPixmap(QPixmap::fromImage(*picture));
}

void PhotoFrame::setImage(const QImage& image)
{
    // The image is encoded first and then shown, so the frame displays the same bytes that will be
    // stored.
    setJpeg(members::encodeJpeg(image));
}

void PhotoFrame::clear()
{
    setJpeg(QByteArray());
}

void PhotoFrame::mouseReleaseEvent(QMouseEvent* event)
{
    QLabel::mouseReleaseEvent(event);
    // A press that is dragged out of the frame before release does not count as a click.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit clicked();
}

}  // namespace qv::ui
