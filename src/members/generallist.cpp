/*
 * Builds and reads the general list of one union's active members. Caption tables turn the enums
 * into the screen's texts. listStatement assembles one SELECT from fixed pieces according to a
 * ListOptions, and loadGeneralList runs it and maps each result row into a ListRow by column
 * position. Bound values are appended in the same order their placeholders are written, so a new
 * condition must add its value at the point its '?' goes into the text. filterValues feeds the
 * filter's choices with the same activity texts the list prints, since both use activityCase.
 */
#include "members/generallist.h"

#include <algorithm>

#include "db/database.h"
#include "db/dates.h"
#include "dues/standing.h"

namespace qv::members {

// Indexed by the enum's value, so the array must keep ListField's order; all thirteen fields,
// Assinatura included, have a caption.
QString fieldCaption(ListField f)
{
    static const char* const k[kListFields] = {
        "Nome", "Matrícula", "CPF", "Endereço", "Localidade", "Telefone", "Data Nascimento", "Data Associação",
        "Sexo", "Atividade", "Última mensalidade paga", "Email", "Assinatura"};
    return QString::fromUtf8(k[int(f)]);
}

// Only the first twelve fields are columns; Assinatura (value 12) falls past the array and yields
// an empty text.
QString columnName(ListField f)
{
    static const char* const k[kListColumns] = {"Nome", "Matricula", "CPF", "Endereco", "Localidade", "Fone",
                                                "Nascimento", "Associacao", "Sexo", "Atividade", "Mensa", "email"};
    return int(f) < kListColumns ? QString::fromLatin1(k[int(f)]) : QString();
}

// Indexed by ListOption, so the four texts follow the enum's order; listTitle and orderCaption
// below rely on their enum's order in the same way.
QString optionCaption(ListOption o)
{
    static const char* const k[] = {"Lista Geral", "Inadimplentes", "Em Dia", "Aniversariantes"};
    return QString::fromUtf8(k[int(o)]);
}

QString listTitle(ListOption o)
{
    static const char* const k[] = {"Lista Geral de Sócios", "Lista de Sócios Inadimplentes",
                                    "Lista de Sócios Em Dia", "Lista de Sócios Aniversariantes"};
    return QString::fromUtf8(k[int(o)]);
}

QString orderCaption(ListOrder o)
{
    static const char* const k[] = {"Nome", "Matrícula", "CPF", "Localidade"};
    return QString::fromUtf8(k[int(o)]);
}

QString filterCaption(FilterKind k)
{
    // Index 0 is FilterKind::None, hence the empty caption.
    static const char* const c[] = {"", "Localidade", "Endereço", "Sexo", "Atividade"};
    return QString::fromUtf8(c[int(k)]);
}

namespace {

// The position is the activity code stored in Atividades.Atividade, so reordering changes the text
// every stored code maps to.
const char* const kActivities[6] = {"ASSALARIADO(A)",
                                    "APOSENTADO(A)",
                                    "PROPRIETÁRIO(A) RURAL",
                                    "REGIME ECONOMIA FAMILIAR",
                                    "PARCEIRO(A), ARRENDATÁRIO(A), POSSEIRO(A)",
                                    "OUTROS"};

// The activity texts as the server writes them, from a code column.
QString activityCase(const QString& column)
{
    // Gives e.g. "CASE At.Atividade WHEN 0 THEN 'ASSALARIADO(A)' ... WHEN 5 THEN 'OUTROS' END".
    // The texts are written into the SQL literally, so none may hold a quote. A code outside 0..5
    // matches no WHEN and yields NULL.
    QString sql = QStringLiteral("CASE %1").arg(column);
    for (int i = 0; i < 6; ++i)
        sql += QStringLiteral(" WHEN %1 THEN '%2'").arg(i).arg(QString::fromUtf8(kActivities[i]));
    return sql + QStringLiteral(" END");
}

// A birth date really given: the stored empty date (1899-12-30) is none,
// and would otherwise make its holders 127 years old with a birthday on
// 30 December.
const QString kBorn = QStringLiteral("D.nascimento >= '1900-01-01'");

}  // namespace

QString activityText(int code)
{
    // Any code outside 0..5, including the -1 from activityCode, gives an empty text.
    return code >= 0 && code < 6 ? QString::fromUtf8(kActivities[code]) : QString();
}

int activityCode(const QString& text)
{
    // The comparison ignores case and surrounding blanks, so " aposentado(a) " gives 1.
    for (int i = 0; i < 6; ++i)
        if (text.trimmed().compare(QString::fromUtf8(kActivities[i]), Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

void ListOptions::tick(ListField f, bool on)
{
    // Nome can never be unticked: passing off for it still stores true.
    fields[size_t(f)] = on || f == ListField::Nome;
}

int ListOptions::tickedCount() const
{
    // Counts every true entry of the thirteen, so a ticked Assinatura counts too.
    return int(std::count(fields.begin(), fields.end(), true));
}

QString ListRow::text(ListField f) const
{
    switch (f) {
    case ListField::Nome: return nome;
    case ListField::Matricula: return matricula;
    case ListField::CPF: return cpf;
    case ListField::Endereco: return endereco;
    case ListField::Localidade: return localidade;
    case ListField::Telefone: return fone;
    // Only the two dates need converting; every other field is already held as text.
    case ListField::Nascimento: return dates::toScreen(nascimento);
    case ListField::Associacao: return dates::toScreen(associacao);
    case ListField::Sexo: return sexo;
    case ListField::Atividade: return atividade;
    case ListField::Mensa: return mensa;
    case ListField::Email: return email;
    // Assinatura has no stored value, so it prints blank.
    case ListField::Assinatura: return QString();
    }
    // Reached only for a value outside the enum.
    return QString();
}

ListStatement listStatement(const QString& codStr, const ListOptions& o)
{
    ListStatement st;
    const bool activity = o.withActivity();
    const bool mensa = o.ticked(ListField::Mensa);
    QString& sql = st.sql;
    // The column order is fixed because loadGeneralList reads by position: the ten member columns
    // 0..9, Mensa at 10, Atividade at 11.
    sql = QStringLiteral(
        "SELECT D.nome, D.matricula, D.cpf, D.endereco, D.localidade, D.fone, D.nascimento, D.associacao, D.email, "
        "CASE D.sexo WHEN 0 THEN 'Masculino' WHEN 1 THEN 'Feminino' END AS Sexo, ");
    // The latest live month, as year*100+month: one walk down the member's
    // own index of his dues, newest first.
    sql += mensa ? QStringLiteral("(SELECT F.ano * 100 + F.mes FROM FINANCEIRO F WHERE F.idSocio = D.id "
                                  "AND F.deletado = 0 ORDER BY F.ano DESC, F.mes DESC LIMIT 1) AS Mensa, ")
                 : QStringLiteral("NULL AS Mensa, ");
    // Without the activity, a one-blank literal keeps the column count and positions unchanged.
    sql += activity ? activityCase(QStringLiteral("At.Atividade")) + QStringLiteral(" AS Atividade ")
                    : QStringLiteral("' ' AS Atividade ");
    sql += QStringLiteral("FROM DADOS D ");
    // The LEFT JOIN keeps members with no activity (Atividade NULL, read as empty text); a member
    // with several activities comes back once per activity.
    if (activity)
        sql += QStringLiteral("LEFT JOIN Atividades At ON At.id_Socio = D.id ");
    sql += QStringLiteral("WHERE D.cod = ? AND D.status = 'A'");
    // The union code is always the first bound value, matching this first placeholder.
    st.values << codStr;

    const QString value = o.filterValue.trimmed();
    // A blank filter value means no filter, whatever kind is chosen.
    if (!value.isEmpty()) {
        switch (o.filter) {
        case FilterKind::None: break;
        case FilterKind::Localidade:
            sql += QStringLiteral(" AND D.localidade = ?");
            st.values << value;
            break;
        case FilterKind::Endereco:
            sql += QStringLiteral(" AND D.endereco = ?");
            st.values << value;
            break;
        case FilterKind::Sexo:
            sql += QStringLiteral(" AND D.sexo = ?");
            // Only MASCULINO, in any case, binds 0; every other text binds 1.
            st.values << (value.compare(QStringLiteral("MASCULINO"), Qt::CaseInsensitive) == 0 ? 0 : 1);
            break;
        case FilterKind::Atividade:
            // A text that is none of the six lists nobody.
            sql += QStringLiteral(" AND At.Atividade = ?");
            st.values << activityCode(value);
            break;
        }
    }
    // idadeAte 0 turns the range off even when idadeDe is set; both ends are inclusive. Born
    // 2000-06-15, on 2024-06-14 TIMESTAMPDIFF gives 23, so a range of 18..23 keeps the member.
    if (o.idadeAte != 0) {
        sql += QStringLiteral(" AND %1 AND TIMESTAMPDIFF(YEAR, D.nascimento, CURDATE()) >= ?"
                              " AND TIMESTAMPDIFF(YEAR, D.nascimento, CURDATE()) <= ?")
                   .arg(kBorn);
        st.values << o.idadeDe << o.idadeAte;
    }
    switch (o.option) {
    case ListOption::Geral: break;
    case ListOption::Inadimplentes: sql += QStringLiteral(" AND D.inadimplente = 0"); break;
    case ListOption::EmDia: sql += QStringLiteral(" AND D.inadimplente = 1"); break;
    case ListOption::Aniversariantes:
        // Birthdays compare the month, and unless doMes also the day, with the server's current
        // date.
        sql += QStringLiteral(" AND %1 AND MONTH(D.nascimento) = MONTH(CURDATE())").arg(kBorn);
        if (!o.doMes)
            sql += QStringLiteral(" AND DAY(D.nascimento) = DAY(CURDATE())");
        break;
    }

    // Members alike in the chosen order follow by name; the id keeps the
    // order the same from one print to the next.
    if (o.option == ListOption::Aniversariantes) {
        // Aniversariantes ignores the chosen order and sorts by day of the month.
        sql += QStringLiteral(" ORDER BY DAY(D.nascimento), D.nome");
    } else {
        switch (o.order) {
        case ListOrder::Nome: sql += QStringLiteral(" ORDER BY D.nome"); break;
        case ListOrder::Matricula: sql += QStringLiteral(" ORDER BY D.matricula, D.nome"); break;
        case ListOrder::CPF: sql += QStringLiteral(" ORDER BY D.cpf, D.nome"); break;
        case ListOrder::Localidade: sql += QStringLiteral(" ORDER BY D.localidade, D.nome"); break;
        }
    }
    // Appended after whichever ORDER BY was written; with the activity join the activity also
    // separates one member's rows.
    sql += activity ? QStringLiteral(", D.id, At.Atividade") : QStringLiteral(", D.id");
    return st;
}

QList<ListRow> loadGeneralList(QSqlDatabase db, const Session& s, int meses, const ListOptions& o)
{
    // Standing is refreshed before the statement runs, so the D.inadimplente condition sees the
    // updated flags.
    if (refreshesStanding(o.option))
        dues::refreshUnion(db, s.codStr, meses);
    const ListStatement st = listStatement(s.codStr, o);
    db::Query q = db::exec(db, st.sql, st.values);
    QList<ListRow> rows;
    while (q.next()) {
        ListRow r;
        r.nome = q.value(0).toString();
        r.matricula = q.value(1).toString();
        r.cpf = q.value(2).toString();
        r.endereco = q.value(3).toString();
        r.localidade = q.value(4).toString();
        r.fone = q.value(5).toString();
        r.nascimento = dates::fromSql(q.value(6));
        r.associacao = dates::fromSql(q.value(7));
        r.email = q.value(8).toString();
        r.sexo = q.value(9).toString();
        const QVariant mensa = q.value(10);
        // Mensa arrives as year*100+month: 202403 becomes "3/2024", month unpadded. NULL, when not
        // asked or no live month exists, leaves the text empty.
        if (!mensa.isNull()) {
            const int am = mensa.toInt();
            r.mensa = QStringLiteral("%1/%2").arg(am % 100).arg(am / 100);
        }
        r.atividade = q.value(11).toString();
        rows.append(r);
    }
    return rows;
}

QStringList filterValues(QSqlDatabase db, const Session& s, FilterKind k)
{
    QString sql;
    switch (k) {
    // None and Sexo need no query; the two Sexo texts are the ones the Sexo filter compares
    // against.
    case FilterKind::None: return {};
    case FilterKind::Sexo: return {QStringLiteral("MASCULINO"), QStringLiteral("FEMININO")};
    case FilterKind::Localidade:
        sql = QStringLiteral("SELECT DISTINCT D.localidade FROM DADOS D WHERE D.cod = ? AND D.localidade <> '' "
                             "ORDER BY 1");
        break;
    case FilterKind::Endereco:
        sql = QStringLiteral("SELECT DISTINCT D.endereco FROM DADOS D WHERE D.cod = ? AND D.endereco <> '' "
                             "ORDER BY 1");
        break;
    case FilterKind::Atividade:
        sql = QStringLiteral("SELECT DISTINCT %1 FROM DADOS D JOIN Atividades At ON At.id_Socio = D.id "
                             "WHERE D.cod = ? ORDER BY 1")
                  .arg(activityCase(QStringLiteral("At.Atividade")));
        break;
    }
    // Each query here has a single placeholder, the union code.
    db::Query q = db::exec(db, sql, {s.codStr});
    QStringList out;
    while (q.next()) {
        const QString v = q.value(0).toString();
        // Activity codes outside 0..5 come back NULL from the CASE and are dropped here, as are
        // empty texts.
        if (!v.isEmpty())
            out << v;
    }
    return out;
}

}  // namespace qv::members
