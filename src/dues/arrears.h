#pragma once
// Members in arrears by the months they owe: every month from the month
// they joined (the registration's when no joining date was given, as the
// good-standing rule counts) up to the current month that has no live dues
// row. The amount owed is those months at the union's current monthly
// value with the member's own discount.

#include <QDate>
#include <QSqlDatabase>
#include <QString>
#include <QVector>
#include <optional>

#include "db/money.h"
#include "dues/batch.h"

namespace qv {
class TDM;
}

namespace qv::dues {

struct ArrearsFilter {
    int minMonths = 3;       // at least this many months owed (1 or more)
    QString localidade;      // empty: every locality
    int tipoSocio = -1;      // -1: every type
};

struct ArrearsRow {
    int idSocio = 0;
    QString nome, matricula, cpf, endereco, localidade, cidade, fone;
    int tipoSocio = 0;
    Money mensal;            // monthly value with his discount
    int owed = 0;            // months owed
    Money total() const { return mensal * owed; }
};

// The union's active members owing at least filter.minMonths months as of
// `today`, by name, in one statement.
QVector<ArrearsRow> loadArrears(QSqlDatabase db, const QString& codStr, Money social, const ArrearsFilter& f,
                                const QDate& today = QDate::currentDate());
QVector<ArrearsRow> loadArrears(TDM& dm, const ArrearsFilter& f);

// The months each of the members owes as of `today`, for the charge
// letters, in one statement (their live months), in the order given.
QVector<QVector<YearMonth>> owedMonths(QSqlDatabase db, const QString& codStr, const QVector<int>& ids,
                                       const QDate& today = QDate::currentDate());
// The same for the session's union; nothing (not even empty lists) for a
// user kept out of the dues area.
std::optional<QVector<QVector<YearMonth>>> owedMonths(TDM& dm, const QVector<int>& ids);

// The localities of the union's active members, for the filter.
QStringList arrearsLocalities(TDM& dm);

// "Balcão", "Convênio", "Assalariado".
QString memberTypeName(int tipoSocio);

}  // namespace qv::dues
