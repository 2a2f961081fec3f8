#include "cashbook/caixa.h"

#include "db/database.h"
#include "db/dates.h"

namespace qv::caixa {

void fillUpTo(QSqlDatabase db, const QString& codStr, const QDate& upTo)
{
    db::Query last = db::exec(db, QStringLiteral("SELECT data, caixa FROM vCaixa WHERE codstr = ? "
                                                 "ORDER BY data DESC LIMIT 1"),
                              {codStr});
    if (!last.next()) {
        db::exec(db, QStringLiteral("INSERT IGNORE INTO vCaixa (codstr, data, caixa) VALUES (?, ?, 0.00)"),
                 {codStr, dates::toSql(upTo)});
        return;
    }
    const QDate lastDay = dates::fromSql(last.value(0));
    const QString balance = Money::fromSql(last.value(1)).toSql();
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
