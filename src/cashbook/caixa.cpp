#include "cashbook/caixa.h"

#include "db/database.h"
#include "db/dates.h"

namespace qv::caixa {

void fillUpTo(QSqlDatabase db, const QString& codStr, const QDate& upTo)
{
    // A locking read: it sees (and holds) the last day as committed now, not
    // as this transaction's snapshot had it, so a movement another
    // workstation committed meanwhile is carried forward too. Read again
    // until the last day stops moving: rows appended while this read waited
    // for its lock are not in its first answer.
    QDate lastDay;
    QString balance;
    bool found = false;
    for (int round = 0; round < 5; ++round) {
        db::Query last = db::exec(db, QStringLiteral("SELECT data, caixa FROM vCaixa WHERE codstr = ? "
                                                     "ORDER BY data DESC LIMIT 1 FOR UPDATE"),
                                  {codStr});
        if (!last.next())
            break;
        const QDate day = dates::fromSql(last.value(0));
        balance = Money::fromSql(last.value(1)).toSql();
        const bool stable = found && day == lastDay;
        found = true;
        lastDay = day;
        if (stable || !lastDay.isValid() || lastDay >= upTo)
            break;
    }
    if (!found) {
        db::exec(db, QStringLiteral("INSERT IGNORE INTO vCaixa (codstr, data, caixa) VALUES (?, ?, 0.00)"),
                 {codStr, dates::toSql(upTo)});
        return;
    }
    if (!lastDay.isValid() || lastDay >= upTo)
        return;
    // One multi-row statement per chunk: a union away for years still
    // fills in a few round trips.
    QDate day = lastDay.addDays(1);
    while (day <= upTo) {
        QString sql = QStringLiteral("INSERT IGNORE INTO vCaixa (codstr, data, caixa) VALUES ");
        QVariantList values;
        int n = 0;
        for (; day <= upTo && n < 500; day = day.addDays(1), ++n) {
            sql += n ? QStringLiteral(", (?, ?, ?)") : QStringLiteral("(?, ?, ?)");
            values << codStr << dates::toSql(day) << balance;
        }
        db::exec(db, sql, values);
    }
}

void atualizaCaixa(QSqlDatabase db, const QString& codStr, Kind kind, Money amount, const QDate& date)
{
    const Money delta = kind == Kind::Saida ? -amount : amount;
    fillUpTo(db, codStr, date);
    db::exec(db, QStringLiteral("UPDATE vCaixa SET caixa = caixa + ? WHERE codstr = ? AND data >= ?"),
             {delta.toSql(), codStr, dates::toSql(date)});
}

Money balanceOn(QSqlDatabase db, const QString& codStr, const QDate& day)
{
    return Money::fromSql(
        db::scalar(db, QStringLiteral("SELECT caixa FROM vCaixa WHERE codstr = ? AND data = ?"),
                   {codStr, dates::toSql(day)}));
}

void setBalance(QSqlDatabase db, const QString& codStr, const QDate& day, Money value)
{
    db::exec(db,
             QStringLiteral("INSERT INTO vCaixa (codstr, data, caixa) VALUES (?, ?, ?) "
                            "ON DUPLICATE KEY UPDATE caixa = VALUES(caixa)"),
             {codStr, dates::toSql(day), value.toSql()});
}

}  // namespace qv::caixa

namespace qv::caixa {

std::optional<QString> correctBalance(QSqlDatabase db, const Session& s, const QDate& day, Money value)
{
    if (!allowed(s, Area::CashBook))
        return kNoTabPermission;
    setBalance(db, s.codStr, day, value);
    return std::nullopt;
}

}  // namespace qv::caixa
