/*
 * Pages through a union's receipts of one side, live or deleted, newest first by receipt number
 * and then key, using keyset bounds instead of offsets. open reads the first page, fetchMore and
 * fetchAbove grow the held rows from their lower or upper end, and openAt and locate reopen the
 * list around one position. base builds the shared FROM and WHERE with their bound values in
 * placeholder order, page adds the position bound, order and limit, and take or openAt turn result
 * rows into LinhaHistorico entries. held_ records each key already in rows_ so that no row is
 * added twice.
 */
#include "cashbook/historico.h"

#include <QRegularExpression>
#include <algorithm>
#include <limits>

#include "app/session.h"
#include "cashbook/recibos.h"
#include "db/database.h"
#include "db/dates.h"

namespace qv::recibos {

namespace {

// Takes the counterparty name from the table chosen by the letter in R.nome (P, S or E), matched
// by R.idNome and the union code; any other letter gives NULL.
const QString kNomeContraparte = QStringLiteral(
    "CASE R.nome WHEN 'P' THEN (SELECT X.nome FROM Pessoas X WHERE X.id = R.idNome AND X.codStr = R.codStr) "
    "WHEN 'S' THEN (SELECT X.nome FROM DADOS X WHERE X.id = R.idNome AND X.cod = R.codStr) "
    "WHEN 'E' THEN (SELECT X.nome FROM Empresas X WHERE X.id = R.idNome AND X.codStr = R.codStr) END");

// The column order is fixed for readRow: 0 is the id, 1 the page's number column, 2 to 7 receipt
// fields, 8 the counterparty name, 9 and 10 the deletion date and reason (NULL on the live page),
// 11 the page's key, and %6 may add a column 12.
const QString kColumns = QStringLiteral(
    "SELECT R.id, %1, R.tipo, R.nome, R.idNome, R.pagamento, R.data, R.valor, %2, %3, %4, %5%6 ");

QChar letter(const QVariant& v)
{
    const QString s = v.toString();
    // An empty or NULL column gives a null QChar, so front() is never called on an empty string.
    return s.isEmpty() ? QChar() : s.front();
}

// Placeholders and values for the kinds of the screen.
QString kindList(ReceiptSide lado, QVariantList& values)
{
    QString list;
    for (QChar c : tiposDoLado(lado)) {
        // Appends one placeholder and its value per kind, so the caller's list must already hold
        // the values of every earlier placeholder.
        list += list.isEmpty() ? QStringLiteral("?") : QStringLiteral(", ?");
        values << QString(c);
    }
    return list;
}

// The numbers whose six-digit form (as the grid shows them) begins with
// `text`: one range per possible length of the number.
QVector<std::pair<qint64, qint64>> prefixRanges(const QString& text)
{
    QVector<std::pair<qint64, qint64>> ranges;
    // A quint32 has at most ten digits, so longer text matches nothing, and empty text matches
    // nothing either.
    const int len = int(text.size());
    if (len == 0 || len > 10)
        return ranges;
    const qint64 t = text.toLongLong();
    const qint64 kMax = std::numeric_limits<quint32>::max();
    auto pow10 = [](int n) {
        qint64 p = 1;
        while (n-- > 0)
            p *= 10;
        return p;
    };
    // Numbers of up to six digits are shown padded to six.
    if (len <= 6) {
        const qint64 scale = pow10(6 - len);
        // For example "12" covers 120000 to 129999, and "0012" covers 1200 to 1299, which are
        // shown as 001200 to 001299.
        ranges.push_back({t * scale, (t + 1) * scale - 1});
    }
    // Longer numbers are shown as they are: the text cannot start with 0.
    if (!text.startsWith(QLatin1Char('0'))) {
        // For "12" this adds 1200000 to 1299999 and so on up to 1200000000 to 1299999999; for "5"
        // the ten-digit start 5000000000 is above the quint32 maximum, so the loop stops, and for
        // "4" the last range is cut at 4294967295.
        for (int digits = std::max(7, len); digits <= 10; ++digits) {
            const qint64 scale = pow10(digits - len);
            const qint64 lo = t * scale;
            if (lo > kMax)
                break;
            ranges.push_back({lo, std::min(kMax, (t + 1) * scale - 1)});
        }
    }
    return ranges;
}

}  // namespace

QString nomeContraparteSql()
{
    return kNomeContraparte;
}

QString padraoFiltro(const Filtro& f)
{
    QString t = f.texto.trimmed();
    if (f.campo == Filtro::Campo::Valor) {
        // Typed as on screen ("1.234,56") or as stored ("1234.56").
        if (t.contains(QLatin1Char(',')))
            t = t.remove(QLatin1Char('.')).replace(QLatin1Char(','), QLatin1Char('.'));
        t.remove(QStringLiteral("R$")).remove(QLatin1Char(' '));
    } else if (f.campo == Filtro::Campo::Data) {
        static const QRegularExpression dmy(QStringLiteral("^(\\d{1,2})/(\\d{1,2})/(\\d{4})$"));
        static const QRegularExpression my(QStringLiteral("^(\\d{1,2})/(\\d{4})$"));
        // A day/month/year date becomes year-month-day with two-digit month and day, and
        // month/year becomes year-month- with a trailing dash, so LIKE matches the stored ISO
        // date; any other text is matched as typed.
        if (const auto m = dmy.match(t); m.hasMatch())
            t = QStringLiteral("%1-%2-%3")
                    .arg(m.captured(3))
                    .arg(m.captured(2).toInt(), 2, 10, QLatin1Char('0'))
                    .arg(m.captured(1).toInt(), 2, 10, QLatin1Char('0'));
        else if (const auto m2 = my.match(t); m2.hasMatch())
            t = QStringLiteral("%1-%2-").arg(m2.captured(2)).arg(m2.captured(1).toInt(), 2, 10, QLatin1Char('0'));
    }
    // Both ends are wildcards, so the text may match anywhere in the column.
    return QLatin1Char('%') + t + QLatin1Char('%');
}

// A page size below 1 is raised to 1, so every read asks for at least two rows.
Historico::Historico(printing::ReceiptSide lado, Pagina pagina, int pageSize)
    : lado_(lado), pagina_(pagina), pageSize_(std::max(1, pageSize))
{
}

QString Historico::numberColumn() const
{
    return pagina_ == Pagina::Ativos ? QStringLiteral("R.nRecibo") : QStringLiteral("H.recibo");
}

QString Historico::keyColumn() const
{
    return pagina_ == Pagina::Ativos ? QStringLiteral("R.id") : QStringLiteral("H.id");
}

Historico::Sql Historico::base(const Session& s) const
{
    Sql q;
    if (pagina_ == Pagina::Ativos) {
        // The pages are read in the order of the union's numbers, from a
        // number on: left to itself the server walks that index from the
        // union's newest receipt down to the number (a whole history for
        // an old one) or sorts the union's receipts by another index.
        q.from = QStringLiteral("FROM Recibos R FORCE INDEX (ix_recibos_str_nrecibo) ");
        q.values << s.codStr;
        // Status 0 and a payment other than 'A' keep the live receipts; codStr is bound before the
        // kinds because its placeholder comes first.
        q.where = QStringLiteral("WHERE R.codStr = ? AND R.status = 0 AND R.pagamento <> 'A' AND R.tipo IN (")
                  + kindList(lado_, q.values) + QStringLiteral(")");
    } else {
        // The deletion record names a number only: it is joined to the
        // union's deleted receipt of that number among the page's kinds.
        q.from = QStringLiteral("FROM HistoricoDelete H LEFT JOIN Recibos R ON R.codStr = H.CodStr "
                                "AND R.nRecibo = H.recibo AND R.status = 1 AND R.pagamento <> 'A' AND R.tipo IN (")
                 + kindList(lado_, q.values) + QStringLiteral(") ");
        q.where = QStringLiteral("WHERE H.CodStr = ? AND H.tipo = ?");
        // The values follow the placeholders' order: the join's kinds come before codStr and the
        // side number, which is 1 for Saida and 2 otherwise.
        q.values << s.codStr << (lado_ == ReceiptSide::Saida ? 1 : 2);
    }
    // The filter adds one placeholder whose pattern comes from padraoFiltro; on the deleted page,
    // rows without a joined receipt have NULL columns and so never pass it.
    if (!filtro_.vazio()) {
        switch (filtro_.campo) {
        case Filtro::Campo::Nome:
            q.where += QStringLiteral(" AND (") + kNomeContraparte + QStringLiteral(") LIKE ?");
            break;
        case Filtro::Campo::Valor:
            q.where += QStringLiteral(" AND R.valor LIKE ?");
            break;
        case Filtro::Campo::Data:
            q.where += QStringLiteral(" AND R.data LIKE ?");
            break;
        }
        q.values << padraoFiltro(filtro_);
    }
    return q;
}

void Historico::clear()
{
    rows_.clear();
    // held_ is emptied together with rows_; otherwise take would skip rows of the new list as
    // already held.
    held_.clear();
    after_ = before_ = false;
    ++generation_;
}

Historico::Statement Historico::page(const Session& s, const Posicao* from, bool after, bool inclusive, int limit,
                              const QString& extra) const
{
    Sql q = base(s);
    const QString n = numberColumn();
    const QString k = keyColumn();
    QString sql = kColumns.arg(n, kNomeContraparte,
                               pagina_ == Pagina::Excluidos ? QStringLiteral("H.data") : QStringLiteral("NULL"),
                               pagina_ == Pagina::Excluidos ? QStringLiteral("H.motivo") : QStringLiteral("NULL"), k, extra)
                  + q.from + q.where;
    if (from) {
        // The list runs newest first: after a place means a smaller key.
        const QString op = after ? QStringLiteral("<") : QStringLiteral(">");
        // Bound after a position: number < n, or number = n and key < k; inclusive turns only the
        // key test into <=, so exactly the position's own row is added.
        sql += QStringLiteral(" AND (%1 %3 ? OR (%1 = ? AND %2 %4 ?))")
                   .arg(n, k, op, inclusive ? op + QLatin1Char('=') : op);
        q.values << from->numero << from->numero << from->chave;
    }
    // Reading upward sorts ascending, so LIMIT keeps the rows nearest the position; callers
    // reverse them to newest first.
    sql += after ? QStringLiteral(" ORDER BY %1 DESC, %2 DESC").arg(n, k)
                 : QStringLiteral(" ORDER BY %1 ASC, %2 ASC").arg(n, k);
    sql += QStringLiteral(" LIMIT ?");
    // Callers ask for one row past the page, so take can tell whether more rows exist.
    q.values << limit;
    return {sql, q.values};
}

namespace {

LinhaHistorico readRow(const db::Query& r)
{
    LinhaHistorico l;
    l.id = r.value(0).toLongLong();
    l.numero = r.value(1).toLongLong();
    l.tipo = letter(r.value(2));
    l.nome = letter(r.value(3));
    l.idNome = r.value(4).toLongLong();
    l.pagamento = letter(r.value(5));
    l.data = dates::fromSql(r.value(6));
    l.valor = Money::fromSql(r.value(7));
    l.extenso = r.value(8).toString();
    l.exclusao = r.value(9).toDateTime();
    l.motivo = r.value(10).toString();
    l.chave = r.value(11).toLongLong();
    return l;
}

// Newest first, as the list runs.
bool before(Posicao a, Posicao b)
{
    // Within the same number, the larger key comes first.
    return a.numero != b.numero ? a.numero > b.numero : a.chave > b.chave;
}

Posicao posicao(const LinhaHistorico& l)
{
    return {l.numero, l.chave};
}

}  // namespace

QVector<LinhaHistorico> Historico::take(db::Query& q, int limit, bool& more)
{
    QVector<LinhaHistorico> out;
    int n = 0;
    more = false;
    while (q.next()) {
        // Rows already held are skipped but still count toward the limit, so a page can come back
        // short while more is still true.
        if (n++ == limit) {
            more = true;  // the row past the page: there is more to read
            break;
        }
        LinhaHistorico l = readRow(q);
        if (held_.contains(l.chave))
            continue;
        held_.insert(l.chave);
        out.push_back(l);
    }
    return out;
}

void Historico::open(QSqlDatabase db, const Session& s)
{
    clear();
    if (!allowed(s, Area::CashBook))
        return;
    // Reads from the top downward with no bound and pageSize_ + 1 rows; after_ is set when the
    // extra row arrives.
    const Statement q = page(s, nullptr, true, false, pageSize_ + 1);
    db::Query r = db::exec(db, q.text, q.values);
    rows_ = take(r, pageSize_, after_);
}

int Historico::openAt(QSqlDatabase db, const Session& s, Posicao at, bool inclusive)
{
    clear();
    if (!allowed(s, Area::CashBook))
        return -1;
    // Both directions in one statement; a column tells them apart.
    const Statement down = page(s, &at, true, inclusive, pageSize_ + 1, QStringLiteral(", 0"));
    const Statement up = page(s, &at, false, false, pageSize_ + 1, QStringLiteral(", 1"));
    db::Query r = db::exec(db, QStringLiteral("(%1) UNION ALL (%2)").arg(down.text, up.text), down.values + up.values);
    QVector<LinhaHistorico> below, above;
    // The union guarantees no order across or within its parts, so each side is sorted here: below
    // newest first, above oldest first, so the rows nearest the position come first.
    while (r.next()) {
        LinhaHistorico l = readRow(r);
        (r.value(12).toInt() == 0 ? below : above).push_back(l);
    }
    std::stable_sort(below.begin(), below.end(), [](const auto& a, const auto& b) { return before(posicao(a), posicao(b)); });
    std::stable_sort(above.begin(), above.end(), [](const auto& a, const auto& b) { return before(posicao(b), posicao(a)); });
    // Each part asked for pageSize_ + 1 rows; the extra one only sets its flag and is then cut
    // off.
    after_ = below.size() > pageSize_;
    before_ = above.size() > pageSize_;
    below.resize(std::min<qsizetype>(below.size(), pageSize_));
    above.resize(std::min<qsizetype>(above.size(), pageSize_));
    // above is turned newest first and placed before below, giving the list's order.
    std::reverse(above.begin(), above.end());
    for (const QVector<LinhaHistorico>* part : {&above, &below})
        for (const LinhaHistorico& l : *part)
            if (!held_.contains(l.chave)) {
                held_.insert(l.chave);
                rows_.push_back(l);
            }
    if (rows_.isEmpty())
        return -1;
    // Returns the first row older than the position, or with inclusive the position's own row when
    // held; with rows numbered 10, 8 and 7 and a non-inclusive position at 9, it returns row 1
    // (number 8).
    for (int row = 0; row < rows_.size(); ++row)
        if (before(at, posicao(rows_[row])) || (inclusive && !before(posicao(rows_[row]), at)))
            return row;
    // Every held row is newer than the position, so the last one is chosen.
    return int(rows_.size()) - 1;
}

int Historico::fetchMore(QSqlDatabase db, const Session& s)
{
    return extend(db, s, true);
}

int Historico::fetchAbove(QSqlDatabase db, const Session& s)
{
    return extend(db, s, false);
}

int Historico::extend(QSqlDatabase db, const Session& s, bool after)
{
    // A reference, so take clears this direction's flag when no row lies past the page.
    bool& more = after ? after_ : before_;
    if (!more || rows_.isEmpty() || !allowed(s, Area::CashBook))
        return 0;
    // The bound is the held row at the end being extended.
    const Posicao end = posicao(after ? rows_.back() : rows_.front());
    const Statement q = page(s, &end, after, false, pageSize_ + 1);
    db::Query r = db::exec(db, q.text, q.values);
    QVector<LinhaHistorico> rows = take(r, pageSize_, more);
    if (after) {
        rows_ += rows;
    } else {
        // Upward rows arrive oldest first and are reversed before going in front, so every earlier
        // row's index grows by the returned count.
        std::reverse(rows.begin(), rows.end());
        rows_ = rows + rows_;
    }
    return int(rows.size());
}

int Historico::rowOfId(qint64 id) const
{
    // Searches only the held rows, so a receipt not yet read gives -1.
    for (int row = 0; row < rows_.size(); ++row)
        if (rows_[row].id == id)
            return row;
    return -1;
}

int Historico::locate(QSqlDatabase db, const Session& s, const QString& text)
{
    const QString t = text.trimmed();
    static const QRegularExpression digits(QStringLiteral("^\\d+$"));
    // Only all-digit text is looked up, since it is matched against the number column.
    if (!allowed(s, Area::CashBook) || !digits.match(t).hasMatch())
        return -1;
    const auto ranges = prefixRanges(t);
    if (ranges.isEmpty())
        return -1;
    Sql q = base(s);
    const QString n = numberColumn();
    const QString k = keyColumn();
    QString within;
    for (const auto& [lo, hi] : ranges) {
        within += within.isEmpty() ? QStringLiteral("%1 BETWEEN ? AND ?").arg(n)
                                   : QStringLiteral(" OR %1 BETWEEN ? AND ?").arg(n);
        q.values << lo << hi;
    }
    // Finds the newest matching row of the whole filtered list, not only among the held rows.
    db::Query found = db::exec(db,
                               QStringLiteral("SELECT %1, %2 ").arg(n, k) + q.from + q.where + QStringLiteral(" AND (")
                                   + within + QStringLiteral(") ORDER BY %1 DESC, %2 DESC LIMIT 1").arg(n, k),
                               q.values);
    if (!found.next())
        return -1;
    const Posicao at{found.value(0).toLongLong(), found.value(1).toLongLong()};
    for (int row = 0; row < rows_.size(); ++row)
        if (rows_[row].numero == at.numero && rows_[row].chave == at.chave)
            return row;
    // Far from the rows held: the list opens at it, whatever lies between
    // is never read.
    return openAt(db, s, at, true);
}

}  // namespace qv::recibos
