#pragma once
// A portrait frame: shows a stored JPEG stretched to the frame, keeps the
// bytes as they were read (so a save that did not touch the photo writes
// it back unchanged, without a second lossy encoding) and reports clicks.

#include <QByteArray>
#include <QLabel>

class QImage;

namespace qv::ui {

class PhotoFrame : public QLabel {
    Q_OBJECT
public:
    PhotoFrame(const QString& objectName, QSize size, QWidget* parent = nullptr);

    // The photo as stored; empty for none. Bytes that are no image show
    // as an empty frame but are kept.
    void setJpeg(const QByteArray& jpeg);
    const QByteArray& jpeg() const { return jpeg_; }
    // A new picture (the photo dialog's result), encoded as JPEG here; a
    // null image empties the frame.
    void setImage(const QImage& image);
    void clear();
    bool isEmpty() const { return jpeg_.isEmpty(); }

signals:
    void clicked();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QByteArray jpeg_;
};

}  // namespace qv::ui
