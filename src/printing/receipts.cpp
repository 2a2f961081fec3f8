/*
 * Gathers and formats the values that receipts print. Two queries, each limited to the union's
 * code, find the member's latest dues row and a cash receipt's items. duesReceiptOf copies a dues
 * payment's result field by field. Small formatters produce the Pix payload and its printed lines,
 * decide whether a page second copy is printed, and write amounts and dates in Portuguese form.
 */
#include "printing/receipts.h"

#include "db/database.h"
#include "dues/dues.h"
#include "dues/pix.h"

namespace qv::printing {

qint64 lastDuesRowId(QSqlDatabase db, const QString& codStr, qint64 idSocio)
{
    // Ties in year and month go to the higher id. When there is no row, the empty result converts
    // to 0.
    return db::scalar(db,
                      QStringLiteral("SELECT id FROM FINANCEIRO WHERE deletado = 0 AND idSocio = ? AND str = ? "
                                     "ORDER BY ano DESC, mes DESC, id DESC LIMIT 1"),
                      {idSocio, codStr})
        .toLongLong();
}

QList<CashItem> loadCashItems(QSqlDatabase db, const QString& codStr, QChar tipo, qint64 idRecibo)
{
    QList<CashItem> items;
    // An order payment reads a single product, the first by id, and takes its description from
    // PedidosS. The additional text is left empty.
    if (tipo == QLatin1Char('C')) {
        db::Query q = db::exec(db,
                               QStringLiteral("SELECT S.Descricao, P.valor tot FROM Produtos P "
                                              "JOIN Recibos X ON X.id = P.idRec "
                                              "LEFT JOIN PedidosS S ON P.idRubrica = S.id "
                                              "WHERE P.idRec = ? AND X.codStr = ? ORDER BY P.id LIMIT 1"),
                               {idRecibo, codStr});
        if (q.next())
            items.append({q.value(0).toString(), QString(), Money::fromSql(q.value(1))});
        return items;
    }
    // Exit receipts name accounts of the exit chart; every other kind the entry chart.
    const QString sql = tipo == QLatin1Char('S')
        ? QStringLiteral("SELECT R.descricao, A.dRecibo, P.valor tot FROM Produtos P "
                         "JOIN Recibos X ON X.id = P.idRec "
                         "LEFT JOIN RubricaS R ON P.idRubrica = R.id "
                         "LEFT JOIN Adicional A ON P.id = A.idProduto "
                         "WHERE P.idRec = ? AND X.codStr = ? ORDER BY P.id, A.id")
        : QStringLiteral("SELECT R.descricao, A.dRecibo, P.valor tot FROM Produtos P "
                         "JOIN Recibos X ON X.id = P.idRec "
                         "LEFT JOIN RubricaE R ON P.idRubrica = R.id "
                         "LEFT JOIN Adicional A ON P.id = A.idProduto "
                         "WHERE P.idRec = ? AND X.codStr = ? ORDER BY P.id, A.id");
    // Because Adicional is left-joined, a product with several Adicional rows gives one item per
    // row, each repeating the product's value. A product with none gives an empty additional text.
    db::Query q = db::exec(db, sql, {idRecibo, codStr});
    while (q.next())
        items.append({q.value(0).toString(), q.value(1).toString(), Money::fromSql(q.value(2))});
    return items;
}

DuesReceipt duesReceiptOf(const dues::ReceiptData& data, const QString& usuario, const QDateTime& agora)
{
    DuesReceipt r;
    r.recibo = data.recibo;
    r.idSocio = data.idSocio;
    r.nome = data.nome;
    r.cpf = data.cpf;
    r.matricula = data.matricula;
    r.endereco = data.endereco;
    r.localidade = data.localidade;
    r.total = data.total;
    r.data = data.date;
    r.referenciaLonga = data.longRef;
    r.referenciaCurta = data.shortRef;
    r.idUltimaMensalidade = data.lastRowId;
    r.vias = data.copies;
    r.usuario = usuario;
    r.agora = agora;
    r.mensalidade = data.mensal;
    return r;
}

QString pixPayload(const UnionHeader& h, const QString& matricula, Money amount)
{
    // With no Pix key there is no charge. An empty Pix name or city falls back to the union's name
    // or municipality.
    if (h.pixChave.isEmpty())
        return QString();
    return dues::pix::brCode({h.pixChave, h.pixNome.isEmpty() ? h.nome : h.pixNome,
                              h.pixCidade.isEmpty() ? h.municipio : h.pixCidade, amount,
                              dues::pix::txid(h.codStr, matricula)});
}

// Cuts into fixed-width slices: 100 characters at width 38 give lines of 38, 38 and 24. An empty
// payload gives an empty string.
QString pixLines(const QString& payload, int width)
{
    QStringList lines;
    for (qsizetype i = 0; i < payload.size(); i += width)
        lines << payload.mid(i, width);
    return lines.join(QLatin1Char('\n'));
}

bool pageSecondCopy(const CashReceipt& r)
{
    // An order payment ('C') always gets the second block. A reprint ('F') or any other type never
    // does.
    switch (r.tipo.unicode()) {
    case 'C':
        return true;
    case 'E':
        return r.duasViasEntrada;
    case 'S':
        return r.duasViasSaida;
    default:
        return false;
    }
}

QString valorTexto(Money m)
{
    // Works on the absolute value of the cents and puts the sign in front: -1205 cents gives
    // "-12,05", and 5 cents gives "0,05".
    const qint64 c = m.cents();
    const qint64 a = c < 0 ? -c : c;
    return QStringLiteral("%1%2,%3")
        .arg(c < 0 ? QStringLiteral("-") : QString())
        .arg(a / 100)
        .arg(a % 100, 2, 10, QLatin1Char('0'));
}

QString dataPorExtenso(const QDate& d)
{
    static const char* const kMeses[12] = {"janeiro", "fevereiro", "março",    "abril",   "maio",     "junho",
                                           "julho",   "agosto",    "setembro", "outubro", "novembro", "dezembro"};
    // An invalid date prints nothing. It is also checked before month() indexes the table.
    if (!d.isValid())
        return QString();
    return QStringLiteral("%1 de %2 de %3")
        .arg(d.day(), 2, 10, QLatin1Char('0'))
        .arg(QString::fromUtf8(kMeses[d.month() - 1]))
        .arg(d.year());
}

}  // namespace qv::printing
