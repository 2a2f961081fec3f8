#pragma once
// Where the webcam dialog's pictures come from: a camera of this machine
// through QtMultimedia, or a stand-in that makes numbered test frames, for
// the tests and for trying the dialog on a machine without a camera.

#include <QImage>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

class QTimer;

namespace qv::ui {

// One capture device. It holds the device only between start() and stop().
class FrameSource : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    // The name shown in the list of devices.
    virtual QString name() const = 0;
    virtual void start() = 0;
    virtual void stop() = 0;
    virtual bool active() const = 0;

signals:
    // A new frame; a null image for one that could not be read.
    void frameReady(const QImage& frame);
};

using FrameSources = std::vector<std::unique_ptr<FrameSource>>;
// Lists the devices when the webcam dialog opens.
using DeviceList = std::function<FrameSources()>;

// The cameras of this machine, by name, and the stand-in after them when
// the installation asks for it (`standIn`).
DeviceList captureDevices(bool standIn);

// Numbered frames: `step()` makes the next one; with an interval it also
// makes one on every tick while started.
class StandInSource : public FrameSource {
    Q_OBJECT
public:
    inline static const QString kDemoName = QStringLiteral("Webcam de teste (simulada)");

    explicit StandInSource(QString name, int intervalMs = 0, QObject* parent = nullptr);
    QString name() const override { return name_; }
    void start() override;
    void stop() override;
    bool active() const override { return active_; }

    // Sends frame number produced() + 1 (only while started).
    void step();
    int produced() const { return produced_; }
    // Frame `number` of the stand-in named `name`: the same pixels every time.
    static QImage frame(const QString& name, int number);

private:
    QString name_;
    QTimer* timer_;
    bool active_ = false;
    int produced_ = 0;
};

}  // namespace qv::ui
