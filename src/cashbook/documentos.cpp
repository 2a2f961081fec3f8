/*
 * Reads the bill history, the pending bills and the pending exit receipts page by page, newest key
 * first. open() runs the list's statement for one page plus one row; append() keeps the page and
 * turns the spare row into the "more to read" flag. fetchMore() and locate() resume after the last
 * row held, comparing its key and id, so no page is read twice and no row is skipped. The
 * history's filter only applies to the history list.
 */
#include "cashbook/documentos.h"

#include "app/session.h"
#include "db/database.h"
#include "db/dates.h"

namespace qv::cashbook {

namespace {

// The receipt's counterpart, looked up within the receipt's own union.
const QString kRecibos = QStringLiteral(
    "SELECT R.id, R.nRecibo, COALESCE(P.nome, S.nome, E.nome, ''), R.data, R.valor, R.pagamento, R.nRecibo "
    "FROM Recibos R "
    "LEFT JOIN Pessoas P ON R.nome = 'P' AND P.id = R.idNome AND P.codStr = R.codStr "
    "LEFT JOIN DADOS S ON R.nome = 'S' AND S.id = R.idNome AND S.cod = R.codStr "
    "LEFT JOIN Empresas E ON R.nome = 'E' AND E.id = R.idNome AND E.codStr = R.codStr "
    "WHERE R.codStr = ? AND R.status = 0 AND R.pagamento = 'A'");

// A header never saved has no form of payment, so neither list shows it.
const QString kNotas = QStringLiteral(
    "SELECT N.id, N.nDoc, COALESCE(E.nome, ''), N.data, N.valor, N.pagamento, N.data "
    "FROM Notas N LEFT JOIN Empresas E ON E.id = N.idEmpresa AND E.codStr = N.codStr "
    "WHERE N.codStr = ? AND N.status = 0 AND N.pagamento %1");

// A typed text matched literally at the start of a LIKE pattern.
QString likePrefix(const QString& text)
{
    // The backslash is escaped first, so the backslashes added for % and _ are not doubled; "10%_"
    // becomes "10\%\_%", which matches only numbers beginning with those four characters.
    QString t = text;
    t.replace(QLatin1Char('\\'), QStringLiteral("\\\\"))
        .replace(QLatin1Char('%'), QStringLiteral("\\%"))
        .replace(QLatin1Char('_'), QStringLiteral("\\_"));
    return t + QLatin1Char('%');
}

}  // namespace

// A page size of zero or below becomes 1, so every read asks for at least two rows and the spare
// row can still tell whether there is more.
ListaDocumentos::ListaDocumentos(Fonte fonte, int pageSize) : fonte_(fonte), pageSize_(std::max(1, pageSize)) {}

QString ListaDocumentos::keyColumn() const
{
    // Receipts sort by their number and bills by their date; the value read for this column
    // becomes each row's chave, which later reads compare against.
    return fonte_ == Fonte::RecibosPendentes ? QStringLiteral("R.nRecibo") : QStringLiteral("N.data");
}

ListaDocumentos::Sql ListaDocumentos::statement(const Session& s, const QString& extra,
                                                const QVariantList& extraValues) const
{
    Sql q;
    // The union's code always binds the first placeholder, which both base statements end their
    // WHERE clause with.
    q.values << s.codStr;
    if (fonte_ == Fonte::RecibosPendentes) {
        q.text = kRecibos;
    } else {
        // Pending bills are those still marked 'A'; the history takes every other form of payment.
        q.text = kNotas.arg(fonte_ == Fonte::NotasPendentes ? QStringLiteral("= 'A'") : QStringLiteral("<> 'A'"));
        if (fonte_ == Fonte::NotasHistorico && !filtro_.vazio()) {
            switch (filtro_.campo) {
            case recibos::Filtro::Campo::Nome:
                q.text += QStringLiteral(" AND E.nome LIKE ?");
                break;
            case recibos::Filtro::Campo::Valor:
                q.text += QStringLiteral(" AND N.valor LIKE ?");
                break;
            case recibos::Filtro::Campo::Data:
                q.text += QStringLiteral(" AND N.data LIKE ?");
                break;
            }
            // The filter's pattern is bound before any `extra` values, matching the order in which
            // their conditions are appended to the text.
            q.values << recibos::padraoFiltro(filtro_);
        }
    }
    q.text += extra;
    q.values += extraValues;
    const QString id = fonte_ == Fonte::RecibosPendentes ? QStringLiteral("R.id") : QStringLiteral("N.id");
    // The id breaks ties between rows sharing a key, so the order is total and the key-and-id
    // comparison in fetchMore() and locate() resumes exactly after a given row.
    q.text += QStringLiteral(" ORDER BY %1 DESC, %2 DESC").arg(keyColumn(), id);
    return q;
}

void ListaDocumentos::append(db::Query& q, int limit)
{
    int n = 0;
    while (q.next()) {
        // With a page of 100, open() asks for 101 rows: the 101st is not kept, it only sets more_.
        // A limit of 0 keeps every row and never sets the flag.
        if (limit > 0 && n == limit) {
            more_ = true;  // the row past the page: there is more to read
            return;
        }
        ++n;
        Documento d;
        d.id = q.value(0).toLongLong();
        d.numero = q.value(1).toString();
        d.nome = q.value(2).toString();
        d.data = dates::fromSql(q.value(3));
        d.valor = Money::fromSql(q.value(4));
        const QString p = q.value(5).toString();
        d.pagamento = p.isEmpty() ? QChar() : p.front();
        // Kept as the type the statement compares with (a number, or a date in its SQL form), so
        // it binds back into the next page's condition unchanged.
        d.chave = fonte_ == Fonte::RecibosPendentes ? QVariant(q.value(6).toLongLong())
                                                    : dates::toSql(q.value(6).toDateTime());
        rows_.push_back(d);
    }
}

void ListaDocumentos::open(QSqlDatabase db, const Session& s)
{
    rows_.clear();
    more_ = false;
    // The rows are cleared before the permission check, so a session without the cash book sees an
    // empty list.
    if (!allowed(s, Area::CashBook))
        return;
    Sql q = statement(s, QString(), {});
    q.text += QStringLiteral(" LIMIT ?");
    q.values << pageSize_ + 1;
    db::Query r = db::exec(db, q.text, q.values);
    append(r, pageSize_);
}

void ListaDocumentos::fetchMore(QSqlDatabase db, const Session& s)
{
    if (!more_ || rows_.isEmpty() || !allowed(s, Area::CashBook))
        return;
    // Cleared before the read; append() sets it again only when this page also has a spare row.
    more_ = false;
    const Documento& last = rows_.back();
    const QString k = keyColumn();
    const QString id = fonte_ == Fonte::RecibosPendentes ? QStringLiteral("R.id") : QStringLiteral("N.id");
    // Rows after the last one held in descending order: a smaller key, or the same key and a
    // smaller id.
    Sql q = statement(s, QStringLiteral(" AND (%1 < ? OR (%1 = ? AND %2 < ?))").arg(k, id),
                      {last.chave, last.chave, last.id});
    q.text += QStringLiteral(" LIMIT ?");
    q.values << pageSize_ + 1;
    db::Query r = db::exec(db, q.text, q.values);
    append(r, pageSize_);
}

int ListaDocumentos::rowOfId(qint64 id) const
{
    for (int i = 0; i < rows_.size(); ++i)
        if (rows_[i].id == id)
            return i;
    return -1;
}

int ListaDocumentos::locate(QSqlDatabase db, const Session& s, const QString& text)
{
    const QString t = text.trimmed();
    // Only bill lists can be searched; receipts return -1 at once.
    if (t.isEmpty() || fonte_ == Fonte::RecibosPendentes || !allowed(s, Area::CashBook))
        return -1;
    for (int i = 0; i < rows_.size(); ++i)
        if (rows_[i].numero.startsWith(t, Qt::CaseInsensitive))
            return i;
    if (!more_)
        return -1;
    // Not among the rows held: the first match below them, then every row
    // down to it, so the grid holds a list without holes.
    const Documento& last = rows_.back();
    // LIMIT 1 with the list's own ordering gives the first match below the rows held.
    Sql q = statement(s, QStringLiteral(" AND (N.data < ? OR (N.data = ? AND N.id < ?)) AND N.nDoc LIKE ?"),
                      {last.chave, last.chave, last.id, likePrefix(t)});
    q.text += QStringLiteral(" LIMIT 1");
    db::Query found = db::exec(db, q.text, q.values);
    if (!found.next())
        return -1;
    const QVariant chave = dates::toSql(found.value(6).toDateTime());
    const qint64 foundId = found.value(0).toLongLong();
    // Reads every row after the last one held, down to the match inclusive: a key above the
    // match's, or the same key and an id not below it.
    Sql upTo = statement(
        s, QStringLiteral(" AND (N.data < ? OR (N.data = ? AND N.id < ?)) AND (N.data > ? OR (N.data = ? AND N.id >= ?))"),
        {last.chave, last.chave, last.id, chave, chave, foundId});
    // Cleared because append() with a limit of 0 never sets it.
    more_ = false;
    db::Query r = db::exec(db, upTo.text, upTo.values);
    append(r, 0);
    // Whatever lies below the match is read as the grid scrolls on.
    more_ = true;
    return rowOfId(foundId);
}

}  // namespace qv::cashbook
