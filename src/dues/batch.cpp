/*
 * Builds and runs dues batches. loadBatch turns a BatchChoice into one BatchLine per active
 * member, splitting the sorted, de-duplicated months into paid and toPay. runBatch takes those
 * lines and rejects the whole batch up front on any failed precondition. It then groups each
 * member's toPay into receipts and sends each through registerPayment, recording per-member items
 * and printable receipts. The step callback can stop the run between members. The month helpers
 * share the year * 12 + month - 1 index, and receiptsOf and monthRanges expect months in ascending
 * order.
 */
#include "dues/batch.h"

#include <QSet>

#include "app/datamodule.h"
#include "app/session.h"
#include "cashbook/caixa.h"
#include "db/database.h"

namespace qv::dues {

namespace {

const char* const kShort[12] = {"Jan", "Fev", "Mar", "Abr", "Mai", "Jun", "Jul", "Ago", "Set", "Out", "Nov", "Dez"};

int indexOf(const YearMonth& m) { return m.first * 12 + m.second - 1; }

QString shortName(const YearMonth& m)
{
    return QString::fromLatin1(kShort[m.second - 1]) + QLatin1Char('/') + QString::number(m.first);
}

// "(?, ?), (?, ?)" with the months appended to `v`.
QString monthList(const QVector<YearMonth>& months, QVariantList& v)
{
    QString s;
    for (const YearMonth& m : months) {
        s += s.isEmpty() ? QStringLiteral("(?, ?)") : QStringLiteral(", (?, ?)");
        v << m.first << m.second;
    }
    return s;
}

// The payments one member's months make: one receipt per year month by
// month, or one per run of consecutive months when the union pays by
// interval.
QVector<QVector<YearMonth>> receiptsOf(const QVector<YearMonth>& toPay, bool interval)
{
    QVector<QVector<YearMonth>> out;
    for (const YearMonth& m : toPay) {
        // With toPay Nov/2024, Dec/2024, Jan/2025, grouping by year gives two receipts (Nov–Dec,
        // then Jan). By interval, consecutive indexes 24298, 24299, 24300 form one. A gap such as
        // Nov then Jan splits an interval receipt.
        const bool joins = !out.isEmpty()
            && (interval ? indexOf(out.last().last()) + 1 == indexOf(m) : out.last().last().first == m.first);
        if (joins)
            out.last().push_back(m);
        else
            out.push_back({m});
    }
    return out;
}

}  // namespace

QVector<YearMonth> monthsBetween(int anoIni, int mesIni, int anoFim, int mesFim)
{
    QVector<YearMonth> out;
    // Month numbers outside 1..12 yield an empty list instead of a misplaced span.
    if (mesIni < 1 || mesIni > 12 || mesFim < 1 || mesFim > 12)
        return out;
    for (int i = anoIni * 12 + mesIni - 1; i <= anoFim * 12 + mesFim - 1; ++i)
        out.push_back({i / 12, i % 12 + 1});
    return out;
}

QString monthRanges(const QVector<YearMonth>& months)
{
    QStringList parts;
    // Extends j while the next month's index is one more. Mar, Apr, May and Aug 2025 give
    // "Mar/2025 a Mai/2025, Ago/2025"; out-of-order input just produces more, shorter parts.
    for (int i = 0; i < months.size();) {
        int j = i;
        while (j + 1 < months.size() && indexOf(months[j + 1]) == indexOf(months[j]) + 1)
            ++j;
        parts << (i == j ? shortName(months[i]) : shortName(months[i]) + QStringLiteral(" a ") + shortName(months[j]));
        i = j + 1;
    }
    return parts.join(QStringLiteral(", "));
}

QVector<BatchLine> loadBatch(TDM& dm, const BatchChoice& c)
{
    QVector<BatchLine> out;
    if (!allowed(dm.session, Area::Dues) || c.months.isEmpty())
        return out;
    // Returns early for an empty Chosen list instead of appending an "IN ()" with no placeholders.
    if (c.pick == BatchPick::Chosen && c.ids.isEmpty())
        return out;
    // Sorting and removing duplicates makes each line's paid and toPay ascending and unique, which
    // receiptsOf relies on.
    QVector<YearMonth> months = c.months;
    std::sort(months.begin(), months.end());
    months.erase(std::unique(months.begin(), months.end()), months.end());

    QVariantList v;
    const QString in = monthList(months, v);
    // Paid months come back packed as year * 100 + month, for example 202503 for March 2025, and
    // are matched the same way below.
    QString sql = QStringLiteral("SELECT D.id, D.nome, D.matricula, D.cpf, D.perdesc, D.tipoSocio, "
                                 "(SELECT GROUP_CONCAT(F.ano * 100 + F.mes) FROM FINANCEIRO F "
                                 "WHERE F.idSocio = D.id AND F.deletado = 0 AND (F.ano, F.mes) IN (%1)) "
                                 "FROM DADOS D WHERE D.cod = ? AND D.status = 'A'")
                      .arg(in);
    // The month pairs are bound first because the subquery precedes the WHERE clause. The union
    // code comes next, then the pick's own values.
    v << dm.session.codStr;
    switch (c.pick) {
    case BatchPick::Chosen: {
        QString ids;
        for (int id : c.ids) {
            ids += ids.isEmpty() ? QStringLiteral("?") : QStringLiteral(", ?");
            v << id;
        }
        sql += QStringLiteral(" AND D.id IN (%1)").arg(ids);
        break;
    }
    case BatchPick::Tipo:
        sql += QStringLiteral(" AND D.tipoSocio = ?");
        v << c.tipoSocio;
        break;
    case BatchPick::Municipio:
        sql += QStringLiteral(" AND D.cidade = ?");
        v << c.valor;
        break;
    case BatchPick::Localidade:
        sql += QStringLiteral(" AND D.localidade = ?");
        v << c.valor;
        break;
    case BatchPick::EmAtraso:
        // Appends the months a second time for this subquery. Since a member has at most one live
        // row a month, fewer rows than chosen months means at least one is unpaid.
        sql += QStringLiteral(" AND (SELECT COUNT(*) FROM FINANCEIRO F WHERE F.idSocio = D.id AND F.deletado = 0 "
                              "AND (F.ano, F.mes) IN (%1)) < ?")
                   .arg(monthList(months, v));
        v << int(months.size());
        break;
    }
    sql += QStringLiteral(" ORDER BY D.nome, D.id");

    const Money social = Money::fromSql(dm.config.value(QStringLiteral("social")));
    db::Query q = db::exec(dm.db(), sql, v);
    while (q.next()) {
        BatchLine l;
        l.idSocio = q.value(0).toInt();
        l.nome = q.value(1).toString();
        l.matricula = q.value(2).toString();
        l.cpf = q.value(3).toString();
        l.mensal = monthlyValue(social, q.value(4).toString());
        l.tipoSocio = q.value(5).toInt();
        QSet<int> paid;
        for (const QString& p : q.value(6).toString().split(QLatin1Char(','), Qt::SkipEmptyParts))
            paid.insert(p.toInt());
        for (const YearMonth& m : months)
            (paid.contains(m.first * 100 + m.second) ? l.paid : l.toPay).push_back(m);
        out.push_back(l);
    }
    return out;
}

BatchPlaces batchPlaces(TDM& dm)
{
    BatchPlaces p;
    if (!allowed(dm.session, Area::Dues))
        return p;
    // Tags municipalities 0 and localities 1 so one UNION fills both lists. ORDER BY 1, 2 gives
    // each list in alphabetical order, and UNION drops repeats.
    db::Query q = db::exec(dm.db(),
                           QStringLiteral("SELECT DISTINCT 0, cidade FROM DADOS WHERE cod = ? AND status = 'A' "
                                          "AND cidade <> '' "
                                          "UNION SELECT DISTINCT 1, localidade FROM DADOS WHERE cod = ? "
                                          "AND status = 'A' AND localidade <> '' ORDER BY 1, 2"),
                           {dm.session.codStr, dm.session.codStr});
    while (q.next())
        (q.value(0).toInt() == 0 ? p.municipios : p.localidades) << q.value(1).toString();
    return p;
}

int BatchResult::count(BatchItem::State s) const
{
    return int(std::count_if(items.begin(), items.end(), [s](const BatchItem& i) { return i.state == s; }));
}

QString BatchResult::summary() const
{
    QString s = QStringLiteral("Pagos: %1 - Ignorados (meses já pagos): %2 - Recusados: %3")
                    .arg(count(BatchItem::State::Paid))
                    .arg(count(BatchItem::State::Skipped))
                    .arg(count(BatchItem::State::Refused));
    // The pending count appears only when a stopped batch left members unprocessed.
    if (const int left = count(BatchItem::State::Pending))
        s += QStringLiteral(" - Não processados: %1").arg(left);
    for (const BatchItem& i : items)
        if (i.state == BatchItem::State::Refused)
            s += QStringLiteral("\n") + i.nome + QStringLiteral(": ") + i.reason;
    return s;
}

BatchResult runBatch(TDM& dm, const BatchInput& in, const BatchStep& step, QString* refusal)
{
    BatchResult r;
    // Every refusal returns the still-empty result, so no item, receipt or stop flag is reported.
    const auto refuse = [&](const QString& m) {
        if (refusal)
            *refusal = m;
        return r;
    };
    if (!allowed(dm.session, Area::Dues))
        return refuse(kNoTabPermission);
    if (in.lines.isEmpty())
        return refuse(kBatchNoMembers);
    // The "PagManual" setting decides whether receipts group by run of consecutive months or by
    // year.
    const bool interval = dm.config.value(QStringLiteral("PagManual")).toBool();
    // Each payment would ask to store the value as the default: the
    // question belongs to a single payment, not to every member of a batch.
    if (Money::fromSql(dm.config.value(QStringLiteral("social"))).isZero())
        return refuse(kSocialZero);
    if (in.tipoPag == 1 && in.conta <= 0)
        return refuse(kNeedAccount);
    if (auto bad = caixa::checkMovementDate(in.date))
        return refuse(*bad);
    // One member over 36 months refuses the whole batch before any payment is made.
    for (const BatchLine& l : in.lines)
        if (l.toPay.size() > kBatchMonthsMax)
            return refuse(kBatchTooManyMonths);

    // Every item starts Pending, so members not reached after a stop are counted as not processed.
    for (const BatchLine& l : in.lines) {
        BatchItem item;
        item.idSocio = l.idSocio;
        item.nome = l.nome;
        r.items.push_back(item);
    }
    for (int i = 0; i < in.lines.size(); ++i) {
        const BatchLine& l = in.lines[i];
        BatchItem& item = r.items[i];
        if (l.toPay.isEmpty()) {
            item.state = BatchItem::State::Skipped;
        } else {
            for (const QVector<YearMonth>& months : receiptsOf(l.toPay, interval)) {
                PaymentInput p;
                p.idSocio = l.idSocio;
                p.interval = interval;
                // A by-year group lies in one year, so ano is the year of every month in it. An
                // interval group may cross years, which anoIni/mesIni and anoFim/mesFim carry.
                p.ano = months.first().first;
                for (const YearMonth& m : months)
                    p.months.push_back(m.second);
                p.anoIni = months.first().first;
                p.mesIni = months.first().second;
                p.anoFim = months.last().first;
                p.mesFim = months.last().second;
                p.monthly = l.mensal;
                // For example, three months at a monthly value of 50 give a total of 150.
                p.total = l.mensal * months.size();
                p.date = in.date;
                p.tipoPag = in.tipoPag;
                p.conta = in.conta;
                p.copies = in.copies;
                p.atualizaSaldoCaixa = in.atualizaSaldoCaixa;
                Outcome out;
                try {
                    out = registerPayment(dm, p);
                } catch (const db::DbError& e) {
                    // A database error becomes the outcome's message and is treated like any
                    // refusal below.
                    out.message = failureMessage(e);
                }
                if (!out.ok) {
                    // A cancelled payment with the connection given up stops the whole batch,
                    // skipping the step callback.
                    if (out.cancelled && dm.connectionGivenUp()) {
                        r.stopped = true;
                        break;
                    }
                    // Stops this member's remaining receipts. Receipts already registered for him
                    // keep their numbers in recibos, though his state becomes Refused.
                    item.state = BatchItem::State::Refused;
                    item.reason = out.message.isEmpty() ? kWriteFailed : out.message;
                    break;
                }
                item.state = BatchItem::State::Paid;
                item.recibos.push_back(out.receipt.recibo);
                // Only receipts with copies to print are queued. Otherwise a message from the
                // payment is kept as the item's reason.
                if (out.receipt.copies > 0)
                    r.receipts.push_back(out.receipt);
                else if (!out.message.isEmpty())
                    item.reason = out.message;
            }
        }
        if (r.stopped)
            break;
        if (step && !step(i + 1, int(in.lines.size()), item)) {
            // Returning false after the last member ends the loop without marking the batch
            // stopped.
            r.stopped = i + 1 < in.lines.size();
            break;
        }
    }
    return r;
}

}  // namespace qv::dues
