#pragma once
// The cards' verification link: the verification service's host, the
// check value of the holder's id and the id itself, then the holder's kind
// ("&ipo=010" member or dependent, "&ipo=020" collaborator). A member's
// and his dependents' cards carry the member's id, so their links are one.
//
// The check value is a fixed transform of the id (monta), which the link
// also carries in plain: it tells a typing slip apart from a card, it
// proves nothing about who made the link. What counts as genuine is the
// verification service's call.

#include <QByteArray>
#include <QString>
#include <optional>


namespace qv::cards {

inline constexpr quint64 kFactorMin = 2;
// The largest factor whose products stay inside 64 bits: the number is
// multiplied only while it has at most 11 digits.
inline constexpr quint64 kFactorMax = 90'000'000;
inline constexpr quint64 kOffsetMax = 99;

struct CheckNumbers {
    quint64 factor = 0;
    quint64 offset = 0;
};

// The installation's card settings, kept in the installation settings'
// file (InstallationSettings::path()) under [cards]: the verification
// service's host name, written in the links as it stands (no scheme), and
// the two numbers of the check value. Each installation has its own.
struct CardSettings {
    QString verificationHost;
    qint64 factor = 0;
    qint64 offset = -1;

    // Reads them from the installation file (empty values when absent).
    static CardSettings read();
    static CardSettings read(const QString& file);
    // Writes them into the installation file, beside what it holds.
    bool save(const QString& file) const;
};

inline const QString kLinkNotConfigured = QStringLiteral(
    "O endereço de verificação dos cartões não está configurado nesta instalação. Procure o suporte da LAVRANA.");

// The installation's numbers, when both lie within their bounds.
std::optional<CheckNumbers> checkNumbers(const CardSettings& settings);

// monta: the id squared, multiplied by the factor while its decimal text
// has 11 digits or fewer, then each digit replaced by the decimal text of
// digit + offset. nullopt for an id of 0 or less, or numbers out of bounds.
std::optional<QString> monta(qint64 id, const CheckNumbers& n);

enum class LinkKind { Member, Collaborator };  // a dependent's card is his member's
// host + "/ConsultaQRSocio.dll?eave=" + monta(id) + "&ogico=" + id + "&ipo=0X0".
std::optional<QString> link(const QString& host, qint64 id, LinkKind kind, const CheckNumbers& n);
// The same with the installation's host and numbers; nullopt when either
// is not configured.
std::optional<QString> link(const CardSettings& settings, qint64 id, LinkKind kind);

// What the QR symbol encodes: the UTF-8 byte-order mark, then the link in UTF-8.
QByteArray qrPayload(const QString& link);

// The modules of a QR symbol (8-bit byte mode, version and mask chosen by
// the encoder, error-correction level L unless asked), row by row, true for
// dark.
struct QrSymbol {
    int width = 0;
    QByteArray dark;  // width * width bytes, 1 dark, 0 light
    bool isNull() const { return width == 0; }
    bool at(int x, int y) const { return dark.at(y * width + x) != 0; }
};
enum class QrLevel { L, M };
QrSymbol qrEncode(const QByteArray& payload, QrLevel level = QrLevel::L);

}  // namespace qv::cards
