/*
 * Builds the plain-text dues and cash receipts as lists of lines, one list per printed copy. It
 * also turns a list into the centred UTF-8 text that the receipt printer takes. Each builder
 * writes the union heading, the receipt number and name, a copy separator, the items, the total
 * and an authentication line. e cuts and pads the columns while the lines are built, and
 * printableLines centres every finished line to kTextColumns afterwards.
 */
#include "printing/textreceipt.h"

#include "db/text.h"
#include "printing/receiptnumbers.h"

namespace qv::printing {

namespace {

QString viaLine(int via)
{
    return QStringLiteral("------------ %1 Via -------------").arg(via);
}

QString autentMoment(const QDateTime& t)
{
    return t.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
}

QString digits(qint64 n, int width)
{
    // Zero-pads to width without cutting: digits(42, 7) gives "0000042", and a number longer than
    // width is printed whole.
    return QStringLiteral("%1").arg(n, width, 10, QLatin1Char('0'));
}

void heading(QStringList& out, const UnionHeader& h)
{
    out << h.nome;
    out << h.endereco + QStringLiteral(" - ") + h.cep + QStringLiteral(" - ") + h.municipio;
    out << QStringLiteral("CNPJ: ") + h.cnpj;
}

}  // namespace

// Columns are counted in characters: an emoji or any character outside
// the basic plane takes one column and is never cut in half.
QString e(const QString& texto, int quant, int tipo, int max)
{
    // A negative max counts as 0, so the text is emptied and then only padded.
    QString t = text::left(texto, qMax(0, max));
    const qsizetype n = text::length(t);
    if (n < quant) {
        const QString pad(quant - n, QLatin1Char(' '));
        // Any tipo other than 1 pads on the left. For example, e("Ana", 6, 1, 40) gives "Ana   "
        // and e("Ana", 6, 0, 40) gives "   Ana".
        t = tipo == 1 ? t + pad : pad + t;
    }
    return t;
}

QString centraliza(const QString& texto, int tamanho)
{
    const qsizetype n = text::length(texto);
    if (n >= tamanho)
        return texto;
    const QString b((tamanho - n) / 2, QLatin1Char(' '));
    QString out = b + texto + b;
    // The odd blank goes at the end. For example, a 5-character text in 32 columns gets 13 blanks
    // on each side, which makes 31, so one more blank is added.
    if (n + 2 * b.size() < tamanho)
        out += QLatin1Char(' ');
    return out;
}

QStringList duesTextLines(const UnionHeader& h, const DuesReceipt& r, int via)
{
    QStringList out;
    heading(out, h);
    out << QStringLiteral("Matricula: ") + e(r.matricula, 5, 1, 40) + QStringLiteral(" REC. No: ") + seisDigitos(r.recibo);
    out << QStringLiteral("Nome: ") + e(r.nome, 20, 1, 26);
    out << viaLine(via);
    out << QStringLiteral("Pgto Ref. Meses         valor R$");
    // The reference is padded to 26 and the value to 6, so a value of up to six characters ends in
    // column 32. A reference longer than 26 characters (up to 40 are kept) pushes the line past 32
    // columns, and centraliza then leaves it unchanged.
    out << e(r.referenciaCurta, 26, 1, 40) + e(valorTexto(r.total), 6, 0, 40);
    out << QStringLiteral("================================");
    out << QStringLiteral("Valor Total:        ") + e(valorTexto(r.total), 12, 0, 40);
    out << QStringLiteral(" ");
    out << QStringLiteral("Autent.:") + seisDigitos(r.idSocio) + seisDigitos(r.recibo) +
            digits(r.idUltimaMensalidade, 7) + QStringLiteral("  ") + autentMoment(r.agora);
    return out;
}

QList<QStringList> duesTextCopies(const UnionHeader& h, const DuesReceipt& r)
{
    QList<QStringList> copies{duesTextLines(h, r, 1)};
    // A vias of 3 or more still gives only two copies.
    if (r.vias >= 2)
        copies << duesTextLines(h, r, 2);
    return copies;
}

QStringList cashTextLines(const UnionHeader& h, const CashReceipt& r, int via)
{
    QStringList out;
    heading(out, h);
    // numero is text; a value that is not a number prints as 000000.
    out << QStringLiteral("REC. No: ") + seisDigitos(r.numero.toLongLong());
    out << QStringLiteral("Nome: ") + e(r.nome, 20, 1, 26);
    out << viaLine(via);
    out << QStringLiteral("Descricao item          valor R$");
    for (const CashItem& it : r.itens) {
        // An order payment's line has no additional text, hence no blank.
        const QString desc = r.tipo == QLatin1Char('C') ? it.descricao
                                                        : it.descricao + QLatin1Char(' ') + it.adicional;
        // The description is cut to 23 and padded to 26, so the value starts in column 27, as on
        // the dues receipt.
        out << e(desc, 26, 1, 23) + e(valorTexto(it.valor), 6, 0, 40);
    }
    out << QStringLiteral("================================");
    out << QStringLiteral("Valor Total:        ") + e(valorTexto(r.total), 12, 0, 40);
    out << QStringLiteral(" ");
    out << QStringLiteral("Autent.:") + seisDigitos(r.idPessoa) + seisDigitos(r.numero.toLongLong()) +
            digits(r.idRecibo, 7) + QStringLiteral("  ") + autentMoment(r.agora);
    return out;
}

QList<QStringList> cashTextCopies(const UnionHeader& h, const CashReceipt& r)
{
    QList<QStringList> copies{cashTextLines(h, r, 1)};
    if (r.duasVias)
        copies << cashTextLines(h, r, 2);
    return copies;
}

QStringList printableLines(const QStringList& buffer)
{
    QStringList out;
    out.reserve(buffer.size());
    for (const QString& line : buffer)
        out << centraliza(line, kTextColumns);
    return out;
}

QByteArray printableText(const QStringList& buffer)
{
    return printableLines(buffer).join(QLatin1Char('\n')).toUtf8();
}

}  // namespace qv::printing
