#pragma once
// The working canvas of the picture dialogs: the fitted picture and the
// selection dragged over it, in the proportions the dialog asks for.

#include <QImage>
#include <QPoint>
#include <QWidget>
#include <functional>

#include "members/picture/crop.h"

namespace qv::ui {

class PhotoCanvas : public QWidget {
public:
    explicit PhotoCanvas(QWidget* parent, members::CropRatio ratio = members::kPortraitRatio);

    // The pixels inside a selection just released (its outline left out).
    std::function<void(const QImage&)> onCut;

    void setPicture(const QImage& picture);
    const QImage& picture() const { return clean_; }

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;

private:
    QImage withOutline() const;

    members::CropRatio ratio_;
    QImage clean_;
    QPoint origin_, corner_;
    bool dragging_ = false;
    bool selecting_ = false;
};

}  // namespace qv::ui
