/*
 * Lets the user pick the union's logo from a JPEG. The picture goes onto a PhotoCanvas, each
 * selection cut from it reaches the preview through onCut, and the preview is what chosen()
 * encodes. Opening a file, cutting and "Limpar Logo" all pass through setPreview, which keeps
 * preview_, the frame shown and changed_ in step. chooseFile can be replaced before the button is
 * clicked, so openFile runs without the file dialog.
 */
#include "ui/logodialog.h"

#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include "app/dialogs.h"
#include "members/picture/imagefit.h"
#include "ui/look.h"
#include "ui/photocanvas.h"

namespace m = qv::members;

namespace qv::ui {

namespace {

// The logo the receipts and reports print is made from this square.
constexpr int kPreviewSide = 300;

}  // namespace

LogoDialog::LogoDialog(Dialogs& dialogs, const QByteArray& current, QWidget* parent)
    : QDialog(parent), dialogs_(dialogs)
{
    setObjectName(QStringLiteral("frmSelecionarLogo"));
    setWindowTitle(QStringLiteral("Selecionar Imagem"));

    canvas_ = new PhotoCanvas(this, m::kLogoRatio);
    // Every cut replaces the preview, so the last selection dragged is the one saved.
    canvas_->onCut = [this](const QImage& piece) { setPreview(piece); };
    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("scrCanvas"));
    scroll->setWidget(canvas_);
    scroll->setAlignment(Qt::AlignCenter);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setMinimumSize(240, 240);

    auto* note = new QLabel(
        QStringLiteral("Clique em \"Abrir uma Imagem\" e escolha uma imagem que contenha o logotipo do "
                       "sindicato. Se for preciso, arraste sobre o logotipo para recortá-lo. Confira a "
                       "pré-visualização e clique em \"Salvar\"."),
        this);
    note->setObjectName(QStringLiteral("lblInstrucoes"));
    note->setWordWrap(true);

    // With autoDefault off, a focused button does not become the dialog's default, so Enter does
    // not press whichever button last had focus.
    auto button = [this](const QString& text, const char* name) {
        auto* b = new QPushButton(text, this);
        b->setObjectName(QLatin1String(name));
        b->setAutoDefault(false);
        b->setMinimumHeight(28);
        return b;
    };
    QPushButton* abrir = button(QStringLiteral("Abrir uma Imagem"), "btnAbrirImagem");
    QPushButton* limpar = button(QStringLiteral("Limpar Logo"), "btnLimparLogo");
    QPushButton* salvar = button(QStringLiteral("Salvar"), "btnSalvarLogo");
    QPushButton* cancelar = button(QStringLiteral("Cancelar"), "btnCancelar");
    QFont bold = salvar->font();
    bold.setBold(true);
    salvar->setFont(bold);

    previewFrame_ = new QLabel(this);
    previewFrame_->setObjectName(QStringLiteral("imgPreviewLogo"));
    previewFrame_->setFixedSize(kPreviewSide, kPreviewSide);
    previewFrame_->setFrameShape(QFrame::Box);
    previewFrame_->setAlignment(Qt::AlignCenter);
    previewFrame_->setStyleSheet(QStringLiteral("QLabel#imgPreviewLogo { background: #f4f6f4; color: #8a948c; }"));

    auto* side = new QVBoxLayout;
    side->addWidget(note);
    side->addSpacing(8);
    side->addWidget(abrir);
    side->addSpacing(12);
    side->addWidget(new QLabel(QStringLiteral("Pré Visualização do Logo"), this));
    side->addWidget(previewFrame_, 0, Qt::AlignHCenter);
    side->addWidget(limpar);
    side->addStretch();
    side->addWidget(salvar);
    side->addWidget(cancelar);
    auto* sideBox = new QWidget(this);
    sideBox->setLayout(side);
    sideBox->setFixedWidth(kPreviewSide + 20);

    auto* box = new QHBoxLayout(this);
    box->setContentsMargins(6, 6, 6, 6);
    box->addWidget(scroll, 1);
    box->addWidget(sideBox);

    chooseFile = [this] {
        return QFileDialog::getOpenFileName(this, QStringLiteral("Abrir uma Imagem"), QString(),
                                            QStringLiteral("Todos (*.jpg *.jpeg);;JPEG Image File (*.jpg);;"
                                                           "JPEG Image File (*.jpeg)"));
    };
    connect(abrir, &QPushButton::clicked, this, [this] {
        // When chooseFile is unset, the click acts like a cancelled choice and nothing opens.
        const QString path = chooseFile ? chooseFile() : QString();
        if (!path.isEmpty())
            openFile(path);
    });
    connect(limpar, &QPushButton::clicked, this, [this] { setPreview(QImage()); });
    connect(salvar, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancelar, &QPushButton::clicked, this, &QDialog::reject);

    // A stored logo that no longer decodes shows as none, as on the tab.
    preview_ = m::decodeJpeg(current).value_or(QImage());
    // setPreview marks the dialog changed, so the flag is cleared right after the stored logo is
    // shown. From then on any open, cut or clear sets it, even one that brings back the same
    // picture.
    setPreview(preview_);
    changed_ = false;
    // Asks for room for the canvas beside the fixed side column plus margins; fitToScreen shrinks
    // this on small screens.
    fitToScreen(this, QSize(m::kCanvasSide + kPreviewSide + 44, m::kCanvasSide + 12));
}

bool LogoDialog::openFile(const QString& path)
{
    const std::optional<QImage> picture = m::readJpegFile(path);
    // fitToSquare is tried only when the file decoded. Either failure leaves the canvas and the
    // preview untouched.
    const std::optional<QImage> work = picture ? m::fitToSquare(*picture, m::kCanvasSide) : std::nullopt;
    if (!work) {
        dialogs_.message(m::kImageLoadError);
        return false;
    }
    canvas_->setPicture(*work);
    // Until a selection is dragged, the preview is the whole picture fitted to 300 pixels. It is
    // taken from the original file's image, not from the canvas copy.
    setPreview(*m::fitToSquare(*picture, kPreviewSide));
    return true;
}

QImage LogoDialog::canvas() const
{
    return canvas_->picture();
}

QByteArray LogoDialog::chosen() const
{
    // Reads preview_ rather than the canvas, so the result is still here after hideEvent has
    // cleared the canvas on Salvar.
    return m::encodeJpeg(preview_);
}

void LogoDialog::setPreview(const QImage& picture)
{
    preview_ = picture;
    changed_ = true;
    if (picture.isNull()) {
        previewFrame_->setPixmap(QPixmap());
        previewFrame_->setText(QStringLiteral("Sem logotipo"));
        return;
    }
    previewFrame_->setText(QString());
    // Scaled to 298 for the 300-pixel frame, so the picture sits inside the box border instead of
    // under it.
    previewFrame_->setPixmap(QPixmap::fromImage(picture).scaled(kPreviewSide - 2, kPreviewSide - 2, Qt::KeepAspectRatio,
                                                                 Qt::SmoothTransformation));
}

void LogoDialog::hideEvent(QHideEvent* event)
{
    // Closing clears the working canvas.
    canvas_->setPicture(QImage());
    // accept and reject both hide the dialog, so this runs on Salvar and Cancelar alike; preview_
    // is kept.
    QDialog::hideEvent(event);
}

}  // namespace qv::ui
