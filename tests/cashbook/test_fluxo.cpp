// The cash-flow report against the real server: a month with a few
// documents of every source compared line by line; the single cases of
// each source; where the balance is stored and where it is not; hostile
// and long texts; two workstations at once; and the statements a run
// sends, which do not grow with the documents.

#include <QThread>
#include <atomic>
#include <gtest/gtest.h>

#include "app/session.h"
#include "cashbook/caixa.h"
#include "cashbook/fluxo.h"
#include "db/dates.h"
#include "support/testdb.h"

namespace qv {
// Googletest looks this overload up next to Money in namespace qv and uses it in failure messages,
// so a failed EXPECT_EQ on Money prints its SQL text form rather than raw bytes.
void PrintTo(const Money& m, std::ostream* os)
{
    *os << m.toSql().toStdString();
}
}  // namespace qv

using namespace qv;
using fluxo::ES;
using fluxo::Linha;
using fluxo::Periodo;

namespace {

// Each test group writes under its own union code, so one group's documents never reach another
// group's report or till checks. kOutra holds only rows that the kU report must leave out.
const QString kU = QStringLiteral("7191");      // the fixture month
const QString kCases = QStringLiteral("7192");  // one day a case
const QString kSaldo = QStringLiteral("7193");  // balance writes
const QString kPar = QStringLiteral("7194");    // two workstations
const QString kConta = QStringLiteral("7195");  // statements
const QString kOutra = QStringLiteral("7196");  // another union's rows

// Money from a whole number of cents: m(52500) is the 525,00 of the fixture's till entries.
Money m(qint64 cents) { return Money::fromCents(cents); }

// A session for union u, passed as the report's second argument. Only codStr and usa are set;
// every other Session field keeps its default.
Session sessao(const QString& u)
{
    Session s;
    s.codStr = u;
    s.usa = 1;
    return s;
}

// A monthly period: mensal marks it, mes and ano pick the month, and dia is left unset.
Periodo mes(int mes, int ano)
{
    Periodo p;
    p.mensal = true;
    p.mes = mes;
    p.ano = ano;
    return p;
}

// A single-day period, with mensal left at its default. An invalid QDate here is what the refusal
// test passes to get kDiaInvalido.
Periodo dia(const QDate& d)
{
    Periodo p;
    p.dia = d;
    return p;
}

// ---- Fixture builders ---------------------------------------------------

// Shared charts of the seed. Exit: 3 SALÁRIOS (pai 2), 8 ADIANTAMENTOS (2),
// 10 ALUGUEL (9), 11 ENERGIA ELÉTRICA (9), 12 ÁGUA E ESGOTO (9), 13 TELEFONE
// E INTERNET (9), 14 MATERIAL DE EXPEDIENTE (9), 16 CORREIOS (9), 17
// MANUTENÇÃO E CONSERVAÇÃO (9), 19 TARIFAS BANCÁRIAS (18), 20 JUROS E
// MULTAS (18). Entry: 12 DOAÇÕES (11), 16 ALUGUEL DE SALÃO (11), 18
// DEVOLUÇÃO DE ADIANTAMENTOS (1).
struct Item {
    // rubrica is a chart id, or the id of a PedidosS row for 'C' receipts. cents is the unit
    // price, and quantidade multiplies it in recibo's total.
    int rubrica;
    int quantidade;
    qint64 cents;
};

// Runs one insert on the admin connection and returns the new row's id, which the builders below
// narrow to int.
qint64 ins(const QString& sql, const QVariantList& v)
{
    return test::adminInsert(sql, v);
}

// The builders from here on write the fewest columns a document needs, with status 0, and return
// the id that later documents point at.
int pessoa(const QString& u, const QString& nome)
{
    return int(ins(QStringLiteral("INSERT INTO Pessoas (codStr, nome, abrev, status) VALUES (?, ?, '', 0)"), {u, nome}));
}
int empresa(const QString& u, const QString& nome)
{
    return int(ins(QStringLiteral("INSERT INTO Empresas (codStr, nome, abrev, status) VALUES (?, ?, '', 0)"), {u, nome}));
}
int conta(const QString& u, const QString& numero)
{
    return int(ins(QStringLiteral("INSERT INTO Contas (codStr, conta, ag, banco, status) VALUES (?, ?, '1', 'B', 0)"),
                   {u, numero}));
}
// Several documents can name the same cheque id. That is how receipts 102 and 103 come to share
// cheque 555.
int cheque(const QString& u, int idConta, qint64 numero)
{
    return int(ins(QStringLiteral("INSERT INTO Cheques (codStr, idConta, numero) VALUES (?, ?, ?)"), {u, idConta, numero}));
}
// Each receipt paid with 'M' gets one of these rows. The expected lines name its idConta, as in
// "Conta: 9876-0".
int transAcu(const QString& u, int idConta)
{
    return int(ins(QStringLiteral("INSERT INTO TransAcu (codStr, idConta) VALUES (?, ?)"), {u, idConta}));
}
// A split payment, all amounts in cents: a cash part, a cheque part on idCheque, and an account
// part on idConta. 2000 + 2500 + 1500 pays a 6000 receipt. idCheque 0 with valorCheque 0 gives a
// split without a cheque part.
int divide(const QString& u, qint64 dinheiro, int idCheque, qint64 valorCheque, qint64 valorConta, int idConta)
{
    return int(ins(QStringLiteral("INSERT INTO Divide (codStr, dinheiro, idCheque, valorCheque, valorConta, idConta) "
                                  "VALUES (?, ?, ?, ?, ?, ?)"),
                   {u, m(dinheiro).toSql(), idCheque, m(valorCheque).toSql(), m(valorConta).toSql(), idConta}));
}

struct Recibo {
    int numero;
    char tipo;       // S E C Z F
    char nome;       // P S E
    int idNome;
    char pagamento;  // D P C T B M V A
    int idPagamento;
    QDate data;
    QList<Item> itens;
    // Defaults to 0. Receipt 106 sets it to 1 and is expected to stay out of the report.
    int status = 0;
};

int recibo(const QString& u, const Recibo& r)
{
    // The header total is the sum of unit price times quantity. For receipt 101 that is 5000 +
    // 3000 + 2 × 500 = 9000, stored in Recibos.valor.
    qint64 total = 0;
    for (const Item& i : r.itens)
        total += i.cents * i.quantidade;
    const int id = int(ins(QStringLiteral("INSERT INTO Recibos (codStr, nRecibo, tipo, nome, idNome, pagamento, "
                                          "idPagamento, data, valor, status) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                           {u, r.numero, QString(QChar(r.tipo)), QString(QChar(r.nome)), r.idNome,
                            QString(QChar(r.pagamento)), r.idPagamento, dates::toSql(r.data), m(total).toSql(),
                            r.status}));
    // Each Produtos row stores the unit price and quantity, not the product, so recibo's total and
    // the items agree.
    for (const Item& i : r.itens)
        ins(QStringLiteral("INSERT INTO Produtos (idRec, quantidade, valor, idRubrica) VALUES (?, ?, ?, ?)"),
            {id, i.quantidade, m(i.cents).toSql(), i.rubrica});
    return id;
}

int nota(const QString& u, const QString& nDoc, int idEmpresa, char pagamento, int idPagamento, const QDate& data,
         const QList<Item>& itens)
{
    // The bill header is written with valor 0, so the amounts exist only in the ProdutosN items.
    // NF-2's expected lines of 2000 and 500 come from those items.
    const int id = int(ins(QStringLiteral("INSERT INTO Notas (codStr, tipoNota, idEmpresa, pagamento, idPagamento, "
                                          "data, valor, nDoc, status) VALUES (?, 0, ?, ?, ?, ?, 0, ?, 0)"),
                           {u, idEmpresa, QString(QChar(pagamento)), idPagamento, dates::toSql(data), nDoc}));
    for (const Item& i : itens)
        ins(QStringLiteral("INSERT INTO ProdutosN (idNota, quantidade, valor, idRubrica) VALUES (?, ?, ?, ?)"),
            {id, i.quantidade, m(i.cents).toSql(), i.rubrica});
    return id;
}

// One Movimentacao row with the tipo and accounts as given. cheque defaults to 0, and only the
// fixture's tipo-1 movement sets it, 888, which shows as "Cheque:888".
void movimento(const QString& u, int tipo, int contaO, int contaD, const QDate& data, qint64 cents, int cheque = 0)
{
    ins(QStringLiteral("INSERT INTO Movimentacao (codstr, tipo, contaO, contaD, data, valor, cheque) "
                       "VALUES (?, ?, ?, ?, ?, ?, ?)"),
        {u, tipo, contaO, contaD, dates::toSql(data), m(cents).toSql(), cheque});
}

// One dues receipt: a row per month, each of `cents`.
void mensalidade(const QString& u, int socio, int agrupador, const QDate& data, int tipoPag, int meses, qint64 cents,
                 qint64 total, bool manual = false, bool retificador = false, bool deletado = false)
{
    // Writes months 1..meses of 2020, each with the same agrupador and the receipt's Total. The
    // fixture expects one line per agrupador worth Total: Ana's two rows of 3000 give a single
    // 6000 line "Recibo: 900".
    for (int i = 1; i <= meses; ++i)
        ins(QStringLiteral("INSERT INTO FINANCEIRO (idSocio, ano, mes, valor, data, tipoPag, Total, PagManual, "
                           "deletado, retificador, agrupador, str) VALUES (?, 2020, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
            {socio, i, m(cents).toSql(), dates::toSql(data), tipoPag, m(total).toSql(), manual, deletado, retificador,
             agrupador, u});
}

// One Salarios row with tipoSal 0. mesComp and anoComp come back in the document column as
// "Competência: 3/2024".
void salario(const QString& u, int idPessoa, qint64 cents, int mesComp, int anoComp, const QDate& data, char pagamento,
             int idPagamento, int rubrica)
{
    ins(QStringLiteral("INSERT INTO Salarios (codStr, nome, salario, tipoSal, mes, ano, data, pagamento, idPagamento, "
                       "rubrica) VALUES (?, ?, ?, 0, ?, ?, ?, ?, ?, ?)"),
        {u, idPessoa, m(cents).toSql(), mesComp, anoComp, dates::toSql(data), QString(QChar(pagamento)), idPagamento,
         rubrica});
}

// A PedidosS row with Valor 1. Its id is used as an item's rubrica, and its Descricao is what the
// report prints as the rubric, as receipt 203's "SEMENTE DE MILHO HÍBRIDO" line expects.
int oferta(const QString& u, const QString& descricao)
{
    return int(ins(QStringLiteral("INSERT INTO PedidosS (CodStr, Descricao, Valor, Status) VALUES (?, ?, 1, 0)"),
                   {u, descricao}));
}

// The till from `de` to `ate`, every day `cents`.
void caixaDias(const QString& u, const QDate& de, const QDate& ate, qint64 cents)
{
    // One till row per day, both ends included. ON DUPLICATE KEY UPDATE lets a day that already
    // has a row be overwritten instead of failing the insert.
    for (QDate d = de; d <= ate; d = d.addDays(1))
        test::adminExec(QStringLiteral("INSERT INTO vCaixa (codstr, data, caixa) VALUES (?, ?, ?) "
                                       "ON DUPLICATE KEY UPDATE caixa = VALUES(caixa)"),
                        {u, dates::toSql(d), m(cents).toSql()});
}

QMap<QDate, Money> saldos(const QString& u)
{
    // Reads every stored till row of the union into a date-keyed map. Comparing whole maps catches
    // a write to any day, not only to the day a test expects.
    QMap<QDate, Money> out;
    db::Query q = db::exec(test::adminDb(), QStringLiteral("SELECT data, caixa FROM vCaixa WHERE codstr = ?"), {u});
    while (q.next())
        out.insert(dates::fromSql(q.value(0)), Money::fromSql(q.value(1)));
    return out;
}

// ---- Expected lines -------------------------------------------------------

Linha L(bool extra, ES es, const QDate& data, int id, const QString& rubrica, const QString& doc, const QString& nome,
        qint64 cents)
{
    // Aggregate initialisation in Linha's field order. The sixth argument is the document text,
    // read back through chequeDoc in show.
    return {extra, es, data, id, rubrica, doc, nome, m(cents)};
}
// Readable first arguments for L: C is false for the "Caixa" section and X is true for "Extra
// Caixa".
constexpr bool C = false;  // "Caixa"
constexpr bool X = true;   // "Extra Caixa"
constexpr ES E = ES::Entrada;
constexpr ES S = ES::Saida;

std::string show(const Linha& l)
{
    // Flattens a line into one pipe-joined string so a mismatch shows every field side by side.
    // The direction prints as 0 for Entrada and 1 for Saida, the same coding fluxoRows reads from
    // the ES column.
    return QStringLiteral("%1|%2|%3|%4|%5|%6|%7|%8")
        .arg(l.extra ? QStringLiteral("Extra Caixa") : QStringLiteral("Caixa"))
        .arg(l.es == ES::Entrada ? 0 : 1)
        .arg(l.data.toString(Qt::ISODate))
        .arg(l.id)
        .arg(l.rubrica, l.chequeDoc, l.nome, l.valor.toSql())
        .toStdString();
}

void expectLines(const QVector<Linha>& got, const QVector<Linha>& want)
{
    // Walks to the length of the longer list and stands "(none)" for the shorter side. An extra or
    // missing line therefore fails at its own index, and every failure names that index.
    const qsizetype n = std::max(got.size(), want.size());
    for (qsizetype i = 0; i < n; ++i)
        EXPECT_EQ(i < got.size() ? show(got[i]) : std::string("(none)"),
                  i < want.size() ? show(want[i]) : std::string("(none)"))
            << "line " << i;
}

QVector<Linha> fluxoRows(const QString& u)
{
    QVector<Linha> out;
    // Reads back the persisted report rows of a union in the order the want lists use. The section
    // text sorts "Caixa" before "Extra Caixa", then come date, id, direction, name and Ordem.
    db::Query q = db::exec(test::adminDb(),
                           QStringLiteral("SELECT Caixa, ES, Data, ID, Rubrica, ChequeDoc, Nome, Valor FROM Fluxo "
                                          "WHERE codStr = ? ORDER BY Caixa, Data, ID, ES, Nome, Ordem"),
                           {u});
    while (q.next())
        out.append({q.value(0).toString() == QLatin1String("Extra Caixa"),
                    q.value(1).toInt() == 0 ? ES::Entrada : ES::Saida, q.value(2).toDate(), q.value(3).toInt(),
                    q.value(4).toString(), q.value(5).toString(), q.value(6).toString(), Money::fromSql(q.value(7))});
    return out;
}

QDate d(int y, int mo, int da) { return QDate(y, mo, da); }

}  // namespace

// ---- The fixture month ------------------------------------------------------

class FluxoMes : public ::testing::Test {
protected:
    // Runs once for both FluxoMes tests, so they share one month of documents and one till. The
    // refusal test compares the till before and after its own calls, so it holds whichever test
    // runs first.
    static void SetUpTestSuite()
    {
        // kOutra is created as well, so that receipt 109 and the 99900 movement have a union of
        // their own.
        test::makeUnion(kU);
        test::makeUnion(kOutra);
        const QString u = kU;
        const int jose = pessoa(u, QStringLiteral("JOSÉ DA SILVA"));
        const int maria = pessoa(u, QStringLiteral("MARIA SOUZA"));
        const int pedro = pessoa(u, QStringLiteral("PEDRO ALVES"));
        const int paulo = pessoa(u, QStringLiteral("PAULO LIMA"));
        const int agua = empresa(u, QStringLiteral("ÁGUAS DO OESTE"));
        const int loja = empresa(u, QStringLiteral("LOJA CENTRAL"));
        const int ana = test::addMember(u, QStringLiteral("ANA PEREIRA"));
        const int bento = test::addMember(u, QStringLiteral("BENTO ROCHA"));
        const int carla = test::addMember(u, QStringLiteral("CARLA DIAS"));
        const int c1 = conta(u, QStringLiteral("1234-5"));
        const int c2 = conta(u, QStringLiteral("9876-0"));
        const int milho = oferta(u, QStringLiteral("SEMENTE DE MILHO HÍBRIDO"));

        // Exit receipts: cash over two parent accounts, two paid by one
        // cheque, a split, a deposit settlement.
        recibo(u, {101, 'S', 'P', jose, 'D', 0, d(2024, 3, 5), {{10, 1, 5000}, {11, 1, 3000}, {19, 2, 500}}});
        const int ch555 = cheque(u, c1, 555);
        // Receipts 102 and 103 both point at cheque 555. The report is expected to give one cheque
        // entry of 4000 + 2500 = 6500, dated with the later receipt on 7 March, with both exits
        // under id 1.
        recibo(u, {102, 'S', 'E', agua, 'C', ch555, d(2024, 3, 6), {{12, 1, 4000}}});
        recibo(u, {103, 'S', 'E', loja, 'C', ch555, d(2024, 3, 7), {{13, 1, 2500}}});
        // Receipt 104's 6000 is split into 2000 cash, 2500 by cheque 777 on c1 and 1500 on c2. The
        // cash part gets no line of its own but is expected in dinheiroDividido.
        const int dv = divide(u, 2000, cheque(u, c1, 777), 2500, 1500, c2);
        recibo(u, {104, 'S', 'S', ana, 'V', dv, d(2024, 3, 8), {{14, 1, 6000}}});
        recibo(u, {105, 'S', 'E', loja, 'M', transAcu(u, c2), d(2024, 3, 9), {{16, 1, 1250}}});
        // Entry receipts and an order payment.
        recibo(u, {201, 'E', 'P', maria, 'D', 0, d(2024, 3, 5), {{12, 1, 10000}}});
        recibo(u, {202, 'E', 'P', maria, 'P', c1, d(2024, 3, 10), {{16, 1, 15000}}});
        // A 'C' receipt whose item rubrica is the PedidosS id: 2 × 4500 is expected as a single
        // till entry of 9000 under the offer's description.
        recibo(u, {203, 'C', 'S', bento, 'D', 0, d(2024, 3, 11), {{milho, 2, 4500}}});
        // An advance in cash, one by deposit, and a settlement.
        recibo(u, {401, 'Z', 'P', pedro, 'D', 0, d(2024, 3, 12), {{8, 1, 20000}}});
        recibo(u, {402, 'Z', 'P', paulo, 'T', c1, d(2024, 3, 13), {{8, 1, 10000}}});
        recibo(u, {501, 'F', 'P', pedro, 'D', 0, d(2024, 3, 14), {{18, 1, 8000}}});
        // Never in the report: deleted, pending, another month, another union.
        recibo(u, {106, 'S', 'P', jose, 'D', 0, d(2024, 3, 5), {{10, 1, 99900}}, 1});
        recibo(u, {107, 'S', 'P', jose, 'A', 0, d(2024, 3, 5), {{10, 1, 99900}}});
        recibo(u, {108, 'S', 'P', jose, 'D', 0, d(2024, 4, 1), {{10, 1, 99900}}});
        recibo(kOutra, {109, 'S', 'P', pessoa(kOutra, QStringLiteral("OUTRO")), 'D', 0, d(2024, 3, 5),
                        {{10, 1, 99900}}});
        // Bank movements.
        movimento(u, 5, c1, c2, d(2024, 3, 15), 30000);
        movimento(u, 0, c1, 0, d(2024, 3, 16), 10000);
        movimento(u, 1, c1, 0, d(2024, 3, 16), 5000, 888);
        movimento(u, 2, 0, c2, d(2024, 3, 17), 7000);
        movimento(kOutra, 0, c1, 0, d(2024, 3, 16), 99900);
        // Dues: cash, by transfer, cash recorded as a rectification with
        // the interval method's total, and a deleted one.
        mensalidade(u, ana, 900, d(2024, 3, 18), 0, 2, 3000, 6000);
        mensalidade(u, bento, 901, d(2024, 3, 18), 1, 1, 3000, 3000);
        mensalidade(u, carla, 902, d(2024, 3, 19), 0, 2, 2250, 4500, true, true);
        mensalidade(u, carla, 903, d(2024, 3, 19), 0, 1, 99900, 99900, false, false, true);
        // Bills: cash, by cheque over two accounts, a split.
        nota(u, QStringLiteral("NF-1"), loja, 'D', 0, d(2024, 3, 20), {{17, 1, 3500}});
        nota(u, QStringLiteral("NF-2"), agua, 'C', cheque(u, c1, 999), d(2024, 3, 21), {{12, 1, 2000}, {20, 1, 500}});
        nota(u, QStringLiteral("NF-3"), loja, 'V', divide(u, 1000, 0, 0, 500, c2), d(2024, 3, 22), {{11, 1, 1500}});
        // Salaries: in cash and by deposit.
        salario(u, pedro, 100000, 3, 2024, d(2024, 3, 25), 'D', 0, 3);
        salario(u, paulo, 80000, 3, 2024, d(2024, 3, 25), 'T', c1, 3);

        // Every day from 1 February to 10 April holds 200000. The previous balance is therefore
        // 200000, and the rows on 30 March and 1 April show whether any day other than 31 March
        // was rewritten.
        caixaDias(u, d(2024, 2, 1), d(2024, 4, 10), 200000);
    }
};

TEST_F(FluxoMes, LinesOfEverySourceInTheReportsOrderAndTheStoredBalance)
{
    QSqlDatabase db = test::appDb(QStringLiteral("fluxo_mes"));
    // "Today" is 10 April, after the month has ended, so March is a past month and its balance is
    // stored on its last day.
    const fluxo::Resultado r = fluxo::gerar(db, sessao(kU), mes(3, 2024), d(2024, 4, 10));
    ASSERT_TRUE(r.ok) << r.message.toStdString();
    EXPECT_TRUE(r.message.isEmpty());

    const QString jose = QStringLiteral("JOSÉ DA SILVA"), maria = QStringLiteral("MARIA SOUZA");
    const QString agua = QStringLiteral("ÁGUAS DO OESTE"), loja = QStringLiteral("LOJA CENTRAL");
    const QString contaCx = QStringLiteral("Conta: 1234-5"), contaDp = QStringLiteral("Conta: 9876-0");
    const QString ent = QStringLiteral("Entrada no Caixa"), mens = QStringLiteral("PAG. MENSALIDADE");
    const QVector<Linha> want{
        // Caixa
        L(C, S, d(2024, 3, 5), 2, QStringLiteral("ALUGUEL"), QStringLiteral("Recibo: 101"), jose, 8000),
        L(C, S, d(2024, 3, 5), 3, QStringLiteral("TARIFAS BANCÁRIAS"), QStringLiteral("Recibo: 101"), jose, 1000),
        L(C, E, d(2024, 3, 5), 6, QStringLiteral("DOAÇÕES"), QStringLiteral("Recibo: 201"), maria, 10000),
        L(C, E, d(2024, 3, 11), 7, QStringLiteral("SEMENTE DE MILHO HÍBRIDO"), QStringLiteral("Recibo: 203"),
          QStringLiteral("BENTO ROCHA"), 9000),
        L(C, S, d(2024, 3, 12), 9, QStringLiteral("ADIANTAMENTOS"), QStringLiteral("Recibo: 401"),
          QStringLiteral("PEDRO ALVES"), 20000),
        L(C, E, d(2024, 3, 14), 11, QStringLiteral("DEVOLUÇÃO DE ADIANTAMENTOS"), QStringLiteral("Recibo: 501"),
          QStringLiteral("PEDRO ALVES"), 8000),
        L(C, E, d(2024, 3, 16), 13, ent, contaCx, QStringLiteral("Saque"), 10000),
        L(C, E, d(2024, 3, 16), 14, ent, contaCx, QStringLiteral("Cheque:888"), 5000),
        L(C, S, d(2024, 3, 17), 15, ent, contaDp, QStringLiteral("Depósito"), 7000),
        L(C, E, d(2024, 3, 18), 16, mens, QStringLiteral("Recibo: 900"), QStringLiteral("ANA PEREIRA"), 6000),
        L(C, E, d(2024, 3, 19), 18, mens, QStringLiteral("Recibo: 902"), QStringLiteral("CARLA DIAS"), 4500),
        L(C, S, d(2024, 3, 19), 18, QStringLiteral("Retificação"), QStringLiteral("Recibo: 902"),
          QStringLiteral("CARLA DIAS"), 4500),
        L(C, S, d(2024, 3, 20), 20, QStringLiteral("MANUTENÇÃO E CONSERVAÇÃO"), QStringLiteral("Nº Nota/Doc: NF-1"),
          loja, 3500),
        L(C, S, d(2024, 3, 25), 22, QStringLiteral("SALÁRIOS"), QStringLiteral("Competência: 3/2024"),
          QStringLiteral("PEDRO ALVES"), 100000),
        // Extra Caixa
        L(X, S, d(2024, 3, 6), 1, QStringLiteral("ÁGUA E ESGOTO"), QStringLiteral("Recibo: 102"), agua, 4000),
        L(X, E, d(2024, 3, 7), 1, contaCx, QStringLiteral("Cheque: 555"), {}, 6500),
        L(X, S, d(2024, 3, 7), 1, QStringLiteral("TELEFONE E INTERNET"), QStringLiteral("Recibo: 103"), loja, 2500),
        L(X, E, d(2024, 3, 8), 5, contaCx, QStringLiteral("Cheque: 777"), {}, 2500),
        L(X, E, d(2024, 3, 8), 5, contaDp, QStringLiteral("Transferência"), {}, 1500),
        L(X, S, d(2024, 3, 8), 5, QStringLiteral("MATERIAL DE EXPEDIENTE"), QStringLiteral("Recibo: 104"),
          QStringLiteral("ANA PEREIRA"), 6000),
        L(X, E, d(2024, 3, 9), 4, contaDp, QStringLiteral("Transferência"), {}, 1250),
        L(X, S, d(2024, 3, 9), 4, QStringLiteral("CORREIOS"), QStringLiteral("Recibo: 105"), loja, 1250),
        L(X, E, d(2024, 3, 10), 8, QStringLiteral("ALUGUEL DE SALÃO"), QStringLiteral("Recibo: 202"), maria, 15000),
        L(X, S, d(2024, 3, 10), 8, QStringLiteral("ALUGUEL DE SALÃO"), QStringLiteral("Pix"), {}, 15000),
        L(X, E, d(2024, 3, 13), 10, contaCx, QStringLiteral("Transf./Pix"), {}, 10000),
        L(X, S, d(2024, 3, 13), 10, QStringLiteral("ADIANTAMENTOS"), QStringLiteral("Recibo: 402"),
          QStringLiteral("PAULO LIMA"), 10000),
        L(X, E, d(2024, 3, 15), 12, QStringLiteral("Conta 9876-0"), QStringLiteral("Transferência"), {}, 30000),
        L(X, S, d(2024, 3, 15), 12, QStringLiteral("Conta 1234-5"), {}, QStringLiteral("Transferência entre contas"),
          30000),
        L(X, E, d(2024, 3, 18), 17, mens, QStringLiteral("Recibo: 901"), QStringLiteral("BENTO ROCHA"), 3000),
        L(X, S, d(2024, 3, 18), 17, mens, QStringLiteral("Transf./Depós./Pix"), {}, 3000),
        L(X, E, d(2024, 3, 21), 19, contaCx, QStringLiteral("Cheque: 999"), {}, 2500),
        L(X, S, d(2024, 3, 21), 19, QStringLiteral("ÁGUA E ESGOTO"), QStringLiteral("Nº Nota/Doc: NF-2"), agua, 2000),
        L(X, S, d(2024, 3, 21), 19, QStringLiteral("JUROS E MULTAS"), QStringLiteral("Nº Nota/Doc: NF-2"), agua, 500),
        L(X, E, d(2024, 3, 22), 21, contaDp, QStringLiteral("Transferência"), {}, 500),
        L(X, E, d(2024, 3, 22), 21, QStringLiteral("Em dinheiro"), {}, {}, 1000),
        L(X, S, d(2024, 3, 22), 21, QStringLiteral("ENERGIA ELÉTRICA"), QStringLiteral("Nº Nota/Doc: NF-3"), loja,
          1500),
        L(X, E, d(2024, 3, 25), 22, contaCx, QStringLiteral("Transferência"), {}, 80000),
        L(X, S, d(2024, 3, 25), 22, QStringLiteral("SALÁRIOS"), QStringLiteral("Competência: 3/2024"),
          QStringLiteral("PAULO LIMA"), 80000),
    };
    // The returned lines and the rows left in the Fluxo table must both match the same list.
    expectLines(r.linhas, want);
    // What the report shows is what the table holds.
    expectLines(fluxoRows(kU), want);
    // The other union's receipt and movement must leave no Fluxo rows under kOutra.
    EXPECT_TRUE(fluxoRows(kOutra).isEmpty());

    // Till entries: 10000 + 9000 + 8000 + 10000 + 5000 + 6000 + 4500 = 52500. Till exits: 8000 +
    // 1000 + 20000 + 7000 + 4500 + 3500 + 100000 = 144000.
    EXPECT_EQ(r.totais.caixaEntradas, m(52500));
    EXPECT_EQ(r.totais.caixaSaidas, m(144000));
    EXPECT_EQ(r.totais.extraEntradas, m(153750));
    EXPECT_EQ(r.totais.extraSaidas, m(155750));
    // The two splits' cash parts (receipt and bill) left the till.
    EXPECT_EQ(r.dinheiroDividido, m(3000));
    EXPECT_EQ(r.saldoAnterior, m(200000));
    // 200000 + 52500 − 144000 − 3000 = 105500. The split cash leaves the till even though its
    // lines sit under Extra Caixa.
    EXPECT_EQ(r.saldoAtual, m(200000 + 52500 - 144000 - 3000));
    // Only 31 March is written. The neighbouring rows on 30 March and 1 April keep the seeded
    // 200000.
    EXPECT_EQ(r.diaGravado, d(2024, 3, 31));
    const auto till = saldos(kU);
    EXPECT_EQ(till.value(d(2024, 3, 31)), r.saldoAtual);
    EXPECT_EQ(till.value(d(2024, 3, 30)), m(200000));
    EXPECT_EQ(till.value(d(2024, 4, 1)), m(200000));

    // Run again: the same lines, once.
    const fluxo::Resultado again = fluxo::gerar(db, sessao(kU), mes(3, 2024), d(2024, 4, 10));
    expectLines(again.linhas, want);
    EXPECT_EQ(fluxoRows(kU).size(), want.size());
}

TEST_F(FluxoMes, RefusedUnderTheCashBookRestrictionAndForABadPeriod)
{
    QSqlDatabase db = test::appDb(QStringLiteral("fluxo_refused"));
    Session s = sessao(kU);
    // The first case's session has p3 set and is expected to get kNoTabPermission. The other cases
    // use a normal session with a bad month, year or day.
    s.p3 = true;
    const struct {
        Session s;
        Periodo p;
        QString message;
    } cases[] = {
        {s, mes(3, 2024), kNoTabPermission},
        {sessao(kU), mes(13, 2024), fluxo::kMesInvalido},
        {sessao(kU), mes(0, 2024), fluxo::kMesInvalido},
        {sessao(kU), mes(12, 2016), fluxo::kAnoInvalido},
        {sessao(kU), dia(QDate()), fluxo::kDiaInvalido},
    };
    // Snapshot of the till. No refused call may change any stored row.
    const auto before = saldos(kU);
    for (const auto& c : cases) {
        const fluxo::Resultado r = fluxo::gerar(db, c.s, c.p, d(2024, 4, 10));
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.message, c.message);
    }
    EXPECT_EQ(saldos(kU), before);
}

// ---- One source at a time: a day each ---------------------------------------

TEST(FluxoCasos, EachSourceOnItsOwnDay)
{
    // Each case creates documents dated on its own day in May and then reports only that day.
    // Documents from earlier cases stay out of later reports because their dates differ.
    const QString u = kCases;
    test::makeUnion(u);
    const int p = pessoa(u, QStringLiteral("FULANO"));
    const int e = empresa(u, QStringLiteral("FORNECEDOR"));
    const int socio = test::addMember(u, QStringLiteral("SÓCIO"));
    const int c1 = conta(u, QStringLiteral("111-1"));
    const int c2 = conta(u, QStringLiteral("222-2"));
    // Rows from 30 April to 31 May, so every case day has a stored previous day and gets its own
    // balance stored.
    caixaDias(u, d(2024, 4, 30), d(2024, 5, 31), 100000);

    struct Case {
        const char* name;
        QDate day;
        std::function<void()> make;
        QVector<Linha> lines;
        qint64 tillChange;  // saldoAtual - saldoAnterior
        // −1 skips the totals check. Only the rounding case sets a value.
        qint64 caixaEntradas = -1;  // when the totals matter
    };
    const QString f = QStringLiteral("FULANO"), fo = QStringLiteral("FORNECEDOR");
    const std::vector<Case> cases{
        {"one cash exit receipt", d(2024, 5, 2),
         [&] { recibo(u, {1, 'S', 'P', p, 'D', 0, d(2024, 5, 2), {{10, 1, 5000}}}); },
         {L(C, S, d(2024, 5, 2), 1, QStringLiteral("ALUGUEL"), QStringLiteral("Recibo: 1"), f, 5000)}, -5000},
        {"two exit receipts on one cheque", d(2024, 5, 3),
         [&] {
             // One cheque paying both receipts is expected as a single 5000 entry. The two exits
             // follow by name: FORNECEDOR's receipt 3 before FULANO's receipt 2. Cheques leave the
             // till unchanged.
             const int ch = cheque(u, c1, 4242);
             recibo(u, {2, 'S', 'P', p, 'C', ch, d(2024, 5, 3), {{10, 1, 3000}}});
             recibo(u, {3, 'S', 'E', e, 'C', ch, d(2024, 5, 3), {{11, 1, 2000}}});
         },
         {L(X, E, d(2024, 5, 3), 1, QStringLiteral("Conta: 111-1"), QStringLiteral("Cheque: 4242"), {}, 5000),
          L(X, S, d(2024, 5, 3), 1, QStringLiteral("ENERGIA ELÉTRICA"), QStringLiteral("Recibo: 3"), fo, 2000),
          L(X, S, d(2024, 5, 3), 1, QStringLiteral("ALUGUEL"), QStringLiteral("Recibo: 2"), f, 3000)},
         0},
        {"an entry receipt by Pix", d(2024, 5, 4),
         [&] { recibo(u, {4, 'E', 'P', p, 'P', c1, d(2024, 5, 4), {{12, 1, 7000}}}); },
         {L(X, E, d(2024, 5, 4), 1, QStringLiteral("DOAÇÕES"), QStringLiteral("Recibo: 4"), f, 7000),
          L(X, S, d(2024, 5, 4), 1, QStringLiteral("DOAÇÕES"), QStringLiteral("Pix"), {}, 7000)},
         0},
        {"a receipt split 20/25/15", d(2024, 5, 6),
         [&] {
             // A split receipt shows its cheque and account parts as entries but no cash line. The
             // till still falls by the 2000 cash part.
             recibo(u, {5, 'S', 'P', p, 'V', divide(u, 2000, cheque(u, c1, 51), 2500, 1500, c2), d(2024, 5, 6),
                        {{14, 1, 6000}}});
         },
         {L(X, E, d(2024, 5, 6), 1, QStringLiteral("Conta: 111-1"), QStringLiteral("Cheque: 51"), {}, 2500),
          L(X, E, d(2024, 5, 6), 1, QStringLiteral("Conta: 222-2"), QStringLiteral("Transferência"), {}, 1500),
          L(X, S, d(2024, 5, 6), 1, QStringLiteral("MATERIAL DE EXPEDIENTE"), QStringLiteral("Recibo: 5"), f, 6000)},
         -2000},
        {"a bill split 20/25/15", d(2024, 5, 7),
         [&] {
             // The same split on a bill adds an "Em dinheiro" entry of 2000, which the receipt
             // case lacks. The till change is −2000 either way.
             nota(u, QStringLiteral("77"), e, 'V', divide(u, 2000, cheque(u, c1, 52), 2500, 1500, c2), d(2024, 5, 7),
                  {{14, 1, 6000}});
         },
         {L(X, E, d(2024, 5, 7), 1, QStringLiteral("Conta: 111-1"), QStringLiteral("Cheque: 52"), {}, 2500),
          L(X, E, d(2024, 5, 7), 1, QStringLiteral("Conta: 222-2"), QStringLiteral("Transferência"), {}, 1500),
          L(X, E, d(2024, 5, 7), 1, QStringLiteral("Em dinheiro"), {}, {}, 2000),
          L(X, S, d(2024, 5, 7), 1, QStringLiteral("MATERIAL DE EXPEDIENTE"), QStringLiteral("Nº Nota/Doc: 77"), fo,
            6000)},
         -2000},
        {"one split paying two bills shows its parts once", d(2024, 5, 8),
         [&] {
             // One split of 1000 cash and 3000 on c2 covers both bills, 2500 + 1500 = 4000. Its
             // parts appear once, under the second bill's id 2, while bill 81 shows only its exit.
             // The till drops by the 1000.
             const int dv = divide(u, 1000, 0, 0, 3000, c2);
             nota(u, QStringLiteral("81"), e, 'V', dv, d(2024, 5, 8), {{10, 1, 2500}});
             nota(u, QStringLiteral("82"), e, 'V', dv, d(2024, 5, 8), {{11, 1, 1500}});
         },
         {L(X, S, d(2024, 5, 8), 1, QStringLiteral("ALUGUEL"), QStringLiteral("Nº Nota/Doc: 81"), fo, 2500),
          L(X, E, d(2024, 5, 8), 2, QStringLiteral("Conta: 222-2"), QStringLiteral("Transferência"), {}, 3000),
          L(X, E, d(2024, 5, 8), 2, QStringLiteral("Em dinheiro"), {}, {}, 1000),
          L(X, S, d(2024, 5, 8), 2, QStringLiteral("ENERGIA ELÉTRICA"), QStringLiteral("Nº Nota/Doc: 82"), fo, 1500)},
         -1000},
        {"a deposit settlement names the deposit's account", d(2024, 5, 9),
         [&] { recibo(u, {6, 'S', 'P', p, 'M', transAcu(u, c2), d(2024, 5, 9), {{16, 1, 900}}}); },
         {L(X, E, d(2024, 5, 9), 1, QStringLiteral("Conta: 222-2"), QStringLiteral("Transferência"), {}, 900),
          L(X, S, d(2024, 5, 9), 1, QStringLiteral("CORREIOS"), QStringLiteral("Recibo: 6"), f, 900)},
         0},
        {"a transfer between accounts", d(2024, 5, 10), [&] { movimento(u, 5, c1, c2, d(2024, 5, 10), 45000); },
         {L(X, E, d(2024, 5, 10), 1, QStringLiteral("Conta 222-2"), QStringLiteral("Transferência"), {}, 45000),
          L(X, S, d(2024, 5, 10), 1, QStringLiteral("Conta 111-1"), {}, QStringLiteral("Transferência entre contas"),
            45000)},
         0},
        {"cash dues recorded as a rectification", d(2024, 5, 13),
         [&] { mensalidade(u, socio, 77, d(2024, 5, 13), 0, 1, 3000, 3000, false, true); },
         {L(C, E, d(2024, 5, 13), 1, QStringLiteral("PAG. MENSALIDADE"), QStringLiteral("Recibo: 77"),
            QStringLiteral("SÓCIO"), 3000),
          L(C, S, d(2024, 5, 13), 1, QStringLiteral("Retificação"), QStringLiteral("Recibo: 77"),
            QStringLiteral("SÓCIO"), 3000)},
         0},
        {"100,00 in against 100,03 out count as equal", d(2024, 5, 14),
         [&] {
             // The 3-cent gap is expected to disappear: caixaEntradas is checked at 10003,
             // matching the exit, and the balance does not move.
             recibo(u, {7, 'E', 'P', p, 'D', 0, d(2024, 5, 14), {{12, 1, 10000}}});
             recibo(u, {8, 'S', 'P', p, 'D', 0, d(2024, 5, 14), {{10, 1, 10003}}});
         },
         {L(C, S, d(2024, 5, 14), 1, QStringLiteral("ALUGUEL"), QStringLiteral("Recibo: 8"), f, 10003),
          L(C, E, d(2024, 5, 14), 2, QStringLiteral("DOAÇÕES"), QStringLiteral("Recibo: 7"), f, 10000)},
         0, 10003},
        {"two dues receipts sharing a number keep their names", d(2024, 5, 15),
         [&] {
             // Both dues receipts use agrupador 5. They must stay two lines, ids 1 and 2, each
             // with its own member's name, adding 3000 + 2000 = 5000 to the till.
             mensalidade(u, socio, 5, d(2024, 5, 15), 0, 1, 3000, 3000);
             mensalidade(u, test::addMember(u, QStringLiteral("OUTRO SÓCIO")), 5, d(2024, 5, 15), 0, 1, 2000, 2000);
         },
         {L(C, E, d(2024, 5, 15), 1, QStringLiteral("PAG. MENSALIDADE"), QStringLiteral("Recibo: 5"),
            QStringLiteral("SÓCIO"), 3000),
          L(C, E, d(2024, 5, 15), 2, QStringLiteral("PAG. MENSALIDADE"), QStringLiteral("Recibo: 5"),
            QStringLiteral("OUTRO SÓCIO"), 2000)},
         5000},
        {"an empty day", d(2024, 5, 16), [] {}, {}, 0},
    };
    QSqlDatabase db = test::appDb(QStringLiteral("fluxo_casos"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case's data is written on its own turn, just before its report. Every report uses 1
        // June as today, so every case day is in the past.
        c.make();
        const fluxo::Resultado r = fluxo::gerar(db, sessao(u), dia(c.day), d(2024, 6, 1));
        ASSERT_TRUE(r.ok) << r.message.toStdString();
        expectLines(r.linhas, c.lines);
        EXPECT_EQ(r.saldoAtual - r.saldoAnterior, m(c.tillChange));
        // The row stored for the case day must equal the balance the report returned.
        EXPECT_EQ(saldos(u).value(c.day), r.saldoAtual);
        if (c.caixaEntradas >= 0) {
            EXPECT_EQ(r.totais.caixaEntradas, m(c.caixaEntradas));
        }
        // Only a report with no lines carries a message, kSemLancamentosDia.
        EXPECT_EQ(r.message, c.lines.isEmpty() ? fluxo::kSemLancamentosDia : QString());
    }
}

// ---- Where the balance is stored ---------------------------------------------

TEST(FluxoSaldo, StoredOnlyWhereAStoredBalanceComesBefore)
{
    const QString u = kSaldo;
    test::makeUnion(u);
    const int p = pessoa(u, QStringLiteral("FULANO"));
    // First day of use 10/01/2024; "today" 15/06/2024; each day its own value.
    const QDate first = d(2024, 1, 10), today = d(2024, 6, 15);
    // Each row holds 100000 plus its distance in days from first, so a value shows exactly which
    // day was read. For example, 11 March is 21 + 29 + 11 = 61 days on, which gives 100061.
    for (QDate x = first; x <= today; x = x.addDays(1))
        test::adminExec(QStringLiteral("INSERT INTO vCaixa (codstr, data, caixa) VALUES (?, ?, ?)"),
                        {u, dates::toSql(x), m(100000 + first.daysTo(x)).toSql()});
    // The row for 20 April is removed to leave a gap in the stored days.
    test::adminExec(QStringLiteral("DELETE FROM vCaixa WHERE codstr = ? AND data = ?"), {u, dates::toSql(d(2024, 4, 20))});
    // A cash entry of 10,00 in every month and on the days asked for.
    for (int mo = 1; mo <= 7; ++mo)
        recibo(u, {mo, 'E', 'P', p, 'D', 0, d(2024, mo, 12), {{12, 1, 1000}}});
    recibo(u, {20, 'E', 'P', p, 'D', 0, d(2024, 4, 20), {{12, 1, 1000}}});
    recibo(u, {21, 'E', 'P', p, 'D', 0, first, {{12, 1, 1000}}});
    recibo(u, {22, 'E', 'P', p, 'D', 0, d(2023, 12, 5), {{12, 1, 1000}}});

    // Mirrors the seeding formula, so value(x) is the row seeded for day x.
    auto value = [&](const QDate& x) { return m(100000 + first.daysTo(x)); };
    // Only a past month, a past day and the month under way (stored on today's row, 15 June) store
    // a balance. Months and days before or at first use, a future month, and the day without a row
    // store nothing. The day after the gap has no previous balance at all.
    const struct {
        const char* name;
        Periodo periodo;
        QDate stored;       // invalid: nothing changes
        Money previous;     // as printed
    } cases[] = {
        {"a past month", mes(3, 2024), d(2024, 3, 31), value(d(2024, 2, 29))},
        {"a past day", dia(d(2024, 3, 12)), d(2024, 3, 12), value(d(2024, 3, 11))},
        {"the month under way: today's row", mes(6, 2024), today, value(d(2024, 5, 31))},
        {"a month before the first stored day", mes(12, 2023), {}, Money()},
        {"the first month of use has no previous balance", mes(1, 2024), {}, Money()},
        {"the first day of use has no previous balance", dia(first), {}, Money()},
        {"a future month", mes(7, 2024), {}, Money()},
        {"a day without a row", dia(d(2024, 4, 20)), {}, value(d(2024, 4, 19))},
        {"a day after a day without a row", dia(d(2024, 4, 21)), {}, Money()},
    };
    QSqlDatabase db = test::appDb(QStringLiteral("fluxo_saldo"));
    // The cases share one set of rows and run in order. Each one compares against a snapshot taken
    // just before it, so at most its own stored day may differ.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto before = saldos(u);
        const fluxo::Resultado r = fluxo::gerar(db, sessao(u), c.periodo, today);
        ASSERT_TRUE(r.ok);
        EXPECT_EQ(r.saldoAnterior, c.previous);
        EXPECT_EQ(r.diaGravado, c.stored);
        auto expected = before;
        if (c.stored.isValid()) {
            // The stored balance is the previous one plus the single 1000 cash entry of the
            // period.
            EXPECT_EQ(r.saldoAtual, c.previous + m(1000));
            expected[c.stored] = r.saldoAtual;
        }
        EXPECT_EQ(saldos(u), expected);
    }
}

// ---- Texts as they were typed ------------------------------------------------

TEST(FluxoTextos, QuotesBackslashesAndTheLongestTextsRoundTrip)
{
    // Reuses the kCases union on 20 May, a day none of the FluxoCasos cases writes to.
    const QString u = kCases;
    // Double quotes, an apostrophe and a backslash must come back in the lines exactly as written.
    const QString nome = QStringLiteral("JOÃO \"DO PASSO\" D'ÁVILA \\ FILHO");
    // The 19-character phrase repeated 8 times gives 152 characters, cut to 150.
    const QString oferta150 = QString(QStringLiteral("ADUBO NPK 10-10-10 ")).repeated(8).left(150);
    // Twenty characters including a quote and a backslash. The assertion keeps the length from
    // drifting if the literal is edited.
    const QString doc20 = QStringLiteral("NF\"\\0123456789ABCDEF").left(20);
    ASSERT_EQ(doc20.size(), 20);
    const int p = pessoa(u, nome);
    const int e = empresa(u, nome);
    const int of = oferta(u, oferta150);
    recibo(u, {31, 'C', 'P', p, 'D', 0, d(2024, 5, 20), {{of, 1, 1000}}});
    nota(u, doc20, e, 'D', 0, d(2024, 5, 20), {{10, 1, 500}});
    QSqlDatabase db = test::appDb(QStringLiteral("fluxo_textos"));
    const fluxo::Resultado r = fluxo::gerar(db, sessao(u), dia(d(2024, 5, 20)), d(2024, 6, 1));
    ASSERT_TRUE(r.ok) << r.message.toStdString();
    expectLines(r.linhas, {L(C, E, d(2024, 5, 20), 1, oferta150, QStringLiteral("Recibo: 31"), nome, 1000),
                           L(C, S, d(2024, 5, 20), 2, QStringLiteral("ALUGUEL"), QStringLiteral("Nº Nota/Doc: ") + doc20,
                             nome, 500)});
}

// ---- Two workstations ---------------------------------------------------------

TEST(FluxoConcorrencia, TwoReportsAtOnceLeaveOneCopyOfTheLines)
{
    const QString u = kPar;
    test::makeUnion(u);
    const int p = pessoa(u, QStringLiteral("FULANO"));
    // 40 cash exits of 100·i cents. The day is 1 + i % 28, which stays between 1 and 28, so every
    // receipt falls in February 2024.
    for (int i = 1; i <= 40; ++i)
        recibo(u, {i, 'S', 'P', p, 'D', 0, d(2024, 2, 1 + i % 28), {{10, 1, 100 * i}}});
    caixaDias(u, d(2024, 1, 31), d(2024, 3, 1), 500000);

    // Each thread increments ready before every run, so the count only grows. The wait holds only
    // in the first round, where both first reports start together; the later four rounds run
    // without lining up.
    std::atomic<int> ready{0};
    fluxo::Resultado results[2];
    std::vector<std::unique_ptr<QThread>> threads;
    for (int t = 0; t < 2; ++t) {
        threads.emplace_back(QThread::create([&, t] {
            // Each thread opens its own connection under a distinct name, so the two reports run
            // on separate server sessions.
            QSqlDatabase db = test::appDb(QStringLiteral("fluxo_par_%1").arg(t));
            for (int i = 0; i < 5; ++i) {
                ++ready;
                while (ready < 2)
                    QThread::yieldCurrentThread();
                // results[t] keeps only the last of its thread's five runs.
                results[t] = fluxo::gerar(db, sessao(u), mes(2, 2024), d(2024, 3, 1));
            }
            db.close();
        }));
        threads.back()->start();
    }
    for (auto& t : threads)
        t->wait();
    for (const auto& r : results) {
        ASSERT_TRUE(r.ok) << r.message.toStdString();
        EXPECT_EQ(r.linhas.size(), 40);
    }
    // The two last runs must agree line for line, and the table must hold 40 rows, one copy rather
    // than one per workstation.
    expectLines(results[0].linhas, results[1].linhas);
    EXPECT_EQ(fluxoRows(u).size(), 40);
    // 100 × (1 + … + 40) = 100 × 820 = 82000 out of the till, so 29 February must hold 500000 −
    // 82000 = 418000.
    EXPECT_EQ(saldos(u).value(d(2024, 2, 29)), m(500000 - 100 * (40 * 41 / 2)));
}

TEST(FluxoConcorrencia, CashSavedWhileTheReportRunsIsCountedOnce)
{
    const QString u = kPar;
    // Clears kPar's receipts with their items, and its till rows, from the previous test. April
    // then starts from the 100000 seeded below and from the saver's receipts only.
    test::adminExec(QStringLiteral("DELETE P FROM Produtos P JOIN Recibos R ON R.id = P.idRec WHERE R.codStr = ?"), {u});
    test::adminExec(QStringLiteral("DELETE FROM Recibos WHERE codStr = ?"), {u});
    test::adminExec(QStringLiteral("DELETE FROM vCaixa WHERE codstr = ?"), {u});
    const int p = pessoa(u, QStringLiteral("CICRANO"));
    // Rows from 31 March to 2 May, covering April and the days either side of it.
    caixaDias(u, d(2024, 3, 31), d(2024, 5, 2), 100000);

    // One workstation saves cash receipts as the receipt screens do: the
    // receipt and its till movement in one transaction.
    constexpr int kSaves = 30;
    std::atomic<bool> saving{true};
    std::unique_ptr<QThread> saver(QThread::create([&] {
        QSqlDatabase db = test::appDb(QStringLiteral("fluxo_saver"));
        for (int i = 1; i <= kSaves; ++i) {
            // Every third save is an exit and the rest are entries. Days 1 + i % 30 stay within 1
            // to 30 April.
            const bool entrada = i % 3 != 0;
            const QDate dia = d(2024, 4, 1 + i % 30);
            // The receipt, its item and the till change commit or fail together. A report can see
            // either all of a save or none of it.
            db::inTransaction(db, [&] {
                const qint64 id = db::insert(db,
                                             QStringLiteral("INSERT INTO Recibos (codStr, nRecibo, tipo, nome, idNome, "
                                                            "pagamento, idPagamento, data, valor, status) "
                                                            "VALUES (?, ?, ?, 'P', ?, 'D', 0, ?, ?, 0)"),
                                             {u, i, entrada ? QStringLiteral("E") : QStringLiteral("S"), p,
                                              dates::toSql(dia), m(1000 + i).toSql()});
                db::exec(db,
                         QStringLiteral("INSERT INTO Produtos (idRec, quantidade, valor, idRubrica) VALUES (?, 1, ?, ?)"),
                         {id, m(1000 + i).toSql(), entrada ? 12 : 10});
                caixa::atualizaCaixa(db, u, entrada ? caixa::Kind::Entrada : caixa::Kind::Saida, m(1000 + i), dia);
            });
        }
        saving = false;
        db.close();
    }));
    std::unique_ptr<QThread> reporter(QThread::create([&] {
        QSqlDatabase db = test::appDb(QStringLiteral("fluxo_reporter"));
        int runs = 0;
        // The reporter keeps running while saves are still going and at least three times, so
        // reports overlap the saves.
        while (saving || runs < 3) {
            EXPECT_TRUE(fluxo::gerar(db, sessao(u), mes(4, 2024), d(2024, 5, 2)).ok);
            ++runs;
        }
        db.close();
    }));
    saver->start();
    reporter->start();
    saver->wait();
    reporter->wait();

    // 20 entries total 30465 − 10165 = 20300 and 10 exits total 10165, so net is 10135. 30 April
    // must hold 110135, each save counted once however the reports interleaved.
    qint64 net = 0;
    for (int i = 1; i <= kSaves; ++i)
        net += (i % 3 != 0 ? 1 : -1) * (1000 + i);
    EXPECT_EQ(saldos(u).value(d(2024, 4, 30)), m(100000 + net));
}

// ---- Statements ------------------------------------------------------------------

namespace {

// Reads the server's QUESTIONS status for this session, the count of statements the client has
// sent on the connection.
qint64 questions(QSqlDatabase db)
{
    return db::scalar(db, QStringLiteral("SELECT VARIABLE_VALUE FROM information_schema.SESSION_STATUS "
                                         "WHERE VARIABLE_NAME = 'QUESTIONS'"))
        .toLongLong();
}

// `n` documents of each of five sources between `de` and `ate`, written
// by the server itself.
void muitos(const QString& u, int n, const QDate& de, const QDate& ate, int base)
{
    // Days from de to ate, both included. Each document lands on de plus seq % dias, so with one
    // day every document is on de.
    const int dias = int(de.daysTo(ate)) + 1;
    const int p = pessoa(u, QStringLiteral("FULANO %1").arg(base));
    const int e = empresa(u, QStringLiteral("EMPRESA %1").arg(base));
    const int s = test::addMember(u, QStringLiteral("SÓCIO %1").arg(base));
    const int c = conta(u, QStringLiteral("C%1").arg(base));
    // Bound in placeholder order for the receipt insert below: union, numbering base, person,
    // start date, days and count.
    const QVariantList v{u, base, p, dates::toSql(de), dias, n};
    // n receipts from the seq_1_to_100000 sequence table, with odd seq as exits. nRecibo is base +
    // seq, so a second call with a larger base does not reuse numbers.
    test::adminExec(QStringLiteral("INSERT INTO Recibos (codStr, nRecibo, tipo, nome, idNome, pagamento, idPagamento, "
                                   "data, valor, status) SELECT ?, ? + seq, IF(seq % 2, 'S', 'E'), 'P', ?, "
                                   "IF(seq % 3, 'D', 'P'), 0, DATE_ADD(?, INTERVAL seq % ? DAY), 10, 0 "
                                   "FROM seq_1_to_100000 WHERE seq <= ?"),
                    v);
    // Gives one item to every receipt of the union that has none yet. A second call therefore
    // fills only its own new receipts.
    test::adminExec(QStringLiteral("INSERT INTO Produtos (idRec, quantidade, valor, idRubrica) "
                                   "SELECT R.id, 1, 10, IF(R.tipo = 'S', 10, 12) FROM Recibos R "
                                   "LEFT JOIN Produtos P ON P.idRec = R.id WHERE R.codStr = ? AND P.id IS NULL"),
                    {u});
    // n bills paid with 'T' on account c, each numbered "D" followed by seq. The ProdutosN insert
    // then gives items only to bills that still lack them.
    test::adminExec(QStringLiteral("INSERT INTO Notas (codStr, tipoNota, idEmpresa, pagamento, idPagamento, data, valor, "
                                   "nDoc, status) SELECT ?, 0, ?, 'T', ?, DATE_ADD(?, INTERVAL seq % ? DAY), 10, "
                                   "CONCAT('D', seq), 0 FROM seq_1_to_100000 WHERE seq <= ?"),
                    {u, e, c, dates::toSql(de), dias, n});
    test::adminExec(QStringLiteral("INSERT INTO ProdutosN (idNota, quantidade, valor, idRubrica) "
                                   "SELECT N.id, 1, 10, 11 FROM Notas N LEFT JOIN ProdutosN P ON P.idNota = N.id "
                                   "WHERE N.codStr = ? AND P.id IS NULL"),
                    {u});
    // n dues rows for the new member. tipoPag alternates with seq % 2, and each row gets its own
    // agrupador, base + seq.
    test::adminExec(QStringLiteral("INSERT INTO FINANCEIRO (idSocio, ano, mes, valor, data, tipoPag, Total, agrupador, "
                                   "str) SELECT ?, 2020, 1, 30, DATE_ADD(?, INTERVAL seq % ? DAY), seq % 2, 30, "
                                   "? + seq, ? FROM seq_1_to_100000 WHERE seq <= ?"),
                    {s, dates::toSql(de), dias, base, u, n});
    // n movements with contaO and contaD both c, alternating tipo 0 and tipo 5 by seq % 2.
    test::adminExec(QStringLiteral("INSERT INTO Movimentacao (codstr, tipo, contaO, contaD, data, valor) "
                                   "SELECT ?, IF(seq % 2, 0, 5), ?, ?, DATE_ADD(?, INTERVAL seq % ? DAY), 5 "
                                   "FROM seq_1_to_100000 WHERE seq <= ?"),
                    {u, c, c, dates::toSql(de), dias, n});
    // n salaries of 100, alternating 'D' and 'T' by seq, with c as the payment id.
    test::adminExec(QStringLiteral("INSERT INTO Salarios (codStr, nome, salario, mes, ano, data, pagamento, "
                                   "idPagamento, rubrica) SELECT ?, ?, 100, 1, 2024, DATE_ADD(?, INTERVAL seq % ? DAY), "
                                   "IF(seq % 2, 'D', 'T'), ?, 3 FROM seq_1_to_100000 WHERE seq <= ?"),
                    {u, p, dates::toSql(de), dias, c, n});
}

}  // namespace

TEST(FluxoComandos, ADayOfFiveDocumentsAndAMonthOfFiveThousandSendTheSameStatements)
{
    const QString u = kConta;
    test::makeUnion(u);
    // n = 1 gives one document from each of five sources on 1 July: receipts, bills, dues,
    // movements and salaries. n = 1000 gives 5000 spread over the 31 days of August.
    muitos(u, 1, d(2024, 7, 1), d(2024, 7, 1), 0);          // 5 documents on 01/07
    muitos(u, 1000, d(2024, 8, 1), d(2024, 8, 31), 10000);  // 5,000 in August
    // Zero-valued till rows around both periods, so both runs find a previous day and store a
    // balance.
    caixaDias(u, d(2024, 6, 30), d(2024, 9, 1), 0);
    QSqlDatabase db = test::appDb(QStringLiteral("fluxo_comandos"));
    auto statements = [&](const Periodo& p, qsizetype* lines) {
        const qint64 before = questions(db);
        const fluxo::Resultado r = fluxo::gerar(db, sessao(u), p, d(2024, 9, 1));
        // The difference between the two reads also covers one of the reading queries, and the − 1
        // takes it out, so n counts only what gerar sent.
        const qint64 n = questions(db) - before - 1;
        EXPECT_TRUE(r.ok);
        *lines = r.linhas.size();
        return n;
    };
    qsizetype small = 0, large = 0;
    const qint64 day = statements(dia(d(2024, 7, 1)), &small);
    const qint64 month = statements(mes(8, 2024), &large);
    EXPECT_GE(small, 5);
    EXPECT_GE(large, 5000);
    // A day of five documents and a month of five thousand must send the same number of
    // statements, no more than 14. The count depends on the period, not on the documents.
    EXPECT_EQ(day, month);
    EXPECT_LE(day, 14);
}
