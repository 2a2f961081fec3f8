/*
 * Saves advances and their settlements as one-item cash-book receipts and reads them back as
 * balances per counterpart and as a dated list for one counterpart. `registrar` and `quitar` each
 * run their own checks and then share `salvar`, which builds the receipt and hands it to
 * `recibos::salvar`. That call does the saving and its transaction. `saldos` and `detalhe` only
 * read, and both return an empty list instead of refusing when the session may not use the cash
 * book.
 */
#include "people/advances.h"

#include "app/datamodule.h"
#include "app/session.h"
#include "db/database.h"
#include "db/datasets.h"
#include "db/dates.h"

namespace qv::adiantamentos {

namespace {

// Builds a refused outcome. Only the message is set, and every other field keeps its default.
recibos::Outcome refusal(const QString& message)
{
    recibos::Outcome o;
    o.message = message;
    return o;
}

// Maps this group's payment form to the receipt's. A deposit is saved as a transfer. Cash, and any
// value the switch does not name, falls through to cash.
recibos::Forma formaRecibo(Forma f)
{
    switch (f) {
    case Forma::Cheque:
        return recibos::Forma::Cheque;
    case Forma::Deposito:
        return recibos::Forma::Transferencia;
    case Forma::Dinheiro:
        break;
    }
    return recibos::Forma::Dinheiro;
}

// Turns the kind letter read from the balances dataset into a counterpart kind. "S" is a member
// and "E" a company. Any other letter, even an empty one, counts as a person.
people::Kind kindOf(const QString& letter)
{
    if (letter == QLatin1String("S"))
        return people::Kind::Socio;
    if (letter == QLatin1String("E"))
        return people::Kind::Empresa;
    return people::Kind::Pessoa;
}

// The receipt both operations save: one item of the whole amount.
recibos::Outcome salvar(TDM& dm, const Entrada& in, QChar tipo, const QString& rubricaInvalida)
{
    recibos::ReceiptInput r;
    // Kind 'Z' is saved on the exit side. Any other kind, here only 'F', goes on the entry side.
    r.lado = tipo == QLatin1Char('Z') ? recibos::ReceiptSide::Saida : recibos::ReceiptSide::Entrada;
    r.tipo = tipo;
    r.data = in.data;
    r.contraparte = in.kind;
    r.idNome = in.idNome;
    r.porApelido = in.porApelido;
    r.forma = formaRecibo(in.forma);
    r.idConta = in.idConta;
    r.cheque = in.cheque;
    recibos::Item item;
    item.quantidade = 1;
    item.valor = in.valor;
    item.idRubrica = in.rubrica;
    item.descricao = in.descricao;
    r.itens = {item};
    r.duasVias = in.duasVias;
    r.numeroPainel = in.numeroPainel;
    recibos::Outcome out = recibos::salvar(dm, r);
    // An account of another union, or gone, is refused in this group's words.
    if (!out.ok && out.message == recibos::kRubricaInvalida)
        out.message = rubricaInvalida;
    return out;
}

}  // namespace

recibos::Outcome registrar(TDM& dm, const Entrada& in)
{
    // The checks run in the screen's order, so only the first failure is reported. For example,
    // with no name and a zero value the message is kNomeInvalido.
    if (!allowed(dm.session, Area::CashBook))
        return refusal(kNoTabPermission);
    if (in.idNome <= 0)
        return refusal(kNomeInvalido);
    if (in.rubrica <= 0)
        return refusal(kRubricaAdiantamento);
    if (in.valor <= Money())
        return refusal(kValorZero);
    if (auto bad = checkAmount(in.valor, kValorMax))
        return refusal(*bad);
    switch (in.forma) {
    case Forma::Cheque:
        if (in.idConta <= 0)
            return refusal(recibos::kContaChequeInvalida);
        // The cheque number is checked after trimming, so surrounding blanks do not make it fail.
        if (auto bad = recibos::checkCheque(in.cheque.trimmed()))
            return refusal(*bad);
        break;
    case Forma::Deposito:
        if (in.idConta <= 0)
            return refusal(recibos::kContaInvalida);
        break;
    case Forma::Dinheiro:
        break;
    }
    return salvar(dm, in, QLatin1Char('Z'), kRubricaAdiantamento);
}

recibos::Outcome quitar(TDM& dm, const Entrada& in)
{
    if (!allowed(dm.session, Area::CashBook))
        return refusal(kNoTabPermission);
    if (in.idNome <= 0)
        return refusal(kNomeInvalido);
    if (in.rubrica <= 0)
        return refusal(kRubricaQuitacao);
    if (in.valor <= Money())
        return refusal(kValorZero);
    if (auto bad = checkAmount(in.valor, kValorMax))
        return refusal(*bad);
    // Only a deposit needs an account here. A settlement by cheque is not checked for an account
    // or a number.
    if (in.forma == Forma::Deposito && in.idConta <= 0)
        return refusal(recibos::kContaInvalida);
    // The copy keeps the caller's entry unchanged while the cheque fields are cleared.
    Entrada q = in;
    // An entry cheque names no account and no number.
    if (q.forma == Forma::Cheque) {
        q.idConta = 0;
        q.cheque.clear();
    }
    return salvar(dm, q, QLatin1Char('F'), kRubricaQuitacao);
}

QVector<Saldo> saldos(QSqlDatabase db, const Session& s)
{
    QVector<Saldo> rows;
    if (!allowed(s, Area::CashBook))
        return rows;
    // The dataset's "nome" column holds the kind letter, and "extenso" holds the printed name.
    db::Query q = db::openDataset(db, QStringLiteral("qryAdiantamentos"), {{QStringLiteral("codStr"), s.codStr}});
    while (q.next())
        rows.push_back({kindOf(q.value(QStringLiteral("nome")).toString()), q.value(QStringLiteral("idNome")).toInt(),
                        q.value(QStringLiteral("extenso")).toString(), Money::fromSql(q.value(QStringLiteral("total")))});
    return rows;
}

QVector<Lancamento> detalhe(QSqlDatabase db, const Session& s, people::Kind kind, int idNome)
{
    QVector<Lancamento> rows;
    // A missing counterpart (id 0 or below) reads nothing, so the window just shows no lines.
    if (!allowed(s, Area::CashBook) || idNome <= 0)
        return rows;
    // The name is looked up per kind in its own register under the same union. Members come from
    // DADOS, keyed by cod. Only live receipts (status 0) of kinds 'Z' and 'F' are listed. Ordering
    // by date and then id keeps receipts of the same day in the order they were saved.
    db::Query q = db::exec(
        db,
        QStringLiteral("SELECT R.id, CASE R.nome "
                       "WHEN 'P' THEN (SELECT X.nome FROM Pessoas X WHERE X.id = R.idNome AND X.codStr = R.codStr) "
                       "WHEN 'S' THEN (SELECT X.nome FROM DADOS X WHERE X.id = R.idNome AND X.cod = R.codStr) "
                       "WHEN 'E' THEN (SELECT X.nome FROM Empresas X WHERE X.id = R.idNome AND X.codStr = R.codStr) "
                       "END, R.nRecibo, R.data, R.valor, CASE R.tipo WHEN 'Z' THEN 'RECEBIDO' ELSE 'PAGO' END "
                       "FROM Recibos R WHERE R.codStr = ? AND R.status = 0 AND R.tipo IN ('Z', 'F') "
                       "AND R.nome = ? AND R.idNome = ? ORDER BY R.data, R.id"),
        {s.codStr, QString(people::kindLetter(kind)), idNome});
    while (q.next())
        rows.push_back({q.value(0).toLongLong(), q.value(1).toString(), q.value(2).toLongLong(),
                        dates::fromSql(q.value(3)), Money::fromSql(q.value(4)), q.value(5).toString()});
    return rows;
}

}  // namespace qv::adiantamentos
