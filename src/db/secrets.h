#pragma once
// User passwords are stored as the server's AES_ENCRYPT(password, key)
// output, but the form is computed here: the typed password and the key
// never travel to the server, where they would sit in clear in the general
// and slow logs. Only the encrypted bytes are sent, as a bound value.

#include <QByteArray>
#include <QString>

namespace qv {

// AES_ENCRYPT(password, key) of a utf8mb4 connection, byte for byte:
// AES-128-ECB, the key's UTF-8 bytes folded into 16 by XOR, PKCS#7 padding.
QByteArray storedPassword(const QString& password, const QString& key);

// A fresh random text of letters and digits (no look-alikes such as 0/O and
// 1/l), from the system's secure generator.
QString randomSecret(int length);
// A fresh random text of decimal digits, from the same generator.
QString randomDigits(int length);

}  // namespace qv
