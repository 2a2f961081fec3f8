/*
 * Keeps the union's payroll and the salary payments made from it. `incluir` adds a registered
 * person with up to two salary amounts, and `excluirPessoa` removes that row after a confirmation.
 * `pagar` pays a selection of payroll rows in one write: it re-reads the rows, the chart account
 * and the bank account, then inserts an optional cheque and one salary row per person. A cash
 * payment also goes out of the till. `excluirPagamento` deletes one salary row under a lock and,
 * for cash, puts the amount back into the till. Writes run through `cashbook::write` and
 * `cashbook::writeIfConfirmed`, where a thrown Refused ends the write and reports its message.
 */
#include "people/payroll.h"

#include "app/datamodule.h"
#include "app/session.h"
#include "cashbook/caixa.h"
#include "cashbook/recibos.h"
#include "db/database.h"
#include "db/datasets.h"
#include "db/dates.h"

namespace qv::folha {

namespace {

using cashbook::Refused;

// MariaDB's duplicate-key error: the person is on the payroll already.
constexpr int kDuplicateKey = 1062;

// An amount of zero or below is stored as NULL, and `amountOf` reads it back as nullopt. For
// example, salaries of 1500,00 and 0 are saved as 1500.00 and NULL.
QVariant amountOrNull(Money m)
{
    return m > Money() ? QVariant(m.toSql()) : QVariant(QMetaType(QMetaType::QString));
}

std::optional<Money> amountOf(const QVariant& v)
{
    if (v.isNull())
        return std::nullopt;
    return Money::fromSql(v);
}

// Builds the bound markers for an IN list: 3 gives "?, ?, ?" and 0 gives an empty string. `pagar`
// refuses an empty selection before it uses this.
QString placeholders(qsizetype n)
{
    QString s;
    for (qsizetype i = 0; i < n; ++i)
        s += i ? QStringLiteral(", ?") : QStringLiteral("?");
    return s;
}

// A stored date the till cannot take (a legacy row) moves it from today.
QDate tillDate(const QDate& d)
{
    // A date the till check refuses (it returns a message) is replaced by today's date.
    return caixa::checkMovementDate(d) ? QDate::currentDate() : d;
}

}  // namespace

// This letter is stored in Salarios.pagamento. `excluirPagamento` tests for 'D' to decide whether
// the till gets the money back. Any form the switch does not name is stored as 'D'.
QChar letra(Forma f)
{
    switch (f) {
    case Forma::Cheque:
        return QLatin1Char('C');
    case Forma::Deposito:
        return QLatin1Char('T');
    case Forma::Dinheiro:
        break;
    }
    return QLatin1Char('D');
}

QVector<Row> load(QSqlDatabase db, const Session& s)
{
    QVector<Row> rows;
    if (!allowed(s, Area::CashBook))
        return rows;
    // A salary column that holds NULL becomes nullopt in the row.
    db::Query q = db::exec(db,
                           QStringLiteral("SELECT F.id, F.pessoa, F.nome, F.salario1, F.salario2 FROM Folha F "
                                          "WHERE F.codStr = ? ORDER BY F.id"),
                           {s.codStr});
    while (q.next())
        rows.push_back({q.value(0).toInt(), q.value(1).toInt(), q.value(2).toString(), amountOf(q.value(3)),
                        amountOf(q.value(4))});
    return rows;
}

QVector<Payment> history(QSqlDatabase db, const Session& s)
{
    QVector<Payment> rows;
    if (!allowed(s, Area::CashBook))
        return rows;
    // The dataset's columns are read by position, in the order the Payment fields take them.
    db::Query q = db::openDataset(db, QStringLiteral("qrySalarios"), {{QStringLiteral("codStr"), s.codStr}});
    while (q.next())
        rows.push_back({q.value(0).toInt(), q.value(1).toString(), Money::fromSql(q.value(2)), q.value(3).toString(),
                        dates::fromSql(q.value(4)), q.value(5).toString(), q.value(6).toString()});
    return rows;
}

Outcome incluir(TDM& dm, const NewRow& in)
{
    const Session& s = dm.session;
    if (!allowed(s, Area::CashBook))
        return Outcome::refused(kNoTabPermission);
    if (in.pessoa <= 0)
        return Outcome::refused(kSemPessoa);
    // A person needs at least one salary above zero. For example, 0 and 0 is refused, while 0 and
    // 1200,00 is accepted and stores NULL as the first salary.
    if (in.salario1 <= Money() && in.salario2 <= Money())
        return Outcome::refused(kSemSalario);
    for (Money m : {in.salario1, in.salario2})
        if (auto bad = checkAmount(m, kSalarioMax))
            return Outcome::refused(*bad);
    return cashbook::write(dm, [&] {
        // The person is read and written in one statement: only a live
        // director or employee of the union gets a row, under the name the
        // register holds. The unique key keeps a person to one row, also
        // when two workstations add the same person at once.
        try {
            db::Query q = db::exec(dm.db(),
                                   QStringLiteral("INSERT INTO Folha (codStr, pessoa, nome, salario1, salario2, sel) "
                                                  "SELECT ?, P.id, P.nome, ?, ?, 0 FROM Pessoas P WHERE P.id = ? "
                                                  "AND P.codStr = ? AND P.status = 0 AND P.sindicato = 1 "
                                                  "AND TRIM(P.nome) <> ''"),
                                   {s.codStr, amountOrNull(in.salario1), amountOrNull(in.salario2), in.pessoa, s.codStr});
            // No inserted row means the SELECT matched no person under these conditions.
            if (q.rowsAffected() != 1)
                throw Refused{kSemPessoa};
            return int(q.lastInsertId());
        } catch (const db::DbError& e) {
            // A duplicate key means this person already has a row. Any other database error goes
            // on unchanged.
            if (e.code() == kDuplicateKey)
                throw Refused{kJaNaFolha};
            throw;
        }
    });
}

Outcome excluirPessoa(TDM& dm, int idFolha)
{
    const Session& s = dm.session;
    if (!allowed(s, Area::CashBook))
        return Outcome::refused(kNoTabPermission);
    // Nothing selected ends the action quietly, without a message.
    if (idFolha <= 0)
        return Outcome::cancel();
    QVariant nome;
    if (!cashbook::read(dm, [&] {
            nome = db::scalar(dm.db(), QStringLiteral("SELECT nome FROM Folha WHERE id = ? AND codStr = ?"),
                              {idFolha, s.codStr});
        }))
        return Outcome::cancel();
    // No value read means the row is gone or belongs to another union.
    if (!nome.isValid())
        return Outcome::refused(kFolhaGone);
    return cashbook::writeIfConfirmed(
        dm, QStringLiteral("Você deseja excluir o Funcionário ") + nome.toString() + QLatin1Char('?'), [&] {
            // The confirmation leaves time for another workstation to delete the row first. In
            // that case the DELETE affects no row and the action is refused.
            if (db::exec(dm.db(), QStringLiteral("DELETE FROM Folha WHERE id = ? AND codStr = ?"), {idFolha, s.codStr})
                    .rowsAffected()
                != 1)
                throw Refused{kFolhaGone};
            return idFolha;
        });
}

Outcome pagar(TDM& dm, const PayInput& in)
{
    const Session& s = dm.session;
    if (!allowed(s, Area::CashBook))
        return Outcome::refused(kNoTabPermission);
    if (in.rubrica <= 0)
        return Outcome::refused(kSemRubrica);
    const bool cheque = in.forma == Forma::Cheque;
    const bool usaConta = in.forma != Forma::Dinheiro;
    const QString numeroCheque = in.cheque.trimmed();
    if (cheque) {
        if (in.idConta <= 0)
            return Outcome::refused(kContaChequeInvalida);
        if (auto bad = recibos::checkCheque(numeroCheque))
            return Outcome::refused(*bad);
    } else if (usaConta && in.idConta <= 0) {
        return Outcome::refused(kContaInvalida);
    }
    // Nothing selected: refused before the cheque, which would otherwise
    // stand alone.
    if (in.ids.isEmpty())
        return Outcome::refused(kSemPessoa);
    if (!dates::isGiven(in.data))
        return Outcome::refused(kSemData);
    // Only cash moves the till, so only cash is checked against the till's date rules.
    if (in.forma == Forma::Dinheiro)
        if (auto bad = caixa::checkMovementDate(in.data))
            return Outcome::refused(*bad);
    if (in.mes < 1 || in.mes > 12 || in.ano < 1 || in.ano > 9999)
        return Outcome::refused(kCompetenciaInvalida);

    // For cash, account 0 is bound. The account count is then ignored, because it is only checked
    // when an account is used.
    const int idConta = usaConta ? in.idConta : 0;
    return cashbook::write(dm, [&] {
        QSqlDatabase db = dm.db();
        // One read: the selected rows still on the union's payroll, the
        // account live in the union's chart, the bank account live.
        QVariantList v{in.rubrica, s.codStr, idConta, s.codStr, s.codStr};
        for (int id : in.ids)
            v << id;
        db::Query q = db::exec(
            db,
            QStringLiteral("SELECT F.pessoa, F.salario1, F.salario2, "
                           "(SELECT COUNT(*) FROM RubricaS R WHERE R.id = ? AND (R.codstr = '9999' OR R.codstr = ?) "
                           "AND R.status = 0), "
                           "(SELECT COUNT(*) FROM Contas K WHERE K.id = ? AND K.codStr = ? AND K.status = 0) "
                           "FROM Folha F WHERE F.codStr = ? AND F.id IN (%1) ORDER BY F.id")
                .arg(placeholders(in.ids.size())),
            v);
        struct Line {
            int pessoa;
            Money salario;
        };
        QVector<Line> lines;
        bool rubricaViva = false, contaViva = false;
        // Every row carries the same two counts, so the values from the last row are enough.
        while (q.next()) {
            // An amount not given pays 0,00.
            const QVariant amount = in.salario2 ? q.value(2) : q.value(1);
            lines.push_back({q.value(0).toInt(), amount.isNull() ? Money() : Money::fromSql(amount)});
            rubricaViva = q.value(3).toInt() > 0;
            contaViva = q.value(4).toInt() > 0;
        }
        if (lines.isEmpty())
            throw Refused{kSemPessoa};
        // Fewer rows than ids means that some selected rows left the payroll in the meantime. A
        // repeated id also ends up here, because it matches only one row.
        if (lines.size() != in.ids.size())
            throw Refused{kFolhaGone};
        if (!rubricaViva)
            throw Refused{kSemRubrica};
        if (usaConta && !contaViva)
            throw Refused{cheque ? kContaChequeInvalida : kContaInvalida};

        // The payment reference is the new cheque's id for a cheque, the account's id for a
        // deposit, and 0 for cash.
        qint64 idPagamento = idConta;
        if (cheque)
            idPagamento = db::insert(db, QStringLiteral("INSERT INTO Cheques (codStr, idConta, numero) VALUES (?, ?, ?)"),
                                     {s.codStr, idConta, numeroCheque.toLongLong()});
        // All the salary rows go in through one multi-row INSERT. tipoSal records which of the two
        // salaries was paid.
        QString sql = QStringLiteral("INSERT INTO Salarios (codStr, nome, salario, tipoSal, mes, ano, data, pagamento, "
                                     "idPagamento, rubrica) VALUES ");
        QVariantList rows;
        Money soma;
        for (int i = 0; i < lines.size(); ++i) {
            sql += i ? QStringLiteral(", (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)") : QStringLiteral("(?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
            rows << s.codStr << lines[i].pessoa << lines[i].salario.toSql() << (in.salario2 ? 1 : 0) << in.mes
                 << in.ano << dates::toSql(in.data) << QString(letra(in.forma)) << idPagamento << in.rubrica;
            soma += lines[i].salario;
        }
        db::exec(db, sql, rows);
        // The till gets one exit for the whole sum. For example, 1000,00 and 1200,00 paid in cash
        // make a single exit of 2200,00.
        if (in.forma == Forma::Dinheiro)
            caixa::atualizaCaixa(db, s.codStr, caixa::Kind::Saida, soma, in.data);
        // The result is the number of people paid.
        return int(lines.size());
    });
}

Outcome excluirPagamento(TDM& dm, int idSalario)
{
    const Session& s = dm.session;
    if (!allowed(s, Area::CashBook))
        return Outcome::refused(kNoTabPermission);
    if (idSalario <= 0)
        return Outcome::cancel();
    QString nome;
    bool found = false;
    if (!cashbook::read(dm, [&] {
            // The LEFT JOIN still finds a payment whose person is no longer in the register. The
            // confirmation then shows an empty name.
            db::Query q = db::exec(dm.db(),
                                   QStringLiteral("SELECT P.nome FROM Salarios S LEFT JOIN Pessoas P ON P.id = S.nome "
                                                  "AND P.codStr = S.codStr WHERE S.id = ? AND S.codStr = ?"),
                                   {idSalario, s.codStr});
            found = q.next();
            if (found)
                nome = q.value(0).toString();
        }))
        return Outcome::cancel();
    if (!found)
        return Outcome::refused(kPagamentoGone);
    return cashbook::writeIfConfirmed(
        dm, QStringLiteral("Você deseja excluir o pagamento de salário de ") + nome + QLatin1Char('?'), [&] {
            QSqlDatabase db = dm.db();
            // The payment is read again under a row lock, because its form, amount and date decide
            // how the till is put back. FOR UPDATE stops another workstation from deleting it at
            // the same time.
            db::Query r = db::exec(db,
                                   QStringLiteral("SELECT pagamento, salario, data FROM Salarios WHERE id = ? "
                                                  "AND codStr = ? FOR UPDATE"),
                                   {idSalario, s.codStr});
            if (!r.next())
                throw Refused{kPagamentoGone};
            const QString pagamento = r.value(0).toString();
            const Money salario = Money::fromSql(r.value(1));
            const QDate data = dates::fromSql(r.value(2));
            if (db::exec(db, QStringLiteral("DELETE FROM Salarios WHERE id = ? AND codStr = ?"), {idSalario, s.codStr})
                    .rowsAffected()
                != 1)
                throw Refused{kPagamentoGone};
            // Only a cash payment returns to the till, as an entry of the same amount. It is dated
            // on the payment's own date when the till accepts that date, and otherwise today.
            if (pagamento == QLatin1String("D"))
                caixa::atualizaCaixa(db, s.codStr, caixa::Kind::Entrada, salario, tillDate(data));
            return idSalario;
        });
}

}  // namespace qv::folha
