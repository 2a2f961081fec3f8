#pragma once
// The general list of the union's active members: the fields the operator
// ticks, narrowed by standing, birthday, a filter value and an age range,
// in the order chosen. The statement is put together from fixed pieces
// only; everything typed (the filter value, the ages) and the union code
// go as bound values.

#include <QDate>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <array>

#include "app/session.h"

namespace qv::members {

// The checklist "Campos a serem impressos", in its order. The first twelve
// are the list's columns, in the same order; "Assinatura" has no column.
enum class ListField {
    Nome, Matricula, CPF, Endereco, Localidade, Telefone, Nascimento, Associacao, Sexo, Atividade, Mensa, Email,
    Assinatura
};
inline constexpr int kListFields = 13;
inline constexpr int kListColumns = 12;
// "Nome", "Matrícula", ..., "Última mensalidade paga", "Email", "Assinatura".
QString fieldCaption(ListField f);
// The column's name as the spreadsheet heads it: `Nome`, `Matricula`,
// `CPF`, `Endereco`, `Localidade`, `Fone`, `Nascimento`, `Associacao`,
// `Sexo`, `Atividade`, `Mensa`, `email`.
QString columnName(ListField f);

// "Opções"
enum class ListOption { Geral, Inadimplentes, EmDia, Aniversariantes };
QString optionCaption(ListOption o);  // "Lista Geral", "Inadimplentes", "Em Dia", "Aniversariantes"
QString listTitle(ListOption o);      // "Lista Geral de Sócios", ...

// "Ordenar por..."
enum class ListOrder { Nome, Matricula, CPF, Localidade };
QString orderCaption(ListOrder o);

// "Filtros": the kind; None until one is chosen.
enum class FilterKind { None, Localidade, Endereco, Sexo, Atividade };
QString filterCaption(FilterKind k);  // "" for None

// The six activity texts of the reports, by code 0..5; -1 for any other text.
QString activityText(int code);
int activityCode(const QString& text);

struct ListOptions {
    std::array<bool, kListFields> fields{true};  // "Nome" only
    ListOption option = ListOption::Geral;
    bool doMes = false;  // "Aniversariantes": the whole month, not only today
    ListOrder order = ListOrder::Nome;
    FilterKind filter = FilterKind::None;
    QString filterValue;
    int idadeDe = 0;
    int idadeAte = 0;  // 0: no age filter

    bool ticked(ListField f) const { return fields[size_t(f)]; }
    void tick(ListField f, bool on = true);  // "Nome" stays ticked
    // The activity column is read when it is ticked or filtered on.
    bool withActivity() const { return ticked(ListField::Atividade) || filter == FilterKind::Atividade; }
    // Ticked items, "Nome" included.
    int tickedCount() const;
};

// One listed line: one member, or one member and one of his activities.
struct ListRow {
    QString nome, matricula, cpf, endereco, localidade, fone;
    QDate nascimento, associacao;
    QString sexo;       // "Masculino", "Feminino"
    QString atividade;  // the activity's report text; blank without one
    QString mensa;      // latest live month paid, "m/yyyy"; empty when none or not asked
    QString email;
    // The column's text as printed and exported (dates "dd/mm/yyyy").
    QString text(ListField f) const;
};

struct ListStatement {
    QString sql;
    QVariantList values;
};
// The statement for `o` in the union. Exposed for the tests and the
// benchmark; loadGeneralList runs it.
ListStatement listStatement(const QString& codStr, const ListOptions& o);

// Whether the list needs the union's standing refreshed before it is read.
inline bool refreshesStanding(ListOption o)
{
    return o == ListOption::Inadimplentes || o == ListOption::EmDia;
}

// Reads the list. "Inadimplentes" and "Em Dia" first bring every member's
// standing flag up to date (`meses`: the union's grace months). Throws
// db::DbError.
QList<ListRow> loadGeneralList(QSqlDatabase db, const Session& s, int meses, const ListOptions& o);

// The values offered for a filter kind, sorted: the union's distinct
// non-empty localities or addresses, the two sexes, or the activity texts
// its members hold. Empty for None. Throws db::DbError.
QStringList filterValues(QSqlDatabase db, const Session& s, FilterKind k);

}  // namespace qv::members
