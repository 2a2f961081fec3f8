#pragma once
// "Controle de Anexos de …": the scanned documents of a member or of a
// collaborator. Uploads and fetches run in the background with their
// progress bars; the preview shows images and PDF files.
//
// Entry points: openForMember (the member record's "Anexos") and
// openForCollaborator (the collaborators' window's "Anexos").

#include <QDialog>
#include <functional>
#include <vector>

#include "members/attachments.h"
#include "members/attachmenttransfer.h"

class QButtonGroup;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPdfDocument;
class QPdfView;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QStackedWidget;
class QTableWidget;

namespace qv {
class Dialogs;
class TDM;
}  // namespace qv

class AttachmentImage;

class AttachmentsDialog : public QDialog {
    Q_OBJECT
public:
    AttachmentsDialog(qv::TDM& dm, qv::Dialogs& dialogs, qv::members::AttachmentOwner owner,
                      QWidget* parent = nullptr);
    ~AttachmentsDialog() override;

    // "Anexos" on the member record: refused with its message while no
    // member is loaded (id 0), else the member's dialog, modal.
    static void openForMember(qv::TDM& dm, qv::Dialogs& dialogs, int idSocio, const QString& nome,
                              QWidget* parent);
    // "Anexos" of a collaborator (Portal.Funcionarios.id), modal.
    static void openForCollaborator(qv::TDM& dm, qv::Dialogs& dialogs, int idFunc, const QString& nome,
                                    QWidget* parent);

    // Who picks the file to attach; the file dialog unless replaced (tests).
    void setFileChooser(std::function<QString()> chooser) { chooser_ = std::move(chooser); }
    qv::members::AttachmentTransfer& transfer() { return *transfer_; }
    // The stored name previewed, empty when the preview is closed.
    const QString& ativo() const { return ativo_; }

    void done(int result) override;

private:
    void reload();
    void anexar();
    void uploadFinished(bool ok, const QString& error);
    void rowClicked(int row);
    void rowDoubleClicked(int row);
    void fetched(const QString& name, bool ok);
    void display(const qv::members::Attachment& a);
    void closePreview();
    void excluir();
    void openLocal(const QString& name);
    const qv::members::Attachment* rowOf(const QString& name) const;
    // Runs a database call, showing the client's message when it fails.
    bool run(const std::function<void()>& work);
    QWidget* buildUpload();
    QWidget* buildList();
    QWidget* buildPreview();

    qv::TDM& dm_;
    qv::Dialogs& dialogs_;
    const qv::members::AttachmentOwner owner_;
    qv::members::AttachmentTransfer* transfer_;
    std::function<QString()> chooser_;
    std::vector<qv::members::Attachment> rows_;
    QString ativo_;
    QString openWhenFetched_;
    // The upload under way: what the row will say once the server has it.
    qv::members::UploadChoice sending_;
    qv::members::PreparedUpload sendingFile_;

    QCheckBox* termo_ = nullptr;      // member
    QLineEdit* descricao_ = nullptr;  // member
    QButtonGroup* kind_ = nullptr;    // collaborator
    QPushButton* anexar_;
    QProgressBar* envio_;
    QTableWidget* grid_;
    QPushButton* excluir_;
    QStackedWidget* views_;
    AttachmentImage* image_;
    QPdfDocument* pdf_;
    QPdfView* pdfView_;
    QProgressBar* download_;
};
