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
    // fills in a few round trips. A day that is already there is left as
    // it is, but marked as written: the first statement names the last day
    // too, so that on a cluster a movement committed on another node into
    // the balance copied here collides with this transaction (see
    // vCaixa.revisao) instead of being lost from the days appended.
    QDate day = lastDay;
    while (day <= upTo) {
        QString sql = QStringLiteral("INSERT INTO vCaixa (codstr, data, caixa) VALUES ");
        QVariantList values;
        int n = 0;
        for (; day <= upTo && n < 500; day = day.addDays(1), ++n) {
            sql += n ? QStringLiteral(", (?, ?, ?)") : QStringLiteral("(?, ?, ?)");
            values << codStr << dates::toSql(day) << balance;
        }
        sql += QStringLiteral(" ON DUPLICATE KEY UPDATE revisao = revisao + 1");
        db::exec(db, sql, values);
    }
}

QString dateOutOfRange(const QDate& today)
{
    return QStringLiteral("Data inválida! Informe uma data entre ") + dates::toScreen(kFirstTillDay)
           + QStringLiteral(" e ") + dates::toScreen(today.addYears(1)) + QLatin1Char('.');
}

std::optional<QString> checkMovementDate(const QDate& date, const QDate& today)
{
    if (!date.isValid() || date < kFirstTillDay || date > today.addYears(1))
        return dateOutOfRange(today);
    return std::nullopt;
}

void atualizaCaixa(QSqlDatabase db, const QString& codStr, Kind kind, Money amount, const QDate& date)
{
    if (auto refused = checkMovementDate(date))
        throw db::DbError(-1, *refused);
    const Money delta = kind == Kind::Saida ? -amount : amount;
    const QString sql = QStringLiteral("UPDATE vCaixa SET caixa = caixa + ? WHERE codstr = ? AND data >= ?");
    const QVariantList values{delta.toSql(), codStr, dates::toSql(date)};
    // Days are carried forward up to today when the main window opens, so
    // the day of a movement is nearly always there already: then the update
    // alone is the whole work, and its row locks hold the last day against
    // a carry-forward running elsewhere. Only when it changed nothing (the
    // day is not there yet, or the amount is 0) are the days filled first.
    if (!delta.isZero() && db::exec(db, sql, values).rowsAffected() > 0)
        return;
    fillUpTo(db, codStr, date);
    db::exec(db, sql, values);
}

Money balanceOn(QSqlDatabase db, const QString& codStr, const QDate& day)
{
    return Money::fromSql(
        db::scalar(db, QStringLiteral("SELECT caixa FROM vCaixa WHERE codstr = ? AND data = ?"),
                   {codStr, dates::toSql(day)}));
}

Money currentBalance(QSqlDatabase db, const QString& codStr, const QDate& today)
{
    return db::inTransaction(db, [&] {
        fillUpTo(db, codStr, today);
        return balanceOn(db, codStr, today);
    });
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

std::optional<QString> correctBalance(QSqlDatabase db, const Session& s, const QDate& day, Money value,
                                      const QDate& today)
{
    if (!allowed(s, Area::CashBook))
        return kNoTabPermission;
    if (auto refused = checkAmount(value, kBalanceMax))
        return refused;
    if (!day.isValid())
        return dateOutOfRange(today);
    if (day != today) {
        setBalance(db, s.codStr, day, value);
        return std::nullopt;
    }
    fillUpTo(db, s.codStr, today);
    const Money old = Money::fromSql(db::scalar(
        db, QStringLiteral("SELECT caixa FROM vCaixa WHERE codstr = ? AND data = ? FOR UPDATE"),
        {s.codStr, dates::toSql(today)}));
    const Money delta = value - old;
    // The later days must still hold after the move, or nothing is written.
    if (delta > Money()) {
        const QVariant highest = db::scalar(
            db, QStringLiteral("SELECT MAX(caixa) FROM vCaixa WHERE codstr = ? AND data > ?"),
            {s.codStr, dates::toSql(today)});
        if (!highest.isNull() && Money::fromSql(highest) + delta > kBalanceMax)
            return amountTooLarge(kBalanceMax);
    }
    setBalance(db, s.codStr, today, value);
    if (!delta.isZero())
        db::exec(db, QStringLiteral("UPDATE vCaixa SET caixa = caixa + ? WHERE codstr = ? AND data > ?"),
                 {delta.toSql(), s.codStr, dates::toSql(today)});
    return std::nullopt;
}

}  // namespace qv::caixa
