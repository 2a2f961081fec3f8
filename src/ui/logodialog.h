#pragma once
// "Selecionar Imagem" for the union's logo: a JPEG fitted into the working
// canvas and into the logo's preview, a 1.1:1 selection dragged over the
// part that shows the logo, and the result handed back to the settings tab,
// which stores it with the union's data.

#include <QByteArray>
#include <QDialog>
#include <QImage>
#include <functional>

class QLabel;

namespace qv {
class Dialogs;
}

namespace qv::ui {

class PhotoCanvas;

class LogoDialog : public QDialog {
    Q_OBJECT
public:
    // The preview starts with `current` (JPEG; empty for none).
    LogoDialog(Dialogs& dialogs, const QByteArray& current, QWidget* parent = nullptr);

    // "Abrir uma Imagem" with a chosen file; false, with "Erro ao carregar
    // imagem" and the dialog as it was, when it is not a readable JPEG.
    bool openFile(const QString& path);
    // The file "Abrir uma Imagem" opens (the file dialog by default; empty: none).
    std::function<QString()> chooseFile;

    QImage canvas() const;  // the clean canvas, without the selection
    QImage preview() const { return preview_; }
    // After "Salvar": whether the preview differs from the logo the dialog
    // was opened with, and the new logo as JPEG (empty: "Limpar Logo").
    bool changed() const { return changed_; }
    QByteArray chosen() const;

protected:
    void hideEvent(QHideEvent* event) override;

private:
    void setPreview(const QImage& picture);

    Dialogs& dialogs_;
    QImage preview_;
    bool changed_ = false;
    PhotoCanvas* canvas_;
    QLabel* previewFrame_;
};

}  // namespace qv::ui
