/*
 * Implements the union's bank-account register, the movements between the till and an account or
 * between two accounts, and the cheque look-up. Each public entry point first checks the session's
 * cash-book permission and validates its input. It then does its database work inside
 * cashbook::read, cashbook::write or cashbook::writeIfConfirmed, and the lambdas throw Refused to
 * stop. Till movements keep vCaixa in step with Movimentacao: creating one adjusts the till
 * through caixa::atualizaCaixa before the insert, and deleting one reverses the till only after
 * the row was really deleted. Accounts are marked deleted with status = 1, and the account queries
 * here filter on status = 0 and the session's codStr.
 */
#include "cashbook/bank.h"

#include "app/datamodule.h"
#include "app/session.h"
#include "db/database.h"
#include "db/datasets.h"
#include "db/dates.h"
#include "db/text.h"

namespace qv::bank {

namespace {

// An empty string passes because the loop never runs, so callers that need a value check emptiness
// first. Only ASCII 0 to 9 pass, so "12a", " 12" or "-5" return false.
bool digitsOnly(const QString& s)
{
    for (QChar ch : s)
        if (ch < QLatin1Char('0') || ch > QLatin1Char('9'))
            return false;
    return true;
}

// Binds the session's union code for the qryConta dataset.
QVariantMap unionParam(const Session& s)
{
    return {{QStringLiteral("codstr"), s.codStr}};
}

// Whether each id is a live account of the union, in one round trip.
QVector<bool> liveAccounts(QSqlDatabase db, const QString& codStr, const QVector<int>& ids)
{
    // Builds one SELECT with one scalar subquery per id. Two ids give "SELECT (…), (…)" with four
    // bound values, and result column i answers ids[i].
    QString sql = QStringLiteral("SELECT ");
    QVariantList values;
    for (qsizetype i = 0; i < ids.size(); ++i) {
        sql += (i ? QStringLiteral(", ") : QString())
               + QStringLiteral("(SELECT COUNT(*) FROM Contas WHERE id = ? AND codStr = ? AND status = 0)");
        values << ids[i] << codStr;
    }
    db::Query q = db::exec(db, sql, values);
    // Starts every id at false, so if the query yields no row, no account counts as live.
    QVector<bool> live(ids.size(), false);
    if (q.next())
        for (qsizetype i = 0; i < ids.size(); ++i)
            live[i] = q.value(int(i)).toInt() > 0;
    return live;
}

// A movement's till adjustment, from its own date. A stored date the till
// cannot take (a legacy row) moves the till from today instead.
void moveTill(QSqlDatabase db, const QString& codStr, caixa::Kind kind, Money valor, QDate data)
{
    // checkMovementDate returns a message when it refuses the date. That date is then swapped for
    // today, so atualizaCaixa, which throws on such dates, can still apply the reversal.
    if (caixa::checkMovementDate(data))
        data = QDate::currentDate();
    caixa::atualizaCaixa(db, codStr, kind, valor, data);
}

// Returns the first failing check's message in this order: minimum, column maximum, missing date,
// then the till's date range when tillDate is set. A valor below kValorMin (100 cents) gives
// kBadValor before anything else is looked at.
std::optional<QString> checkValorData(Money valor, const QDate& data, bool tillDate)
{
    if (valor < kValorMin)
        return kBadValor;
    if (auto tooLarge = checkAmount(valor, kValorMax))
        return tooLarge;
    if (!dates::isGiven(data))
        return kNeedData;
    if (tillDate)
        return caixa::checkMovementDate(data);
    return std::nullopt;
}

}  // namespace

// ---- Register -------------------------------------------------------------

QVector<Account> loadAccounts(QSqlDatabase db, const Session& s)
{
    QVector<Account> rows;
    // A session without the cash book gets an empty list, not a refusal.
    if (!allowed(s, Area::CashBook))
        return rows;
    db::Query q = db::openDataset(db, QStringLiteral("qryConta"), unionParam(s));
    while (q.next()) {
        // A NULL rubrica becomes an empty string; otherwise the stored INT is shown as text.
        const QVariant ref = q.value(QStringLiteral("rubrica"));
        rows.push_back({q.value(QStringLiteral("id")).toInt(), q.value(QStringLiteral("conta")).toString(),
                        q.value(QStringLiteral("ag")).toString(), q.value(QStringLiteral("banco")).toString(),
                        ref.isNull() ? QString() : ref.toString()});
    }
    return rows;
}

pick::Items pickItems(QSqlDatabase db, const Session& s, Area area)
{
    if (!allowed(s, area))
        return {};
    db::Query q = db::openDataset(db, QStringLiteral("qryConta"), unionParam(s));
    return pick::refill(q, QStringLiteral("conta"), QStringLiteral("1"));
}

Outcome addAccount(TDM& dm, const NewAccount& in)
{
    const Session& s = dm.session;
    if (!allowed(s, Area::CashBook))
        return Outcome::refused(kNoTabPermission);
    // Trims first, so whitespace alone counts as missing and lengths are measured without padding.
    const QString conta = in.conta.trimmed();
    const QString ag = in.ag.trimmed();
    const QString banco = in.banco.trimmed();
    const QString rubrica = in.rubrica.trimmed();
    if (conta.isEmpty())
        return Outcome::refused(kNeedConta);
    if (ag.isEmpty())
        return Outcome::refused(kNeedAgencia);
    if (banco.isEmpty())
        return Outcome::refused(kNeedBanco);
    // Checks each field against its column maximum; the first one too long refuses with its screen
    // label.
    for (const auto& [value, max, field] :
         {std::tuple{conta, kContaMax, QStringLiteral("Número da Conta")},
          std::tuple{ag, kAgenciaMax, QStringLiteral("Agência")}, std::tuple{banco, kBancoMax, QStringLiteral("Banco")}})
        if (auto tooLong = text::checkLength(value, max, field))
            return Outcome::refused(*tooLong);
    // An empty rubrica passes both tests here and is stored as a typed integer NULL in the insert
    // below.
    if (!digitsOnly(rubrica) || rubrica.size() > kReferenceDigits)
        return Outcome::refused(kBadReference);
    // The new row's id becomes the Outcome's id.
    return cashbook::write(dm, [&] {
        return int(db::insert(dm.db(),
                              QStringLiteral("INSERT INTO Contas (codStr, conta, ag, banco, rubrica, status) "
                                             "VALUES (?, ?, ?, ?, ?, 0)"),
                              {s.codStr, conta, ag, banco,
                               rubrica.isEmpty() ? QVariant(QMetaType(QMetaType::Int)) : QVariant(rubrica.toInt())}));
    });
}

Outcome deleteAccount(TDM& dm, int id)
{
    const Session& s = dm.session;
    if (!allowed(s, Area::CashBook))
        return Outcome::refused(kNoTabPermission);
    // A non-positive id means nothing is selected, so this cancels quietly rather than refusing.
    if (id <= 0)
        return Outcome::cancel();
    QVariant conta;
    // Reads the account number for the question before asking. A failed read cancels, and an
    // invalid result is taken as the account no longer being live.
    if (!cashbook::read(dm, [&] {
            conta = db::scalar(dm.db(), QStringLiteral("SELECT conta FROM Contas WHERE id = ? AND codStr = ? AND status = 0"),
                               {id, s.codStr});
        }))
        return Outcome::cancel();
    if (!conta.isValid())
        return Outcome::refused(kAccountGone);
    const QString question = QStringLiteral("Você deseja excluir a conta ") + conta.toString() + QLatin1Char('?');
    return cashbook::writeIfConfirmed(dm, question, [&] {
        // Repeats status = 0 in the UPDATE. If another workstation deleted the account between the
        // question and the confirmation, no row changes and Refused stops the write.
        if (db::exec(dm.db(), QStringLiteral("UPDATE Contas SET status = 1 WHERE id = ? AND codStr = ? AND status = 0"),
                     {id, s.codStr})
                .rowsAffected()
            != 1)
            throw Refused{kAccountGone};
        return id;
    });
}

// ---- Movements ------------------------------------------------------------

std::optional<caixa::Kind> tillOnCreation(Tipo t)
{
    // Saque and Cheque take money from an account into the till (Entrada), Deposito takes it out
    // of the till (Saida), and Transferencia falls through to nullopt.
    switch (t) {
    case Tipo::Saque:
    case Tipo::Cheque:
        return caixa::Kind::Entrada;
    case Tipo::Deposito:
        return caixa::Kind::Saida;
    case Tipo::Transferencia:
        break;
    }
    return std::nullopt;
}

std::optional<caixa::Kind> tillOnDeletion(Tipo t)
{
    const auto made = tillOnCreation(t);
    if (!made)
        return std::nullopt;
    // Deletion applies the opposite kind: deleting a Deposito puts the money back as Entrada.
    return *made == caixa::Kind::Entrada ? caixa::Kind::Saida : caixa::Kind::Entrada;
}

QString tipoName(Tipo t)
{
    switch (t) {
    case Tipo::Saque:
        return QStringLiteral("Saque");
    case Tipo::Cheque:
        return QStringLiteral("Cheque");
    case Tipo::Deposito:
        return QStringLiteral("Depósito");
    case Tipo::Transferencia:
        break;
    }
    // Transferencia, or any value outside the named cases, gives an empty string.
    return QString();
}

QVector<Movement> loadTransfers(QSqlDatabase db, const Session& s)
{
    QVector<Movement> rows;
    if (!allowed(s, Area::CashBook))
        return rows;
    // Columns are read by position (id, data, valor, origin number, destination number), so
    // qryMovimentaT must keep that order.
    db::Query q = db::openDataset(db, QStringLiteral("qryMovimentaT"), {{QStringLiteral("codStr"), s.codStr}});
    while (q.next()) {
        Movement m;
        m.id = q.value(0).toInt();
        m.tipo = Tipo::Transferencia;
        m.data = dates::fromSql(q.value(1));
        m.valor = Money::fromSql(q.value(2));
        m.contaO = q.value(3).toString();
        m.contaD = q.value(4).toString();
        rows.push_back(m);
    }
    return rows;
}

QVector<Movement> loadTillMovements(QSqlDatabase db, const Session& s)
{
    QVector<Movement> rows;
    if (!allowed(s, Area::CashBook))
        return rows;
    db::Query q = db::openDataset(db, QStringLiteral("qryMovimentaE"), {{QStringLiteral("codStr"), s.codStr}});
    while (q.next()) {
        Movement m;
        m.id = q.value(0).toInt();
        m.data = dates::fromSql(q.value(1));
        m.valor = Money::fromSql(q.value(2));
        m.contaO = q.value(3).toString();
        m.cheque = q.value(4).toLongLong();
        const QString tipo = q.value(5).toString();
        // Any tipo text other than Saque or Cheque is taken as a deposit.
        m.tipo = tipo == QLatin1String("Saque")    ? Tipo::Saque
                 : tipo == QLatin1String("Cheque") ? Tipo::Cheque
                                                   : Tipo::Deposito;
        rows.push_back(m);
    }
    return rows;
}

Outcome registerTransfer(TDM& dm, const TransferInput& in)
{
    const Session& s = dm.session;
    if (!allowed(s, Area::CashBook))
        return Outcome::refused(kNoTabPermission);
    // Ids are only checked as positive here; whether they are live is checked inside the write.
    if (in.origem <= 0)
        return Outcome::refused(kNeedOrigem);
    if (in.destino <= 0)
        return Outcome::refused(kNeedDestino);
    // Passes false because a transfer leaves the till alone, so the till's date range does not
    // apply.
    if (auto bad = checkValorData(in.valor, in.data, false))
        return Outcome::refused(*bad);
    return cashbook::write(dm, [&] {
        QSqlDatabase db = dm.db();
        // Checks both accounts in one query. The origin is tested first, so when both are dead the
        // origin message wins; the same id for both is accepted.
        const QVector<bool> live = liveAccounts(db, s.codStr, {in.origem, in.destino});
        if (!live[0])
            throw Refused{kNeedOrigem};
        if (!live[1])
            throw Refused{kNeedDestino};
        // Tipo 5 is Transferencia, and a transfer carries no cheque number.
        return int(db::insert(db,
                              QStringLiteral("INSERT INTO Movimentacao (codstr, tipo, contaO, contaD, data, valor, cheque) "
                                             "VALUES (?, 5, ?, ?, ?, ?, 0)"),
                              {s.codStr, in.origem, in.destino, dates::toSql(in.data), in.valor.toSql()}));
    });
}

Outcome deleteTransfer(TDM& dm, int id)
{
    const Session& s = dm.session;
    if (!allowed(s, Area::CashBook))
        return Outcome::refused(kNoTabPermission);
    if (id <= 0)
        return Outcome::cancel();
    return cashbook::writeIfConfirmed(dm, QStringLiteral("Você deseja excluir essa transferência?"), [&] {
        // The tipo = 5 filter keeps this from deleting a till movement through a transfer id.
        if (db::exec(dm.db(), QStringLiteral("DELETE FROM Movimentacao WHERE id = ? AND codstr = ? AND tipo = 5"),
                     {id, s.codStr})
                .rowsAffected()
            != 1)
            throw Refused{kMovementGone};
        return id;
    });
}

Outcome registerTillMovement(TDM& dm, const TillInput& in)
{
    const Session& s = dm.session;
    if (!allowed(s, Area::CashBook))
        return Outcome::refused(kNoTabPermission);
    const std::optional<caixa::Kind> kind = tillOnCreation(in.tipo);
    // A transfer has no till kind, so it is refused here with kBadValor.
    if (!kind)
        return Outcome::refused(kBadValor);  // a transfer is not a till movement
    const bool deposito = in.tipo == Tipo::Deposito;
    if (in.conta <= 0)
        return Outcome::refused(deposito ? kNeedDeposito : kNeedSaque);
    // Passes true because atualizaCaixa throws on a date outside the till's range; refusing early
    // gives the user the message instead.
    if (auto bad = checkValorData(in.valor, in.data, true))
        return Outcome::refused(*bad);
    qint64 cheque = 0;
    // Cheque numbers are trimmed and must be at most kChequeDigits digits. A number that parses to
    // zero, such as "000", counts as missing. Other types keep cheque at 0.
    if (in.tipo == Tipo::Cheque) {
        const QString typed = in.cheque.trimmed();
        if (typed.isEmpty())
            return Outcome::refused(kNeedCheque);
        if (!digitsOnly(typed) || typed.size() > kChequeDigits)
            return Outcome::refused(kBadCheque);
        cheque = typed.toLongLong();
        if (cheque == 0)
            return Outcome::refused(kNeedCheque);
    }
    return cashbook::write(dm, [&] {
        QSqlDatabase db = dm.db();
        // Checks that the account is still live inside the write, after the input checks.
        if (!liveAccounts(db, s.codStr, {in.conta})[0])
            throw Refused{deposito ? kNeedDeposito : kNeedSaque};
        // Adjusts the till before inserting the row, both inside the same write callback.
        caixa::atualizaCaixa(db, s.codStr, *kind, in.valor, in.data);
        // A deposit stores the account as contaD with contaO 0; Saque and Cheque do the reverse. A
        // Deposito into account 7 stores contaO 0 and contaD 7.
        return int(db::insert(db,
                              QStringLiteral("INSERT INTO Movimentacao (codstr, tipo, contaO, contaD, data, valor, cheque) "
                                             "VALUES (?, ?, ?, ?, ?, ?, ?)"),
                              {s.codStr, int(in.tipo), deposito ? 0 : in.conta, deposito ? in.conta : 0,
                               dates::toSql(in.data), in.valor.toSql(), cheque}));
    });
}

Outcome deleteTillMovement(TDM& dm, int id)
{
    const Session& s = dm.session;
    if (!allowed(s, Area::CashBook))
        return Outcome::refused(kNoTabPermission);
    if (id <= 0)
        return Outcome::cancel();
    return cashbook::writeIfConfirmed(dm, QStringLiteral("Você deseja excluir essa entrada no caixa?"), [&] {
        QSqlDatabase db = dm.db();
        // FOR UPDATE locks the row, so a concurrent delete of the same id waits. tipo <> 5 keeps
        // transfers out.
        db::Query row = db::exec(db,
                                 QStringLiteral("SELECT tipo, valor, data FROM Movimentacao "
                                                "WHERE id = ? AND codstr = ? AND tipo <> 5 FOR UPDATE"),
                                 {id, s.codStr});
        if (!row.next())
            throw Refused{kMovementGone};
        const Tipo tipo = Tipo(row.value(0).toInt());
        const Money valor = Money::fromSql(row.value(1));
        const QDate data = dates::fromSql(row.value(2));
        // Only the run that really removed the row gives the money back.
        if (db::exec(db, QStringLiteral("DELETE FROM Movimentacao WHERE id = ? AND codstr = ? AND tipo <> 5"),
                     {id, s.codStr})
                .rowsAffected()
            != 1)
            throw Refused{kMovementGone};
        // Reverses using the stored tipo, valor and data, not anything on screen, so it undoes
        // what creation applied.
        if (const auto kind = tillOnDeletion(tipo))
            moveTill(db, s.codStr, *kind, valor, data);
        return id;
    });
}

// ---- Cheque look-up ---------------------------------------------------------

ChequeConsulta consultaCheque(TDM& dm, int conta, const QString& numero)
{
    // Every refusal returns ok false with a message. The checks run in order: permission, empty
    // number, account, digit format.
    ChequeConsulta out;
    const Session& s = dm.session;
    if (!allowed(s, Area::CashBook)) {
        out.message = kNoTabPermission;
        return out;
    }
    const QString typed = numero.trimmed();
    if (typed.isEmpty()) {
        out.message = kNeedCheque;
        return out;
    }
    if (conta <= 0) {
        out.message = kNeedSaque;
        return out;
    }
    if (!digitsOnly(typed) || typed.size() > kNumeroChequeDigits) {
        out.message = kBadCheque;
        return out;
    }
    // Every cheque of that number on the account, each with the documents
    // it paid: a row per cheque and document, or one with neither when it
    // paid none listed.
    const QString sql = QStringLiteral(
        "SELECT C.id, 0 k, CAST(R.nRecibo AS CHAR) doc, R.id d FROM Cheques C "
        "JOIN Recibos R ON R.idPagamento = C.id AND R.codStr = C.codStr AND R.pagamento = 'C' "
        "AND R.tipo IN ('S', 'Z') AND R.status = 0 "
        "WHERE C.codStr = ? AND C.idConta = ? AND C.numero = ? "
        "UNION ALL SELECT C.id, 1, N.nDoc, N.id FROM Cheques C "
        "JOIN Notas N ON N.idPagamento = C.id AND N.codStr = C.codStr AND N.pagamento = 'C' AND N.status = 0 "
        "WHERE C.codStr = ? AND C.idConta = ? AND C.numero = ? "
        "UNION ALL SELECT C.id, 2, NULL, 0 FROM Cheques C WHERE C.codStr = ? AND C.idConta = ? AND C.numero = ? "
        "ORDER BY 1, 2, 4");
    // Parsing cannot overflow because typed has at most kNumeroChequeDigits digits, all ASCII.
    const qint64 n = typed.toLongLong();
    bool found = false;
    QStringList linhas;
    // Resets found and linhas at the start, so each run of the lambda starts from nothing. A
    // failed read returns ok false with an empty message.
    if (!cashbook::read(dm, [&] {
            found = false;
            linhas.clear();
            db::Query q = db::exec(dm.db(), sql, {s.codStr, conta, n, s.codStr, conta, n, s.codStr, conta, n});
            while (q.next()) {
                found = true;
                // k is 0 for receipts, 1 for bills and 2 for the bare cheque row. That last row
                // only marks the cheque as found and adds no line. A cheque that paid receipt 12
                // and nothing else yields rows with k 0 and 2, and so one line.
                const int k = q.value(1).toInt();
                if (k == 0)
                    linhas << QStringLiteral("Pago o recibo Nº: ") + q.value(2).toString();
                else if (k == 1)
                    linhas << QStringLiteral("Pago a Nota Nº: ") + q.value(2).toString();
            }
        }))
        return out;
    // No row at all means no cheque with that number on this account.
    if (!found) {
        out.message = kChequeNaoEncontrado;
        return out;
    }
    out.ok = true;
    out.linhas = linhas;
    return out;
}

}  // namespace qv::bank
