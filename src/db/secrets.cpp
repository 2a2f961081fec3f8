/*
 * Builds the stored form of a user password by reproducing the server's AES_ENCRYPT locally with
 * OpenSSL. Also draws random letter-and-digit or digit-only strings from Qt's system generator.
 */
#include "db/secrets.h"

#include <QRandomGenerator>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <memory>
#include <stdexcept>

namespace qv {

namespace {

QString randomFrom(const QString& alphabet, int length)
{
    QString s;
    s.reserve(length);
    for (int i = 0; i < length; ++i)
        s += alphabet[int(QRandomGenerator::system()->bounded(quint32(alphabet.size())))];
    return s;
}

}  // namespace

QByteArray storedPassword(const QString& password, const QString& key)
{
    // The server folds a key of any length into 16 bytes: byte i goes into
    // position i mod 16 by exclusive or.
    unsigned char folded[16] = {};
    const QByteArray k = key.toUtf8();
    for (qsizetype i = 0; i < k.size(); ++i)
        folded[i % 16] ^= static_cast<unsigned char>(k[i]);

    const QByteArray plain = password.toUtf8();
    std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> ctx(EVP_CIPHER_CTX_new(), EVP_CIPHER_CTX_free);
    // Padding adds at most one block, so 16 spare bytes cover any output: a 20-byte password
    // encrypts to 32 bytes.
    QByteArray out(plain.size() + 16, '\0');
    int written = 0;
    int last = 0;
    // Padding (PKCS#7) is the cipher's default: an empty password is one block.
    const bool ok = ctx && EVP_EncryptInit_ex(ctx.get(), EVP_aes_128_ecb(), nullptr, folded, nullptr) == 1
                    && EVP_EncryptUpdate(ctx.get(), reinterpret_cast<unsigned char*>(out.data()), &written,
                                         reinterpret_cast<const unsigned char*>(plain.constData()),
                                         int(plain.size())) == 1
                    && EVP_EncryptFinal_ex(ctx.get(), reinterpret_cast<unsigned char*>(out.data()) + written, &last)
                           == 1;
    // The folded key is wiped before either exit, the throw below included.
    OPENSSL_cleanse(folded, sizeof folded);
    if (!ok)
        throw std::runtime_error("AES-128-ECB is not available");
    // Trimmed to what the cipher actually wrote, a whole number of 16-byte blocks.
    out.resize(written + last);
    return out;
}

QString randomSecret(int length)
{
    static const QString alphabet = QStringLiteral("ABCDEFGHJKLMNPQRSTUVWXYZabcdefghijkmnopqrstuvwxyz23456789");
    return randomFrom(alphabet, length);
}

QString randomDigits(int length)
{
    return randomFrom(QStringLiteral("0123456789"), length);
}

}  // namespace qv
