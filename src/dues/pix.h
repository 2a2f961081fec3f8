#pragma once
// The union's Pix charge printed on charge letters and dues receipts: a
// static BR Code (the EMV "merchant presented" QR payload that Brazilian
// banking apps read), its key checks, and a reader of such payloads.
//
// Layout of the payload, each field written as a two-digit id, a two-digit
// length and the value:
//   00 "01"                          payload format
//   26 { 00 "br.gov.bcb.pix", 01 key }  merchant account information
//   52 "0000"                        merchant category
//   53 "986"                         currency (real)
//   54 "30.00"                       amount, left out when zero
//   58 "BR"                          country
//   59 name (25), 60 city (15)       plain ASCII (accents dropped), cut to fit
//   62 { 05 txid }                   additional data: the transaction id
//   63 "XXXX"                        CRC16-CCITT-FALSE over everything
//                                    before it, "6304" included

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <optional>

#include "db/money.h"

namespace qv::dues::pix {

inline constexpr int kNameMax = 25;
inline constexpr int kCityMax = 15;
inline constexpr int kTxidMax = 25;
// The merchant account field holds at most 99 characters: the domain and
// the two field heads leave 77 for the key.
inline constexpr int kKeyMax = 77;

enum class KeyKind { Cpf, Cnpj, Email, Phone, Random };

struct Key {
    KeyKind kind = KeyKind::Random;
    QString value;  // as the payload carries it: digits, "+55..." or lower case
};

inline const QString kKeyInvalid = QStringLiteral(
    "Chave Pix inválida! Informe um CPF ou CNPJ válido, um e-mail, um celular no formato +55 DDD número ou "
    "uma chave aleatória.");

// The key as typed: a CPF or CNPJ (with or without its punctuation, check
// digits holding), an e-mail, a phone "+55" with area code and number
// (blanks, dashes and brackets ignored), or a random key (UUID). nullopt
// for anything else.
std::optional<Key> parseKey(const QString& typed);

// CRC16-CCITT-FALSE (polynomial 0x1021, start 0xFFFF, no reflection).
quint16 crc16(const QByteArray& data);

// A name or city as the payload carries it: accents dropped, only
// printable ASCII, blanks collapsed, cut to `max` characters.
QString plainText(const QString& text, int max);

// The transaction id of a member's charge: "S" + union code + "M" + the
// registration number's letters and digits, cut to 25.
QString txid(const QString& codStr, const QString& matricula);

struct Charge {
    QString key;   // Key::value
    QString name;  // the receiver, as typed
    QString city;
    Money amount;  // zero: the payer types the amount
    QString txid;
};

// The payload; empty when the key is not a valid Pix key.
QString brCode(const Charge& c);

// The fields of a payload (or of a template field's value) in order, as
// (id, value); nullopt when it does not parse to its end.
std::optional<QList<QPair<QString, QString>>> fields(const QString& payload);
// Whether the payload's last field is a CRC that matches the rest.
bool crcHolds(const QString& payload);

}  // namespace qv::dues::pix
