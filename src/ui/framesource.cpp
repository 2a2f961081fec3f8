/*
 * Supplies the webcam dialog's frame sources. Each camera QtMultimedia reports is wrapped so that
 * it holds the device only between start() and stop(). StandInSource paints numbered frames, on a
 * timer or on each step(). captureDevices returns a function rather than a list, so the devices
 * are enumerated again each time it is called. Both kinds deliver pictures through frameReady.
 */
#include "ui/framesource.h"

#include <QCamera>
#include <QCameraDevice>
#include <QMediaCaptureSession>
#include <QMediaDevices>
#include <QPainter>
#include <QTimer>
#include <QVideoFrame>
#include <QVideoSink>

namespace qv::ui {

namespace {

// A camera through Qt's capture session; the device is opened by start()
// and given back by stop(), so another program can use it meanwhile.
class CameraSource : public FrameSource {
public:
    explicit CameraSource(const QCameraDevice& device) : device_(device)
    {
        session_.setVideoSink(&sink_);
        // A frame arriving from the sink after stop() is dropped, because camera_ is null once
        // stopped.
        connect(&sink_, &QVideoSink::videoFrameChanged, this, [this](const QVideoFrame& f) {
            if (camera_)
                emit frameReady(f.toImage());
        });
    }
    ~CameraSource() override { stop(); }

    QString name() const override { return device_.description().trimmed(); }
    void start() override
    {
        // Releases any camera already held first, so calling start() twice never leaves two
        // QCamera objects on one device.
        stop();
        camera_ = std::make_unique<QCamera>(device_);
        session_.setCamera(camera_.get());
        camera_->start();
    }
    void stop() override
    {
        if (!camera_)
            return;
        // Stops, detaches, then destroys, so the session never keeps a pointer to the QCamera that
        // reset() deletes.
        camera_->stop();
        session_.setCamera(nullptr);
        camera_.reset();
    }
    bool active() const override { return camera_ != nullptr; }

private:
    QCameraDevice device_;
    QVideoSink sink_;  // outlives the session that feeds it
    QMediaCaptureSession session_;
    std::unique_ptr<QCamera> camera_;
};

}  // namespace

DeviceList captureDevices(bool standIn)
{
    // Cameras come first and the StandInSource last, ticking every 100 ms.
    return [standIn] {
        FrameSources list;
        for (const QCameraDevice& d : QMediaDevices::videoInputs())
            list.push_back(std::make_unique<CameraSource>(d));
        if (standIn)
            list.push_back(std::make_unique<StandInSource>(StandInSource::kDemoName, 100));
        return list;
    };
}

StandInSource::StandInSource(QString name, int intervalMs, QObject* parent)
    : FrameSource(parent), name_(std::move(name)), timer_(new QTimer(this))
{
    timer_->setInterval(intervalMs);
    connect(timer_, &QTimer::timeout, this, &StandInSource::step);
}

void StandInSource::start()
{
    active_ = true;
    // With an interval of 0 (the default) no timer runs, and frames come only from explicit step()
    // calls.
    if (timer_->interval() > 0)
        timer_->start();
}

void StandInSource::stop()
{
    active_ = false;
    timer_->stop();
}

void StandInSource::step()
{
    // Ticks or calls while stopped produce nothing and leave the count unchanged, so produced()
    // counts only frames actually sent.
    if (!active_)
        return;
    emit frameReady(frame(name_, ++produced_));
}

QImage StandInSource::frame(const QString& name, int number)
{
    // The same name and number always give the same 640×480 picture. The hue is number*37 mod 360,
    // so frame 1 gets hue 37 and frame 10 gets hue 10.
    QImage image(640, 480, QImage::Format_RGB32);
    // A colour of its own for every frame, so frames differ at a glance.
    image.fill(QColor::fromHsv((number * 37) % 360, 90, 235));
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // A head and shoulders, something to crop.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(90, 70, 60));
    p.drawEllipse(QPointF(320, 200), 80, 100);
    p.drawRoundedRect(QRectF(190, 310, 260, 200), 90, 90);
    p.setPen(Qt::black);
    QFont f = p.font();
    f.setPixelSize(26);
    f.setBold(true);
    p.setFont(f);
    p.drawText(QRect(0, 10, 640, 40), Qt::AlignCenter, name);
    p.drawText(QRect(0, 430, 640, 40), Qt::AlignCenter, QStringLiteral("Quadro %1").arg(number));
    return image;
}

}  // namespace qv::ui
