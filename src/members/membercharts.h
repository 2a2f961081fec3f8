#pragma once
// The charts of the union's active members: by sex, by age band and by
// main activity, each a list of labelled counts in the order drawn.

#include <QList>
#include <QSqlDatabase>
#include <QString>

#include "app/session.h"

namespace qv::members {

// "Opções" of the charts page.
enum class ChartKind { Sexo, FaixaEtaria, Atividade };
inline constexpr int kChartKinds = 3;
// "Homens | Mulheres", "Por faixa etária (idade)", "Por Atividade".
QString chartOption(ChartKind k);
// "Homens X Mulheres", "Faixa Etária", "Atividade Principal".
QString chartTitle(ChartKind k);

struct ChartPoint {
    QString leg;  // the label drawn
    int tot = 0;
};

// Counts of the union's active members (only those in good standing with
// `somenteAdimplentes`). Ages are whole years as the general list counts
// them; members without a birth date are left out of the age bands, and
// members whose sex or main activity is none of the known codes out of
// those charts. Bands and codes nobody holds are left out. Throws
// db::DbError.
QList<ChartPoint> loadChart(QSqlDatabase db, const Session& s, ChartKind k, bool somenteAdimplentes);

}  // namespace qv::members
