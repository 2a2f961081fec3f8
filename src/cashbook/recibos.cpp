/*
 * Saves, reprints and deletes cash receipts, and validates their items. salvar first checks the
 * input in memory. It then runs one write that proves the counterpart, the account, the charts and
 * the companies in a single query. The same write inserts the cheque, moves the till for cash,
 * takes the number, and writes the receipt with its Produtos and Adicional rows. It also calls the
 * caller's hooks and records the audit entry, and its result crosses runOnce as "id;number" text.
 * reimprimir reads a live, settled receipt of one side and logs the reprint. excluir asks for a
 * reason and, in one write, marks the receipt deleted, records it in HistoricoDelete, settles the
 * till and reopens an order. ItemList keeps a running total in step with its items.
 */
#include "cashbook/recibos.h"

#include <QDateTime>

#include "app/audit.h"
#include "app/datamodule.h"
#include "app/session.h"
#include "cashbook/caixa.h"
#include "cashbook/operation.h"
#include "cashbook/quitacao.h"
#include "db/database.h"
#include "db/dates.h"
#include "db/text.h"
#include "dues/dues.h"

namespace qv::recibos {

namespace {

using cashbook::Refused;

// Builds the same Outcome as cashbook's refused(): neither ok nor cancelled, with the message.
Outcome refusal(const QString& message)
{
    Outcome o;
    o.message = message;
    return o;
}

Outcome cancelled()
{
    Outcome o;
    o.cancelled = true;
    return o;
}

// The kind used when the caller gives none: 'S' on the exit side, 'E' on the entry side.
QChar tipoPadrao(ReceiptSide lado)
{
    return lado == ReceiptSide::Saida ? QLatin1Char('S') : QLatin1Char('E');
}

// The side a kind of receipt is listed, reprinted and deleted on.
ReceiptSide ladoDoTipo(QChar tipo)
{
    // Any kind not in "SZ", including a null one, counts as the entry side.
    return tiposDoLado(ReceiptSide::Saida).contains(tipo) ? ReceiptSide::Saida : ReceiptSide::Entrada;
}

// "Recibo Saída: " / "Recibo Entrada: " of the audit entries.
QString rotulo(ReceiptSide lado)
{
    return lado == ReceiptSide::Saida ? QStringLiteral("Recibo Saída: ") : QStringLiteral("Recibo Entrada: ");
}

// The chart (or, for order payments, the offers) an item's id points to.
QString tabelaItens(QChar tipo)
{
    // Order payments ('C') point into PedidosS whatever their side. Other kinds point to the chart
    // of their side.
    if (tipo == QLatin1Char('C'))
        return QStringLiteral("PedidosS");
    return ladoDoTipo(tipo) == ReceiptSide::Saida ? QStringLiteral("RubricaS") : QStringLiteral("RubricaE");
}

QString placeholders(qsizetype n)
{
    QString s;
    for (qsizetype i = 0; i < n; ++i)
        s += i ? QStringLiteral(", ?") : QStringLiteral("?");
    return s;
}

// An empty string is refused. Only the ASCII digits 0 to 9 pass.
bool soDigitos(const QString& s)
{
    if (s.isEmpty())
        return false;
    for (QChar c : s)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    return true;
}

// The counterpart's row within the union: name, abbreviation, document.
// Live only, unless `excluidos` (a settlement of an advance made before
// the counterpart was deleted).
QString contraparteSql(Contraparte c, bool excluidos)
{
    // Members live in DADOS, keyed by `cod` with live status 'A'. Companies and people use codStr
    // with status 0. The aliases give the three columns the same names, so the outer query reads
    // them by position. Any value other than Socio or Empresa falls to Pessoas.
    switch (c) {
    case Contraparte::Socio:
        return QStringLiteral("SELECT nome, apelido, cpf doc FROM DADOS WHERE id = ? AND cod = ?")
               + (excluidos ? QString() : QStringLiteral(" AND status = 'A'"));
    case Contraparte::Empresa:
        return QStringLiteral("SELECT nome, abrev apelido, cnpj doc FROM Empresas WHERE id = ? AND codStr = ?")
               + (excluidos ? QString() : QStringLiteral(" AND status = 0"));
    case Contraparte::Pessoa:
    default:
        return QStringLiteral("SELECT nome, abrev apelido, cpf doc FROM Pessoas WHERE id = ? AND codStr = ?")
               + (excluidos ? QString() : QStringLiteral(" AND status = 0"));
    }
}

// Advances ('Z') and their settlements ('F').
bool adiantamento(QChar tipo)
{
    return tipo == QLatin1Char('Z') || tipo == QLatin1Char('F');
}

// The kind the printed receipt takes: an advance prints as an exit
// receipt, its settlement as an entry receipt.
QChar tipoImpresso(QChar tipo)
{
    // 'Z' prints as 'S' and 'F' prints as 'E'. Every other kind prints as itself.
    if (tipo == QLatin1Char('Z'))
        return QLatin1Char('S');
    if (tipo == QLatin1Char('F'))
        return QLatin1Char('E');
    return tipo;
}

// "NAME - CPF:..." as printed, by the name the pick list showed.
QString contraparteTexto(Contraparte c, bool porApelido, const QString& nome, const QString& apelido, const QString& doc,
                         bool semDocumento = false)
{
    people::Counterpart p;
    // The nickname is used only when asked for and not blank after trimming. Otherwise the full
    // name is used.
    p.nome = porApelido && !apelido.trimmed().isEmpty() ? apelido : nome;
    p.doc = doc;
    // With semDocumento set, the name is printed alone, without the document.
    return semDocumento ? p.nome : people::counterpartText(c, p);
}

}  // namespace

QString tiposDoLado(ReceiptSide lado)
{
    // 'S' and 'Z' are the exit kinds; 'E', 'C' and 'F' are the entry kinds. The same string drives
    // ladoDoTipo and the IN lists of the reprint and deletion queries.
    return lado == ReceiptSide::Saida ? QStringLiteral("SZ") : QStringLiteral("ECF");
}

bool formaPermitida(ReceiptSide lado, Forma f)
{
    // Boleto is allowed only on the entry side and Acumula only on the exit side. A value outside
    // the enum falls through to false.
    switch (f) {
    case Forma::Dinheiro:
    case Forma::Pix:
    case Forma::Cheque:
    case Forma::Transferencia:
        return true;
    case Forma::Boleto:
        return lado == ReceiptSide::Entrada;
    case Forma::Acumula:
        return lado == ReceiptSide::Saida;
    }
    return false;
}

bool formaUsaConta(ReceiptSide lado, Forma f)
{
    // The entry cheque enables the list but never reads it.
    return f == Forma::Pix || f == Forma::Transferencia || f == Forma::Boleto
           || (f == Forma::Cheque && lado == ReceiptSide::Saida);
}

bool formaUsaCheque(ReceiptSide lado, Forma f)
{
    // Only an exit cheque writes a Cheques row and needs a cheque number.
    return f == Forma::Cheque && lado == ReceiptSide::Saida;
}

bool Item::temAdicional() const
{
    // An item needs an Adicional row when it has non-blank extra text, a linked company or a
    // non-blank accounting note.
    return !adicional.trimmed().isEmpty() || idEmpresa > 0 || !dContabil.trimmed().isEmpty();
}

std::optional<QString> checkItem(const Item& item, bool offer)
{
    // The root-chart check is skipped for order payments, whose ids point to offers rather than
    // chart entries.
    if (!offer && item.idRubrica == kRubricaRaiz)
        return kRubricaPrincipal;
    if (item.idRubrica <= 0)
        return kRubricaInvalida;
    // A zero or negative unit value is refused before the quantity and range checks.
    if (item.valor <= Money())
        return kValorZero;
    if (item.quantidade < 1)
        return QStringLiteral("A quantidade deve ser de pelo menos 1!");
    // The unit value is checked against the item maximum and the item total against the receipt
    // maximum.
    if (auto bad = checkAmount(item.valor, kValorItemMax))
        return bad;
    if (auto bad = checkAmount(item.total(), kValorReciboMax))
        return bad;
    if (auto bad = text::checkLength(item.adicional, kAdicionalMax, QStringLiteral("Informação Adicional")))
        return bad;
    if (auto bad = text::checkLength(item.dContabil, kAdicionalMax, QStringLiteral("Obs. Contábil")))
        return bad;
    return std::nullopt;
}

std::optional<QString> ItemList::incluir(const Item& item)
{
    if (auto bad = checkItem(item))
        return bad;
    // The new running total is checked before appending, so a refused item leaves both the list
    // and total_ unchanged, and total_ never goes past kValorReciboMax.
    if (auto bad = checkAmount(total_ + item.total(), kValorReciboMax))
        return bad;
    itens_.append(item);
    total_ += item.total();
    return std::nullopt;
}

void ItemList::excluir(int index)
{
    // An out-of-range index is ignored.
    if (index < 0 || index >= itens_.size())
        return;
    // Subtracts this item's total before removing it, keeping total_ equal to the sum of the
    // remaining items.
    total_ -= itens_[index].total();
    itens_.removeAt(index);
}

void ItemList::limpar()
{
    itens_.clear();
    total_ = Money();
}

void ItemList::setContabil(int index, const QString& text)
{
    // An out-of-range index is ignored, and notes never change total_.
    if (index >= 0 && index < itens_.size())
        itens_[index].dContabil = text;
}

void ItemList::setAdicional(int index, const QString& text)
{
    if (index >= 0 && index < itens_.size())
        itens_[index].adicional = text;
}

std::optional<QString> checkCheque(const QString& numero)
{
    // Expects a number that is already trimmed, as both callers pass. An empty number gets its own
    // message before the digits and length check.
    if (numero.isEmpty())
        return kChequeSemNumero;
    if (!soDigitos(numero) || numero.size() > kChequeDigitsMax)
        return QStringLiteral("O numero do cheque deve conter apenas dígitos!");
    return std::nullopt;
}

printing::ReceiptCounters counters(TDM& dm)
{
    return printing::readReceiptCounters(dm.db(), dm.session.codStr);
}

Outcome salvar(TDM& dm, const ReceiptInput& in)
{
    const Session& s = dm.session;
    // The permission comes from the caller's area, so the same save serves more than the cash-book
    // tab.
    if (!allowed(s, in.area))
        return refusal(kNoTabPermission);
    if (in.idNome <= 0)
        return refusal(kNomeInvalido);
    if (in.itens.isEmpty())
        return refusal(kSemItens);
    if (!formaPermitida(in.lado, in.forma))
        return refusal(kFormaInvalida);
    // A null kind falls back to the side's default kind.
    const QChar tipo = in.tipo.isNull() ? tipoPadrao(in.lado) : in.tipo;
    const bool cheque = formaUsaCheque(in.lado, in.forma);
    // An order payment's 'C' is a deposit into the chosen account.
    const bool usaConta = formaUsaConta(in.lado, in.forma) || (tipo == QLatin1Char('C') && in.forma == Forma::Cheque);
    if (usaConta && in.idConta <= 0)
        return refusal(cheque ? kContaChequeInvalida : kContaInvalida);
    const QString numeroCheque = in.cheque.trimmed();
    if (cheque)
        if (auto bad = checkCheque(numeroCheque))
            return refusal(*bad);
    // The items are checked and summed before any database work. Only 'C' receipts are checked as
    // offers.
    Money total;
    for (const Item& item : in.itens) {
        if (auto bad = checkItem(item, tipo == QLatin1Char('C')))
            return refusal(*bad);
        total += item.total();
    }
    if (auto bad = checkAmount(total, kValorReciboMax))
        return refusal(*bad);
    // The movement date is checked for every form, not only cash.
    if (auto bad = caixa::checkMovementDate(in.data))
        return refusal(*bad);

    const QChar tipoAdicional = ladoDoTipo(tipo) == ReceiptSide::Saida ? QLatin1Char('S') : QLatin1Char('E');
    // Advances and settlements print the name as chosen, and their audit
    // entries the number with six digits.
    const bool semDocumento = adiantamento(tipo);
    const bool dinheiro = in.forma == Forma::Dinheiro;
    const int idConta = usaConta ? in.idConta : 0;
    QString contraparte;  // what the first run read; a repeat reads it again

    auto write = [&]() -> QString {
        QSqlDatabase db = dm.db();
        // The caller's hook runs first, inside the same transaction, so anything it throws rolls
        // the receipt back.
        if (in.antes)
            in.antes(db);
        // One read proves that the counterpart, the bank account, the items'
        // accounts and linked companies are this union's and live, and
        // brings the shared-sequence flag for the number.
        QVariantList v;
        // Ids are collected without repeats, because the COUNT(*) results are compared with these
        // list sizes.
        QList<int> rubricas, empresas;
        for (const Item& item : in.itens) {
            if (!rubricas.contains(item.idRubrica))
                rubricas << item.idRubrica;
            if (item.idEmpresa > 0 && !empresas.contains(item.idEmpresa))
                empresas << item.idEmpresa;
        }
        // The parameters are appended in the order of the placeholders. That order is: the account
        // id and codStr, the chart ids and codStr, the company ids and codStr when there are
        // companies, codStr for Config, and then idNome and codStr for the counterpart.
        QString sql = QStringLiteral("SELECT X.nome, X.apelido, X.doc, "
                                     "(SELECT COUNT(*) FROM Contas K WHERE K.id = ? AND K.codStr = ? AND K.status = 0), ");
        v << idConta << s.codStr;
        if (tipo == QLatin1Char('C')) {
            sql += QStringLiteral("(SELECT COUNT(*) FROM PedidosS T WHERE T.id IN (%1) AND T.CodStr = ?), ")
                       .arg(placeholders(rubricas.size()));
        } else {
            // Chart entries must be live, must not be id 1, and must have codstr '9999' or the
            // union's own.
            sql += QStringLiteral("(SELECT COUNT(*) FROM %1 T WHERE T.id IN (%2) AND T.id <> 1 "
                                  "AND (T.codstr = '9999' OR T.codstr = ?) AND T.status = 0), ")
                       .arg(tabelaItens(tipo), placeholders(rubricas.size()));
        }
        for (int r : rubricas)
            v << r;
        v << s.codStr;
        if (empresas.isEmpty()) {
            // With no companies, a literal 0 stands in for the count and matches empresas.size().
            sql += QStringLiteral("0, ");
        } else {
            sql += QStringLiteral("(SELECT COUNT(*) FROM Empresas E WHERE E.id IN (%1) AND E.codStr = ? "
                                  "AND E.status = 0), ")
                       .arg(placeholders(empresas.size()));
            for (int e : empresas)
                v << e;
            v << s.codStr;
        }
        // The counterpart subquery is the FROM source, so a missing or deleted counterpart yields
        // no row at all. A settlement ('F') accepts a counterpart deleted since.
        sql += QStringLiteral("(SELECT C.mesmo FROM Config C WHERE C.codstr = ?) FROM (%1) X")
                   .arg(contraparteSql(in.contraparte, tipo == QLatin1Char('F')));
        v << s.codStr << in.idNome << s.codStr;
        db::Query check = db::exec(db, sql, v);
        // No row means the counterpart is not found for this union.
        if (!check.next())
            throw Refused{kNomeInvalido};
        if (idConta > 0 && check.value(3).toInt() == 0)
            throw Refused{cheque ? kContaChequeInvalida : kContaInvalida};
        // A short count means some chart entry is missing, dead, id 1 or belongs to another union.
        if (check.value(4).toInt() != rubricas.size())
            throw Refused{kRubricaInvalida};
        if (check.value(5).toInt() != empresas.size())
            throw Refused{QStringLiteral("A empresa escolhida esta em branco ou é inválida!")};
        contraparte = contraparteTexto(in.contraparte, in.porApelido, check.value(0).toString(),
                                       check.value(1).toString(), check.value(2).toString(), semDocumento);
        // The Config flag decides how the number is taken. A union without a Config row reads it
        // as false.
        const bool mesmo = check.value(6).toBool();

        // The reference is the account id for account forms, becomes the cheque row for an exit
        // cheque, and is 0 otherwise.
        qint64 idPagamento = idConta;
        if (cheque) {
            idPagamento = db::insert(db, QStringLiteral("INSERT INTO Cheques (codStr, idConta, numero) VALUES (?, ?, ?)"),
                                     {s.codStr, idConta, numeroCheque.toLongLong()});
        }
        // Only cash moves the till. An exit receipt lowers it and an entry receipt raises it, by
        // the receipt total on the receipt date.
        if (dinheiro) {
            caixa::atualizaCaixa(db, s.codStr,
                                 in.lado == ReceiptSide::Saida ? caixa::Kind::Saida : caixa::Kind::Entrada, total,
                                 in.data);
        }
        // The counter's row stays locked until the commit: taken last,
        // right before the rows that carry the number.
        const int numero = printing::allocateReceiptNumber(db, s.codStr, in.lado, mesmo);
        // Stores the kind, the counterpart's kind letter and the payment form as the character of
        // its enum value.
        const qint64 id = db::insert(db,
                                     QStringLiteral("INSERT INTO Recibos (status, codStr, tipo, nRecibo, nome, idNome, "
                                                    "pagamento, data, valor, idPagamento) "
                                                    "VALUES (0, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                                     {s.codStr, QString(tipo), numero, QString(people::kindLetter(in.contraparte)), in.idNome,
                                      QString(QChar(char(in.forma))), dates::toSql(in.data), total.toSql(),
                                      idPagamento});
        // All items go in one multi-row INSERT, in list order.
        QString itens = QStringLiteral("INSERT INTO Produtos (idRec, quantidade, valor, idRubrica) VALUES ");
        QVariantList iv;
        bool extras = false;
        for (int i = 0; i < in.itens.size(); ++i) {
            const Item& item = in.itens[i];
            itens += i ? QStringLiteral(", (?, ?, ?, ?)") : QStringLiteral("(?, ?, ?, ?)");
            iv << id << item.quantidade << item.valor.toSql() << item.idRubrica;
            extras = extras || item.temAdicional();
        }
        db::exec(db, itens, iv);
        if (extras) {
            // The items' ids in list order: one statement wrote them in that order.
            QList<qint64> ids;
            // Pairs ids[i] with in.itens[i], relying on the order by id matching the order the
            // rows were written.
            db::Query q = db::exec(db, QStringLiteral("SELECT id FROM Produtos WHERE idRec = ? ORDER BY id"), {id});
            while (q.next())
                ids << q.value(0).toLongLong();
            // A count that does not match is raised as a database failure, so the whole receipt
            // rolls back and the failure is recorded.
            if (ids.size() != in.itens.size())
                throw db::DbError(-1, QStringLiteral("Produtos"));
            QString add = QStringLiteral("INSERT INTO Adicional (codstr, idProduto, dRecibo, dContabil, Tipo, idEmpresa) "
                                         "VALUES ");
            QVariantList av;
            bool first = true;
            for (int i = 0; i < in.itens.size(); ++i) {
                const Item& item = in.itens[i];
                if (!item.temAdicional())
                    continue;
                add += first ? QStringLiteral("(?, ?, ?, ?, ?, ?)") : QStringLiteral(", (?, ?, ?, ?, ?, ?)");
                first = false;
                av << s.codStr << ids[i] << item.adicional << item.dContabil << QString(tipoAdicional)
                   << item.idEmpresa;
            }
            db::exec(db, add, av);
        }
        // The caller's second hook gets the new receipt's id and number inside the transaction.
        if (in.dentro)
            in.dentro(db, id, numero);
        // The audit entry uses six digits for advances and settlements, and the plain number for
        // other kinds.
        gravaLog(db, s, QStringLiteral("Cadastrou"), QStringLiteral("Recibos"),
                 rotulo(in.lado) + (semDocumento ? printing::seisDigitos(numero) : QString::number(numero)));
        return QStringLiteral("%1;%2").arg(id).arg(numero);
    };

    Outcome out;
    bool repetido = false;
    try {
        std::optional<Written> w = dm.runOnce(write);
        if (!w)
            return cancelled();
        // Missing parts read as empty strings and convert to 0.
        const QStringList parts = w->outcome.split(QLatin1Char(';'));
        out.saved.id = parts.value(0).toLongLong();
        out.saved.numero = parts.value(1).toInt();
        repetido = w->repeated;
    } catch (const Refused& r) {
        return refusal(r.message);
    } catch (const db::DbError&) {
        // Nothing of the receipt was kept; the failure is recorded alone.
        const QString painel = in.numeroPainel.isEmpty() ? QStringLiteral("?") : in.numeroPainel;
        // The failure entry runs in its own runOnce after the rollback. Its own database error is
        // swallowed, and the user gets kErroSalvar in either case.
        try {
            // A lost reply must not record the failure twice.
            dm.runOnce([&] {
                gravaLog(dm.db(), s, QStringLiteral("ERRO"), QStringLiteral("Recibos"),
                         (in.lado == ReceiptSide::Saida ? QStringLiteral("Recibo Saida: ")
                                                        : QStringLiteral("Recibo Entrada: "))
                             + painel);
                return QString();
            });
        } catch (const db::DbError&) {
        }
        return refusal(kErroSalvar);
    }
    if (repetido) {
        // The run that committed read the counterpart; read it again. The
        // receipt is saved whatever this read meets: a failure here leaves
        // the name as typed, never an error for a stored receipt.
        try {
            // The return value of dm.run is ignored. Giving up here keeps the stored receipt and
            // whatever name is already held.
            dm.run([&] {
                if (const auto c = people::counterpart(dm.db(), s, in.contraparte, in.idNome))
                    contraparte =
                        contraparteTexto(in.contraparte, in.porApelido, c->nome, c->apelido, c->doc, semDocumento);
            });
        } catch (const db::DbError&) {
        }
    }
    out.ok = true;
    out.saved.contraparte = contraparte;
    printing::CashReceipt& r = out.recibo;
    r.numero = printing::seisDigitos(out.saved.numero);
    // Advances print as exit receipts and settlements as entry receipts.
    r.tipo = tipoImpresso(tipo);
    r.modelo = in.lado == ReceiptSide::Saida ? printing::CashTemplate::Saida : printing::CashTemplate::Entrada;
    r.idPessoa = in.idNome;
    r.nome = contraparte;
    r.data = in.data;
    r.total = total;
    r.idRecibo = out.saved.id;
    r.duasVias = in.duasVias;
    // The page form follows the copies this save asked for.
    r.duasViasSaida = r.duasViasEntrada = in.duasVias;
    // Descriptions and extra text come from the input items, not from the database.
    for (const Item& item : in.itens)
        r.itens.append({item.descricao, item.adicional, item.valor});
    r.usuario = s.nomeUsr;
    r.agora = QDateTime::currentDateTime();
    return out;
}

std::optional<printing::CashReceipt> reimprimir(TDM& dm, ReceiptSide lado, qint64 idRecibo, QString* message)
{
    const Session& s = dm.session;
    // `message` may be null. Refusals then only return nullopt.
    auto refuse = [&](const QString& m) -> std::optional<printing::CashReceipt> {
        if (message)
            *message = m;
        return std::nullopt;
    };
    if (!allowed(s, Area::CashBook))
        return refuse(kNoTabPermission);
    // A non-positive id returns nullopt with no message.
    if (idRecibo <= 0)
        return std::nullopt;
    const QString tipos = tiposDoLado(lado);
    printing::CashReceipt r;
    bool found = false;
    if (!dm.run([&] {
            QVariantList v{idRecibo, s.codStr};
            for (QChar c : tipos)
                v << QString(c);
            // Only live, settled (pagamento not 'A') receipts of this side's kinds are found. The
            // name comes from the table chosen by the stored kind letter, and any other letter
            // gives a null name.
            db::Query q = db::exec(
                dm.db(),
                QStringLiteral("SELECT R.nRecibo, R.tipo, R.idNome, R.data, R.valor, CASE R.nome "
                               "WHEN 'P' THEN (SELECT X.nome FROM Pessoas X WHERE X.id = R.idNome AND X.codStr = R.codStr) "
                               "WHEN 'S' THEN (SELECT X.nome FROM DADOS X WHERE X.id = R.idNome AND X.cod = R.codStr) "
                               "WHEN 'E' THEN (SELECT X.nome FROM Empresas X WHERE X.id = R.idNome AND X.codStr = R.codStr) "
                               "END FROM Recibos R WHERE R.id = ? AND R.codStr = ? AND R.status = 0 "
                               "AND R.pagamento <> 'A' AND R.tipo IN (%1)")
                    .arg(placeholders(tipos.size())),
                v);
            found = q.next();
            if (!found)
                return;
            const QString t = q.value(1).toString();
            r.numero = printing::seisDigitos(q.value(0).toLongLong());
            // The exit side always prints 'S', even for an advance. The entry side prints the
            // stored kind's first letter, or 'E' when it is empty.
            r.tipo = lado == ReceiptSide::Saida ? QLatin1Char('S') : (t.isEmpty() ? QLatin1Char('E') : t.front());
            r.idPessoa = q.value(2).toLongLong();
            r.data = dates::fromSql(q.value(3));
            r.total = Money::fromSql(q.value(4));
            r.nome = q.value(5).toString();
            // Items are loaded by the printed kind, so an exit advance loads as 'S'.
            r.itens = printing::loadCashItems(dm.db(), s.codStr, r.tipo, idRecibo);
        }))
        return std::nullopt;
    if (!found)
        return refuse(kReciboInexistente);
    r.modelo = lado == ReceiptSide::Saida ? printing::CashTemplate::Saida : printing::CashTemplate::Entrada;
    r.idRecibo = idRecibo;
    r.usuario = s.nomeUsr;
    r.agora = QDateTime::currentDateTime();
    // Converts back to a number, which drops the six-digit padding in the audit entry.
    const QString numero = QString::number(r.numero.toLongLong());
    // Giving up the link while logging the reprint returns no receipt, even though the read
    // succeeded.
    if (!dm.runOnce([&] {
            gravaLog(dm.db(), s, QStringLiteral("Reimprimiu"), QStringLiteral("Recibos"), rotulo(lado) + numero);
            return QString();
        }))
        return std::nullopt;
    return r;
}

Outcome excluir(TDM& dm, ReceiptSide lado, qint64 idRecibo)
{
    const Session& s = dm.session;
    if (!allowed(s, Area::CashBook))
        return refusal(kNoTabPermission);
    if (idRecibo <= 0)
        return cancelled();
    const QString tipos = tiposDoLado(lado);
    // The same parameters and FROM clause serve both the first read and the locked read inside the
    // write.
    QVariantList live{idRecibo, s.codStr};
    for (QChar c : tipos)
        live << QString(c);
    const QString liveSql = QStringLiteral("FROM Recibos WHERE id = ? AND codStr = ? AND status = 0 "
                                           "AND pagamento <> 'A' AND tipo IN (%1)")
                                .arg(placeholders(tipos.size()));
    qint64 numero = 0;
    try {
        // A number of 0 or less is taken below as no such receipt.
        if (!dm.run([&] { numero = db::scalar(dm.db(), QStringLiteral("SELECT nRecibo ") + liveSql, live).toLongLong(); }))
            return cancelled();
    } catch (const db::DbError& e) {
        return refusal(failureMessage(e));
    }
    if (numero <= 0)
        return refusal(kReciboInexistente);
    // The reason is asked for before the write. Closing the dialog cancels with nothing written.
    const auto motivo = dm.dialogs().input(QStringLiteral("Motivo"),
                                           QStringLiteral("Qual o motivo da exclusão do recibo ")
                                               + QString::number(numero) + QLatin1Char('?'),
                                           false);
    if (!motivo)
        return cancelled();
    // The reason's length is measured by text::length against the dues limit.
    if (text::length(*motivo) > dues::kReasonMax)
        return refusal(dues::reasonTooLong());

    auto write = [&]() -> QString {
        QSqlDatabase db = dm.db();
        // Reads the receipt again under lock. A receipt deleted or changed to another kind since
        // the question throws Refused.
        db::Query r = db::exec(db, QStringLiteral("SELECT tipo, pagamento, valor, data, nRecibo, idPagamento ") + liveSql
                                       + QStringLiteral(" FOR UPDATE"),
                               live);
        if (!r.next())
            throw Refused{kReciboInexistente};
        const QString tipo = r.value(0).toString();
        const QString pagamento = r.value(1).toString();
        const Money valor = Money::fromSql(r.value(2));
        QDate data = dates::fromSql(r.value(3));
        const qint64 n = r.value(4).toLongLong();
        const qint64 idPagamento = r.value(5).toLongLong();
        db::exec(db, QStringLiteral("UPDATE Recibos SET status = 1 WHERE id = ? AND codStr = ? AND status = 0"),
                 {idRecibo, s.codStr});
        db::exec(db,
                 QStringLiteral("INSERT INTO HistoricoDelete (CodStr, tipo, recibo, data, motivo) VALUES (?, ?, ?, ?, ?)"),
                 {s.codStr, lado == ReceiptSide::Saida ? 1 : 2, n, dates::toSql(QDateTime::currentDateTime()), *motivo});
        // A legacy receipt without a usable date gives its money back today.
        if (caixa::checkMovementDate(data))
            data = QDate::currentDate();
        std::optional<Money> manual;
        // A cash receipt's movement is reversed: deleting an exit receipt puts the money back, and
        // deleting an entry receipt takes it out. A split goes through devolveDinheiroDividido.
        // Other forms leave the till alone.
        if (pagamento == QLatin1String("D"))
            caixa::atualizaCaixa(db, s.codStr, lado == ReceiptSide::Saida ? caixa::Kind::Entrada : caixa::Kind::Saida,
                                 valor, data);
        else if (pagamento == QLatin1String("V"))
            manual = quitacao::devolveDinheiroDividido(db, s.codStr, idPagamento, data);
        // Order payments reopen every order of this union that this receipt had closed, then drop
        // the links. The reopen must run first, because it joins through the links.
        if (tipo == QLatin1String("C")) {
            // The order's payment goes with its receipt, and the order it
            // had closed is open again.
            db::exec(db,
                     QStringLiteral("UPDATE Pedidos P JOIN PagPedidos PP ON PP.idPedidos = P.id SET P.Status = 0 "
                                    "WHERE PP.idRecibo = ? AND P.codStr = ? AND P.Status = 1"),
                     {idRecibo, s.codStr});
            db::exec(db,
                     QStringLiteral("DELETE PP FROM PagPedidos PP JOIN Pedidos P ON P.id = PP.idPedidos "
                                    "WHERE PP.idRecibo = ? AND P.codStr = ?"),
                     {idRecibo, s.codStr});
        }
        gravaLog(db, s, QStringLiteral("Excluiu"), QStringLiteral("Recibos"), rotulo(lado) + QString::number(n));
        // Example: number 123 with 15.00 left for manual correction gives "123;1500". A split
        // returned in full gives just "123".
        return QString::number(n) + (manual ? QLatin1Char(';') + QString::number(manual->cents()) : QString());
    };
    Outcome out;
    try {
        std::optional<Written> w = dm.runOnce(write);
        if (!w)
            return cancelled();
        const QStringList parts = w->outcome.split(QLatin1Char(';'));
        out.saved.numero = parts.value(0).toInt();
        // The warning is built only when a cents part came back.
        if (parts.size() > 1)
            out.aviso = quitacao::avisoDinheiroDividido(Money::fromCents(parts.value(1).toLongLong()));
    } catch (const Refused& r) {
        return refusal(r.message);
    } catch (const db::DbError& e) {
        return refusal(failureMessage(e));
    }
    out.ok = true;
    // The id is the one asked for, since deletion writes no new receipt row.
    out.saved.id = idRecibo;
    return out;
}

QString formaTexto(QChar pagamento)
{
    // Every letter other than D, C and P gets the transfer or deposit text.
    switch (pagamento.unicode()) {
    case 'D':
        return QStringLiteral("Pagamento em Dinheiro");
    case 'C':
        return QStringLiteral("Pagamento em Cheque");
    case 'P':
        return QStringLiteral("Pagamento PIX");
    default:
        return QStringLiteral("Pagamento por Transferência/Depósito");
    }
}

QStringList detalheItens(QSqlDatabase db, const QString& codStr, qint64 idRecibo)
{
    QStringList lines;
    // A non-positive id gives an empty list.
    if (idRecibo <= 0)
        return lines;
    // The items' names come from the exit chart, the entry chart or the
    // offers, by the receipt's kind; order payments carry no extra text.
    db::Query q = db::exec(
        db,
        QStringLiteral("SELECT P.quantidade, COALESCE(RS.descricao, RE.descricao, PS.Descricao, ''), "
                       "IF(X.tipo = 'C', '', COALESCE(A.dRecibo, '')), P.valor FROM Produtos P "
                       "JOIN Recibos X ON X.id = P.idRec AND X.codStr = ? "
                       "LEFT JOIN Adicional A ON A.idProduto = P.id "
                       "LEFT JOIN RubricaS RS ON X.tipo IN ('S', 'Z') AND RS.id = P.idRubrica "
                       "LEFT JOIN RubricaE RE ON X.tipo IN ('E', 'F') AND RE.id = P.idRubrica "
                       "LEFT JOIN PedidosS PS ON X.tipo = 'C' AND PS.id = P.idRubrica "
                       "WHERE P.idRec = ? ORDER BY P.id"),
        {codStr, idRecibo});
    // Each line joins the quantity, the description and the extra text with single spaces, then
    // two spaces and the value in screen format.
    while (q.next())
        lines << q.value(0).toString() + QLatin1Char(' ') + q.value(1).toString() + QLatin1Char(' ')
                     + q.value(2).toString() + QStringLiteral("  ") + Money::fromSql(q.value(3)).toScreen();
    return lines;
}

}  // namespace qv::recibos
