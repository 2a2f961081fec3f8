/*
 * Lets the user take a photo from one of the frame sources produced by the devices_ factory. Each
 * programmatic show rebuilds the source list and starts the first one. Frames from the selected
 * source arrive through grab() into frame_, and while live_ is set they also go to the display,
 * whose last picture is kept in shown_. "Bater Foto" freezes the display on the latest frame,
 * "Mostrar vídeo" resumes it, and closing by accept or reject goes through done(), which stops the
 * running source first.
 */
#include "ui/webcamdialog.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

#include "ui/look.h"

namespace qv::ui {

namespace {

// Fixed size of the display label and the box every picture is scaled into, keeping its aspect
// ratio.
constexpr QSize kVideoSize(480, 360);

}  // namespace

WebcamDialog::WebcamDialog(DeviceList devices, QWidget* parent) : QDialog(parent), devices_(std::move(devices))
{
    setObjectName(QStringLiteral("frmWebcam"));
    setWindowTitle(QStringLiteral("Tire uma foto"));
    setModal(true);

    auto* caption = new QLabel(QStringLiteral("WebCams Disponíveis:"), this);
    list_ = new QComboBox(this);
    list_->setObjectName(QStringLiteral("cbWebcams"));
    caption->setBuddy(list_);
    btnTrocar_ = new QPushButton(QStringLiteral("Trocar Webcam"), this);
    btnTrocar_->setObjectName(QStringLiteral("btnTrocarWebcam"));

    video_ = new QLabel(this);
    video_->setObjectName(QStringLiteral("imgVideo"));
    video_->setFixedSize(kVideoSize);
    video_->setAlignment(Qt::AlignCenter);
    video_->setWordWrap(true);
    video_->setFrameShape(QFrame::StyledPanel);
    video_->setStyleSheet(QStringLiteral("QLabel#imgVideo { background: #202020; color: #f0f0f0; }"));

    btnBater_ = new QPushButton(QStringLiteral("Bater Foto"), this);
    btnBater_->setObjectName(QStringLiteral("btnBaterFoto"));
    btnMostrar_ = new QPushButton(QStringLiteral("Mostrar vídeo"), this);
    btnMostrar_->setObjectName(QStringLiteral("btnMostrarVideo"));
    btnSelecionar_ = new QPushButton(QStringLiteral("Selecionar Foto"), this);
    btnSelecionar_->setObjectName(QStringLiteral("btnSelecionarFoto"));
    btnCancelar_ = new QPushButton(QStringLiteral("Cancelar"), this);
    btnCancelar_->setObjectName(QStringLiteral("btnCancelar"));
    QFont bold = btnSelecionar_->font();
    bold.setBold(true);
    btnSelecionar_->setFont(bold);
    for (QPushButton* b : {btnTrocar_, btnBater_, btnMostrar_, btnSelecionar_, btnCancelar_}) {
        // With auto-default off, focusing a button does not make it the dialog's default, so Enter
        // does not press it.
        b->setAutoDefault(false);
        b->setMinimumHeight(28);
    }

    auto* top = new QHBoxLayout;
    top->addWidget(caption);
    top->addWidget(list_, 1);
    top->addWidget(btnTrocar_);
    auto* actions = new QHBoxLayout;
    actions->addWidget(btnBater_);
    actions->addWidget(btnMostrar_);
    actions->addStretch();
    actions->addWidget(btnCancelar_);
    actions->addWidget(btnSelecionar_);
    auto* box = new QVBoxLayout(this);
    box->addLayout(top);
    box->addWidget(video_, 0, Qt::AlignHCenter);
    box->addLayout(actions);

    connect(btnBater_, &QPushButton::clicked, this, &WebcamDialog::baterFoto);
    connect(btnMostrar_, &QPushButton::clicked, this, &WebcamDialog::mostrarVideo);
    connect(btnTrocar_, &QPushButton::clicked, this, &WebcamDialog::trocarWebcam);
    connect(btnSelecionar_, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancelar_, &QPushButton::clicked, this, &QDialog::reject);
    fitToScreen(this, sizeHint());
}

WebcamDialog::~WebcamDialog()
{
    // A release after done() finds current_ already null and stops nothing twice.
    releaseDevices();
}

void WebcamDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Shows the window system sends itself, such as restoring from minimised, do not reopen the
    // devices; only a show() from code restarts them.
    if (!event->spontaneous())
        openDevices();
}

void WebcamDialog::openDevices()
{
    // Old sources are stopped and dropped before the factory runs again, so no two lists are live
    // at once.
    releaseDevices();
    shown_ = QImage();
    frame_ = QImage();
    video_->clear();
    // An empty factory counts as no webcams.
    sources_ = devices_ ? devices_() : FrameSources();
    list_->clear();
    for (const auto& s : sources_) {
        list_->addItem(s->name());
        connect(s.get(), &FrameSource::frameReady, this, [this, src = s.get()](const QImage& f) {
            // Every source is connected, but only frames from the one currently started pass on;
            // the others are ignored.
            if (src == current_)
                grab(f);
        });
    }
    const bool any = !sources_.empty();
    for (QWidget* w : std::initializer_list<QWidget*>{list_, btnTrocar_, btnBater_, btnMostrar_})
        w->setEnabled(any);
    // Nothing to hand back until a picture is on the display.
    btnSelecionar_->setEnabled(false);
    if (!any) {
        video_->setText(kNoWebcam);
        return;
    }
    // Changing the combo alone starts nothing, since no signal of list_ is connected; the new
    // choice takes effect only through "Trocar Webcam".
    list_->setCurrentIndex(0);
    startSelected();
    live_ = true;
}

void WebcamDialog::releaseDevices()
{
    if (current_)
        current_->stop();
    current_ = nullptr;
    sources_.clear();
    // shown_ is left alone, so the last displayed picture is still there after the devices are
    // gone.
    frame_ = QImage();
}

void WebcamDialog::startSelected()
{
    if (current_)
        current_->stop();
    current_ = nullptr;
    const int i = list_->currentIndex();
    // Guards the -1 index of an empty combo and any index beyond the source list.
    if (i < 0 || i >= int(sources_.size()))
        return;
    current_ = sources_[std::size_t(i)].get();
    current_->start();
}

void WebcamDialog::grab(const QImage& frame)
{
    // A frame that cannot be read is passed over: the display keeps the last good one.
    if (frame.isNull() || frame.width() <= 0 || frame.height() <= 0)
        return;
    // frame_ is updated even while the display is frozen, so "Mostrar vídeo" resumes on the newest
    // frame.
    frame_ = frame;
    if (live_)
        display(frame_);
}

void WebcamDialog::display(const QImage& picture)
{
    // Null pictures are ignored, so "Bater Foto" before any frame has arrived changes nothing and
    // "Selecionar Foto" stays disabled.
    if (picture.isNull())
        return;
    shown_ = picture;
    video_->setPixmap(QPixmap::fromImage(picture.scaled(kVideoSize, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
    btnSelecionar_->setEnabled(true);
}

void WebcamDialog::baterFoto()
{
    live_ = false;
    display(frame_);
}

void WebcamDialog::mostrarVideo()
{
    live_ = true;
    display(frame_);
}

void WebcamDialog::trocarWebcam()
{
    // The display keeps the last picture until "Mostrar vídeo" shows the
    // new device's frames.
    live_ = false;
    // Clearing frame_ keeps the old device's last frame from being captured by "Bater Foto" before
    // the new device sends one.
    frame_ = QImage();
    startSelected();
}

void WebcamDialog::done(int result)
{
    // Done covers accept, reject and closing the window, so the source is stopped before the
    // dialog's result is returned.
    releaseDevices();
    QDialog::done(result);
}

}  // namespace qv::ui
