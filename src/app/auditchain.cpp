#include "app/auditchain.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QHash>
#include <QMutex>
#include <QtEndian>
#include <limits>
#include <optional>

#include "db/database.h"

namespace qv::auditchain {

namespace {

const QByteArray& zeros()
{
    static const QByteArray z(kHashSize, '\0');
    return z;
}

void addField(QCryptographicHash& h, const QVariant& v)
{
    if (v.isNull()) {
        const char none[4] = {'\xff', '\xff', '\xff', '\xff'};
        h.addData(QByteArrayView(none, 4));
        return;
    }
    const QByteArray bytes = v.toString().toUtf8();
    char length[4];
    qToBigEndian(quint32(bytes.size()), length);
    h.addData(QByteArrayView(length, 4));
    h.addData(bytes);
}

struct Head {
    qint64 elo = 0;
    QByteArray hash;
};

// Where this process last left each union's head, per connection: a hint
// only. The head is moved on from it only if it is still exactly there, so
// a stale hint (another workstation wrote, or our transaction rolled back)
// costs a locked read and nothing else.
QMutex hintsLock;
QHash<QString, Head> hints;

std::optional<Head> hint(const QString& key)
{
    QMutexLocker l(&hintsLock);
    auto it = hints.constFind(key);
    if (it == hints.constEnd())
        return std::nullopt;
    return *it;
}

void remember(const QString& key, const Head& h)
{
    QMutexLocker l(&hintsLock);
    hints.insert(key, h);
}

// The union's head under this transaction's lock. A union that never had
// one gets it here; so does one whose head row was deleted, from its last
// chained entry, so that the office keeps working (the deleted entries
// before it are still found by the verifier, as gaps).
Head lockHead(QSqlDatabase db, const QString& codstr)
{
    for (int pass = 0; pass < 2; ++pass) {
        db::Query q = db::exec(db, QStringLiteral("SELECT elo, hashElo FROM LogCadeia WHERE codstr = ? FOR UPDATE"),
                               {codstr});
        if (q.next())
            return {q.value(0).toLongLong(), q.value(1).toByteArray()};
        // Two first writers: one inserts, the other waits on its row and
        // then finds it.
        db::Query last = db::exec(db,
                                  QStringLiteral("SELECT elo, hashElo FROM Log WHERE codstr = ? AND elo IS NOT NULL "
                                                 "ORDER BY elo DESC LIMIT 1"),
                                  {codstr});
        const bool any = last.next();
        db::exec(db, QStringLiteral("INSERT IGNORE INTO LogCadeia (codstr, elo, hashElo) VALUES (?, ?, ?)"),
                 {codstr, any ? last.value(0).toLongLong() : 0, any ? last.value(1).toByteArray() : zeros()});
    }
    throw db::DbError(-1, QStringLiteral("the audit chain's head of %1 could not be read").arg(codstr));
}

QString screenTime(const QString& sqlTime)
{
    const QDateTime t = QDateTime::fromString(sqlTime, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    return t.isValid() ? t.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss")) : sqlTime;
}

}  // namespace

QByteArray entryHash(const Fields& f, const QByteArray& previous)
{
    QCryptographicHash h(QCryptographicHash::Sha256);
    h.addData(QByteArrayView("QVLOG1"));
    addField(h, f.codstr);
    addField(h, QString::number(f.elo));
    addField(h, f.user.isNull() ? QVariant() : QVariant(QString::number(f.user.toLongLong())));
    addField(h, f.time);
    addField(h, f.acao);
    addField(h, f.modulo);
    addField(h, f.dados);
    h.addData(previous);
    return h.result();
}

void append(QSqlDatabase db, const QString& codstr, int user, const QString& time, const QString& acao,
            const QString& modulo, const QString& dados)
{
    Fields f{codstr, 0, user, time, acao, modulo, dados};
    const QString key = db.connectionName() + QLatin1Char('\n') + codstr;
    Head next;
    bool moved = false;
    if (const auto known = hint(key)) {
        f.elo = known->elo + 1;
        next = {f.elo, entryHash(f, known->hash)};
        moved = db::exec(db,
                         QStringLiteral("UPDATE LogCadeia SET elo = ?, hashElo = ? "
                                        "WHERE codstr = ? AND elo = ? AND hashElo = ?"),
                         {next.elo, next.hash, codstr, known->elo, known->hash})
                    .rowsAffected()
                == 1;
    }
    if (!moved) {
        const Head prev = lockHead(db, codstr);
        f.elo = prev.elo + 1;
        next = {f.elo, entryHash(f, prev.hash)};
        db::exec(db, QStringLiteral("UPDATE LogCadeia SET elo = ?, hashElo = ? WHERE codstr = ?"),
                 {next.elo, next.hash, codstr});
    }
    db::exec(db,
             QStringLiteral("INSERT INTO Log (codstr, user, time, acao, modulo, dados, elo, hashElo) "
                            "VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
             {codstr, user, time, acao, modulo, dados, next.elo, next.hash});
    remember(key, next);
}

namespace {

Check walk(QSqlDatabase db, const QString& codstr, const std::function<void(qint64, qint64)>& progress)
{
    Check c;
    db::Query h = db::exec(db,
                           QStringLiteral("SELECT (SELECT elo FROM LogCadeia WHERE codstr = ?), "
                                          "(SELECT hashElo FROM LogCadeia WHERE codstr = ?), "
                                          "(SELECT MIN(id) FROM Log WHERE codstr = ? AND elo IS NOT NULL)"),
                           {codstr, codstr, codstr});
    h.next();
    const bool hasHead = !h.value(0).isNull();
    const qint64 headElo = h.value(0).toLongLong();
    c.head = h.value(1).toByteArray();
    const QVariant firstId = h.value(2);

    // Entries without a place: before the chain's first entry they are the
    // old log; after it, nobody but the program writes and it always gives
    // one, so the first of those was slipped in.
    qint64 intruder = 0;
    if (firstId.isNull()) {
        c.unchained = db::scalar(db, QStringLiteral("SELECT COUNT(*) FROM Log WHERE codstr = ?"), {codstr}).toLongLong();
    } else {
        db::Query u = db::exec(db,
                               QStringLiteral("SELECT (SELECT COUNT(*) FROM Log WHERE codstr = ? AND elo IS NULL "
                                              "AND id < ?), (SELECT MIN(id) FROM Log WHERE codstr = ? AND elo IS "
                                              "NULL AND id > ?)"),
                               {codstr, firstId, codstr, firstId});
        u.next();
        c.unchained = u.value(0).toLongLong();
        intruder = u.value(1).toLongLong();
    }

    // The chain in order, a page at a time.
    constexpr int kPage = 5000;
    QByteArray previous = zeros();
    qint64 expected = 1;
    // The first page starts below 1: a place nobody gives is an intruder.
    qint64 from = std::numeric_limits<qint64>::min();
    qint64 lastId = 0;
    QString lastTime;
    qint64 afterHeadId = 0;
    QString afterHeadTime;
    bool fault = false;
    auto found = [&](Check::Result r, qint64 id, qint64 elo, const QString& time) {
        c.result = r;
        c.id = id;
        c.elo = elo;
        c.time = time.isEmpty() ? QString() : screenTime(time);
        fault = true;
    };
    for (bool more = true; more && !fault;) {
        db::Query q = db::exec(db,
                               QStringLiteral("SELECT id, elo, codstr, user, DATE_FORMAT(time, '%Y-%m-%d %H:%i:%s'), "
                                              "acao, modulo, dados, hashElo FROM Log "
                                              "WHERE codstr = ? AND elo >= ? ORDER BY elo LIMIT ?"),
                               {codstr, from, kPage});
        int rows = 0;
        while (q.next()) {
            ++rows;
            const qint64 id = q.value(0).toLongLong();
            const qint64 elo = q.value(1).toLongLong();
            const QString time = q.value(4).toString();
            from = elo + 1;
            if (elo < expected) {
                found(Check::Result::Inserted, id, elo, time);
                break;
            }
            if (elo > expected) {
                // Past the head nothing was ever written: a place there was
                // made up; below it, the places skipped were deleted.
                if (hasHead && elo > headElo)
                    found(Check::Result::Inserted, id, elo, time);
                else
                    found(Check::Result::Deleted, id, expected, time);
                break;
            }
            const Fields f{q.value(2).toString(), elo, q.value(3), q.value(4), q.value(5), q.value(6), q.value(7)};
            const QByteArray stored = q.value(8).toByteArray();
            if (entryHash(f, previous) != stored) {
                found(Check::Result::Changed, id, elo, time);
                break;
            }
            if (elo == headElo + 1) {
                afterHeadId = id;
                afterHeadTime = time;
            }
            previous = stored;
            lastId = id;
            lastTime = time;
            ++expected;
            ++c.checked;
        }
        more = rows == kPage;
        if (progress)
            progress(c.checked, std::max(headElo, c.checked));
    }
    if (!fault) {
        const qint64 last = expected - 1;
        if (!hasHead && last > 0)
            found(Check::Result::Deleted, 0, 0, QString());
        else if (headElo > last)
            found(Check::Result::Deleted, 0, last + 1, QString());
        else if (headElo < last)
            found(Check::Result::Inserted, afterHeadId, headElo + 1, afterHeadTime);
        else if (last > 0 && c.head != previous)
            found(Check::Result::Changed, lastId, last, lastTime);
    }
    // The first wrong entry by position in the log: an entry slipped in
    // without a place before the chain's own fault comes first.
    if (intruder != 0 && (!fault || c.id == 0 || intruder < c.id)) {
        const QString time =
            db::scalar(db, QStringLiteral("SELECT DATE_FORMAT(time, '%Y-%m-%d %H:%i:%s') FROM Log WHERE id = ? "
                                          "AND codstr = ?"),
                       {intruder, codstr})
                .toString();
        found(Check::Result::Inserted, intruder, 0, time);
    }

    const QString entry = c.time.isEmpty() ? QStringLiteral("entrada %1").arg(c.id)
                                           : QStringLiteral("entrada %1 (de %2)").arg(c.id).arg(c.time);
    const QString prefix = QStringLiteral("Registro do sistema adulterado: ");
    switch (c.result) {
    case Check::Result::Intact:
        c.message = QStringLiteral("Registro do sistema íntegro: %1 entradas conferidas.").arg(c.checked);
        if (c.unchained > 0)
            c.message += QStringLiteral(" %1 entradas anteriores ao encadeamento não são conferidas.").arg(c.unchained);
        break;
    case Check::Result::Changed:
        c.message = prefix + QStringLiteral("a %1, nº %2 do encadeamento, foi alterada.").arg(entry).arg(c.elo);
        break;
    case Check::Result::Deleted:
        if (c.elo == 0)
            c.message = prefix + QStringLiteral("o controle do encadeamento foi apagado.");
        else if (c.id == 0)
            c.message = prefix + QStringLiteral("as últimas entradas, a partir da nº %1 do encadeamento, foram "
                                                "excluídas.")
                                     .arg(c.elo);
        else
            c.message = prefix + QStringLiteral("a entrada nº %1 do encadeamento, anterior à %2, foi excluída.")
                                     .arg(c.elo)
                                     .arg(entry);
        break;
    case Check::Result::Inserted:
        c.message = prefix + QStringLiteral("a %1 foi inserida fora do encadeamento.").arg(entry);
        break;
    case Check::Result::Refused:
        break;
    }
    return c;
}

}  // namespace

Check verify(QSqlDatabase db, const QString& codstr, const std::function<void(qint64, qint64)>& progress)
{
    // One snapshot for the head and every page: entries written while the
    // walk runs are neither half seen nor taken for intruders.
    db::Transaction snapshot(db);
    return walk(db, codstr, progress);
}

Check verify(QSqlDatabase db, const Session& s)
{
    if (!allowed(s, Area::AuditLog) || !s.master) {
        Check c;
        c.result = Check::Result::Refused;
        c.message = kNoTabPermission;
        return c;
    }
    return verify(db, s.codStr);
}

}  // namespace qv::auditchain
