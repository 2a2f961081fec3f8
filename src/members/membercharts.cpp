#include "members/membercharts.h"

#include "db/database.h"

namespace qv::members {

QString chartOption(ChartKind k)
{
    static const char* const c[kChartKinds] = {"Homens | Mulheres", "Por faixa etária (idade)", "Por Atividade"};
    return QString::fromUtf8(c[int(k)]);
}

QString chartTitle(ChartKind k)
{
    static const char* const c[kChartKinds] = {"Homens X Mulheres", "Faixa Etária", "Atividade Principal"};
    return QString::fromUtf8(c[int(k)]);
}

QList<ChartPoint> loadChart(QSqlDatabase db, const Session& s, ChartKind k, bool somenteAdimplentes)
{
    // The label of each group, and the value it is grouped and ordered by.
    QString leg, key, only;
    switch (k) {
    case ChartKind::Sexo:
        leg = QStringLiteral("CASE D.sexo WHEN 0 THEN 'HOMEM' ELSE 'MULHER' END");
        key = QStringLiteral("D.sexo");
        only = QStringLiteral(" AND D.sexo IN (0, 1)");
        break;
    case ChartKind::FaixaEtaria:
        // Whole years, as the list's age filter counts them, so that a band
        // and the same range typed on the list give the same members. The
        // stored empty date (1899-12-30) is no birth date.
        key = QStringLiteral(
            "CASE WHEN TIMESTAMPDIFF(YEAR, D.nascimento, CURDATE()) <= 18 THEN 0 "
            "WHEN TIMESTAMPDIFF(YEAR, D.nascimento, CURDATE()) <= 25 THEN 1 "
            "WHEN TIMESTAMPDIFF(YEAR, D.nascimento, CURDATE()) <= 35 THEN 2 "
            "WHEN TIMESTAMPDIFF(YEAR, D.nascimento, CURDATE()) <= 55 THEN 3 "
            "WHEN TIMESTAMPDIFF(YEAR, D.nascimento, CURDATE()) <= 80 THEN 4 ELSE 5 END");
        leg = QStringLiteral("ELT(%1 + 1, ' ate 18', '19 ate 25', '26 ate 35', '36 ate 55', '56 ate 80', "
                             "'maior que 81')")
                  .arg(key);
        only = QStringLiteral(" AND D.nascimento >= '1900-01-01'");
        break;
    case ChartKind::Atividade:
        leg = QStringLiteral("ELT(D.atividade + 1, 'Assalariado', 'Aposentado', 'Prop. Rural', 'Econ. Familiar', "
                             "'Arrendatário', 'OUTROS')");
        key = QStringLiteral("D.atividade");
        only = QStringLiteral(" AND D.atividade BETWEEN 0 AND 5");
        break;
    }
    const QString sql = QStringLiteral("SELECT %1 AS k, MIN(%2) AS leg, COUNT(*) AS tot FROM DADOS D "
                                       "WHERE D.cod = ? AND D.status = 'A'%3%4 GROUP BY k ORDER BY k")
                            .arg(key, leg, only,
                                 somenteAdimplentes ? QStringLiteral(" AND D.inadimplente = 1") : QString());
    db::Query q = db::exec(db, sql, {s.codStr});
    QList<ChartPoint> out;
    while (q.next())
        out.append({q.value(1).toString(), q.value(2).toInt()});
    return out;
}

}  // namespace qv::members
