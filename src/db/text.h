#pragma once
// Lengths of typed texts as the server and the receipt printer count them:
// in characters (code points), never in UTF-16 units, so a limit or a cut
// never splits an emoji or any character outside the basic plane.

#include <QString>
#include <QStringView>
#include <optional>

namespace qv::text {

// Characters, as a VARCHAR(n) column of utf8mb4 counts them.
qsizetype length(QStringView s);
// The first `n` characters (all of them when there are fewer).
QString left(QStringView s, qsizetype n);

// "O campo Nome aceita no máximo 45 caracteres."
QString tooLong(const QString& field, int max);
// nullopt when `value` fits `max` characters, else tooLong's message.
std::optional<QString> checkLength(QStringView value, int max, const QString& field);

}  // namespace qv::text
