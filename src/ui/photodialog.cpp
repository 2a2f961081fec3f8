/*
 * Runs the photo dialog: a file or webcam frame is fitted into the PhotoCanvas, each drag released
 * there becomes the result shown in the preview, and "Selecionar" hands that result to whoever
 * listens for selected(). openFor() must come first for each person: it sets the target, loads the
 * stored photo as the result and resets the changed flag that selecionar() tests. Both cutting and
 * "Limpar Foto" set that flag. Hiding the dialog empties the canvas but keeps the result until the
 * next openFor().
 */
#include "ui/photodialog.h"

#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include "app/dialogs.h"
#include "members/picture/crop.h"
#include "members/picture/imagefit.h"
#include "ui/look.h"
#include "ui/photocanvas.h"
#include "ui/webcamdialog.h"

namespace m = qv::members;

namespace qv::ui {

PhotoDialog::PhotoDialog(Dialogs& dialogs, DeviceList devices, QWidget* parent)
    : QDialog(parent), dialogs_(dialogs), devices_(std::move(devices))
{
    setObjectName(QStringLiteral("frmSelecionarImagem"));
    setWindowTitle(QStringLiteral("Selecionar Imagem"));
    setModal(false);

    canvas_ = new PhotoCanvas(this);
    // Each released selection replaces the result and marks it changed, so "Selecionar" will emit
    // it.
    canvas_->onCut = [this](const QImage& piece) {
        result_ = piece;
        changed_ = true;
        showResult();
    };
    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("scrCanvas"));
    scroll->setWidget(canvas_);
    scroll->setAlignment(Qt::AlignCenter);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setMinimumSize(240, 240);

    auto* instructions = new QLabel(
        QStringLiteral("1. Clique em \"Abrir uma Imagem\" (ou em \"Usar Webcam\") e escolha a foto.\n\n"
                       "2. Clique sobre a testa e arraste para baixo até o queixo: a seleção acompanha o rosto "
                       "na proporção de um retrato 3x4.\n\n"
                       "3. Confira a prévia abaixo. Se não ficou boa, arraste de novo.\n\n"
                       "4. Clique em \"Selecionar\" para usar a foto."),
        this);
    instructions->setObjectName(QStringLiteral("lblInstrucoes"));
    instructions->setWordWrap(true);
    instructions->setAlignment(Qt::AlignTop | Qt::AlignLeft);

    // Auto-default is off so Enter in the dialog does not click whichever button last had focus.
    auto button = [this](const QString& text, const char* name) {
        auto* b = new QPushButton(text, this);
        b->setObjectName(QLatin1String(name));
        b->setAutoDefault(false);
        b->setMinimumHeight(28);
        return b;
    };
    QPushButton* abrir = button(QStringLiteral("Abrir uma Imagem"), "btnAbrirImagem");
    QPushButton* webcam = button(QStringLiteral("Usar Webcam"), "btnUsarWebcam");
    QPushButton* limparBtn = button(QStringLiteral("Limpar Foto"), "btnLimparFoto");
    QPushButton* selecionarBtn = button(QStringLiteral("Selecionar"), "btnSelecionar");
    QPushButton* cancelar = button(QStringLiteral("Cancelar"), "btnCancelar");
    QFont bold = selecionarBtn->font();
    bold.setBold(true);
    selecionarBtn->setFont(bold);

    resultFrame_ = new QLabel(this);
    resultFrame_->setObjectName(QStringLiteral("imgResultado"));
    resultFrame_->setFixedSize(m::kResultWidth, m::kResultHeight);
    resultFrame_->setFrameShape(QFrame::Box);
    // The cut piece is stretched to kResultWidth by kResultHeight, whatever its size in canvas
    // pixels.
    resultFrame_->setScaledContents(true);
    resultFrame_->setAlignment(Qt::AlignCenter);
    resultFrame_->setStyleSheet(QStringLiteral("QLabel#imgResultado { background: #f4f6f4; color: #8a948c; }"));
    auto* preview = new QLabel(QStringLiteral("Prévia:"), this);

    auto* side = new QVBoxLayout;
    side->addWidget(instructions);
    side->addSpacing(8);
    side->addWidget(abrir);
    side->addWidget(webcam);
    side->addSpacing(12);
    side->addWidget(preview);
    side->addWidget(resultFrame_, 0, Qt::AlignHCenter);
    side->addWidget(limparBtn);
    side->addStretch();
    side->addWidget(selecionarBtn);
    side->addWidget(cancelar);
    auto* sideBox = new QWidget(this);
    sideBox->setLayout(side);
    sideBox->setFixedWidth(250);

    auto* box = new QHBoxLayout(this);
    box->setContentsMargins(6, 6, 6, 6);
    box->addWidget(scroll, 1);
    box->addWidget(sideBox);

    // The default chooser is a file dialog limited to .jpg and .jpeg; it can be replaced, and an
    // empty path is taken as a cancel.
    chooseFile = [this] {
        return QFileDialog::getOpenFileName(this, QStringLiteral("Abrir uma Imagem"), QString(),
                                            QStringLiteral("Todos (*.jpg *.jpeg);;JPEG Image File (*.jpg);;"
                                                           "JPEG Image File (*.jpeg)"));
    };
    connect(abrir, &QPushButton::clicked, this, [this] {
        const QString path = chooseFile ? chooseFile() : QString();
        if (!path.isEmpty())
            openFile(path);
    });
    connect(webcam, &QPushButton::clicked, this, &PhotoDialog::usarWebcam);
    connect(limparBtn, &QPushButton::clicked, this, &PhotoDialog::limpar);
    connect(selecionarBtn, &QPushButton::clicked, this, &PhotoDialog::selecionar);
    connect(cancelar, &QPushButton::clicked, this, &QDialog::reject);
    // Run once here so the frame shows the "Foto" text before any photo is set.
    showResult();
    // Width is the canvas plus the 250-wide side box plus 24 more; height is the canvas plus the
    // layout's 6 + 6 margins.
    fitToScreen(this, QSize(m::kCanvasSide + 250 + 24, m::kCanvasSide + 12));
}

void PhotoDialog::openFor(const m::PhotoTarget& target, const QImage& current)
{
    target_ = target;
    result_ = current;
    // The stored photo counts as unchanged, so "Selecionar" with no cut and no clear emits
    // nothing.
    changed_ = false;
    canvas_->setPicture(QImage());
    showResult();
    // The dialog is not modal and may already be open behind other windows, so it is raised and
    // activated as well as shown.
    show();
    raise();
    activateWindow();
}

QImage PhotoDialog::canvas() const
{
    return canvas_->picture();
}

bool PhotoDialog::usePicture(const QImage& picture)
{
    const std::optional<QImage> fitted = m::fitToSquare(picture, m::kCanvasSide);
    if (!fitted) {
        dialogs_.message(m::kImageLoadError);
        return false;
    }
    // setPicture also drops any selection in progress; the result stays as it was until a new
    // drag.
    canvas_->setPicture(*fitted);
    return true;
}

bool PhotoDialog::openFile(const QString& path)
{
    const std::optional<QImage> picture = m::readJpegFile(path);
    if (!picture) {
        dialogs_.message(m::kImageLoadError);
        return false;
    }
    return usePicture(*picture);
}

void PhotoDialog::usarWebcam()
{
    // A modal camera dialog on the stack; its frame is used only when it is accepted.
    WebcamDialog camera(devices_, this);
    if (camera.exec() == QDialog::Accepted)
        usePicture(camera.picture());
}

void PhotoDialog::showResult()
{
    if (result_.isNull()) {
        resultFrame_->setPixmap(QPixmap());
        resultFrame_->setText(QStringLiteral("Foto"));
    } else {
        resultFrame_->setPixmap(QPixmap::fromImage(result_));
    }
}

void PhotoDialog::limpar()
{
    // A null result means the photo is removed, and selected() then carries a null picture.
    result_ = QImage();
    changed_ = true;
    showResult();
}

void PhotoDialog::selecionar()
{
    // Nothing changed: the photo stays as stored, without a new copy
    // that loses a little more of it to JPEG.
    const bool changed = changed_;
    // The flag is read before accept(), so nothing accept() sets off (the hide, the finished
    // signals) can change what is tested. Receivers get the photo after the dialog is hidden.
    accept();
    if (changed)
        emit selected(target_, result_);
}

void PhotoDialog::hideEvent(QHideEvent* event)
{
    // Closing clears the working canvas.
    canvas_->setPicture(QImage());
    QDialog::hideEvent(event);
}

}  // namespace qv::ui
