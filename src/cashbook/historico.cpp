#include "cashbook/historico.h"

#include <QRegularExpression>
#include <limits>

#include "app/session.h"
#include "cashbook/recibos.h"
#include "db/database.h"
#include "db/dates.h"

namespace qv::recibos {

namespace {

const QString kNomeContraparte = QStringLiteral(
    "CASE R.nome WHEN 'P' THEN (SELECT X.nome FROM Pessoas X WHERE X.id = R.idNome AND X.codStr = R.codStr) "
    "WHEN 'S' THEN (SELECT X.nome FROM DADOS X WHERE X.id = R.idNome AND X.cod = R.codStr) "
    "WHEN 'E' THEN (SELECT X.nome FROM Empresas X WHERE X.id = R.idNome AND X.codStr = R.codStr) END");

const QString kColumns = QStringLiteral(
    "SELECT R.id, %1, R.tipo, R.nome, R.idNome, R.pagamento, R.data, R.valor, %2, %3, %4, %5 ");

QChar letter(const QVariant& v)
{
    const QString s = v.toString();
    return s.isEmpty() ? QChar() : s.front();
}

// Placeholders and values for the kinds of the screen.
QString kindList(ReceiptSide lado, QVariantList& values)
{
    QString list;
    for (QChar c : tiposDoLado(lado)) {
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
        ranges.push_back({t * scale, (t + 1) * scale - 1});
    }
    // Longer numbers are shown as they are: the text cannot start with 0.
    if (!text.startsWith(QLatin1Char('0'))) {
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
        if (const auto m = dmy.match(t); m.hasMatch())
            t = QStringLiteral("%1-%2-%3")
                    .arg(m.captured(3))
                    .arg(m.captured(2).toInt(), 2, 10, QLatin1Char('0'))
                    .arg(m.captured(1).toInt(), 2, 10, QLatin1Char('0'));
        else if (const auto m2 = my.match(t); m2.hasMatch())
            t = QStringLiteral("%1-%2-").arg(m2.captured(2)).arg(m2.captured(1).toInt(), 2, 10, QLatin1Char('0'));
    }
    return QLatin1Char('%') + t + QLatin1Char('%');
}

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
        q.from = QStringLiteral("FROM Recibos R ");
        q.values << s.codStr;
        q.where = QStringLiteral("WHERE R.codStr = ? AND R.status = 0 AND R.pagamento <> 'A' AND R.tipo IN (")
                  + kindList(lado_, q.values) + QStringLiteral(")");
    } else {
        // The deletion record names a number only: it is joined to the
        // union's deleted receipt of that number among the page's kinds.
        q.from = QStringLiteral("FROM HistoricoDelete H LEFT JOIN Recibos R ON R.codStr = H.CodStr "
                                "AND R.nRecibo = H.recibo AND R.status = 1 AND R.pagamento <> 'A' AND R.tipo IN (")
                 + kindList(lado_, q.values) + QStringLiteral(") ");
        q.where = QStringLiteral("WHERE H.CodStr = ? AND H.tipo = ?");
        q.values << s.codStr << (lado_ == ReceiptSide::Saida ? 1 : 2);
    }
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

void Historico::reload(QSqlDatabase db, const Session& s)
{
    rows_.clear();
    count_ = 0;
    if (!allowed(s, Area::CashBook))
        return;
    const Sql q = base(s);
    count_ = db::scalar(db, QStringLiteral("SELECT COUNT(*) ") + q.from + q.where, q.values).toInt();
}

const LinhaHistorico* Historico::at(int row) const
{
    auto it = rows_.constFind(row);
    return it == rows_.constEnd() ? nullptr : &it.value();
}

int Historico::rowOfId(qint64 id) const
{
    for (auto it = rows_.constBegin(); it != rows_.constEnd(); ++it)
        if (it->id == id)
            return it.key();
    return -1;
}

void Historico::read(QSqlDatabase db, const Session& s, std::optional<std::pair<qint64, qint64>> key,
                     bool ascending, int offset, int limit, int startRow)
{
    Sql q = base(s);
    const QString n = numberColumn();
    const QString k = keyColumn();
    QString sql = kColumns.arg(n, kNomeContraparte, pagina_ == Pagina::Excluidos ? QStringLiteral("H.data") : QStringLiteral("NULL"),
                               pagina_ == Pagina::Excluidos ? QStringLiteral("H.motivo") : QStringLiteral("NULL"), k)
                  + q.from + q.where;
    if (key) {
        sql += ascending ? QStringLiteral(" AND (%1 > ? OR (%1 = ? AND %2 > ?))").arg(n, k)
                         : QStringLiteral(" AND (%1 < ? OR (%1 = ? AND %2 < ?))").arg(n, k);
        q.values << key->first << key->first << key->second;
    }
    sql += ascending ? QStringLiteral(" ORDER BY %1 ASC, %2 ASC").arg(n, k)
                     : QStringLiteral(" ORDER BY %1 DESC, %2 DESC").arg(n, k);
    sql += QStringLiteral(" LIMIT ?");
    q.values << limit;
    if (!key) {
        sql += QStringLiteral(" OFFSET ?");
        q.values << offset;
    }
    db::Query r = db::exec(db, sql, q.values);
    int row = startRow;
    while (r.next()) {
        if (row < 0 || row >= count_)
            break;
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
        rows_.insert(row, l);
        row += ascending ? -1 : 1;
    }
}

void Historico::fetch(QSqlDatabase db, const Session& s, int first, int last)
{
    if (!allowed(s, Area::CashBook))
        return;
    first = std::max(first, 0);
    last = std::min(last, count_ - 1);
    for (int r = first; r <= last; ++r) {
        if (rows_.contains(r))
            continue;
        if (const LinhaHistorico* above = at(r - 1)) {
            read(db, s, std::make_pair(above->numero, above->chave), false, 0, pageSize_, r);
        } else {
            // A held row below within a page: read upwards from it.
            int below = -1;
            for (int j = r + 1; j <= std::min(count_ - 1, r + pageSize_); ++j)
                if (rows_.contains(j)) {
                    below = j;
                    break;
                }
            if (below >= 0) {
                const LinhaHistorico& b = rows_[below];
                read(db, s, std::make_pair(b.numero, b.chave), true, 0, below - std::max(0, below - pageSize_),
                     below - 1);
            } else {
                read(db, s, std::nullopt, false, r, pageSize_, r);
            }
        }
        // Rows that vanished meanwhile leave holes; never read the same one twice.
        if (!rows_.contains(r))
            break;
    }
}

int Historico::locate(QSqlDatabase db, const Session& s, const QString& text)
{
    const QString t = text.trimmed();
    static const QRegularExpression digits(QStringLiteral("^\\d+$"));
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
    db::Query found = db::exec(db,
                               QStringLiteral("SELECT %1, %2 ").arg(n, k) + q.from + q.where + QStringLiteral(" AND (")
                                   + within + QStringLiteral(") ORDER BY %1 DESC, %2 DESC LIMIT 1").arg(n, k),
                               q.values);
    if (!found.next())
        return -1;
    const qint64 numero = found.value(0).toLongLong();
    const qint64 chave = found.value(1).toLongLong();
    for (auto it = rows_.constBegin(); it != rows_.constEnd(); ++it)
        if (it->numero == numero && it->chave == chave)
            return it.key();
    Sql c = base(s);
    c.values << numero << numero << chave;
    const int row = db::scalar(db,
                               QStringLiteral("SELECT COUNT(*) ") + c.from + c.where
                                   + QStringLiteral(" AND (%1 > ? OR (%1 = ? AND %2 > ?))").arg(n, k),
                               c.values)
                        .toInt();
    if (row >= count_)
        count_ = row + 1;  // written since the count was read
    // The page from the receipt found on; the rows above it come by a seek
    // upwards when the grid shows them.
    read(db, s, std::make_pair(numero, chave + 1), false, 0, pageSize_, row);
    return rows_.contains(row) ? row : -1;
}

}  // namespace qv::recibos
