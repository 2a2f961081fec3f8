#pragma once
// The photos of members and dependents as the database keeps them: JPEG
// bytes (members/picture makes and reads them), one photo row per person.

#include <QByteArray>
#include <QSqlDatabase>
#include <QString>

#include "app/session.h"
#include "app/writetoken.h"

namespace qv::members {

// Whose photo the photo dialog makes. It is fixed when the dialog opens,
// so a photo lands on the person it was opened for whatever the screen
// shows by the time it is chosen.
enum class PhotoKind { Member = 0, Dependent = 1, Collaborator = 2 };
struct PhotoTarget {
    PhotoKind kind = PhotoKind::Member;
    int idSocio = 0;       // 0: a member not saved yet
    int idDependente = 0;  // with Dependent: 0 while the dependent is being included
    bool operator==(const PhotoTarget&) const = default;
};

struct PhotoInput {
    int idSocio = 0;
    QByteArray jpeg;  // empty: the photo is removed (the row stays, its image NULL)
};
struct PhotoOutcome {
    bool ok = false;
    QString message;  // refusal when not ok
};
// salvaFoto: stores the member's photo in his one photo row, made when
// missing. Locks the member's row first, so two workstations storing at
// once still leave one row. Run again with the same token after a lost
// link, it reports the store that committed.
PhotoOutcome salvaFoto(QSqlDatabase db, const Session& s, const PhotoInput& in,
                       const WriteToken& token = WriteToken());

// Inside a transaction that already holds the lock of the member's row of
// the session's union (the member save): the same store, without the lock.
// Throws db::DbError.
void storeMemberPhoto(QSqlDatabase db, int idSocio, const QByteArray& jpeg);

}  // namespace qv::members
