#include "cards/link.h"

#include <qrencode.h>

namespace qv::cards {

std::optional<CheckNumbers> checkNumbers(const InstallationSettings& install)
{
    if (install.cardCheckFactor < qint64(kFactorMin) || install.cardCheckFactor > qint64(kFactorMax)
        || install.cardCheckOffset < 0 || install.cardCheckOffset > qint64(kOffsetMax))
        return std::nullopt;
    return CheckNumbers{quint64(install.cardCheckFactor), quint64(install.cardCheckOffset)};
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
    if (!eave || host.trimmed().isEmpty())
        return std::nullopt;
    return host.trimmed() + QStringLiteral("/ConsultaQRSocio.dll?eave=") + *eave + QStringLiteral("&ogico=")
           + QString::number(id) + (kind == LinkKind::Member ? QStringLiteral("&ipo=010") : QStringLiteral("&ipo=020"));
}

std::optional<QString> link(const InstallationSettings& install, qint64 id, LinkKind kind)
{
    const std::optional<CheckNumbers> n = checkNumbers(install);
    if (!n)
        return std::nullopt;
    return link(install.cardVerificationHost, id, kind, *n);
}

QByteArray qrPayload(const QString& link)
{
    return QByteArray("\xEF\xBB\xBF", 3) + link.toUtf8();
}

QrSymbol qrEncode(const QByteArray& payload)
{
    QrSymbol s;
    // Version 0: the smallest that fits; the mask is the encoder's choice.
    QRcode* code = QRcode_encodeData(int(payload.size()), reinterpret_cast<const unsigned char*>(payload.constData()),
                                     0, QR_ECLEVEL_L);
    if (!code)
        return s;
    s.width = code->width;
    s.dark.resize(qsizetype(code->width) * code->width);
    for (int i = 0; i < s.dark.size(); ++i)
        s.dark[i] = char(code->data[i] & 1);
    QRcode_free(code);
    return s;
}

}  // namespace qv::cards
