/*
 * Carries out the bills-to-pay steps: listing a bill's items, adding and removing items on an
 * unsaved header, saving that header with its payment, and deleting a saved bill. Each write runs
 * inside cashbook::write or dm.runOnce, so its checks and changes form one transaction. A draft is
 * a Notas row with status 0 and no pagamento. incluirItem creates it with the first item,
 * excluirItem removes it with the last one, and salvar sets pagamento, which ends the draft. The
 * writes on a draft call lockRascunho first. Cash moves go through caixa::atualizaCaixa and audit
 * entries through gravaLog.
 */
#include "cashbook/notas.h"

#include "app/audit.h"
#include "app/datamodule.h"
#include "app/session.h"
#include "cashbook/caixa.h"
#include "cashbook/quitacao.h"
#include "cashbook/recibos.h"
#include "db/database.h"
#include "db/dates.h"
#include "db/text.h"

namespace qv::notas {

namespace {

// Audit text naming the bill by its document number, shared by the save and delete entries so both
// name it the same way.
QString documento(const QString& nDoc)
{
    return QStringLiteral("N. Documento: ") + nDoc;
}

// The header of the bill being written, locked: this union's, live and
// never saved. A header saved or deleted meanwhile is refused.
void lockRascunho(QSqlDatabase db, const QString& codStr, qint64 idNota)
{
    // Matches only this union's draft (status 0, pagamento still NULL). FOR UPDATE holds the row
    // until the transaction ends, so a concurrent save or item removal waits, then finds pagamento
    // set or the row gone and is refused.
    if (!db::exec(db,
                  QStringLiteral("SELECT id FROM Notas WHERE id = ? AND codStr = ? AND status = 0 "
                                 "AND pagamento IS NULL FOR UPDATE"),
                  {idNota, codStr})
             .next())
        throw Refused{kNotaInexistente};
}

// The sum of the stored items of a bill.
Money somaItens(QSqlDatabase db, qint64 idNota)
{
    // COALESCE turns a bill without items into 0 instead of NULL; items 2 × 10.00 and 1 × 5.50 sum
    // to 25.50.
    return Money::fromSql(db::scalar(
        db, QStringLiteral("SELECT COALESCE(SUM(valor * quantidade), 0) FROM ProdutosN WHERE idNota = ?"), {idNota}));
}

}  // namespace

QString tipoNotaTexto(TipoNota t)
{
    // The default branch shows any stored position outside 0..2 as "Nota Fiscal".
    switch (t) {
    case TipoNota::CupomFiscal:
        return QStringLiteral("Cupom Fiscal");
    case TipoNota::DocBancario:
        return QStringLiteral("Doc Bancário");
    case TipoNota::NotaFiscal:
    default:
        return QStringLiteral("Nota Fiscal");
    }
}

bool formaUsaConta(Forma f)
{
    // Only these three forms name a bank account; Dinheiro and Acumula use none.
    return f == Forma::Pix || f == Forma::Cheque || f == Forma::Transferencia;
}

bool formaUsaCheque(Forma f)
{
    return f == Forma::Cheque;
}

Money total(const QVector<ItemNota>& itens)
{
    Money t;
    for (const ItemNota& i : itens)
        t += i.total();
    return t;
}

QVector<ItemNota> itens(QSqlDatabase db, const Session& s, qint64 idNota)
{
    QVector<ItemNota> rows;
    // No bill id, or no cash-book access, gives an empty list rather than an error.
    if (idNota <= 0 || !allowed(s, Area::CashBook))
        return rows;
    // Joining Notas on codStr keeps another union's bill id from listing anything; the LEFT JOIN
    // with COALESCE gives an empty description when the account row is gone.
    db::Query q = db::exec(db,
                           QStringLiteral("SELECT P.id, P.quantidade, P.valor, P.idRubrica, COALESCE(R.descricao, '') "
                                          "FROM ProdutosN P JOIN Notas N ON N.id = P.idNota AND N.codStr = ? "
                                          "LEFT JOIN RubricaS R ON R.id = P.idRubrica "
                                          "WHERE P.idNota = ? ORDER BY P.id"),
                           {s.codStr, idNota});
    while (q.next()) {
        ItemNota i;
        i.id = q.value(0).toLongLong();
        i.quantidade = q.value(1).toInt();
        i.valor = Money::fromSql(q.value(2));
        i.idRubrica = q.value(3).toInt();
        i.descricao = q.value(4).toString();
        rows.push_back(i);
    }
    return rows;
}

Outcome incluirItem(TDM& dm, qint64 idNota, const NovoItem& item)
{
    const Session& s = dm.session;
    if (!allowed(s, Area::CashBook))
        return Outcome::refused(kNoTabPermission);
    recibos::Item r;
    r.idRubrica = item.idRubrica;
    r.quantidade = item.quantidade;
    r.valor = item.valor;
    // The item is checked before any transaction opens, so a bad quantity or value never reaches
    // the database.
    if (auto bad = recibos::checkItem(r))
        return Outcome::refused(*bad);
    return cashbook::write(dm, [&] {
        QSqlDatabase db = dm.db();
        // The account must be live, not id 1, and either this union's or one with codstr '9999'.
        if (db::scalar(db,
                       QStringLiteral("SELECT COUNT(*) FROM RubricaS WHERE id = ? AND id <> 1 "
                                      "AND (codstr = '9999' OR codstr = ?) AND status = 0"),
                       {item.idRubrica, s.codStr})
                .toInt()
            == 0)
            throw Refused{recibos::kRubricaInvalida};
        qint64 id = idNota;
        // For an existing draft the header is locked before its total is read, so the sum checked
        // is the one the insert extends: stored 900.00 plus a new 2 × 60.00 checks 1020.00 against
        // kValorReciboMax. A first item gets only checkItem's checks.
        if (id > 0) {
            lockRascunho(db, s.codStr, id);
            if (auto tooLarge = checkAmount(somaItens(db, id) + r.total(), recibos::kValorReciboMax))
                throw Refused{*tooLarge};
        } else {
            // A new header with status 0 and no pagamento is a draft, so later calls pass
            // lockRascunho.
            id = db::insert(db, QStringLiteral("INSERT INTO Notas (status, codStr) VALUES (0, ?)"), {s.codStr});
        }
        db::exec(db, QStringLiteral("INSERT INTO ProdutosN (idNota, quantidade, valor, idRubrica) VALUES (?, ?, ?, ?)"),
                 {id, item.quantidade, item.valor.toSql(), item.idRubrica});
        // The id returned is what the screen keeps as idNota for the next item.
        return int(id);
    });
}

Outcome excluirItem(TDM& dm, qint64 idNota, qint64 idItem)
{
    const Session& s = dm.session;
    if (!allowed(s, Area::CashBook))
        return Outcome::refused(kNoTabPermission);
    // Zero ids mean nothing is selected: cancel without touching the database.
    if (idNota <= 0 || idItem <= 0)
        return Outcome::cancel();
    return cashbook::write(dm, [&] {
        QSqlDatabase db = dm.db();
        lockRascunho(db, s.codStr, idNota);
        // idNota in the condition keeps an item of another bill from being removed through this
        // one.
        db::exec(db, QStringLiteral("DELETE FROM ProdutosN WHERE id = ? AND idNota = ?"), {idItem, idNota});
        if (db::scalar(db, QStringLiteral("SELECT COUNT(*) FROM ProdutosN WHERE idNota = ?"), {idNota}).toInt() > 0)
            return int(idNota);
        // The header goes with its last item: a bill without items is no bill.
        db::exec(db, QStringLiteral("DELETE FROM Notas WHERE id = ? AND codStr = ? AND pagamento IS NULL"),
                 {idNota, s.codStr});
        // 0 tells the screen the header is gone, so the next "Incluir" starts a new bill.
        return 0;
    });
}

Outcome salvar(TDM& dm, const NotaInput& in)
{
    const Session& s = dm.session;
    if (!allowed(s, Area::CashBook))
        return Outcome::refused(kNoTabPermission);
    if (in.idEmpresa <= 0)
        return Outcome::refused(kEmpresaInvalida);
    // A bill id of 0 means no item was ever added, so this is reported as a bill without items.
    if (in.idNota <= 0)
        return Outcome::refused(recibos::kSemItens);
    const bool cheque = formaUsaCheque(in.forma);
    // Forms without an account get idConta 0, so a stale account on the screen is neither checked
    // nor stored as idPagamento.
    const int idConta = formaUsaConta(in.forma) ? in.idConta : 0;
    if (formaUsaConta(in.forma) && in.idConta <= 0)
        return Outcome::refused(cheque ? recibos::kContaChequeInvalida : recibos::kContaInvalida);
    const QString numeroCheque = in.cheque.trimmed();
    if (cheque)
        if (auto bad = recibos::checkCheque(numeroCheque))
            return Outcome::refused(*bad);
    // These checks run before the transaction, in the screen's order, so the first failing field
    // is the one reported.
    if (auto bad = caixa::checkMovementDate(in.data))
        return Outcome::refused(*bad);
    if (auto bad = text::checkLength(in.nDoc, kDocMax, QStringLiteral("Nº do Documento")))
        return Outcome::refused(*bad);
    if (auto bad = text::checkLength(in.obs, kObsMax, QStringLiteral("Obs.")))
        return Outcome::refused(*bad);

    return cashbook::write(dm, [&] {
        QSqlDatabase db = dm.db();
        lockRascunho(db, s.codStr, in.idNota);
        // One statement reads, under the lock, whether the company and account are live in this
        // union, the item count, and the stored total.
        db::Query check = db::exec(
            db,
            QStringLiteral("SELECT (SELECT COUNT(*) FROM Empresas WHERE id = ? AND codStr = ? AND status = 0), "
                           "(SELECT COUNT(*) FROM Contas WHERE id = ? AND codStr = ? AND status = 0), "
                           "(SELECT COUNT(*) FROM ProdutosN WHERE idNota = ?), "
                           "(SELECT COALESCE(SUM(valor * quantidade), 0) FROM ProdutosN WHERE idNota = ?)"),
            {in.idEmpresa, s.codStr, idConta, s.codStr, in.idNota, in.idNota});
        // A SELECT of scalar subqueries without FROM always yields one row, so its result is not
        // tested.
        check.next();
        if (check.value(0).toInt() == 0)
            throw Refused{kEmpresaInvalida};
        // The account is checked only when the form uses one; otherwise idConta is 0.
        if (idConta > 0 && check.value(1).toInt() == 0)
            throw Refused{cheque ? recibos::kContaChequeInvalida : recibos::kContaInvalida};
        if (check.value(2).toInt() == 0)
            throw Refused{recibos::kSemItens};
        // The items as stored make the total: the till, the statement and
        // the cash flow all read the same amount.
        const Money valor = Money::fromSql(check.value(3));
        if (auto tooLarge = checkAmount(valor, recibos::kValorReciboMax))
            throw Refused{*tooLarge};
        // idPagamento ends up as the account for Pix or transfer, the new Cheques row for a
        // cheque, and 0 for cash or Acumula.
        qint64 idPagamento = idConta;
        if (cheque)
            idPagamento = db::insert(db, QStringLiteral("INSERT INTO Cheques (codStr, idConta, numero) VALUES (?, ?, ?)"),
                                     {s.codStr, idConta, numeroCheque.toLongLong()});
        // Only cash lowers the till, dated by the bill's date.
        if (in.forma == Forma::Dinheiro)
            caixa::atualizaCaixa(db, s.codStr, caixa::Kind::Saida, valor, in.data);
        // pagamento holds the form's character (Forma::Pix stores "P"). Setting it ends the draft,
        // so item edits and a second save are then refused by lockRascunho.
        db::exec(db,
                 QStringLiteral("UPDATE Notas SET tipoNota = ?, idEmpresa = ?, pagamento = ?, data = ?, valor = ?, "
                                "idPagamento = ?, nDoc = ?, Obs = ? WHERE id = ? AND codStr = ?"),
                 {int(in.tipo), in.idEmpresa, QString(QChar(char(in.forma))), dates::toSql(in.data), valor.toSql(),
                  idPagamento, in.nDoc, in.obs, in.idNota, s.codStr});
        gravaLog(db, s, QStringLiteral("Cadastrou"), QStringLiteral("Notas"), documento(in.nDoc));
        return int(in.idNota);
    });
}

Exclusao excluir(TDM& dm, qint64 idNota)
{
    const Session& s = dm.session;
    Exclusao out;
    if (!allowed(s, Area::CashBook)) {
        out.outcome = Outcome::refused(kNoTabPermission);
        return out;
    }
    if (idNota <= 0) {
        out.outcome = Outcome::cancel();
        return out;
    }
    // A saved bill of the history: never a pending one (its own page
    // deletes those) nor a header being written.
    const QString live = QStringLiteral("FROM Notas N LEFT JOIN Empresas E ON E.id = N.idEmpresa AND E.codStr = N.codStr "
                                        "WHERE N.id = ? AND N.codStr = ? AND N.status = 0 AND N.pagamento <> 'A'");
    QString empresa;
    bool found = false;
    try {
        // This first read runs outside the write transaction, only to find the company name for
        // the question; a false return from dm.run ends as a cancel.
        if (!dm.run([&] {
                db::Query q = db::exec(dm.db(), QStringLiteral("SELECT COALESCE(E.nome, '') ") + live, {idNota, s.codStr});
                found = q.next();
                if (found)
                    empresa = q.value(0).toString();
            })) {
            out.outcome = Outcome::cancel();
            return out;
        }
    } catch (const db::DbError& e) {
        out.outcome = Outcome::refused(failureMessage(e));
        return out;
    }
    if (!found) {
        out.outcome = Outcome::refused(kNotaInexistente);
        return out;
    }
    // The question comes before the transaction, so the bill is read again under the lock below,
    // because it may have changed while the clerk answered.
    if (!dm.dialogs().askDestructive(cashbook::kQuestionTitle,
                                     QStringLiteral("Você deseja excluir a Nota de ") + empresa + QLatin1Char('?'))) {
        out.outcome = Outcome::cancel();
        return out;
    }
    try {
        const std::optional<Written> w = dm.runOnce([&] {
            QSqlDatabase db = dm.db();
            // If the bill was deleted or stopped matching meanwhile, no row comes back and the
            // delete is refused.
            db::Query r = db::exec(db, QStringLiteral("SELECT N.pagamento, N.idPagamento, N.valor, N.data, N.nDoc ") + live
                                           + QStringLiteral(" FOR UPDATE"),
                                   {idNota, s.codStr});
            if (!r.next())
                throw Refused{kNotaInexistente};
            const QString pagamento = r.value(0).toString();
            const qint64 idPagamento = r.value(1).toLongLong();
            const Money valor = Money::fromSql(r.value(2));
            QDate data = dates::fromSql(r.value(3));
            const QString nDoc = r.value(4).toString();
            // The status = 0 condition makes a repeated delete change nothing here.
            db::exec(db, QStringLiteral("UPDATE Notas SET status = 1 WHERE id = ? AND codStr = ? AND status = 0"),
                     {idNota, s.codStr});
            // A legacy bill without a usable date gives its money back today.
            if (caixa::checkMovementDate(data))
                data = QDate::currentDate();
            std::optional<Money> manual;
            // Cash ("D") gives the whole value back. A split ("V") hands back only its cash part
            // and may return an amount the clerk must fix by hand. Other forms leave the till
            // alone.
            if (pagamento == QLatin1String("D"))
                caixa::atualizaCaixa(db, s.codStr, caixa::Kind::Entrada, valor, data);
            else if (pagamento == QLatin1String("V"))
                manual = quitacao::devolveDinheiroDividido(db, s.codStr, idPagamento, data);
            gravaLog(db, s, QStringLiteral("Excluiu"), QStringLiteral("Notas"), documento(nDoc));
            // The manual amount travels as cents text, empty when there is none: 12.34 becomes
            // "1234" and is read back with fromCents below.
            return manual ? QString::number(manual->cents()) : QString();
        });
        // No result from runOnce is reported as a cancel and produces no warning.
        if (!w) {
            out.outcome = Outcome::cancel();
            return out;
        }
        if (!w->outcome.isEmpty())
            out.aviso = quitacao::avisoDinheiroDividido(Money::fromCents(w->outcome.toLongLong()));
    } catch (const Refused& r) {
        out.outcome = Outcome::refused(r.message);
        return out;
    } catch (const db::DbError& e) {
        out.outcome = Outcome::refused(failureMessage(e));
        return out;
    }
    out.outcome = Outcome::done(int(idNota));
    return out;
}

}  // namespace qv::notas
