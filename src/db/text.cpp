/*
 * Counts and cuts text by code points: a high surrogate directly followed by a low one is one
 * character, while a lone surrogate counts as one by itself.
 */
#include "db/text.h"

namespace qv::text {

qsizetype length(QStringView s)
{
    qsizetype n = 0;
    // For "a" plus one emoji (three UTF-16 units), the pair at positions 1 and 2 advances i twice
    // but n once, giving 2.
    for (qsizetype i = 0; i < s.size(); ++i, ++n)
        if (s[i].isHighSurrogate() && i + 1 < s.size() && s[i + 1].isLowSurrogate())
            ++i;
    return n;
}

QString left(QStringView s, qsizetype n)
{
    qsizetype i = 0;
    for (qsizetype taken = 0; i < s.size() && taken < n; ++i, ++taken)
        if (s[i].isHighSurrogate() && i + 1 < s.size() && s[i + 1].isLowSurrogate())
            ++i;
    return s.left(i).toString();
}

QString tooLong(const QString& field, int max)
{
    return QStringLiteral("O campo %1 aceita no máximo %2 caracteres.").arg(field).arg(max);
}

std::optional<QString> checkLength(QStringView value, int max, const QString& field)
{
    if (length(value) > max)
        return tooLong(field, max);
    return std::nullopt;
}

}  // namespace qv::text
