#include "members/photo.h"

#include "db/database.h"
#include "members/member.h"

namespace qv::members {

void storeMemberPhoto(QSqlDatabase db, int idSocio, const QByteArray& jpeg)
{
    const bool exists =
        db::exec(db, QStringLiteral("SELECT id FROM ANEXOS WHERE idSocio = ? AND foto = 1 LIMIT 1"), {idSocio}).next();
    if (jpeg.isEmpty()) {
        // A removed photo keeps its row, with no image.
        if (exists)
            db::exec(db, QStringLiteral("UPDATE ANEXOS SET anexo = NULL WHERE foto = 1 AND idSocio = ?"), {idSocio});
        return;
    }
    if (exists)
        db::exec(db, QStringLiteral("UPDATE ANEXOS SET anexo = ? WHERE foto = 1 AND idSocio = ?"), {jpeg, idSocio});
    else
        db::exec(db, QStringLiteral("INSERT INTO ANEXOS SET anexo = ?, foto = 1, idSocio = ?"), {jpeg, idSocio});
}

PhotoOutcome salvaFoto(QSqlDatabase db, const Session& s, const PhotoInput& in, const WriteToken& token)
{
    PhotoOutcome r;
    if (!allowed(s, Area::Members)) {
        r.message = kNoTabPermission;
        return r;
    }
    // Rolls the write back, its token with it.
    struct Gone {};
    try {
        applyOnce(db, s.codStr, token, [&] {
            // The member's lock orders two stores of his photo: the second
            // finds the first one's row and updates it.
            if (!db::exec(db, QStringLiteral("SELECT id FROM DADOS WHERE id = ? AND cod = ? FOR UPDATE"),
                          {in.idSocio, s.codStr})
                     .next())
                throw Gone{};
            storeMemberPhoto(db, in.idSocio, in.jpeg);
            return QString::number(in.idSocio);
        });
    } catch (const Gone&) {
        r.message = kMemberGone;
        return r;
    }
    r.ok = true;
    return r;
}

}  // namespace qv::members
