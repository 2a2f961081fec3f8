/*
 * Converts dates between the server's "yyyy-MM-dd" text, the screen's "dd/MM/yyyy" text and QDate.
 * On the way in, NULL, invalid values and kEmpty all become an invalid QDate; on the way out they
 * go back to kEmpty. dottedVersion formats a number digit by digit.
 */
#include "db/dates.h"

namespace qv::dates {

bool isGiven(const QDate& date)
{
    return date.isValid() && date >= QDate(1900, 1, 1);
}

QDate fromSql(const QVariant& value)
{
    if (!value.isValid() || value.isNull())
        return {};
    QDate d;
    if (value.typeId() == QMetaType::QDate)
        d = value.toDate();
    else if (value.typeId() == QMetaType::QDateTime)
        d = value.toDateTime().date();
    else
        d = QDate::fromString(value.toString().left(10), QStringLiteral("yyyy-MM-dd"));
    // A column that held kEmpty reads as invalid, so callers see the stored empty date and a
    // missing one alike.
    if (!d.isValid() || d == kEmpty)
        return {};
    return d;
}

QVariant toSql(const QDate& date)
{
    return (date.isValid() ? date : kEmpty).toString(QStringLiteral("yyyy-MM-dd"));
}

QVariant toSql(const QDateTime& moment)
{
    return moment.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

QString toScreen(const QDate& date)
{
    return date.isValid() && date != kEmpty ? date.toString(QStringLiteral("dd/MM/yyyy")) : QString();
}

QDate fromScreen(const QString& text, bool* ok)
{
    QString t = text.trimmed();
    QString bare = t;
    bare.remove(QLatin1Char('/')).remove(QLatin1Char(' '));
    // Only slashes and blanks left means the mask was untouched: the empty date, reported as ok.
    if (bare.isEmpty()) {
        if (ok)
            *ok = true;
        return {};
    }
    QDate d = QDate::fromString(t, QStringLiteral("dd/MM/yyyy"));
    if (ok)
        *ok = d.isValid();
    return d == kEmpty ? QDate() : d;
}

QString dottedVersion(int version)
{
    QString digits = QString::number(version);
    QString out;
    // A dot goes before every digit but the first: 512 gives "5.1.2".
    for (int i = 0; i < digits.size(); ++i) {
        if (i)
            out += QLatin1Char('.');
        out += digits[i];
    }
    return out;
}

}  // namespace qv::dates
