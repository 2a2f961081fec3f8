#pragma once
// "Tire uma foto": live pictures of a capture device, frozen on "Bater
// Foto", handed back on "Selecionar Foto". The devices are listed when the
// dialog opens and given back when it closes.

#include <QDialog>
#include <QImage>

#include "ui/framesource.h"

class QComboBox;
class QLabel;
class QPushButton;

namespace qv::ui {

class WebcamDialog : public QDialog {
    Q_OBJECT
public:
    inline static const QString kNoWebcam = QStringLiteral("Nenhuma webcam foi encontrada neste computador.");

    explicit WebcamDialog(DeviceList devices, QWidget* parent = nullptr);
    ~WebcamDialog() override;

    // The picture shown when the dialog closed (the frozen frame, or the
    // last live frame); null when it showed none.
    QImage picture() const { return shown_; }
    bool live() const { return live_; }
    // The device capturing now, for tests; null when none.
    FrameSource* current() const { return current_; }

    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void openDevices();
    void releaseDevices();
    void startSelected();
    void grab(const QImage& frame);
    void display(const QImage& picture);
    void baterFoto();
    void mostrarVideo();
    void trocarWebcam();

    DeviceList devices_;
    FrameSources sources_;
    FrameSource* current_ = nullptr;
    bool live_ = true;
    QImage frame_;  // the last frame grabbed, shown or not
    QImage shown_;  // what the display shows

    QComboBox* list_;
    QLabel* video_;
    QPushButton* btnBater_;
    QPushButton* btnMostrar_;
    QPushButton* btnTrocar_;
    QPushButton* btnSelecionar_;
    QPushButton* btnCancelar_;
};

}  // namespace qv::ui
