#pragma once
// "Selecionar Imagem": a JPEG file or a webcam frame fitted into the
// working canvas, a portrait dragged over the face, its preview, and the
// hand-over to the screen that opened the dialog. Not modal: the operator
// may go on working while it is open.

#include <QDialog>
#include <QImage>
#include <functional>

#include "members/photo.h"
#include "ui/framesource.h"

class QLabel;
class QPushButton;

namespace qv {
class Dialogs;
}

namespace qv::ui {

class PhotoCanvas;

class PhotoDialog : public QDialog {
    Q_OBJECT
public:
    PhotoDialog(Dialogs& dialogs, DeviceList devices, QWidget* parent = nullptr);

    // Shows the dialog for `target`, with `current` (null for none) in the
    // result frame and an empty canvas.
    void openFor(const members::PhotoTarget& target, const QImage& current);
    const members::PhotoTarget& target() const { return target_; }
    // The person the dialog works for got an id meanwhile (a new member saved).
    void retarget(const members::PhotoTarget& target) { target_ = target; }

    // Fits a picture into the canvas; false, with "Erro ao carregar
    // imagem" and the canvas left as it was, when it has no pixels.
    bool usePicture(const QImage& picture);
    // "Abrir uma Imagem" with a chosen file.
    bool openFile(const QString& path);

    // The file "Abrir uma Imagem" opens (the file dialog by default; empty: none).
    std::function<QString()> chooseFile;
    QImage canvas() const;  // the clean canvas, without the selection
    QImage result() const { return result_; }

signals:
    // "Selecionar" after the result changed: the photo for `target` (a null
    // picture: the photo was removed with "Limpar Foto").
    void selected(const qv::members::PhotoTarget& target, const QImage& picture);

protected:
    void hideEvent(QHideEvent* event) override;

private:
    void showResult();
    void limpar();
    void selecionar();
    void usarWebcam();

    Dialogs& dialogs_;
    DeviceList devices_;
    members::PhotoTarget target_;
    QImage result_;
    bool changed_ = false;

    PhotoCanvas* canvas_;
    QLabel* resultFrame_;
};

}  // namespace qv::ui
