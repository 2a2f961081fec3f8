/*
 * Builds and checks static Pix BR Code payloads. parseKey brings a typed key to the form the
 * payload carries. brCode rejects keys that fail parseKey, then appends id-length-value fields in
 * the fixed layout order and finishes with crc16 over everything, the "6304" head included. fields
 * and crcHolds read a payload back.
 */
#include "dues/pix.h"

#include <QRegularExpression>

#include "members/documents.h"
#include "members/memberlist.h"

namespace qv::dues::pix {

namespace {

QString field(const char* id, const QString& value)
{
    // The length is two zero-padded decimal digits: field("53", "986") gives "5303986".
    return QLatin1String(id) + QStringLiteral("%1").arg(value.size(), 2, 10, QLatin1Char('0')) + value;
}

QString digitsOf(const QString& s)
{
    QString d;
    for (QChar c : s)
        if (c.isDigit() && c.unicode() < 128)
            d += c;
    return d;
}

}  // namespace

std::optional<Key> parseKey(const QString& typed)
{
    const QString t = typed.trimmed();
    if (t.isEmpty() || t.size() > kKeyMax + 20)
        return std::nullopt;
    static const QRegularExpression uuid(
        QStringLiteral("^[0-9a-fA-F]{8}-[0-9a-fA-F]{4}-[0-9a-fA-F]{4}-[0-9a-fA-F]{4}-[0-9a-fA-F]{12}$"));
    if (uuid.match(t).hasMatch())
        return Key{KeyKind::Random, t.toLower()};
    // Local part and domain in plain ASCII, one "@", a dot in the domain.
    static const QRegularExpression email(
        QStringLiteral("^[A-Za-z0-9.!#$%&'*+/=?^_`{|}~-]+@[A-Za-z0-9](?:[A-Za-z0-9-]*[A-Za-z0-9])?"
                       "(?:\\.[A-Za-z0-9](?:[A-Za-z0-9-]*[A-Za-z0-9])?)+$"));
    if (t.contains(QLatin1Char('@'))) {
        if (t.size() > kKeyMax || !email.match(t).hasMatch())
            return std::nullopt;
        return Key{KeyKind::Email, t.toLower()};
    }
    if (t.startsWith(QLatin1Char('+'))) {
        static const QRegularExpression phone(QStringLiteral("^\\+55[0-9 ()-]+$"));
        if (!phone.match(t).hasMatch())
            return std::nullopt;
        // "+55 (11) 91234-5678" yields d = "11912345678". That is 11 digits not starting with 0,
        // so the key becomes "+5511912345678".
        const QString d = digitsOf(t.mid(3));
        // Area code (never starting with 0) and an 8- or 9-digit number.
        if ((d.size() != 10 && d.size() != 11) || d.startsWith(QLatin1Char('0')))
            return std::nullopt;
        return Key{KeyKind::Phone, QStringLiteral("+55") + d};
    }
    static const QRegularExpression document(QStringLiteral("^[0-9./ -]+$"));
    if (!document.match(t).hasMatch())
        return std::nullopt;
    const QString d = digitsOf(t);
    if (d.size() == 11 && cpfValido(d))
        return Key{KeyKind::Cpf, d};
    if (d.size() == 14 && cnpjValido(d))
        return Key{KeyKind::Cnpj, d};
    return std::nullopt;
}

quint16 crc16(const QByteArray& data)
{
    quint16 crc = 0xFFFF;
    for (char ch : data) {
        crc ^= quint16(quint8(ch)) << 8;
        for (int i = 0; i < 8; ++i)
            crc = (crc & 0x8000) ? quint16((crc << 1) ^ 0x1021) : quint16(crc << 1);
    }
    return crc;
}

QString plainText(const QString& text, int max)
{
    QString out;
    bool blank = true;  // drops leading blanks and collapses runs
    for (QChar c : text) {
        // Each letter as its base letter: "São João" -> "Sao Joao".
        while (c.decompositionTag() == QChar::Canonical) {
            const QString d = c.decomposition();
            if (d.isEmpty() || d[0] == c)
                break;
            c = d[0];
        }
        const ushort u = c.unicode();
        if (c.isSpace()) {
            if (!blank)
                out += QLatin1Char(' ');
            blank = true;
            continue;
        }
        if (u < 0x21 || u > 0x7E)
            continue;
        out += c;
        blank = false;
    }
    // Cuts first and trims afterwards, so a cut ending on a blank leaves no trailing space. The
    // result can be shorter than max.
    return out.left(max).trimmed();
}

QString txid(const QString& codStr, const QString& matricula)
{
    QString id = QStringLiteral("S") + codStr + QStringLiteral("M");
    for (QChar c : members::searchFold(matricula))
        if ((c >= QLatin1Char('A') && c <= QLatin1Char('Z')) || (c >= QLatin1Char('0') && c <= QLatin1Char('9')))
            id += c;
    return id.left(kTxidMax);
}

QString brCode(const Charge& c)
{
    const std::optional<Key> key = parseKey(c.key);
    if (!key)
        return QString();
    QString p = field("00", QStringLiteral("01"));
    p += field("26", field("00", QStringLiteral("br.gov.bcb.pix")) + field("01", key->value));
    p += field("52", QStringLiteral("0000"));
    p += field("53", QStringLiteral("986"));
    // A zero or negative amount leaves field 54 out, so the payer types the amount.
    if (c.amount.cents() > 0)
        p += field("54", c.amount.toSql());
    p += field("58", QStringLiteral("BR"));
    const QString name = plainText(c.name, kNameMax);
    const QString city = plainText(c.city, kCityMax);
    p += field("59", name.isEmpty() ? QStringLiteral("SINDICATO") : name);
    p += field("60", city.isEmpty() ? QStringLiteral("BRASIL") : city);
    // No transaction id reads "***", as the banks expect.
    QString id;
    for (QChar ch : c.txid)
        if (ch.unicode() < 128 && ch.isLetterOrNumber())
            id += ch;
    p += field("62", field("05", id.isEmpty() ? QStringLiteral("***") : id.left(kTxidMax)));
    p += QStringLiteral("6304");
    // The CRC runs over the Latin-1 bytes and is written as four upper-case hex digits.
    return p + QStringLiteral("%1").arg(crc16(p.toLatin1()), 4, 16, QLatin1Char('0')).toUpper();
}

std::optional<QList<QPair<QString, QString>>> fields(const QString& payload)
{
    QList<QPair<QString, QString>> out;
    qsizetype i = 0;
    while (i < payload.size()) {
        if (i + 4 > payload.size())
            return std::nullopt;
        const QString id = payload.mid(i, 2);
        bool ok = false;
        const int len = payload.mid(i + 2, 2).toInt(&ok);
        // Both id characters must be ASCII digits and the value must fit inside the payload. A
        // length of 00 gives an empty value.
        if (!ok || digitsOf(id).size() != 2 || i + 4 + len > payload.size())
            return std::nullopt;
        out.append({id, payload.mid(i + 4, len)});
        i += 4 + len;
    }
    return out;
}

bool crcHolds(const QString& payload)
{
    // The CRC field is the last eight characters: "6304" plus four hex digits. The given digits
    // are compared without regard to case.
    if (payload.size() < 8 || payload.mid(payload.size() - 8, 4) != QStringLiteral("6304"))
        return false;
    const QString body = payload.left(payload.size() - 4);
    return QStringLiteral("%1").arg(crc16(body.toLatin1()), 4, 16, QLatin1Char('0')).toUpper()
        == payload.right(4).toUpper();
}

}  // namespace qv::dues::pix
