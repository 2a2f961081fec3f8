/*
 * Builds the cash-flow report of a day, a span of days or a month for the session's union. Inside
 * one transaction it reads the period's paid receipts, bills, account movements, dues and
 * salaries, turns each into till lines and bank-side ("extra") lines, and stores them in the Fluxo
 * table. The lines are written with their index as Ordem and read back in the server's sort, so
 * the report keeps that order. Totals and the closing till balance follow from the lines, and the
 * balance is stored on one day of vCaixa when the period allows it. Lines sharing an id belong to
 * one document or one payment group.
 */
#include "cashbook/fluxo.h"

#include <QHash>
#include <algorithm>
#include <optional>
#include <tuple>
#include <unordered_map>
#include <vector>
#include <utility>

#include "app/datamodule.h"
#include "app/session.h"
#include "db/database.h"
#include "db/dates.h"

namespace qv::fluxo {

// Returns the refusal message, or nullopt when the period can be used; both gerar() overloads call
// it before doing any work.
std::optional<QString> checkPeriodo(const Periodo& p)
{
    if (p.mensal) {
        if (p.mes < 1 || p.mes > 12)
            return kMesInvalido;
        if (p.ano < kPrimeiroAno || p.ano > 9999)
            return kAnoInvalido;
        return std::nullopt;
    }
    // A span of days needs a given start; its end is optional but may not come before the start.
    if (!p.dia.isValid() || !dates::isGiven(p.dia) || (p.ate.isValid() && p.ate < p.dia))
        return kDiaInvalido;
    return std::nullopt;
}

QDate primeiroDia(const Periodo& p)
{
    return p.mensal ? QDate(p.ano, p.mes, 1) : p.dia;
}

QDate ultimoDia(const Periodo& p)
{
    // A month ends on the day before the next month's first: for month 2 of a leap year, the 1st
    // plus one month minus one day is the 29th. A period of days without an end covers its start
    // day alone.
    return p.mensal ? QDate(p.ano, p.mes, 1).addMonths(1).addDays(-1) : p.ate.isValid() ? p.ate : p.dia;
}

Totais totais(const QVector<Linha>& linhas)
{
    Totais t;
    for (const Linha& l : linhas) {
        // Extra lines total into the bank-side pair and the others into the till pair, each split
        // into entries and exits.
        Money& m = l.extra ? (l.es == ES::Entrada ? t.extraEntradas : t.extraSaidas)
                           : (l.es == ES::Entrada ? t.caixaEntradas : t.caixaSaidas);
        m += l.valor;
    }
    // Kept as the report has always done it: a difference of a few cents
    // between entries and exits is shown as none.
    auto iguala = [](Money& entradas, Money saidas) {
        // Works in cents and only moves the entries: 100,03 against 100,00 gives a difference of
        // 3, so the entries become 100,00. A difference of 5 cents or more is kept.
        const qint64 d = (entradas - saidas).cents();
        if (d > -5 && d < 5)
            entradas = saidas;
    };
    iguala(t.caixaEntradas, t.caixaSaidas);
    iguala(t.extraEntradas, t.extraSaidas);
    return t;
}

QString subtotal(Money m)
{
    // Formats from the absolute cents so the sign is written once: -1234 cents gives "R$ -12,34",
    // and 5 cents gives "R$ 0,05".
    const qint64 c = m.cents();
    const qint64 a = c < 0 ? -c : c;
    return QStringLiteral("R$ ") + (c < 0 ? QStringLiteral("-") : QString()) + QString::number(a / 100)
           + QLatin1Char(',') + QStringLiteral("%1").arg(a % 100, 2, 10, QLatin1Char('0'));
}

namespace {

// How a document was paid, with what its bank side names.
struct Pagamento {
    // 'D' is cash; every other form puts the document's lines on the bank side.
    QChar forma;
    qint64 idPagamento = 0;
    QString chequeNumero;  // 'C': the cheque
    QString chequeConta;   //      and the account it is drawn on
    // Comes from the direct account join for 'P', 'T' and 'B', or through the deposit's row for
    // 'M'; only one of the two joins can match.
    QString conta;         // 'P', 'T', 'B': the account; 'M': the deposit's account
    // For 'V' the split's cash, cheque and account parts are read separately, so each can give its
    // own bank line.
    Money dinheiro;        // 'V': the three parts of the split
    Money valorCheque;
    QString divChequeNumero;
    QString divChequeConta;
    Money valorConta;
    QString divConta;

    bool dinheiroVivo() const { return forma == QLatin1Char('D'); }
};

// The columns and joins that read a Pagamento of the document aliased `a`
// (Recibos, Notas, Salarios): every reference stays in the document's union.
QString pagamentoColunas(const QString& a)
{
    // Eleven columns, in the order lePagamento() reads them starting at the given index;
    // kPagamentoColunas holds that count.
    return QStringLiteral("%1.pagamento, %1.idPagamento, CH.numero, CHC.conta, COALESCE(AC.conta, TAC.conta), "
                          "DV.dinheiro, DV.valorCheque, DVC.numero, DVCC.conta, DV.valorConta, DVA.conta")
        .arg(a);
}
constexpr int kPagamentoColunas = 11;

QString pagamentoJoins(const QString& a)
{
    return QStringLiteral(
               " LEFT JOIN Cheques CH ON %1.pagamento = 'C' AND CH.id = %1.idPagamento AND CH.codStr = %1.codStr"
               " LEFT JOIN Contas CHC ON CHC.id = CH.idConta AND CHC.codStr = %1.codStr"
               " LEFT JOIN Contas AC ON %1.pagamento IN ('P', 'T', 'B') AND AC.id = %1.idPagamento"
               " AND AC.codStr = %1.codStr"
               " LEFT JOIN TransAcu TA ON %1.pagamento = 'M' AND TA.id = %1.idPagamento AND TA.codStr = %1.codStr"
               " LEFT JOIN Contas TAC ON TAC.id = TA.idConta AND TAC.codStr = %1.codStr"
               " LEFT JOIN Divide DV ON %1.pagamento = 'V' AND DV.id = %1.idPagamento AND DV.codStr = %1.codStr"
               " LEFT JOIN Cheques DVC ON DVC.id = DV.idCheque AND DVC.codStr = %1.codStr"
               " LEFT JOIN Contas DVCC ON DVCC.id = DVC.idConta AND DVCC.codStr = %1.codStr"
               " LEFT JOIN Contas DVA ON DVA.id = DV.idConta AND DVA.codStr = %1.codStr ")
        .arg(a);
}

QString texto(const db::Query& q, int i)
{
    const QVariant v = q.value(i);
    return v.isNull() ? QString() : v.toString();
}

// Reads the columns written by pagamentoColunas() from index i onward; a null text becomes an
// empty string, and an empty form becomes a null QChar.
Pagamento lePagamento(const db::Query& q, int i)
{
    Pagamento p;
    const QString forma = texto(q, i);
    p.forma = forma.isEmpty() ? QChar() : forma.at(0);
    p.idPagamento = q.value(i + 1).toLongLong();
    p.chequeNumero = texto(q, i + 2);
    p.chequeConta = texto(q, i + 3);
    p.conta = texto(q, i + 4);
    p.dinheiro = Money::fromSql(q.value(i + 5));
    p.valorCheque = Money::fromSql(q.value(i + 6));
    p.divChequeNumero = texto(q, i + 7);
    p.divChequeConta = texto(q, i + 8);
    p.valorConta = Money::fromSql(q.value(i + 9));
    p.divConta = texto(q, i + 10);
    return p;
}

// One line of a document: its items under one parent account.
struct Parte {
    // Parts are matched by this value, so items whose parent account is missing all go into one
    // shared null part.
    QVariant pai;  // null for items without an account
    QString descricao;
    Money sub;
};

// A receipt or a bill with its items grouped by parent account, in the
// order their first items were written.
struct Documento {
    qint64 id = 0;
    // Receipts fill numero and bills fill nDoc; ordena() sorts by whichever one its caller names.
    qint64 numero = 0;  // receipts: nRecibo
    QString nDoc;       // bills
    QChar tipo;
    QDate data;
    QString nome;
    Pagamento pag;
    QVector<Parte> partes;
};

void addItem(Documento& d, const QVariant& pai, const QString& descricao, const QVariant& valor, bool umaParte)
{
    const Money v = Money::fromSql(valor);
    for (Parte& p : d.partes) {
        // A part is found when both parents are null or both are set and equal. With umaParte set,
        // every item joins the first part. Items under parents 3, 7 and 3 give two parts: 3 with
        // the first and third values summed, then 7.
        if (umaParte || (p.pai.isNull() && pai.isNull()) || (!p.pai.isNull() && !pai.isNull() && p.pai == pai)) {
            p.sub += v;
            return;
        }
    }
    // A new part keeps the first item's description as the name of the whole line.
    d.partes.append({pai, descricao, v});
}

struct Movimento {
    int tipo = 0;
    QDate data;
    Money valor;
    QString origem;
    QString destino;
    QString cheque;
};

struct Mensalidade {
    qint64 agrupador = 0;
    QDate data;
    bool dinheiro = true;
    bool retificador = false;
    Money valor;
    QString nome;
};

struct Salario {
    QDate data;
    QString competencia;
    Money valor;
    QString descricao;
    QString nome;
    Pagamento pag;
};

struct Fontes {
    QVector<Documento> recibos;  // every kind, by id
    QVector<Documento> notas;    // by id
    QVector<Movimento> movimentos;
    QVector<Mensalidade> mensalidades;
    QVector<Salario> salarios;
};

// ---- Reading the sources -------------------------------------------------

QVector<Documento> leRecibos(QSqlDatabase db, const QString& codStr, const QDate& de, const QDate& ate)
{
    // One row per item, ordered by receipt and item, so each receipt's rows arrive together and
    // the loop can start a new document whenever the id changes. Pending receipts ('A') and other
    // types are left out.
    db::Query q = db::exec(
        db,
        QStringLiteral("SELECT R.id, R.nRecibo, R.tipo, R.data, P.valor * P.quantidade, "
                       "CASE WHEN R.tipo IN ('S', 'Z') THEN S.pai WHEN R.tipo IN ('E', 'F') THEN E.pai END, "
                       "CASE WHEN R.tipo IN ('S', 'Z') THEN S.descricao WHEN R.tipo IN ('E', 'F') THEN E.descricao "
                       "ELSE O.Descricao END, "
                       "CASE R.nome WHEN 'P' THEN XP.nome WHEN 'S' THEN XD.nome WHEN 'E' THEN XE.nome END, ")
            + pagamentoColunas(QStringLiteral("R"))
            + QStringLiteral(
                " FROM Recibos R"
                " LEFT JOIN Produtos P ON P.idRec = R.id"
                " LEFT JOIN RubricaS S ON R.tipo IN ('S', 'Z') AND S.id = P.idRubrica AND S.codstr IN (R.codStr, '9999')"
                " LEFT JOIN RubricaE E ON R.tipo IN ('E', 'F') AND E.id = P.idRubrica AND E.codstr IN (R.codStr, '9999')"
                " LEFT JOIN PedidosS O ON R.tipo = 'C' AND O.id = P.idRubrica AND O.CodStr = R.codStr"
                " LEFT JOIN Pessoas XP ON R.nome = 'P' AND XP.id = R.idNome AND XP.codStr = R.codStr"
                " LEFT JOIN DADOS XD ON R.nome = 'S' AND XD.id = R.idNome AND XD.cod = R.codStr"
                " LEFT JOIN Empresas XE ON R.nome = 'E' AND XE.id = R.idNome AND XE.codStr = R.codStr")
            + pagamentoJoins(QStringLiteral("R"))
            + QStringLiteral("WHERE R.codStr = ? AND R.status = 0 AND R.pagamento <> 'A' "
                             "AND R.tipo IN ('S', 'E', 'C', 'Z', 'F') AND R.data >= ? AND R.data < ? "
                             "ORDER BY R.id, P.id"),
        {codStr, dates::toSql(de), dates::toSql(ate.addDays(1))});
    QVector<Documento> out;
    while (q.next()) {
        const qint64 id = q.value(0).toLongLong();
        // The receipt's own columns are read only from its first row; later rows only add their
        // item.
        if (out.isEmpty() || out.back().id != id) {
            Documento d;
            d.id = id;
            d.numero = q.value(1).toLongLong();
            const QString tipo = texto(q, 2);
            d.tipo = tipo.isEmpty() ? QChar() : tipo.at(0);
            d.data = q.value(3).toDate();
            d.nome = texto(q, 7);
            d.pag = lePagamento(q, 8);
            out.append(std::move(d));
        }
        // An order receipt's items are offers, not accounts: one line for
        // the receipt, named by its first offer.
        addItem(out.back(), q.value(5), texto(q, 6), q.value(4), out.back().tipo == QLatin1Char('C'));
    }
    return out;
}

QVector<Documento> leNotas(QSqlDatabase db, const QString& codStr, const QDate& de, const QDate& ate)
{
    // Reads bills exactly as leRecibos() reads receipts: one row per item, grouped by consecutive
    // id, with every item's account taken from the exit chart.
    db::Query q = db::exec(
        db,
        QStringLiteral("SELECT N.id, N.nDoc, N.data, P.valor * P.quantidade, S.pai, S.descricao, E.nome, ")
            + pagamentoColunas(QStringLiteral("N"))
            + QStringLiteral(" FROM Notas N"
                             " LEFT JOIN Empresas E ON E.id = N.idEmpresa AND E.codStr = N.codStr"
                             " LEFT JOIN ProdutosN P ON P.idNota = N.id"
                             " LEFT JOIN RubricaS S ON S.id = P.idRubrica AND S.codstr IN (N.codStr, '9999')")
            + pagamentoJoins(QStringLiteral("N"))
            + QStringLiteral("WHERE N.codStr = ? AND N.status = 0 AND N.pagamento <> 'A' "
                             "AND N.data >= ? AND N.data < ? ORDER BY N.id, P.id"),
        {codStr, dates::toSql(de), dates::toSql(ate.addDays(1))});
    QVector<Documento> out;
    while (q.next()) {
        const qint64 id = q.value(0).toLongLong();
        if (out.isEmpty() || out.back().id != id) {
            Documento d;
            d.id = id;
            d.nDoc = texto(q, 1);
            d.data = q.value(2).toDate();
            d.nome = texto(q, 6);
            d.pag = lePagamento(q, 7);
            out.append(std::move(d));
        }
        addItem(out.back(), q.value(4), texto(q, 5), q.value(3), false);
    }
    return out;
}

QVector<Movimento> leMovimentos(QSqlDatabase db, const QString& codStr, const QDate& de, const QDate& ate)
{
    // Transfers, withdrawals, cashed cheques and deposits between the till and the union's
    // accounts, in date order; both account names stay in the union.
    db::Query q = db::exec(db,
                           QStringLiteral("SELECT M.tipo, M.data, M.valor, CO.conta, CD.conta, M.cheque "
                                          "FROM Movimentacao M "
                                          "LEFT JOIN Contas CO ON CO.id = M.contaO AND CO.codStr = M.codstr "
                                          "LEFT JOIN Contas CD ON CD.id = M.contaD AND CD.codStr = M.codstr "
                                          "WHERE M.codstr = ? AND M.data >= ? AND M.data < ? ORDER BY M.data, M.id"),
                           {codStr, dates::toSql(de), dates::toSql(ate.addDays(1))});
    QVector<Movimento> out;
    while (q.next())
        out.append({q.value(0).toInt(), q.value(1).toDate(), Money::fromSql(q.value(2)), texto(q, 3), texto(q, 4),
                    QString::number(q.value(5).toLongLong())});
    return out;
}

// Dues receipts by number and member: two receipts that share a number
// (older data) keep their own names.
// A dues receipt is its rows of one member on one day. The rows come as
// the union's date index holds them and are grouped here: grouping a busy
// union's year on the server took a temporary table several times the
// time of reading the rows themselves.
QVector<Mensalidade> leMensalidades(QSqlDatabase db, const QString& codStr, const QDate& de, const QDate& ate)
{
    // STRAIGHT_JOIN and the forced index make the server read FINANCEIRO by the union's dates
    // first and only then look up each row's member.
    db::Query q = db::exec(db,
                           QStringLiteral("SELECT STRAIGHT_JOIN F.agrupador, F.idSocio, F.data, F.tipoPag, F.PagManual, "
                                          "F.valor, F.Total, F.retificador, D.nome "
                                          "FROM FINANCEIRO F FORCE INDEX (ix_financeiro_str_data) "
                                          "JOIN DADOS D ON D.id = F.idSocio AND D.cod = ? "
                                          "WHERE F.str = ? AND F.deletado = 0 AND F.data >= ? AND F.data < ?"),
                           {codStr, codStr, dates::toSql(de), dates::toSql(ate.addDays(1))});
    struct Grupo {
        qint64 agrupador = 0;
        qint64 socio = 0;
        QDate data;
        std::optional<int> tipoPag, manual, retificador;
        Money soma;
        std::optional<Money> total;
        QString nome;
    };
    // A group's key is its number, its member and its day (as a Julian day, so it hashes as an
    // integer).
    struct Chave {
        qint64 agrupador, socio;
        qint64 dia;
        bool operator==(const Chave&) const = default;
    };
    struct Hash {
        size_t operator()(const Chave& k) const noexcept
        {
            return qHashMulti(0, k.agrupador, k.socio, k.dia);
        }
    };
    // MAX over the group's values, a missing value skipped.
    auto maior = [](std::optional<int>& atual, const QVariant& v) {
        // The first non-null value seeds the maximum; nulls never lower or reset it.
        if (!v.isNull())
            atual = std::max(atual.value_or(v.toInt()), v.toInt());
    };
    std::vector<Grupo> grupos;
    std::unordered_map<Chave, size_t, Hash> onde;
    while (q.next()) {
        const QDate data = q.value(2).toDate();
        const Chave k{q.value(0).toLongLong(), q.value(1).toLongLong(), data.toJulianDay()};
        // try_emplace stores the next free index only for an unseen key, so it becomes the new
        // group's position in grupos.
        auto [it, novo] = onde.try_emplace(k, grupos.size());
        if (novo) {
            Grupo g;
            g.agrupador = k.agrupador;
            g.socio = k.socio;
            g.data = data;
            g.nome = texto(q, 8);
            grupos.push_back(std::move(g));
        }
        Grupo& g = grupos[it->second];
        maior(g.tipoPag, q.value(3));
        maior(g.manual, q.value(4));
        // soma adds up the rows' values, while total keeps the largest Total seen in the group.
        if (const QVariant v = q.value(5); !v.isNull())
            g.soma += Money::fromSql(v);
        if (const QVariant v = q.value(6); !v.isNull()) {
            const Money t = Money::fromSql(v);
            if (!g.total || *g.total < t)
                g.total = t;
        }
        maior(g.retificador, q.value(7));
    }
    // Hash order is not stable, so the groups are sorted by number, day and member before the
    // lines are built.
    std::sort(grupos.begin(), grupos.end(), [](const Grupo& a, const Grupo& b) {
        return std::tie(a.agrupador, a.data, a.socio) < std::tie(b.agrupador, b.data, b.socio);
    });
    QVector<Mensalidade> out;
    out.reserve(qsizetype(grupos.size()));
    for (Grupo& g : grupos) {
        Mensalidade m;
        m.agrupador = g.agrupador;
        m.data = g.data;
        // A group counts as cash only when no row has a nonzero tipoPag.
        m.dinheiro = g.tipoPag.value_or(0) == 0;
        // Any manual row makes the receipt's value its largest Total; otherwise it is the sum of
        // its values. Rows of 30 and 20 give 50, while a manual receipt whose Total is 45 gives
        // 45.
        m.valor = g.manual.value_or(0) != 0 ? g.total.value_or(Money()) : g.soma;
        m.retificador = g.retificador.value_or(0) != 0;
        m.nome = std::move(g.nome);
        out.append(std::move(m));
    }
    return out;
}

QVector<Salario> leSalarios(QSqlDatabase db, const QString& codStr, const QDate& de, const QDate& ate)
{
    db::Query q = db::exec(
        db,
        QStringLiteral("SELECT S.mes, S.ano, S.data, S.salario, R.descricao, E.nome, ")
            + pagamentoColunas(QStringLiteral("S"))
            + QStringLiteral(" FROM Salarios S"
                             " LEFT JOIN Pessoas E ON E.id = S.nome AND E.codStr = S.codStr"
                             " LEFT JOIN RubricaS R ON R.id = S.rubrica AND R.codstr IN (S.codStr, '9999')")
            + pagamentoJoins(QStringLiteral("S"))
            + QStringLiteral("WHERE S.codStr = ? AND S.data >= ? AND S.data < ? "
                             "ORDER BY S.pagamento, S.idPagamento, S.ano, S.mes, S.id"),
        {codStr, dates::toSql(de), dates::toSql(ate.addDays(1))});
    QVector<Salario> out;
    while (q.next()) {
        Salario s;
        s.competencia = QString::number(q.value(0).toInt()) + QLatin1Char('/') + QString::number(q.value(1).toInt());
        s.data = q.value(2).toDate();
        s.valor = Money::fromSql(q.value(3));
        s.descricao = texto(q, 4);
        s.nome = texto(q, 5);
        s.pag = lePagamento(q, 6);
        out.append(s);
    }
    return out;
}

// ---- Working out the lines ------------------------------------------------

class Linhas {
public:
    // Lines in creation order; each one's index here is the Ordem it is written with.
    QVector<Linha> out;
    // Cash parts of splits that paid exit receipts or bills; gerar() takes this amount off the
    // till balance.
    Money dividido;

    void saida(const Pagamento& p, const QDate& data, const QString& rubrica, const QString& doc,
               const QString& nome, Money valor)
    {
        // Cash payments go to the till and every other form to the bank side.
        add(!p.dinheiroVivo(), ES::Saida, data, rubrica, doc, nome, valor);
    }
    void entrada(const Pagamento& p, const QDate& data, const QString& rubrica, const QString& doc,
                 const QString& nome, Money valor)
    {
        add(!p.dinheiroVivo(), ES::Entrada, data, rubrica, doc, nome, valor);
    }
    void add(bool extra, ES es, const QDate& data, const QString& rubrica, const QString& doc, const QString& nome,
             Money valor)
    {
        // Every line takes the current id; only avanca() moves it on, so all lines added between
        // two calls share one id.
        out.append({extra, es, data, id_, rubrica, doc, nome, valor});
    }
    void avanca() { ++id_; }

    // The money of a paid-out group coming from the bank: one entry line
    // per account, cheque or deposit it came from. A split's cash part
    // left the till; a bill's also shows as "Em dinheiro".
    void ladoBanco(const Pagamento& p, const QDate& data, Money soma, bool emDinheiro)
    {
        const QString conta = QStringLiteral("Conta: ");
        // Only the forms listed here produce bank lines; any other form adds nothing.
        switch (p.forma.unicode()) {
        case 'C':
            add(true, ES::Entrada, data, conta + p.chequeConta, QStringLiteral("Cheque: ") + p.chequeNumero, {}, soma);
            break;
        case 'P':
            add(true, ES::Entrada, data, conta + p.conta, QStringLiteral("Pix"), {}, soma);
            break;
        case 'T':
        case 'M':
            add(true, ES::Entrada, data, conta + p.conta, QStringLiteral("Transferência"), {}, soma);
            break;
        // Each nonzero part of the split gives its own line; a part that is zero is skipped.
        case 'V':
            if (!p.valorCheque.isZero())
                add(true, ES::Entrada, data, conta + p.divChequeConta, QStringLiteral("Cheque: ") + p.divChequeNumero,
                    {}, p.valorCheque);
            if (!p.valorConta.isZero())
                add(true, ES::Entrada, data, conta + p.divConta, QStringLiteral("Transferência"), {}, p.valorConta);
            if (!p.dinheiro.isZero()) {
                if (emDinheiro)
                    add(true, ES::Entrada, data, QStringLiteral("Em dinheiro"), {}, {}, p.dinheiro);
                // Counted whether or not the "Em dinheiro" line is written, because that cash left
                // the till in either case.
                dividido += p.dinheiro;
            }
            break;
        default:
            break;
        }
    }

private:
    // Ids start at 1 and grow across every builder in the order monta() calls them.
    int id_ = 1;
};

struct Fila {
    const Documento* doc;
    const Parte* parte;
};

// Flattens documents into one row per part, keeping the documents' order.
QVector<Fila> filas(const QVector<const Documento*>& docs)
{
    QVector<Fila> out;
    for (const Documento* d : docs) {
        // A document without items still gets one row, from a shared empty part with a null parent
        // and no description.
        if (d->partes.isEmpty()) {
            static const Parte vazia;
            out.append({d, &vazia});
        }
        for (const Parte& p : d->partes)
            out.append({d, &p});
    }
    return out;
}

// Documents of the given kinds in the order of the form of payment, its
// reference and the number, so one cheque's or one split's documents
// follow one another.
QVector<const Documento*> ordena(const QVector<Documento>& docs, const QString& tipos, bool porNDoc)
{
    QVector<const Documento*> out;
    for (const Documento& d : docs)
        if (tipos.isEmpty() || tipos.contains(d.tipo))
            out.append(&d);
    // A stable sort keeps the read order among equal keys, and the id settles any ties that
    // remain.
    std::stable_sort(out.begin(), out.end(), [&](const Documento* a, const Documento* b) {
        if (a->pag.forma != b->pag.forma)
            return a->pag.forma < b->pag.forma;
        if (a->pag.idPagamento != b->pag.idPagamento)
            return a->pag.idPagamento < b->pag.idPagamento;
        if (porNDoc) {
            const int c = a->nDoc.compare(b->nDoc, Qt::CaseInsensitive);
            if (c != 0)
                return c < 0;
        } else if (a->numero != b->numero) {
            return a->numero < b->numero;
        }
        return a->id < b->id;
    });
    return out;
}

// Two payments are one group when they share the form and the row behind it (one cheque, account,
// deposit or split).
bool mesmoGrupo(const Pagamento& a, const Pagamento& b)
{
    return a.forma == b.forma && a.idPagamento == b.idPagamento;
}

QString reciboDoc(const Documento& d)
{
    return QStringLiteral("Recibo: ") + QString::number(d.numero);
}

// Exit receipts: cash lines each their own group; the non-cash lines of
// one cheque, account, deposit or split together, with their bank side.
void saidas(Linhas& w, const QVector<Documento>& recibos)
{
    // Only exit receipts ('S'), ordered so that the receipts of one payment group sit next to each
    // other.
    const QVector<Fila> f = filas(ordena(recibos, QStringLiteral("S"), false));
    Money soma;
    for (qsizetype i = 0; i < f.size(); ++i) {
        const Documento& d = *f[i].doc;
        w.saida(d.pag, d.data, f[i].parte->descricao, reciboDoc(d), d.nome, f[i].parte->sub);
        // Each cash part gets an id of its own and no bank side.
        if (d.pag.dinheiroVivo()) {
            w.avanca();
            continue;
        }
        // Sums the parts of the group; the sum is written and reset only when the next row belongs
        // to another group or the rows run out.
        soma += f[i].parte->sub;
        if (i + 1 < f.size() && mesmoGrupo(f[i + 1].doc->pag, d.pag))
            continue;
        // Two receipts paid with one cheque, with parts of 100 and 50, give two exit lines and one
        // bank entry of 150, all three sharing one id.
        w.ladoBanco(d.pag, d.data, soma, false);
        soma = Money();
        w.avanca();
    }
}

// Entry receipts and order payments: money received into the bank goes
// on to the bank at once.
void entradas(Linhas& w, const QVector<Documento>& recibos)
{
    // Entry receipts ('E') and order payments ('C') are handled together; each part gets its own
    // id.
    for (const Fila& f : filas(ordena(recibos, QStringLiteral("EC"), false))) {
        const Documento& d = *f.doc;
        w.entrada(d.pag, d.data, f.parte->descricao, reciboDoc(d), d.nome, f.parte->sub);
        if (!d.pag.dinheiroVivo()) {
            QString doc;
            switch (d.pag.forma.unicode()) {
            case 'B': doc = QStringLiteral("Boleto"); break;
            case 'C': doc = QStringLiteral("Cheque"); break;
            case 'P': doc = QStringLiteral("Pix"); break;
            case 'T': doc = QStringLiteral("Transferido"); break;
            default: break;
            }
            // The bank-side entry from w.entrada() and this exit carry the same value, so a
            // non-cash receipt nets to zero on the bank side.
            w.add(true, ES::Saida, d.data, f.parte->descricao, doc, {}, f.parte->sub);
        }
        w.avanca();
    }
}

void adiantamentos(Linhas& w, const QVector<Documento>& recibos)
{
    for (const Fila& f : filas(ordena(recibos, QStringLiteral("Z"), false))) {
        const Documento& d = *f.doc;
        w.saida(d.pag, d.data, f.parte->descricao, reciboDoc(d), d.nome, f.parte->sub);
        if (!d.pag.dinheiroVivo()) {
            // An advance paid by cheque names the cheque's account; every other non-cash form
            // names the account read for the payment.
            if (d.pag.forma == QLatin1Char('C'))
                w.add(true, ES::Entrada, d.data, QStringLiteral("Conta: ") + d.pag.chequeConta,
                      QStringLiteral("Cheque: ") + d.pag.chequeNumero, {}, f.parte->sub);
            else
                w.add(true, ES::Entrada, d.data, QStringLiteral("Conta: ") + d.pag.conta,
                      QStringLiteral("Transf./Pix"), {}, f.parte->sub);
        }
        w.avanca();
    }
}

void devolucoes(Linhas& w, const QVector<Documento>& recibos)
{
    for (const Fila& f : filas(ordena(recibos, QStringLiteral("F"), false))) {
        const Documento& d = *f.doc;
        w.entrada(d.pag, d.data, f.parte->descricao, reciboDoc(d), d.nome, f.parte->sub);
        // A refund received by any form other than cash or cheque is shown as "Transferido".
        if (!d.pag.dinheiroVivo())
            w.add(true, ES::Saida, d.data, f.parte->descricao,
                  d.pag.forma == QLatin1Char('C') ? QStringLiteral("Cheque") : QStringLiteral("Transferido"), {},
                  f.parte->sub);
        w.avanca();
    }
}

void movimentos(Linhas& w, const QVector<Movimento>& ms)
{
    for (const Movimento& m : ms) {
        // Type 5 moves money between two accounts and stays on the bank side; types 0, 1 and 2
        // touch the till.
        switch (m.tipo) {
        case 5:
            w.add(true, ES::Saida, m.data, QStringLiteral("Conta ") + m.origem, {},
                  QStringLiteral("Transferência entre contas"), m.valor);
            w.add(true, ES::Entrada, m.data, QStringLiteral("Conta ") + m.destino, QStringLiteral("Transferência"), {},
                  m.valor);
            break;
        case 0:
            w.add(false, ES::Entrada, m.data, QStringLiteral("Entrada no Caixa"), QStringLiteral("Conta: ") + m.origem,
                  QStringLiteral("Saque"), m.valor);
            break;
        case 1:
            w.add(false, ES::Entrada, m.data, QStringLiteral("Entrada no Caixa"), QStringLiteral("Conta: ") + m.origem,
                  QStringLiteral("Cheque:") + m.cheque, m.valor);
            break;
        // A deposit takes money out of the till.
        case 2:
            w.add(false, ES::Saida, m.data, QStringLiteral("Entrada no Caixa"), QStringLiteral("Conta: ") + m.destino,
                  QStringLiteral("Depósito"), m.valor);
            break;
        // Other types add no line, but the id still advances after every movement.
        default:
            break;
        }
        w.avanca();
    }
}

void mensalidades(Linhas& w, const QVector<Mensalidade>& ms)
{
    const QString rubrica = QStringLiteral("PAG. MENSALIDADE");
    for (const Mensalidade& m : ms) {
        const QString doc = QStringLiteral("Recibo: ") + QString::number(m.agrupador);
        // Cash dues enter the till; the others enter the bank side and leave it again on the next
        // line.
        w.add(!m.dinheiro, ES::Entrada, m.data, rubrica, doc, m.nome, m.valor);
        if (m.dinheiro) {
            // Recorded without moving the till: taken out again here.
            if (m.retificador)
                w.add(false, ES::Saida, m.data, QStringLiteral("Retificação"), doc, m.nome, m.valor);
        } else {
            w.add(true, ES::Saida, m.data, rubrica, QStringLiteral("Transf./Depós./Pix"), {}, m.valor);
        }
        w.avanca();
    }
}

// Bills: as exit receipts, but a group never spans two bills, except that
// a split's bank side, which carries the split's own parts, is written
// once, after the last bill it paid.
void notas(Linhas& w, const QVector<Documento>& ns)
{
    // Bills of every kind, sorted by form, payment and document number without regard to case.
    const QVector<Fila> f = filas(ordena(ns, QString(), true));
    Money soma;
    for (qsizetype i = 0; i < f.size(); ++i) {
        const Documento& d = *f[i].doc;
        w.saida(d.pag, d.data, f[i].parte->descricao, QStringLiteral("Nº Nota/Doc: ") + d.nDoc, d.nome,
                f[i].parte->sub);
        if (d.pag.dinheiroVivo()) {
            w.avanca();
            continue;
        }
        // The sum is reset after each bill, so the bank side of a cheque or an account never
        // combines two bills.
        soma += f[i].parte->sub;
        const bool seguinte = i + 1 < f.size();
        // Later parts of the same bill are still to come, so the bank side waits for the bill's
        // last part.
        if (seguinte && f[i + 1].doc == f[i].doc)
            continue;
        const bool divide = d.pag.forma == QLatin1Char('V');
        // A split's bank side uses the split's own parts rather than the sum, so it is written
        // once, after the last bill in a run of the same split.
        if (!divide || !seguinte || !mesmoGrupo(f[i + 1].doc->pag, d.pag))
            w.ladoBanco(d.pag, d.data, soma, true);
        soma = Money();
        w.avanca();
    }
}

void salarios(Linhas& w, const QVector<Salario>& ss)
{
    const QString conta = QStringLiteral("Conta: ");
    for (const Salario& s : ss) {
        const QString doc = QStringLiteral("Competência: ") + s.competencia;
        // Each salary gives one exit line; the bank line repeats the salary's full value.
        w.saida(s.pag, s.data, s.descricao, doc, s.nome, s.valor);
        if (s.pag.dinheiroVivo())
            continue;
        switch (s.pag.forma.unicode()) {
        case 'C':
            w.add(true, ES::Entrada, s.data, conta + s.pag.chequeConta, QStringLiteral("Cheque: ") + s.pag.chequeNumero,
                  {}, s.valor);
            break;
        case 'P':
            w.add(true, ES::Entrada, s.data, conta + s.pag.conta, QStringLiteral("Pix"), {}, s.valor);
            break;
        case 'T':
            w.add(true, ES::Entrada, s.data, conta + s.pag.conta, QStringLiteral("Transferência"), {}, s.valor);
            break;
        default:
            break;
        }
        w.avanca();
    }
}

// The order of these calls sets the id ranges, and the id sorts lines of the same box and day in
// the stored report.
Linhas monta(const Fontes& f)
{
    Linhas w;
    saidas(w, f.recibos);
    entradas(w, f.recibos);
    adiantamentos(w, f.recibos);
    devolucoes(w, f.recibos);
    movimentos(w, f.movimentos);
    mensalidades(w, f.mensalidades);
    notas(w, f.notas);
    salarios(w, f.salarios);
    return w;
}

// ---- Writing and reading back -----------------------------------------

// Multi-row inserts, each kept well under the server's packet limit. The
// text is written here rather than bound value by value: tens of thousands
// of lines would otherwise go through a variant and a placeholder each.
// Every text goes through the connection's escaping; the rest are numbers
// and dates formatted from their types.
void grava(QSqlDatabase db, const QString& codStr, const QVector<Linha>& linhas, qint64 maxPacket)
{
    // Half the server's packet limit, kept between 64 KiB and 8 MiB: a 4 MiB limit gives 2 MiB per
    // statement, and a 64 MiB limit is capped at 8 MiB.
    const qint64 budget = std::clamp<qint64>(maxPacket / 2, 64 * 1024, 8 * 1024 * 1024);
    const QString head = QStringLiteral(
        "INSERT INTO Fluxo (codStr, Caixa, ES, Data, ID, Rubrica, ChequeDoc, Nome, Valor, Ordem) VALUES ");
    const db::TextLiterals lit(db);
    // Holds the escaped union code; the two line heads below differ only in the box.
    QString inicio;  // "(codStr, " and the box, the same on every line of a box
    lit.append(inicio, codStr);
    const QString linhaCaixa = QLatin1Char('(') + inicio + QStringLiteral(", ") + db::literal(db, kCaixa) + QStringLiteral(", ");
    const QString linhaExtra = QLatin1Char('(') + inicio + QStringLiteral(", ") + db::literal(db, kExtraCaixa) + QStringLiteral(", ");
    QDate diaTexto;
    QString dataTexto;
    qsizetype i = 0;
    while (i < linhas.size()) {
        QString sql;
        // Reserved for the whole statement up front, or for the lines when they take less, so
        // appending rarely reallocates.
        sql.reserve(qsizetype(std::min<qint64>(budget, 64 + linhas.size() * 160)));
        sql += head;
        qint64 size = head.size();
        const qsizetype first = i;
        for (; i < linhas.size(); ++i) {
            const Linha& l = linhas[i];
            // Each character goes as at most three bytes, escaped or not.
            const qint64 cost = 96 + 3 * (l.rubrica.size() + l.chequeDoc.size() + l.nome.size());
            // The first line of a statement is always taken, even when it alone is over budget, so
            // every pass writes at least one row and the loop always moves forward.
            if (i > first && size + cost > budget)
                break;
            if (i > first)
                sql += QLatin1String(", ");
            size += cost;
            // Consecutive lines of the same day reuse the formatted date; the emptiness test
            // forces the first line to format it even if its date equals the default one.
            if (l.data != diaTexto || dataTexto.isEmpty()) {
                diaTexto = l.data;
                dataTexto = QLatin1Char('\'') + dates::toSql(l.data).toString() + QLatin1Char('\'');
            }
            // Extra lines go into the kExtraCaixa box and the others into kCaixa.
            sql += l.extra ? linhaExtra : linhaCaixa;
            sql += QString::number(int(l.es));
            sql += QLatin1String(", ");
            sql += dataTexto;
            sql += QLatin1String(", ");
            sql += QString::number(l.id);
            sql += QLatin1String(", ");
            lit.append(sql, l.rubrica);
            sql += QLatin1String(", ");
            lit.append(sql, l.chequeDoc);
            sql += QLatin1String(", ");
            lit.append(sql, l.nome);
            sql += QLatin1String(", ");
            sql += l.valor.toSql();
            sql += QLatin1String(", ");
            // The line's index in `linhas`, which ordemDoRelatorio() uses to find the line again.
            sql += QString::number(i);
            sql += QLatin1Char(')');
        }
        // One statement per batch; a failure throws and ends the report inside its transaction.
        db::exec(db, sql);
    }
}

// The lines in the report's order. The server sorts them, so names order
// by the table's collation exactly as the printed report always has; only
// each line's place comes back, the lines themselves are already here.
QVector<Linha> ordemDoRelatorio(QSqlDatabase db, const QString& codStr, QVector<Linha>&& linhas)
{
    // Only the Ordem column comes back; each value is an index into the lines already built.
    db::Query q = db::exec(db,
                           QStringLiteral("SELECT Ordem FROM Fluxo WHERE codStr = ? "
                                          "ORDER BY Caixa, Data, ID, ES, Nome, Ordem"),
                           {codStr});
    QVector<Linha> out;
    out.reserve(linhas.size());
    QVector<bool> vista(linhas.size(), false);
    while (q.next()) {
        const qsizetype i = q.value(0).toLongLong();
        // Each index must lie in range and come back only once; anything else throws DbError.
        if (i < 0 || i >= linhas.size() || vista[i])
            throw db::DbError(-1, QStringLiteral("linha do fluxo fora de ordem"));
        vista[i] = true;
        // The moved-from line is no longer used, because each index is seen at most once.
        out.append(std::move(linhas[i]));
    }
    return out;
}

}  // namespace

Resultado gerar(QSqlDatabase db, const Session& s, const Periodo& p, const QDate& today)
{
    Resultado r;
    if (!allowed(s, Area::CashBook)) {
        r.message = kNoTabPermission;
        return r;
    }
    if (auto refused = checkPeriodo(p)) {
        r.message = *refused;
        return r;
    }
    // The period's bounds; every source reads from `de` up to the day after `ate`, so both days
    // are included.
    const QDate de = primeiroDia(p);
    const QDate ate = ultimoDia(p);
    // The day before the period, whose stored till balance is the one carried into it.
    const QDate antes = de.addDays(-1);
    const QString& u = s.codStr;

    // Reading, deleting, writing and updating the balance all run in one transaction, so the
    // union's Fluxo rows and its balance change together.
    return db::inTransaction(db, [&] {
        Resultado out;
        // Two reports of one union run one after the other. The same read
        // tells how large one statement may be.
        db::Query cfg = db::exec(
            db, QStringLiteral("SELECT @@max_allowed_packet FROM Config WHERE codstr = ? FOR UPDATE"), {u});
        // Without a Config row for the union, statements are sized for a 1 MiB limit.
        const qint64 maxPacket = cfg.next() ? cfg.value(0).toLongLong() : 1024 * 1024;

        // The till rows read and written, locked before any source is read:
        // a cash movement saved meanwhile elsewhere either committed before
        // (and is in the sources) or waits and then moves the stored
        // balance itself.
        db::Query till = db::exec(db,
                                  QStringLiteral("SELECT data, caixa FROM vCaixa WHERE codstr = ? AND data >= ? "
                                                 "AND data <= ? ORDER BY data FOR UPDATE"),
                                  {u, dates::toSql(antes), dates::toSql(ate)});
        // Rows come in date order, so ultimaLinha ends as the last stored day inside the period.
        std::optional<Money> anterior;
        QDate ultimaLinha;
        bool temFim = false;
        while (till.next()) {
            const QDate d = dates::fromSql(till.value(0));
            if (d == antes)
                anterior = Money::fromSql(till.value(1));
            else
                ultimaLinha = d;
            if (d == ate)
                temFim = true;
        }
        // Where the balance goes: the period's last day, or, for the month
        // under way, its last stored day. Never a day ahead of today, nor
        // one that does not follow a stored balance.
        QDate alvo;
        // Nothing is stored for a period that starts after today, or when the day before the
        // period has no stored balance.
        if (de <= today && anterior) {
            if (temFim && (p.mensal || ate <= today))
                alvo = ate;
            else if (p.mensal && today <= ate && ultimaLinha.isValid())
                alvo = ultimaLinha;
        }

        // All sources are read after both locks are taken and before the union's old Fluxo lines
        // are deleted.
        Fontes f;
        f.recibos = leRecibos(db, u, de, ate);
        f.notas = leNotas(db, u, de, ate);
        f.movimentos = leMovimentos(db, u, de, ate);
        f.mensalidades = leMensalidades(db, u, de, ate);
        f.salarios = leSalarios(db, u, de, ate);
        Linhas w = monta(f);

        // The union's previous report, whatever its period, is replaced by this one.
        db::exec(db, QStringLiteral("DELETE FROM Fluxo WHERE codStr = ?"), {u});
        grava(db, u, w.out, maxPacket);
        out.linhas = ordemDoRelatorio(db, u, std::move(w.out));

        // Totals come from the lines as read back, after the small differences between entries and
        // exits have been evened out.
        out.totais = totais(out.linhas);
        out.dinheiroDividido = w.dividido;
        out.saldoAnterior = anterior.value_or(Money());
        // Only till lines count, less the split cash. A carried balance of 500 with 300 in, 120
        // out and 50 of split cash gives 630.
        out.saldoAtual = out.saldoAnterior + out.totais.caixaEntradas - out.totais.caixaSaidas - w.dividido;
        // The same balance is returned whether or not a day was found to store it on; diaGravado
        // tells which day was written.
        if (alvo.isValid()) {
            db::exec(db, QStringLiteral("UPDATE vCaixa SET caixa = ? WHERE codstr = ? AND data = ?"),
                     {out.saldoAtual.toSql(), u, dates::toSql(alvo)});
            out.diaGravado = alvo;
        }
        out.ok = true;
        // A period without lines still succeeds and writes its balance; the message only tells the
        // user that nothing was booked.
        if (out.linhas.isEmpty())
            out.message = p.mensal ? kSemLancamentosMes : kSemLancamentosDia;
        return out;
    });
}

Resultado gerar(TDM& dm, const Periodo& p)
{
    // The checks are repeated here so that a refusal returns before dm.run() is called.
    Resultado r;
    if (!allowed(dm.session, Area::CashBook)) {
        r.message = kNoTabPermission;
        return r;
    }
    if (auto refused = checkPeriodo(p)) {
        r.message = *refused;
        return r;
    }
    try {
        // When run() returns false, an empty result with no message is returned.
        if (!dm.run([&] { r = gerar(dm.db(), dm.session, p); }))
            return Resultado();
    } catch (const db::DbError& e) {
        // A database error replaces any partial result, leaving only the failure message.
        r = Resultado();
        r.message = failureMessage(e);
    }
    return r;
}

}  // namespace qv::fluxo
