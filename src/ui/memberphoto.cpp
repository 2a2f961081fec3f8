// The member photo frame of "Cadastro de Sócios": the photo dialog it
// opens, and the store of the photo chosen there.

#include "app/datamodule.h"
#include "members/picture/imagefit.h"
#include "ui/memberform.h"
#include "ui/photodialog.h"

#include <QLabel>

namespace m = qv::members;

namespace {

const QString kPhotoRecordGone = QStringLiteral(
    "A foto foi escolhida para um cadastro novo que não foi salvo e já não está na tela. A foto não foi gravada.");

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
    photoDialog()->openFor({m::PhotoKind::Member, idSocio_, 0}, photo_);
}

void MemberForm::showPhoto(const QImage& picture)
{
    photo_ = picture;
    if (picture.isNull()) {
        foto_->setPixmap(QPixmap());
        foto_->setText(QStringLiteral("Foto"));
    } else {
        foto_->setPixmap(QPixmap::fromImage(picture));
    }
}

void MemberForm::photoChosen(const m::PhotoTarget& target, const QImage& picture)
{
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
        showPhoto(picture);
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

void MemberForm::photoSaved(int id)
{
    // A dialog still open for the record just saved now works for the member.
    if (photoDialog_ && photoRecord_ == record_ && photoDialog_->target() == m::PhotoTarget{m::PhotoKind::Member, 0, 0})
        photoDialog_->retarget({m::PhotoKind::Member, id, 0});
}
