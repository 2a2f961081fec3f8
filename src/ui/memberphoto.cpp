// The photo frames of "Cadastro de Sócios": the photo dialog they open,
// and the store of the photo chosen there for the member or the dependent
// the dialog was opened for.

#include "app/datamodule.h"
#include "members/dependents.h"
#include "members/picture/imagefit.h"
#include "ui/dependentstab.h"
#include "ui/memberform.h"
#include "ui/photodialog.h"
#include "ui/photoframe.h"

namespace m = qv::members;

namespace {

const QString kPhotoRecordGone = QStringLiteral(
    "A foto foi escolhida para um cadastro que não foi salvo e já não está na tela. A foto não foi gravada.");

}  // namespace

qv::ui::PhotoDialog* MemberForm::photoDialog()
{
    if (!photoDialog_) {
        photoDialog_ =
            new qv::ui::PhotoDialog(dialogs_, qv::ui::captureDevices(dm_.install().cameraStandIn), window());
        connect(photoDialog_, &qv::ui::PhotoDialog::selected, this, &MemberForm::photoChosen);
    }
    return photoDialog_;
}

void MemberForm::openPhoto()
{
    photoRecord_ = record_;
    photoDialog()->openFor({m::PhotoKind::Member, idSocio_, 0}, m::decodeJpeg(foto_->jpeg()).value_or(QImage()));
}

void MemberForm::takeDependentPhotos(DependentsTab* tab)
{
    dependents_ = tab;
    // The tab has checked that a member is loaded and a dependent named.
    connect(tab, &DependentsTab::photoRequested, this, [this] {
        photoDialog()->openFor({m::PhotoKind::Dependent, dependents_->idSocio(), dependents_->editingId()},
                               m::decodeJpeg(dependents_->inputPhoto()->jpeg()).value_or(QImage()));
    });
}

void MemberForm::photoChosen(const m::PhotoTarget& target, const QImage& picture)
{
    if (target.kind == m::PhotoKind::Dependent) {
        dependentPhotoChosen(target, picture);
        return;
    }
    if (target.kind != m::PhotoKind::Member)
        return;
    const QByteArray jpeg = m::encodeJpeg(picture);
    if (!picture.isNull() && jpeg.isEmpty()) {
        dialogs_.message(m::kImageLoadError);
        return;
    }
    // The dialog was opened for this very record: the frame shows the photo.
    const bool here =
        target.idSocio != 0 ? target.idSocio == idSocio_ : idSocio_ == 0 && photoRecord_ == record_;
    if (here) {
        foto_->setJpeg(jpeg);
        photoPending_ = jpeg;
    }
    if (target.idSocio == 0) {
        // Stored by "Salvar Dados".
        if (!here)
            dialogs_.message(kPhotoRecordGone);
        return;
    }
    const qv::WriteToken token;
    m::PhotoOutcome r;
    // A failed store leaves the photo on the frame, for the next save.
    if (!run([&] { r = m::salvaFoto(dm_.db(), dm_.session, {target.idSocio, jpeg}, token); }))
        return;
    if (!r.ok) {
        dialogs_.message(r.message);
        return;
    }
    if (here)
        photoPending_.reset();
}

void MemberForm::dependentPhotoChosen(const m::PhotoTarget& target, const QImage& picture)
{
    // Still on the screen as it was: the tab's own hand-over (the input
    // frame; while updating, the list's frame and the store too).
    if (dependents_ && dependents_->idSocio() == target.idSocio && dependents_->editingId() == target.idDependente) {
        dependents_->acceptPhoto(picture);
        return;
    }
    // A dependent being included that was left: the photo has no one.
    if (target.idDependente == 0) {
        dialogs_.message(kPhotoRecordGone);
        return;
    }
    const QByteArray jpeg = m::encodeJpeg(picture);
    if (!picture.isNull() && jpeg.isEmpty()) {
        dialogs_.message(m::kImageLoadError);
        return;
    }
    const qv::WriteToken token;
    m::DependentOutcome r;
    if (run([&] { r = m::saveDependentPhoto(dm_.db(), dm_.session, target.idDependente, jpeg, token); }) && !r.ok)
        dialogs_.message(r.message);
}

void MemberForm::photoSaved(int id)
{
    // A dialog still open for the record just saved now works for the member.
    if (photoDialog_ && photoRecord_ == record_ && photoDialog_->target() == m::PhotoTarget{m::PhotoKind::Member, 0, 0})
        photoDialog_->retarget({m::PhotoKind::Member, id, 0});
}
