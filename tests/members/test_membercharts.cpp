// The member charts' counts against the real server.

#include <QDate>
#include <gtest/gtest.h>
#include <ostream>

#include "db/dates.h"
#include "members/membercharts.h"
#include "support/testdb.h"

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

using namespace qv;
using namespace qv::members;

namespace {

const QString kU = QStringLiteral("2931");

QString counts(const QList<ChartPoint>& points)
{
    QStringList out;
    for (const ChartPoint& p : points)
        out << QStringLiteral("%1=%2").arg(p.leg).arg(p.tot);
    return out.join(u'|');
}

int member(const QString& nome, int sexo, const QDate& nascimento, int atividade, int adimplente)
{
    const int id = test::addMember(kU, nome);
    test::adminExec(QStringLiteral("UPDATE DADOS SET sexo = ?, nascimento = ?, atividade = ?, inadimplente = ? "
                                   "WHERE id = ?"),
                    {sexo, nascimento.isValid() ? dates::toSql(nascimento) : QVariant(), atividade, adimplente, id});
    return id;
}

TEST(MemberCharts, AgeBandsSexAndActivity)
{
    test::makeUnion(kU);
    const QDate t = test::adminScalar(QStringLiteral("SELECT CURDATE()")).toDate();
    // One member at each edge of the bands, each born a day more than his
    // age in years ago; sexes alternate and main activities run 1, 2, ... 5, 0, 1 ...
    const QList<int> ages = {18, 19, 25, 26, 35, 36, 55, 56, 80, 81};
    for (int i = 0; i < ages.size(); ++i)
        member(QStringLiteral("IDADE %1").arg(ages[i]), i % 2, t.addDays(-1).addYears(-ages[i]), (i + 1) % 6, 1);
    // The day before his 26th birthday he is still 25.
    member(QStringLiteral("VESPERA"), 0, t.addDays(1).addYears(-26), 0, 0);
    // No birth date: neither NULL nor the stored empty date has an age.
    member(QStringLiteral("SEM DATA"), 1, QDate(), 5, 1);
    member(QStringLiteral("DATA VAZIA"), 1, dates::kEmpty, 5, 1);
    const int removed = member(QStringLiteral("REMOVIDO"), 0, t.addYears(-30), 0, 1);
    test::adminExec(QStringLiteral("UPDATE DADOS SET status = 'X' WHERE id = ?"), {removed});

    Session s;
    s.codStr = kU;
    QSqlDatabase db = test::appDb(QStringLiteral("charts"));

    struct Case {
        ChartKind kind;
        bool somenteAdimplentes;
        const char* expected;
    };
    const Case cases[] = {
        {ChartKind::FaixaEtaria, false,
         " ate 18=1|19 ate 25=3|26 ate 35=2|36 ate 55=2|56 ate 80=2|maior que 81=1"},
        {ChartKind::FaixaEtaria, true, " ate 18=1|19 ate 25=2|26 ate 35=2|36 ate 55=2|56 ate 80=2|maior que 81=1"},
        // Sexes: 18, 25, 35, 55, 80 and VESPERA men; the rest women.
        {ChartKind::Sexo, false, "HOMEM=6|MULHER=7"},
        {ChartKind::Sexo, true, "HOMEM=5|MULHER=7"},
        // VESPERA's main activity is 0, the undated two's 5.
        {ChartKind::Atividade, false,
         "Assalariado=2|Aposentado=2|Prop. Rural=2|Econ. Familiar=2|Arrendatário=2|OUTROS=3"},
        {ChartKind::Atividade, true,
         "Assalariado=1|Aposentado=2|Prop. Rural=2|Econ. Familiar=2|Arrendatário=2|OUTROS=3"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(counts(loadChart(db, s, c.kind, c.somenteAdimplentes)), QString::fromUtf8(c.expected))
            << qPrintable(chartTitle(c.kind)) << (c.somenteAdimplentes ? " (adimplentes)" : "");
}

}  // namespace
