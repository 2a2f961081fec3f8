#pragma once
// Dates cross the edges in fixed forms: "dd/mm/yyyy" on screen,
// "yyyy-mm-dd" to the server. The stored 1899-12-30 is the empty date.

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QVariant>

namespace qv::dates {

inline const QDate kEmpty(1899, 12, 30);

// A date that was really given: valid and not before 1900, so neither the
// empty date nor anything a mistyped century produces around it counts.
bool isGiven(const QDate& date);

// A date column as read: NULL, invalid and 1899-12-30 are all the empty date.
QDate fromSql(const QVariant& value);
// What is written for a date: the empty date goes as 1899-12-30.
QVariant toSql(const QDate& date);
QVariant toSql(const QDateTime& moment);
// "dd/mm/yyyy", or an empty text for the empty date.
QString toScreen(const QDate& date);
// Parses "dd/mm/yyyy"; an empty or blank mask text is the empty date.
// Returns nullopt-like invalid date with ok=false for malformed input.
QDate fromScreen(const QString& text, bool* ok = nullptr);
// Four-digit version numbers are shown with dots: 4038 → "4.0.3.8".
QString dottedVersion(int version);

}  // namespace qv::dates
