/*
 * Fills the one shared Env that every benchmark reads. prepare picks the measured union through
 * the admin connection named "bench-admin", then finds or writes the rows the figures need: a run
 * user, a member with ten years of dues, a copied thousand-row audit table, receipt histories of
 * two sizes and a year of cash-book documents. It stores their ids and counts in the Env. Each
 * step first looks for what an earlier run left and reuses it, except the small audit schema,
 * which is rebuilt every time, and the user's password, which is renewed. describeData mixes live
 * counts with values prepare stored, so it is meant to run after prepare.
 */
#include "benchenv.h"

#include <QDate>
#include <QDateTime>
#include <QSettings>
#include <stdexcept>

#include "db/dates.h"
#include "db/secrets.h"

namespace qv::bench {

// One Env for the whole process, built on the first call as a function-local static, so the
// preparation and every figure read and write the same fields.
Env& env()
{
    static Env e;
    return e;
}

// Reuses the connection already registered under name when it is open, and then ignores database
// entirely; otherwise connects with the admin parameters held in the Env, changing only the schema
// when database is given.
QSqlDatabase adminDb(const QString& name, const QString& database)
{
    if (QSqlDatabase::contains(name) && db::connection(name).isOpen())
        return db::connection(name);
    // A copy, so overriding the schema for one connection never changes env().admin for later
    // calls.
    db::ConnParams p = env().admin;
    if (!database.isEmpty())
        p.database = database;
    return db::connect(name, p);
}

namespace {

// Thin wrapper over db::scalar for a single value; the callers in this file treat an invalid
// QVariant as "no row found".
QVariant one(QSqlDatabase db, const QString& sql, const QVariantList& values = {})
{
    return db::scalar(db, sql, values);
}

// A user of the union for the login figure, with a password made now.
void prepareUser(QSqlDatabase a, Env& e)
{
    // The user is found by union and fixed name, so every run reuses the same BENCH row, the
    // lowest id if several exist, instead of adding another.
    e.userName = QStringLiteral("BENCH");
    // A new password each run; the stored form is rewritten below in both branches, so the plain
    // text kept in the Env always matches the row.
    e.userPassword = randomSecret(16);
    const QVariant id = one(a, QStringLiteral("SELECT id FROM Usa WHERE codStr = ? AND nome = ? ORDER BY id LIMIT 1"),
                            {e.code, e.userName});
    if (id.isValid()) {
        e.userId = id.toInt();
        // An existing user is made master, p1 to p5 are set to 0 and the new password is stored
        // with the installation's password key.
        db::exec(a,
                 QStringLiteral("UPDATE Usa SET senha = ?, master = 1, p1 = 0, p2 = 0, p3 = 0, "
                                "p4 = 0, p5 = 0 WHERE id = ?"),
                 {storedPassword(e.userPassword, e.install.passwordKey), e.userId});
    } else {
        // The new row's key, narrowed to int for the Env.
        e.userId = int(db::insert(a,
                                  QStringLiteral("INSERT INTO Usa (codStr, master, nome, senha) "
                                                 "VALUES (?, 1, ?, ?)"),
                                  {e.code, e.userName, storedPassword(e.userPassword, e.install.passwordKey)}));
    }
}

// A member who joined ten years ago and paid every month since, one
// receipt a month, numbered from the union's own counter.
void prepareLedgerMember(QSqlDatabase a, Env& e)
{
    // The member is recognised by this fixed registration number within the union, so the ten
    // years of dues are written only on the first run and later runs just read the ids.
    const QString matricula = QStringLiteral("BENCH10");
    QVariant id = one(a, QStringLiteral("SELECT id FROM DADOS WHERE cod = ? AND matricula = ? LIMIT 1"),
                      {e.code, matricula});
    if (!id.isValid()) {
        // The member and its 120 dues rows are written inside one transaction.
        db::inTransaction(a, [&] {
            const QDate today = QDate::currentDate();
            // The first day of the current month, ten years back: a run in month 7 of year Y gives
            // day 1, month 7, year Y−10.
            const QDate joined(today.year() - 10, today.month(), 1);
            // The member is active, of type 0 and flagged inadimplente = 1; the registration date
            // is the joining day at 09:00.
            const qint64 member = db::insert(
                a,
                QStringLiteral("INSERT INTO DADOS (matricula, nome, cod, status, tipoSocio, associacao, cadastro, "
                               "nascimento, sexo, inadimplente) VALUES (?, ?, ?, 'A', 0, ?, ?, '1960-05-05', 0, 1)"),
                {matricula, QStringLiteral("ZZ BENCH SOCIO DEZ ANOS"), e.code, dates::toSql(joined),
                 dates::toSql(QDateTime(joined, QTime(9, 0)))});
            // One dues row per month for ten years.
            const int months = 120;
            // LAST_INSERT_ID(expr) raises the union's counter by 120 and keeps the new value for
            // this connection, so the SELECT below reads it back: a counter of 500 becomes 620.
            db::exec(a, QStringLiteral("UPDATE Config SET recibo = LAST_INSERT_ID(recibo + ?) WHERE codstr = ?"),
                     {months, e.code});
            // The block of 120 numbers starts at the old counter value: with the example above,
            // first is 620 − 120 = 500 and the rows get 500 to 619.
            const int first = int(one(a, QStringLiteral("SELECT LAST_INSERT_ID()")).toLongLong()) - months;
            // All 120 months go in one multi-row INSERT, so the statement grows by one placeholder
            // group per month.
            QString sql = QStringLiteral("INSERT INTO FINANCEIRO (idSocio, ano, mes, valor, data, agrupador, tipoPag, "
                                         "Total, str, deletado) VALUES ");
            QVariantList values;
            for (int i = 0; i < months; ++i) {
                const QDate m = joined.addMonths(i);
                // Every group but the first is preceded by a comma.
                sql += i ? QStringLiteral(", (?, ?, ?, '30.00', ?, ?, 0, '30.00', ?, 0)")
                         : QStringLiteral("(?, ?, ?, '30.00', ?, ?, 0, '30.00', ?, 0)");
                // Six values per group, matching the six placeholders: each month is paid on day 5
                // (four days after its first), for 30.00, with its own receipt number as
                // agrupador.
                values << member << m.year() << m.month() << dates::toSql(m.addDays(4)) << first + i << e.code;
            }
            db::exec(a, sql, values);
        });
        // Read again so a new member's id is taken the same way as on a later run.
        id = one(a, QStringLiteral("SELECT id FROM DADOS WHERE cod = ? AND matricula = ? LIMIT 1"), {e.code, matricula});
    }
    e.ledgerMember = id.toInt();
    // OFFSET 60 skips the first 60 live months in year and month order, so the row used for the
    // key lookup is the 61st, five years into the ten.
    e.ledgerRowId = one(a,
                        QStringLiteral("SELECT id FROM FINANCEIRO WHERE idSocio = ? AND deletado = 0 "
                                       "ORDER BY ano, mes LIMIT 1 OFFSET 60"),
                        {e.ledgerMember})
                        .toLongLong();
}

// The audit figure's reference: the same table with a thousand rows, in a
// schema of its own so that the statement is the same.
void prepareSmallLog(QSqlDatabase a, Env& e)
{
    // The schema name is pasted into the statements, since identifiers cannot be bound as
    // parameters.
    const QString s = QString::fromLatin1(kSmallLogSchema);
    db::exec(a, QStringLiteral("CREATE DATABASE IF NOT EXISTS %1 CHARACTER SET utf8mb4 COLLATE utf8mb4_general_ci").arg(s));
    // Dropped and rebuilt every run, so the reference table always starts from the same rows
    // however many entries earlier audit runs added to it.
    db::exec(a, QStringLiteral("DROP TABLE IF EXISTS %1.Log").arg(s));
    // LIKE copies the main table's columns and indexes but no rows.
    db::exec(a, QStringLiteral("CREATE TABLE %1.Log LIKE SOCIOS2.Log").arg(s));
    // Ordered by id, so the copy takes the 1,000 lowest ids; fewer when the main table holds
    // fewer.
    db::exec(a, QStringLiteral("INSERT INTO %1.Log SELECT * FROM SOCIOS2.Log ORDER BY id LIMIT 1000").arg(s));
    // The audit writer moves the union's chain head in the same schema.
    db::exec(a, QStringLiteral("DROP TABLE IF EXISTS %1.LogCadeia").arg(s));
    // The chain table is created empty beside the copy.
    db::exec(a, QStringLiteral("CREATE TABLE %1.LogCadeia LIKE SOCIOS2.LogCadeia").arg(s));
    // Both counts are kept for the report; logRows is taken over the whole federation, with no
    // union filter.
    e.smallLogRows = one(a, QStringLiteral("SELECT COUNT(*) FROM %1.Log").arg(s)).toLongLong();
    e.logRows = one(a, QStringLiteral("SELECT COUNT(*) FROM Log")).toLongLong();
}

// Receipt histories of two sizes, numbered 1..n: missing receipts are
// added, so a repeated run keeps them.
void prepareHistory(QSqlDatabase a, const QString& code, int size)
{
    // Counts only rows that match what is inserted below (live, not paid 'A', exit or advance
    // type), so receipts added by an earlier run count towards size.
    const qint64 have = one(a,
                            QStringLiteral("SELECT COUNT(*) FROM Recibos WHERE codStr = ? AND status = 0 "
                                           "AND pagamento <> 'A' AND tipo IN ('S', 'Z')"),
                            {code})
                            .toLongLong();
    // Nothing is added when the history already reaches size; a union holding more keeps them all.
    if (have >= size)
        return;
    // Every added receipt names the union's lowest member id.
    const QVariant member = one(a, QStringLiteral("SELECT MIN(id) FROM DADOS WHERE cod = ?"), {code});
    // New numbers continue after the union's highest receipt number, or after 0 when it has none.
    const qint64 from = one(a, QStringLiteral("SELECT IFNULL(MAX(nRecibo), 0) FROM Recibos WHERE codStr = ?"), {code})
                            .toLongLong();
    // seq_1_to_N is a MariaDB sequence table yielding the rows 1..N, so one statement adds every
    // missing receipt. Example: size 1,000, 400 found and a highest number of 7,000 add 600
    // receipts numbered 7,001 to 7,600, dated up to 3,649 days back by seq MOD 3650 and valued 10
    // plus seq MOD 90.
    db::exec(a,
             QStringLiteral("INSERT INTO Recibos (codStr, nRecibo, tipo, nome, idNome, pagamento, idPagamento, data, "
                            "valor, status) "
                            "SELECT ?, ? + seq, 'S', 'S', ?, 'D', 0, CURDATE() - INTERVAL (seq MOD 3650) DAY, "
                            "10 + seq MOD 90, 0 FROM seq_1_to_%1")
                 .arg(size - have),
             {code, from, member});
}

// A busy union's year of cash-book documents beside its dues and its
// receipt history: entry receipts, advances and their settlements with
// two items each, exit receipts paid three to a cheque, bills, bank
// movements and salaries, in every form of payment. Added once.
void prepareCashYear(QSqlDatabase a, Env& e)
{
    // The documents go into the last full calendar year.
    const QString code = e.code;
    e.cashYear = QDate::currentDate().year() - 1;
    // de and ate bound the year as a half-open range, from its first day up to, but not including,
    // the next year's first day.
    const QString de = QStringLiteral("%1-01-01").arg(e.cashYear);
    const QString ate = QStringLiteral("%1-01-01").arg(e.cashYear + 1);
    // Every count in this function takes the same three parameters: union, start and end.
    auto count = [&](const QString& sql) { return one(a, sql, {code, de, ate}).toLongLong(); };
    // The bill count is the marker: once the year holds 4,000 bills nothing more is added, so the
    // whole block runs once per union and year.
    if (count(QStringLiteral("SELECT COUNT(*) FROM Notas WHERE codStr = ? AND data >= ? AND data < ?")) < 4000) {
        // A person, a supplier and two bank accounts of the union, to which the documents below
        // point.
        const qint64 p = db::insert(a, QStringLiteral("INSERT INTO Pessoas (codStr, nome, abrev, status, sindicato) "
                                                      "VALUES (?, 'FUNCIONÁRIO DO FLUXO', 'FLUXO', 0, 1)"),
                                    {code});
        const qint64 emp = db::insert(a, QStringLiteral("INSERT INTO Empresas (codStr, nome, abrev, status) "
                                                        "VALUES (?, 'FORNECEDOR DO FLUXO LTDA', 'FLUXO', 0)"),
                                      {code});
        const qint64 c1 = db::insert(a, QStringLiteral("INSERT INTO Contas (codStr, conta, ag, banco, status) "
                                                       "VALUES (?, '7001-1', '1', 'BANCO', 0)"),
                                     {code});
        const qint64 c2 = db::insert(a, QStringLiteral("INSERT INTO Contas (codStr, conta, ag, banco, status) "
                                                       "VALUES (?, '7002-2', '1', 'BANCO', 0)"),
                                     {code});
        // base is the union's highest receipt number, and the entry receipts take base+1 to
        // base+6,000. Types cycle by seq MOD 5 over E, E, E, Z, F and payment forms by seq MOD 4
        // over D, P, T, D: seq 7 gives ELT(3) = 'E' and ELT(4) = 'D', an entry receipt paid in
        // cash. Account c1 is the payment id of all of them.
        const qint64 base = one(a, QStringLiteral("SELECT IFNULL(MAX(nRecibo), 0) FROM Recibos WHERE codStr = ?"),
                                {code})
                                .toLongLong();
        // 6,000 entry receipts, advances and settlements.
        db::exec(a,
                 QStringLiteral("INSERT INTO Recibos (codStr, nRecibo, tipo, nome, idNome, pagamento, idPagamento, "
                                "data, valor, status) SELECT ?, ? + seq, ELT(1 + seq MOD 5, 'E', 'E', 'E', 'Z', 'F'), "
                                "'P', ?, ELT(1 + seq MOD 4, 'D', 'P', 'T', 'D'), ?, "
                                "DATE(?) + INTERVAL (seq MOD 365) DAY, 30, 0 FROM seq_1_to_6000"),
                 {code, base, p, c1, de});
        // 3,000 exit receipts, three to a cheque.
        db::exec(a,
                 QStringLiteral("INSERT INTO Cheques (codStr, idConta, numero) SELECT ?, ?, 500000 + seq "
                                "FROM seq_1_to_1000"),
                 {code, c1});
        // Each of the 1,000 cheques numbered above 500,000 is joined with k = 0 to 2, giving three
        // exit receipts per cheque: cheque 500,001 carries base+6,003 to base+6,005, and cheque
        // 501,000 ends at base+9,002.
        db::exec(a,
                 QStringLiteral("INSERT INTO Recibos (codStr, nRecibo, tipo, nome, idNome, pagamento, idPagamento, "
                                "data, valor, status) SELECT ?, ? + 6000 + 3 * (C.numero - 500000) + k.seq, 'S', 'E', "
                                "?, 'C', C.id, DATE(?) + INTERVAL (C.numero MOD 365) DAY, 30, 0 "
                                "FROM Cheques C JOIN seq_0_to_2 k WHERE C.codStr = ? AND C.numero > 500000"),
                 {code, base, emp, de, code});
        // Two items of 15 for every receipt numbered above base, matching each receipt's value of
        // 30. The account depends on the type: exit and advance receipts get 8 and 18, the others
        // 12 and 18.
        db::exec(a,
                 QStringLiteral("INSERT INTO Produtos (idRec, quantidade, valor, idRubrica) "
                                "SELECT R.id, 1, 15, IF(R.tipo IN ('S', 'Z'), k.seq * 10 + 8, 12 + k.seq * 6) "
                                "FROM Recibos R JOIN seq_0_to_1 k WHERE R.codStr = ? AND R.nRecibo > ?"),
                 {code, base});
        // 4,000 bills of two items.
        db::exec(a,
                 QStringLiteral("INSERT INTO Notas (codStr, tipoNota, idEmpresa, pagamento, idPagamento, data, valor, "
                                "nDoc, status) SELECT ?, 0, ?, ELT(1 + seq MOD 3, 'D', 'T', 'P'), ?, "
                                "DATE(?) + INTERVAL (seq MOD 365) DAY, 30, CONCAT('NF', seq), 0 FROM seq_1_to_4000"),
                 {code, emp, c2, de});
        // Two items of 15 for each bill dated in the year, on accounts 10 and 19, so each bill's
        // items add up to its value of 30.
        db::exec(a,
                 QStringLiteral("INSERT INTO ProdutosN (idNota, quantidade, valor, idRubrica) "
                                "SELECT N.id, 1, 15, 10 + k.seq * 9 FROM Notas N JOIN seq_0_to_1 k "
                                "WHERE N.codStr = ? AND N.data >= ? AND N.data < ?"),
                 {code, de, ate});
        // 2,000 bank movements and 600 salaries.
        db::exec(a,
                 QStringLiteral("INSERT INTO Movimentacao (codstr, tipo, contaO, contaD, data, valor, cheque) "
                                "SELECT ?, ELT(1 + seq MOD 4, 0, 1, 2, 5), ?, ?, DATE(?) + INTERVAL (seq MOD 365) DAY, "
                                "100, seq FROM seq_1_to_2000"),
                 {code, c1, c2, de});
        // 600 salaries of 1,500, month 1 + seq MOD 12, paid in cash ('D') when seq is odd and 'T'
        // when it is even, all from account c1.
        db::exec(a,
                 QStringLiteral("INSERT INTO Salarios (codStr, nome, salario, tipoSal, mes, ano, data, pagamento, "
                                "idPagamento, rubrica) SELECT ?, ?, 1500, 0, 1 + seq MOD 12, ?, "
                                "DATE(?) + INTERVAL (seq MOD 365) DAY, IF(seq MOD 2, 'D', 'T'), ?, 3 "
                                "FROM seq_1_to_600"),
                 {code, p, e.cashYear, de, c1});
    }
    // Counted on every run, whether rows were just added or not. Dues count one document per
    // distinct (agrupador, idSocio) pair, so the three rows of a three-month payment count once.
    e.cashYearDocs =
        count(QStringLiteral("SELECT COUNT(*) FROM Recibos WHERE codStr = ? AND status = 0 AND data >= ? AND data < ?"))
        + count(QStringLiteral("SELECT COUNT(*) FROM Notas WHERE codStr = ? AND status = 0 AND data >= ? AND data < ?"))
        + count(QStringLiteral("SELECT COUNT(*) FROM Movimentacao WHERE codstr = ? AND data >= ? AND data < ?"))
        + count(QStringLiteral("SELECT COUNT(*) FROM Salarios WHERE codStr = ? AND data >= ? AND data < ?"))
        + count(QStringLiteral("SELECT COUNT(DISTINCT agrupador, idSocio) FROM FINANCEIRO WHERE str = ? "
                               "AND deletado = 0 AND data >= ? AND data < ?"));
}

}  // namespace

void prepare(const QString& code)
{
    Env& e = env();
    // The same named connection describeData uses, reused when it is already open.
    QSqlDatabase a = adminDb(QStringLiteral("bench-admin"));
    e.code = code;
    // An empty code means the union with the most active members, ties going to the lower code.
    if (e.code.isEmpty()) {
        e.code = one(a, QStringLiteral("SELECT cod FROM DADOS WHERE status = 'A' GROUP BY cod "
                                       "ORDER BY COUNT(*) DESC, cod LIMIT 1"))
                     .toString();
        // An empty result means no active member anywhere.
        if (e.code.isEmpty())
            throw std::runtime_error("the database holds no members: generate the federation first");
    }
    // Checked first, so meses below is never read from a missing settings row.
    if (!one(a, QStringLiteral("SELECT 1 FROM Config WHERE codstr = ?"), {e.code}).isValid())
        throw std::runtime_error("the union has no settings row");
    e.meses = one(a, QStringLiteral("SELECT meses FROM Config WHERE codstr = ?"), {e.code}).toInt();
    prepareUser(a, e);
    prepareLedgerMember(a, e);
    e.activeMembers =
        one(a, QStringLiteral("SELECT COUNT(*) FROM DADOS WHERE cod = ? AND status = 'A'"), {e.code}).toInt();

    // Cleared because the Env is shared: a second prepare must not append to the first list.
    e.payMembers.clear();
    // Up to 2,000 active members of type 0, lowest ids first, so the same members are paid in
    // every run.
    db::Query q = db::exec(a,
                           QStringLiteral("SELECT id FROM DADOS WHERE cod = ? AND status = 'A' AND tipoSocio = 0 "
                                          "ORDER BY id LIMIT 2000"),
                           {e.code});
    while (q.next())
        e.payMembers << q.value(0).toInt();
    // The payment figures pick members by index modulo the list size, so the list must not be
    // empty.
    if (e.payMembers.isEmpty())
        throw std::runtime_error("the union has no active member to pay for");
    // Payments go to years nobody has paid yet, so every iteration is a
    // first payment of its months, also when the run is repeated.
    e.payYearBase = std::max(2100, one(a, QStringLiteral("SELECT MAX(ano) FROM FINANCEIRO WHERE str = ?"), {e.code}).toInt() + 1);
    prepareSmallLog(a, e);
    // The second union is the one with the most members of any status, other than the measured
    // one; empty when the federation holds a single union, and then no second history is prepared.
    e.historySmallCode = one(a,
                             QStringLiteral("SELECT cod FROM DADOS WHERE cod <> ? GROUP BY cod "
                                            "ORDER BY COUNT(*) DESC, cod LIMIT 1"),
                             {e.code})
                             .toString();
    // 100,000 receipts for the measured union, 1,000 for the second one.
    prepareHistory(a, e.code, kBigHistory);
    if (!e.historySmallCode.isEmpty())
        prepareHistory(a, e.historySmallCode, kSmallHistory);
    // Last, so its document count includes the dues the ten-year member received above.
    prepareCashYear(a, e);
}

QString describeData()
{
    // e.logRows is the count prepare took, while every other number here is counted at the time of
    // the call.
    QSqlDatabase a = adminDb(QStringLiteral("bench-admin"));
    const Env& e = env();
    // Each count is one scalar query on the admin connection, with optional bound values.
    auto n = [&](const QString& sql, const QVariantList& v = {}) { return one(a, sql, v).toLongLong(); };
    return QStringLiteral("federation: %1 unions, %2 members (%3 spouses, %4 dependents), %5 dues rows, %6 audit rows, "
                          "%7 till days\nunion %8: %9 active members, %10 dues rows, %11 audit rows, %12 till days")
        .arg(n(QStringLiteral("SELECT COUNT(DISTINCT cod) FROM DADOS")))
        .arg(n(QStringLiteral("SELECT COUNT(*) FROM DADOS")))
        .arg(n(QStringLiteral("SELECT COUNT(*) FROM CONJUGE")))
        .arg(n(QStringLiteral("SELECT COUNT(*) FROM DEPENDENTES")))
        .arg(n(QStringLiteral("SELECT COUNT(*) FROM FINANCEIRO")))
        .arg(e.logRows)
        .arg(n(QStringLiteral("SELECT COUNT(*) FROM vCaixa")))
        .arg(e.code)
        .arg(e.activeMembers)
        .arg(n(QStringLiteral("SELECT COUNT(*) FROM FINANCEIRO WHERE str = ?"), {e.code}))
        .arg(n(QStringLiteral("SELECT COUNT(*) FROM Log WHERE codstr = ?"), {e.code}))
        .arg(n(QStringLiteral("SELECT COUNT(*) FROM vCaixa WHERE codstr = ?"), {e.code}));
}

}  // namespace qv::bench
