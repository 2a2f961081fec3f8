/*
 * Reads and writes the card settings in the installation's INI file, and builds from them the
 * verification link for a member's or collaborator's card and its QR symbol. checkNumbers checks
 * the factor and offset against their limits once. Both monta and link then return nullopt for
 * anything out of range, so a link is built only from valid settings and a positive id. qrPayload
 * puts three fixed bytes before the link's UTF-8 text, and qrEncode turns that into a square grid
 * of dark and light modules.
 */
#include "cards/link.h"

#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <qrencode.h>

#include "db/settings.h"

namespace qv::cards {

CardSettings CardSettings::read()
{
    return read(InstallationSettings::path());
}

CardSettings CardSettings::read(const QString& file)
{
    CardSettings c;
    // An unreadable or missing file returns the defaults. So does a value that does not parse as a
    // number, because each key is taken only when its conversion succeeds.
    if (!QFileInfo(file).isReadable())
        return c;
    const QSettings s(file, QSettings::IniFormat);
    c.verificationHost = s.value(QStringLiteral("cards/verificationHost")).toString();
    bool ok = false;
    const qint64 factor = s.value(QStringLiteral("cards/checkFactor")).toLongLong(&ok);
    if (ok)
        c.factor = factor;
    const qint64 offset = s.value(QStringLiteral("cards/checkOffset")).toLongLong(&ok);
    if (ok)
        c.offset = offset;
    return c;
}

bool CardSettings::save(const QString& file) const
{
    QSettings s(file, QSettings::IniFormat);
    s.setValue(QStringLiteral("cards/verificationHost"), verificationHost);
    s.setValue(QStringLiteral("cards/checkFactor"), factor);
    s.setValue(QStringLiteral("cards/checkOffset"), offset);
    s.sync();
    // The file holds the installation's secrets: owner-only, as its own save leaves it.
    QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    return s.status() == QSettings::NoError;
}

std::optional<CheckNumbers> checkNumbers(const CardSettings& c)
{
    if (c.factor < qint64(kFactorMin) || c.factor > qint64(kFactorMax) || c.offset < 0
        || c.offset > qint64(kOffsetMax))
        return std::nullopt;
    return CheckNumbers{quint64(c.factor), quint64(c.offset)};
}

std::optional<QString> monta(qint64 id, const CheckNumbers& n)
{
    if (id <= 0 || n.factor < kFactorMin || n.factor > kFactorMax || n.offset > kOffsetMax)
        return std::nullopt;
    // Ids are 32-bit: the square fits, and a number of 11 digits times
    // the largest factor stays below 2^64.
    if (id > 0xFFFFFFFFLL)
        return std::nullopt;
    constexpr quint64 kTwelveDigits = 100'000'000'000ULL;
    // The square is multiplied by the factor until it has at least twelve digits. Each digit plus
    // the offset is then written out as a number. With offset 4, a digit 3 gives "7" and a digit 9
    // gives "13", so the text can be longer than the digit count.
    quint64 v = quint64(id) * quint64(id);
    while (v < kTwelveDigits)
        v *= n.factor;
    QString out;
    for (const QChar c : QString::number(v))
        out += QString::number(quint64(c.digitValue()) + n.offset);
    return out;
}

std::optional<QString> link(const QString& host, qint64 id, LinkKind kind, const CheckNumbers& n)
{
    const std::optional<QString> eave = monta(id, n);
    // The host is trimmed both for the emptiness check and for the link itself. A blank host or an
    // id that monta rejects gives nullopt.
    if (!eave || host.trimmed().isEmpty())
        return std::nullopt;
    return host.trimmed() + QStringLiteral("/ConsultaQRSocio.dll?eave=") + *eave + QStringLiteral("&ogico=")
           + QString::number(id) + (kind == LinkKind::Member ? QStringLiteral("&ipo=010") : QStringLiteral("&ipo=020"));
}

std::optional<QString> link(const CardSettings& settings, qint64 id, LinkKind kind)
{
    const std::optional<CheckNumbers> n = checkNumbers(settings);
    if (!n)
        return std::nullopt;
    return link(settings.verificationHost, id, kind, *n);
}

QByteArray qrPayload(const QString& link)
{
    return QByteArray("\xEF\xBB\xBF", 3) + link.toUtf8();
}

QrSymbol qrEncode(const QByteArray& payload, QrLevel level)
{
    QrSymbol s;
    // Version 0: the smallest that fits; the mask is the encoder's choice.
    QRcode* code = QRcode_encodeData(int(payload.size()), reinterpret_cast<const unsigned char*>(payload.constData()),
                                     0, level == QrLevel::M ? QR_ECLEVEL_M : QR_ECLEVEL_L);
    // When encoding fails, the symbol is returned with a width of 0 and an empty grid.
    if (!code)
        return s;
    s.width = code->width;
    s.dark.resize(qsizetype(code->width) * code->width);
    // Only bit 0 of each byte from libqrencode marks a dark module. The grid is width×width, row
    // by row.
    for (int i = 0; i < s.dark.size(); ++i)
        s.dark[i] = char(code->data[i] & 1);
    QRcode_free(code);
    return s;
}

}  // namespace qv::cards
