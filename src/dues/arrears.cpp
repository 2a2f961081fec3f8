/*
 * Answers the dues-arrears questions straight from DADOS and FINANCEIRO, working in a month index
 * (year * 12 + month - 1) so spans and counts become integer arithmetic. loadArrears computes each
 * active member's owed count in SQL and filters it with HAVING. owedMonths instead fetches each
 * member's first month and packed paid months and lists the unpaid ones in C++. The TDM overloads
 * check the session's dues permission and take the union code from the session. They then delegate
 * with today's date, and loadArrears also passes the configured "social" value.
 */
#include "dues/arrears.h"

#include <QHash>
#include <QSet>

#include "app/datamodule.h"
#include "app/session.h"
#include "db/database.h"

namespace qv::dues {

namespace {

// The month the member's dues start, as ePraTer takes it, as ano * 12 +
// mes - 1; NULL when neither date is usable.
QString sinceIndexSql(const QString& d)
{
    // The joining date wins over the registration date, and dates before 1900 count as unusable.
    // The CASE has no ELSE, so a member with neither date gets NULL, which both callers treat as
    // owing nothing.
    return QStringLiteral("(CASE WHEN %1.associacao IS NOT NULL AND %1.associacao >= '1900-01-01' "
                          "THEN YEAR(%1.associacao) * 12 + MONTH(%1.associacao) - 1 "
                          "WHEN %1.cadastro IS NOT NULL AND %1.cadastro >= '1900-01-01' "
                          "THEN YEAR(%1.cadastro) * 12 + MONTH(%1.cadastro) - 1 END)")
        .arg(d);
}

// March 2025 gives 2025 * 12 + 2 = 24302, the same scale sinceIndexSql produces.
int monthIndex(const QDate& d) { return d.year() * 12 + d.month() - 1; }

}  // namespace

QString memberTypeName(int tipoSocio)
{
    // Any value other than 1 or 2, including 0, is shown as "Balcão".
    switch (tipoSocio) {
    case 1: return QStringLiteral("Convênio");
    case 2: return QStringLiteral("Assalariado");
    default: return QStringLiteral("Balcão");
    }
}

QVector<ArrearsRow> loadArrears(QSqlDatabase db, const QString& codStr, Money social, const ArrearsFilter& f,
                                const QDate& today)
{
    // Today in March 2025 and joined in January 2025 gives 24302 - 24300 + 1 = 3 months due. One
    // live row for January leaves owed 2. A NULL start gives 0 due, and its BETWEEN matches no
    // rows, so owed is 0 and HAVING drops the member.
    const int now = monthIndex(today);
    // Months due less the live months paid inside that span; the member's
    // dues index answers the count without reading the rows.
    const QString since = sinceIndexSql(QStringLiteral("D"));
    // A member has at most one live row a month (the payment refuses a
    // second), so counting rows counts months; HAVING filters on the count
    // computed once per member.
    QString sql = QStringLiteral(
        "SELECT D.id, D.nome, D.matricula, D.cpf, D.endereco, D.localidade, D.cidade, D.fone, D.tipoSocio, "
        "D.perdesc, "
        "GREATEST(COALESCE(? - %1 + 1, 0), 0) - (SELECT COUNT(*) FROM FINANCEIRO F "
        "WHERE F.idSocio = D.id AND F.deletado = 0 AND F.ano * 12 + F.mes - 1 BETWEEN %1 AND ?) owed "
        "FROM DADOS D WHERE D.cod = ? AND D.status = 'A'")
                      .arg(since);
    // Placeholders bind in text order: now in GREATEST, now as the BETWEEN upper bound, then the
    // union code. The optional filters and the minimum follow in the order they are appended.
    QVariantList v{now, now, codStr};
    if (!f.localidade.isEmpty()) {
        sql += QStringLiteral(" AND D.localidade = ?");
        v << f.localidade;
    }
    if (f.tipoSocio >= 0) {
        sql += QStringLiteral(" AND D.tipoSocio = ?");
        v << f.tipoSocio;
    }
    sql += QStringLiteral(" HAVING owed >= ? ORDER BY D.nome, D.id");
    // A minimum below 1 is raised to 1, so members owing nothing never appear.
    v << std::max(1, f.minMonths);
    QVector<ArrearsRow> out;
    db::Query q = db::exec(db, sql, v);
    while (q.next()) {
        ArrearsRow r;
        r.idSocio = q.value(0).toInt();
        r.nome = q.value(1).toString();
        r.matricula = q.value(2).toString();
        r.cpf = q.value(3).toString();
        r.endereco = q.value(4).toString();
        r.localidade = q.value(5).toString();
        r.cidade = q.value(6).toString();
        r.fone = q.value(7).toString();
        r.tipoSocio = q.value(8).toInt();
        r.mensal = monthlyValue(social, q.value(9).toString());
        r.owed = q.value(10).toInt();
        out.push_back(r);
    }
    return out;
}

QVector<ArrearsRow> loadArrears(TDM& dm, const ArrearsFilter& f)
{
    // A session without the dues area gets an empty list, indistinguishable from a union with no
    // arrears.
    if (!allowed(dm.session, Area::Dues))
        return {};
    return loadArrears(dm.db(), dm.session.codStr, Money::fromSql(dm.config.value(QStringLiteral("social"))), f);
}

std::optional<QVector<QVector<YearMonth>>> owedMonths(TDM& dm, const QVector<int>& ids)
{
    if (!allowed(dm.session, Area::Dues))
        return std::nullopt;
    return owedMonths(dm.db(), dm.session.codStr, ids);
}

QVector<QVector<YearMonth>> owedMonths(QSqlDatabase db, const QString& codStr, const QVector<int>& ids,
                                       const QDate& today)
{
    // One list per requested id, pre-sized so a member not found, of another union or without a
    // start month keeps an empty list at his position.
    QVector<QVector<YearMonth>> out(ids.size());
    if (ids.isEmpty())
        return out;
    QString in;
    QVariantList v{codStr};
    for (int id : ids) {
        in += in.isEmpty() ? QStringLiteral("?") : QStringLiteral(", ?");
        v << id;
    }
    // One row per member: his first month and his live months, packed.
    db::Query q = db::exec(db,
                           QStringLiteral("SELECT D.id, %1, (SELECT GROUP_CONCAT(F.ano * 12 + F.mes - 1) "
                                          "FROM FINANCEIRO F WHERE F.idSocio = D.id AND F.deletado = 0) "
                                          "FROM DADOS D WHERE D.cod = ? AND D.id IN (%2)")
                               .arg(sinceIndexSql(QStringLiteral("D")), in),
                           v);
    // Maps each id to its position in the request. A duplicated id keeps only its last position,
    // so earlier copies stay empty.
    QHash<int, int> at;
    for (int i = 0; i < ids.size(); ++i)
        at.insert(ids[i], i);
    const int now = monthIndex(today);
    while (q.next()) {
        const auto it = at.constFind(q.value(0).toInt());
        if (it == at.constEnd() || q.value(1).isNull())
            continue;
        QSet<int> paid;
        for (const QString& p : q.value(2).toString().split(QLatin1Char(','), Qt::SkipEmptyParts))
            paid.insert(p.toInt());
        QVector<YearMonth>& months = out[*it];
        // Walks every month from the start to now and keeps those absent from the paid set. Index
        // 24302 becomes year 24302 / 12 = 2025, month 24302 % 12 + 1 = 3.
        for (int m = q.value(1).toInt(); m <= now; ++m)
            if (!paid.contains(m))
                months.push_back({m / 12, m % 12 + 1});
    }
    return out;
}

QStringList arrearsLocalities(TDM& dm)
{
    QStringList out;
    if (!allowed(dm.session, Area::Dues))
        return out;
    db::Query q = db::exec(dm.db(),
                           QStringLiteral("SELECT DISTINCT localidade FROM DADOS WHERE cod = ? AND status = 'A' "
                                          "AND localidade <> '' ORDER BY 1"),
                           {dm.session.codStr});
    while (q.next())
        out << q.value(0).toString();
    return out;
}

}  // namespace qv::dues
