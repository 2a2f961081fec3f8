/*
 * Settles several pending exit receipts or bills at once, and deletes a single pending one. quitar
 * checks the input without touching the database and drops repeated ids. It then runs one write
 * through runOnce that does several things. It reads the documents again under lock and checks the
 * bank accounts. It inserts the cheque, deposit or split row and marks every document with the
 * form letter and payment reference. It writes one audit entry per document and lowers the till by
 * the cash part. A Stale thrown inside that write ends as a refusal that also tells the caller to
 * read the list again. excluirPendente reads the document to word its question, asks, and then
 * flips its status in a write that must change exactly one row. devolveDinheiroDividido and
 * avisoDinheiroDividido serve the deletion of settled receipts in recibos.
 */
#include "cashbook/quitacao.h"

#include "app/audit.h"
#include "app/datamodule.h"
#include "app/session.h"
#include "cashbook/caixa.h"
#include "cashbook/notas.h"
#include "cashbook/recibos.h"
#include "db/database.h"
#include "db/dates.h"
#include "printing/receiptnumbers.h"

namespace qv::quitacao {

namespace {

// A selected document that is no longer pending, found inside the
// transaction: everything rolls back and the list is read again.
struct Stale {
    QString message;
};

// Any list other than Recibos maps to the Notas table.
QString tabela(Lista l)
{
    return l == Lista::Recibos ? QStringLiteral("Recibos") : QStringLiteral("Notas");
}

// Builds the comma-joined question marks of an IN list: n = 3 gives "?, ?, ?" and n = 0 gives an
// empty string. quitar never passes 0, because checkInput refuses an empty selection.
QString placeholders(qsizetype n)
{
    QString s;
    for (qsizetype i = 0; i < n; ++i)
        s += i ? QStringLiteral(", ?") : QStringLiteral("?");
    return s;
}

// How messages and audit entries name a document.
QString nomeDocumento(Lista l, const QString& numero)
{
    // Receipt numbers are padded by seisDigitos after a numeric conversion. Bill numbers are shown
    // as stored.
    return l == Lista::Recibos ? QStringLiteral("O recibo Nº ") + printing::seisDigitos(numero.toLongLong())
                               : QStringLiteral("A nota Nº ") + numero;
}

QString dadosLog(Lista l, const QString& numero)
{
    return l == Lista::Recibos ? QStringLiteral("Recibo Saída: ") + numero : QStringLiteral("N. Documento: ") + numero;
}

// Whether each account is a live bank account of the union.
bool contaViva(QSqlDatabase db, const QString& codStr, int id)
{
    // An account counts as live when a row matches the id, the union's codStr and status 0.
    return db::scalar(db, QStringLiteral("SELECT COUNT(*) FROM Contas WHERE id = ? AND codStr = ? AND status = 0"),
                      {id, codStr})
               .toInt()
           > 0;
}

// Returns the first failing check's message, or nullopt when every check passes. The order of the
// checks decides which message the clerk sees. The till date is checked last, and only when part
// of the payment is cash.
std::optional<QString> checkInput(const Entrada& in)
{
    if (in.ids.isEmpty())
        return kSemSelecao;
    if (!dates::isGiven(in.data))
        return kSemData;
    // A zero or negative total is refused before the range check runs.
    if (in.valor <= Money())
        return kValorZero;
    if (auto bad = checkAmount(in.valor, caixa::kBalanceMax))
        return bad;
    switch (in.forma) {
    case Forma::Dinheiro:
        break;
    case Forma::Cheque:
        if (in.idConta <= 0)
            return recibos::kContaChequeInvalida;
        if (auto bad = recibos::checkCheque(in.cheque.trimmed()))
            return bad;
        break;
    case Forma::Deposito:
        if (in.idConta <= 0)
            return recibos::kContaInvalida;
        break;
    // Each part of a split is checked only when it is positive. A split with no cheque part needs
    // neither a cheque number nor a cheque account.
    case Forma::Dividir: {
        const Divisao& d = in.divisao;
        if (d.cheque > Money()) {
            if (in.idConta <= 0)
                return recibos::kContaChequeInvalida;
            if (auto bad = recibos::checkCheque(in.cheque.trimmed()))
                return bad;
        }
        if (d.deposito > Money() && d.idContaDeposito <= 0)
            return recibos::kContaInvalida;
        // Worked in cents: a single cent left undivided is still left.
        if (restante(in.valor, d) > Money())
            return kRestante;
        // Each part must also stay within the till's maximum on its own.
        for (Money part : {d.dinheiro, d.cheque, d.deposito})
            if (auto bad = checkAmount(part, caixa::kBalanceMax))
                return bad;
        break;
    }
    }
    // The cash part is the whole amount for Dinheiro, the split's cash for Dividir, and zero for
    // cheque or deposit. Only a positive cash part touches the till, so only then must the date be
    // a valid movement date.
    const Money dinheiro = in.forma == Forma::Dinheiro ? in.valor
                           : in.forma == Forma::Dividir ? in.divisao.dinheiro
                                                        : Money();
    if (dinheiro > Money())
        return caixa::checkMovementDate(in.data);
    return std::nullopt;
}

}  // namespace

// The default branch maps any value outside the listed ones to 'D'.
QChar letra(Forma f)
{
    switch (f) {
    case Forma::Cheque:
        return QLatin1Char('C');
    case Forma::Deposito:
        return QLatin1Char('M');
    case Forma::Dividir:
        return QLatin1Char('V');
    case Forma::Dinheiro:
    default:
        return QLatin1Char('D');
    }
}

Resultado quitar(TDM& dm, const Entrada& in)
{
    const Session& s = dm.session;
    Resultado out;
    // Permission is checked before the input, so a user without the tab never sees input messages.
    if (!allowed(s, Area::CashBook)) {
        out.outcome = Outcome::refused(kNoTabPermission);
        return out;
    }
    if (auto bad = checkInput(in)) {
        out.outcome = Outcome::refused(*bad);
        return out;
    }
    QList<qint64> ids;
    for (qint64 id : in.ids)
        if (!ids.contains(id))
            ids << id;
    const Lista l = in.lista;
    const QString t = tabela(l);
    const QString numero = l == Lista::Recibos ? QStringLiteral("nRecibo") : QStringLiteral("nDoc");
    const Divisao& d = in.divisao;
    // Computed once, because both the account check and the cheque insert inside the write depend
    // on it.
    const bool usaCheque = in.forma == Forma::Cheque || (in.forma == Forma::Dividir && d.cheque > Money());

    auto work = [&]() -> QString {
        QSqlDatabase db = dm.db();
        // Every selected document, read again under lock: a document settled
        // or deleted on another workstation since the list was read stops
        // the whole settlement.
        QVariantList v;
        for (qint64 id : ids)
            v << id;
        v << s.codStr;
        // FOR UPDATE keeps these rows locked until commit, so no other workstation can settle or
        // delete them mid-write. ORDER BY id takes the locks in a fixed order.
        db::Query q = db::exec(db,
                               QStringLiteral("SELECT id, %1, status, pagamento FROM %2 WHERE id IN (%3) AND codStr = ? "
                                              "ORDER BY id FOR UPDATE")
                                   .arg(numero, t, placeholders(ids.size())),
                               v);
        QHash<qint64, QString> numeros;
        while (q.next()) {
            const QString n = q.value(1).toString();
            // Pending means status 0 and pagamento 'A'. Anything else throws Stale, which rolls
            // back everything written so far.
            if (q.value(2).toInt() != 0 || q.value(3).toString() != QLatin1String("A"))
                throw Stale{nomeDocumento(l, n)
                            + QStringLiteral(" não está mais pendente: foi quitado ou excluído em outra estação. "
                                             "A lista foi atualizada.")};
            numeros.insert(q.value(0).toLongLong(), n);
        }
        // Fewer rows than ids means a selected document no longer exists or belongs to another
        // union.
        if (numeros.size() != ids.size())
            throw Stale{QStringLiteral("Um dos documentos selecionados não existe mais. A lista foi atualizada.")};

        // The accounts are checked inside the transaction, so an account deleted after the screen
        // was filled still stops the settlement.
        if (usaCheque && !contaViva(db, s.codStr, in.idConta))
            throw cashbook::Refused{recibos::kContaChequeInvalida};
        // The deposit account is idConta for a plain deposit, the split's own deposit account when
        // the split has a deposit part, and 0 otherwise, which skips the check below.
        const int contaDeposito = in.forma == Forma::Deposito ? in.idConta
                                  : in.forma == Forma::Dividir && d.deposito > Money() ? d.idContaDeposito
                                                                                        : 0;
        if (contaDeposito > 0 && !contaViva(db, s.codStr, contaDeposito))
            throw cashbook::Refused{recibos::kContaInvalida};

        qint64 idCheque = 0;
        // The cheque row stores the trimmed digits as an integer. Its id is reused by the Cheque
        // form and by the split row.
        if (usaCheque)
            idCheque = db::insert(db, QStringLiteral("INSERT INTO Cheques (codStr, idConta, numero) VALUES (?, ?, ?)"),
                                  {s.codStr, in.idConta, in.cheque.trimmed().toLongLong()});
        // The payment reference is 0 for cash, the cheque row for a cheque, a new TransAcu row for
        // a deposit, or a new Divide row for a split. Every document marked below gets this same
        // value.
        qint64 idPagamento = 0;
        Money dinheiro;
        switch (in.forma) {
        case Forma::Dinheiro:
            dinheiro = in.valor;
            break;
        case Forma::Cheque:
            idPagamento = idCheque;
            break;
        case Forma::Deposito:
            idPagamento = db::insert(db, QStringLiteral("INSERT INTO TransAcu (codStr, idConta) VALUES (?, ?)"),
                                     {s.codStr, contaDeposito});
            break;
        case Forma::Dividir:
            dinheiro = d.dinheiro;
            // The Divide row records each part's amount, with idCheque 0 when the split has no
            // cheque part and contaDeposito 0 when it has no deposit part.
            idPagamento = db::insert(db,
                                     QStringLiteral("INSERT INTO Divide (codStr, dinheiro, idCheque, valorCheque, "
                                                    "valorConta, idConta) VALUES (?, ?, ?, ?, ?, ?)"),
                                     {s.codStr, d.dinheiro.toSql(), idCheque, d.cheque.toSql(),
                                      d.deposito.toSql(), contaDeposito});
            break;
        }
        // Takes cash out of the till only when the cash part is positive, dated with the payment
        // date.
        auto lowerTill = [&] {
            if (dinheiro > Money())
                caixa::atualizaCaixa(db, s.codStr, caixa::Kind::Saida, dinheiro, in.data);
        };
        // Bills take the cash out before they are marked, receipts after.
        if (l == Lista::Notas)
            lowerTill();
        // The UPDATE's parameters are the form letter and the reference, then the same ids and
        // codStr as the locked read.
        QVariantList u{QString(letra(in.forma)), idPagamento};
        u += v;
        // The WHERE clause repeats the pending test. The rows are already locked and checked, so
        // every selected document matches.
        db::exec(db,
                 QStringLiteral("UPDATE %1 SET pagamento = ?, idPagamento = ? WHERE id IN (%2) AND codStr = ? "
                                "AND status = 0 AND pagamento = 'A'")
                     .arg(t, placeholders(ids.size())),
                 u);
        // One audit entry per document, named by the number read under lock.
        for (qint64 id : ids)
            gravaLog(db, s, QStringLiteral("Quitou"), t, dadosLog(l, numeros.value(id)));
        if (l == Lista::Recibos)
            lowerTill();
        // The reference goes back as text. Cash gives "0", so a cash settlement's outcome id is 0.
        return QString::number(idPagamento);
    };
    // Only a Stale refusal sets releia. Account refusals and database failures leave the list as
    // it is.
    try {
        const std::optional<Written> w = dm.runOnce(work);
        out.outcome = w ? Outcome::done(w->outcome.toInt()) : Outcome::cancel();
    } catch (const Stale& e) {
        out.outcome = Outcome::refused(e.message);
        out.releia = true;
    } catch (const cashbook::Refused& r) {
        out.outcome = Outcome::refused(r.message);
    } catch (const db::DbError& e) {
        out.outcome = Outcome::refused(failureMessage(e));
    }
    return out;
}

Outcome excluirPendente(TDM& dm, Lista lista, qint64 id)
{
    const Session& s = dm.session;
    if (!allowed(s, Area::CashBook))
        return Outcome::refused(kNoTabPermission);
    // A non-positive id means nothing is selected, so the call ends cancelled without a message.
    if (id <= 0)
        return Outcome::cancel();
    const QString gone = lista == Lista::Recibos ? recibos::kReciboInexistente : notas::kNotaInexistente;
    QString pergunta;
    bool found = false;
    try {
        // A false from dm.run means the user gave the link up, which ends cancelled.
        if (!dm.run([&] {
                // Receipts are named in the question by number. Bills are named by company, and
                // the LEFT JOIN with COALESCE gives an empty name when the bill has no live
                // company link.
                db::Query q = db::exec(
                    dm.db(),
                    lista == Lista::Recibos
                        ? QStringLiteral("SELECT nRecibo FROM Recibos WHERE id = ? AND codStr = ? AND status = 0 "
                                         "AND pagamento = 'A'")
                        : QStringLiteral("SELECT COALESCE(E.nome, '') FROM Notas N LEFT JOIN Empresas E "
                                         "ON E.id = N.idEmpresa AND E.codStr = N.codStr "
                                         "WHERE N.id = ? AND N.codStr = ? AND N.status = 0 AND N.pagamento = 'A'"),
                    {id, s.codStr});
                found = q.next();
                if (found)
                    pergunta = lista == Lista::Recibos
                                   ? QStringLiteral("Você deseja excluir a Recibo ") + q.value(0).toString()
                                         + QLatin1Char('?')
                                   : QStringLiteral("Você deseja excluir a Nota de ") + q.value(0).toString()
                                         + QLatin1Char('?');
            }))
            return Outcome::cancel();
    } catch (const db::DbError& e) {
        return Outcome::refused(failureMessage(e));
    }
    // No row means the document was settled, deleted or never belonged to this union.
    if (!found)
        return Outcome::refused(gone);
    // The question is asked outside any transaction. The write below checks the status again.
    if (!dm.dialogs().askDestructive(cashbook::kQuestionTitle, pergunta))
        return Outcome::cancel();
    return cashbook::write(dm, [&] {
        // Exactly one changed row is required. A document settled or deleted between the question
        // and the write throws Refused, so nothing is written.
        if (db::exec(dm.db(),
                     QStringLiteral("UPDATE %1 SET status = 1 WHERE id = ? AND codStr = ? AND status = 0 "
                                    "AND pagamento = 'A'")
                         .arg(tabela(lista)),
                     {id, s.codStr})
                .rowsAffected()
            != 1)
            throw cashbook::Refused{gone};
        return int(id);
    });
}

std::optional<Money> devolveDinheiroDividido(QSqlDatabase db, const QString& codStr, qint64 idDivide, QDate data)
{
    // Documents deleted since still count: the cash part paid them too.
    db::Query q = db::exec(db,
                           QStringLiteral("SELECT D.dinheiro, "
                                          "(SELECT COUNT(*) FROM Recibos R WHERE R.codStr = D.codStr "
                                          "AND R.pagamento = 'V' AND R.idPagamento = D.id) + "
                                          "(SELECT COUNT(*) FROM Notas N WHERE N.codStr = D.codStr "
                                          "AND N.pagamento = 'V' AND N.idPagamento = D.id) "
                                          "FROM Divide D WHERE D.id = ? AND D.codStr = ?"),
                           {idDivide, codStr});
    // No Divide row for this union means there is nothing to return.
    if (!q.next())
        return std::nullopt;
    const Money dinheiro = Money::fromSql(q.value(0));
    // A zero or negative cash part moves nothing and needs no warning.
    if (dinheiro <= Money())
        return std::nullopt;
    // A count above one means the split paid several documents. Example: a split that paid two
    // receipts, one of them already deleted, still counts 2, so its cash is returned for manual
    // correction and the till is left alone.
    if (q.value(1).toInt() > 1)
        return dinheiro;
    // The split paid this document alone, so its cash goes back into the till as an entry on
    // `data`.
    caixa::atualizaCaixa(db, codStr, caixa::Kind::Entrada, dinheiro, data);
    return std::nullopt;
}

QString avisoDinheiroDividido(Money dinheiro)
{
    // The amount is shown in screen format inside the warning.
    return QStringLiteral("Este documento foi quitado junto com outros em um pagamento dividido: a parte em dinheiro (")
           + dinheiro.toScreen()
           + QStringLiteral(") não foi devolvida ao Caixa. Corrija o valor do Caixa manualmente.");
}

}  // namespace qv::quitacao
