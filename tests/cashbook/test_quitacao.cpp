// Bills to pay and the settlement of pending receipts and bills against
// the real server: items and their header, what a save writes for each
// form and what it refuses, the lists and their filter, a settlement of
// each form over both lists with its documents, payment rows and till
// checked together, deletions of settled documents, two workstations
// settling the same documents and failures in the middle of a write.

#include <QThread>
#include <atomic>
#include <gtest/gtest.h>

#include "app/datamodule.h"
#include "cashbook/caixa.h"
#include "cashbook/documentos.h"
#include "cashbook/notas.h"
#include "cashbook/quitacao.h"
#include "cashbook/recibos.h"
#include "db/dates.h"
#include "support/testdb.h"

using namespace qv;
using cashbook::ListaDocumentos;
using quitacao::Lista;

namespace {

// Union code every test writes under; kOther is a second union whose session must find none of
// kU's rows, documents or ids.
const QString kU = QStringLiteral("7641");
const QString kOther = QStringLiteral("7642");

// Builds Money from integer cents, so every amount in these tests is written in cents: 1500 is
// 15,00 and 3400 is 34,00.
Money m(qint64 cents) { return Money::fromCents(cents); }

// Shared exit chart rows of the seed: 10 ALUGUEL, 11 ENERGIA.
constexpr int kAluguel = 10, kEnergia = 11;

// Ids of the rows one union needs as counterparts: a person for receipts, two companies for bills
// and one bank account for cheques and transfers. The second union's copy supplies ids that kU's
// session must refuse.
struct Fixture {
    int pessoa = 0, empresa = 0, outraEmpresa = 0, conta = 0;
};

// Inserts through the admin connection, which skips the application logic. It runs once per union
// from SetUpTestSuite, so the ids are shared by every test in the suite.
Fixture makeFixture(const QString& u)
{
    QSqlDatabase a = test::adminDb();
    Fixture f;
    f.pessoa = int(db::insert(a, QStringLiteral("INSERT INTO Pessoas (codStr, nome, abrev, cpf, status) "
                                                "VALUES (?, 'JOSÉ DA SILVA', 'ZÉ', '111.444.777-35', 0)"),
                              {u}));
    f.empresa = int(db::insert(a, QStringLiteral("INSERT INTO Empresas (codStr, nome, abrev, cnpj, status) "
                                                 "VALUES (?, 'AGROPECUÁRIA BOA TERRA LTDA', 'BOA TERRA', '', 0)"),
                               {u}));
    f.outraEmpresa = int(db::insert(a, QStringLiteral("INSERT INTO Empresas (codStr, nome, abrev, cnpj, status) "
                                                      "VALUES (?, 'PAPELARIA CENTRAL', 'PAPEL', '', 0)"),
                                    {u}));
    f.conta = int(db::insert(a, QStringLiteral("INSERT INTO Contas (codStr, conta, ag, banco, status) "
                                               "VALUES (?, '1234-5', '001', 'BANCO', 0)"),
                             {u}));
    return f;
}

// Balance of kU's till on a day, read from vCaixa, with today as the default. A dated write must
// lower its own day and, since balances carry forward, today as well.
Money till(const QDate& day = QDate::currentDate())
{
    return Money::fromSql(test::adminScalar(QStringLiteral("SELECT caixa FROM vCaixa WHERE codstr = ? AND data = ?"),
                                            {kU, dates::toSql(day)}));
}

// Binds {kU} by default, so most queries need exactly one placeholder for the union code; queries
// with other placeholders pass their own list. It also reads single integers that are not counts,
// such as a status or an idConta.
int count(const QString& sql, const QVariantList& v = {kU})
{
    return test::adminScalar(sql, v).toInt();
}

// Rows a failed or refused operation must not have added.
struct Rows {
    // Fields are compared together by the defaulted ==, so one EXPECT_EQ(rows(), before) covers
    // bills, items, cheques, deposits, splits, log and today's till at once.
    int notas, produtos, cheques, transacu, divide, log;
    Money caixa;
    bool operator==(const Rows&) const = default;
};
// Counts rows whatever their status, so a deletion that only flags a row leaves these numbers
// unchanged. Items are counted through their Notas header's codStr.
Rows rows()
{
    return {count(QStringLiteral("SELECT COUNT(*) FROM Notas WHERE codStr = ?")),
            count(QStringLiteral("SELECT COUNT(*) FROM ProdutosN P JOIN Notas N ON N.id = P.idNota WHERE N.codStr = ?")),
            count(QStringLiteral("SELECT COUNT(*) FROM Cheques WHERE codStr = ?")),
            count(QStringLiteral("SELECT COUNT(*) FROM TransAcu WHERE codStr = ?")),
            count(QStringLiteral("SELECT COUNT(*) FROM Divide WHERE codStr = ?")),
            count(QStringLiteral("SELECT COUNT(*) FROM Log WHERE codstr = ?")),
            till()};
}

// Fixture state set up once per suite: unions, users, company and account rows and the till
// history all persist. Rows therefore build up from test to test, and each test compares before
// and after instead of absolute counts. Only dm and dialogs are per test.
class Quitacao : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // Both unions exist before any user or fixture row refers to them.
        for (const QString& u : {kU, kOther})
            test::makeUnion(u);
        // The master user holds every permission. The restricted user has only p3, which later
        // tests treat as being kept out of the cash book.
        master = test::addUser(kU, QStringLiteral("CAIXA"), QStringLiteral("x"), {.master = true});
        restricted = test::addUser(kU, QStringLiteral("SEMCAIXA"), QStringLiteral("x"), {.p3 = true});
        otherMaster = test::addUser(kOther, QStringLiteral("CAIXA"), QStringLiteral("x"), {.master = true});
        f = makeFixture(kU);
        g = makeFixture(kOther);
        // A till with a month of history, so past days have rows to move.
        test::adminExec(QStringLiteral("INSERT INTO vCaixa (codstr, data, caixa) VALUES (?, ?, 1000.00)"),
                        {kU, dates::toSql(QDate::currentDate().addDays(-30))});
        // fillUpTo fills each day from the seeded balance thirty days back up to today. The past
        // dates the tests use (one, three and five days back) therefore already have till rows.
        caixa::fillUpTo(test::adminDb(), kU, QDate::currentDate());
    }

    // Logs the master user in with the fixture's ScriptedDialogs, so answers and inputs a test
    // queues in dialogs reach the prompts raised through dm.
    void SetUp() override { dm = test::loggedIn(dialogs, QStringLiteral("quitacao-main"), kU, master); }

    // A bill written item by item.
    qint64 rascunho(std::initializer_list<std::tuple<int, qint64, int>> items, TDM* on = nullptr)
    {
        // The id starts at 0. The first incluirItem creates the header and returns its id, and
        // each later item goes into that header. An empty list returns 0. Tuples are (quantity,
        // cents, chart row) and are reordered into NovoItem as {row, quantity, value}. For example
        // {{2, 1500, kAluguel}, {1, 400, kEnergia}} gives 2 × 15,00 + 4,00 = 34,00.
        qint64 id = 0;
        for (const auto& [qtd, cents, rubrica] : items) {
            const auto o = notas::incluirItem(on ? *on : *dm, id, {rubrica, qtd, m(cents)});
            // EXPECT rather than ASSERT, because the helper returns a value; a failure is reported
            // and the loop continues with the id it got back.
            EXPECT_TRUE(o.ok) << o.message.toStdString();
            id = o.id;
        }
        return id;
    }

    notas::NotaInput nota(qint64 id, notas::Forma forma, const QString& nDoc, const QDate& data = QDate::currentDate())
    {
        // Every field is filled whatever the form, including account, cheque number "4411" and a
        // two-line note. The tests can then check that only the chosen form's fields reach the
        // stored bill.
        notas::NotaInput in;
        in.idNota = id;
        in.idEmpresa = f.empresa;
        in.data = data;
        // CupomFiscal is checked later as tipoNota 1.
        in.tipo = notas::TipoNota::CupomFiscal;
        in.forma = forma;
        in.idConta = f.conta;
        in.cheque = QStringLiteral("4411");
        in.nDoc = nDoc;
        in.obs = QStringLiteral("linha 1\nlinha 2");
        return in;
    }

    qint64 notaSalva(qint64 cents, notas::Forma forma, const QString& nDoc, const QDate& data = QDate::currentDate())
    {
        // A bill of one item of the given cents under kAluguel, saved in the given form and dated
        // on the given day.
        const qint64 id = rascunho({{1, cents, kAluguel}});
        const auto o = notas::salvar(*dm, nota(id, forma, nDoc, data));
        EXPECT_TRUE(o.ok) << o.message.toStdString();
        return id;
    }

    qint64 reciboAcumulado(qint64 cents, const QDate& data = QDate::currentDate())
    {
        // An exit receipt to the fixture person with one kEnergia item in form Acumula, which
        // leaves it pending until a settlement.
        recibos::ReceiptInput in;
        in.lado = recibos::ReceiptSide::Saida;
        in.data = data;
        in.contraparte = recibos::Contraparte::Pessoa;
        in.idNome = f.pessoa;
        in.forma = recibos::Forma::Acumula;
        recibos::Item i;
        i.valor = m(cents);
        i.idRubrica = kEnergia;
        in.itens = {i};
        const recibos::Outcome o = recibos::salvar(*dm, in);
        EXPECT_TRUE(o.ok) << o.message.toStdString();
        return o.saved.id;
    }

    // Three pending documents of 10,00, 20,00 and 30,00 on the list.
    QList<qint64> pendentes(Lista l)
    {
        // Bills are numbered ACU-n from the static acu counter, so their document numbers stay
        // unique across every test in the suite.
        QList<qint64> ids;
        for (qint64 cents : {1000, 2000, 3000})
            ids << (l == Lista::Recibos ? reciboAcumulado(cents)
                                        : notaSalva(cents, notas::Forma::Acumula, QStringLiteral("ACU-%1").arg(++acu)));
        return ids;
    }

    // Table name substituted into admin SQL as %1, and also the module name the settlement writes
    // to Log.
    QString tabela(Lista l) const { return l == Lista::Recibos ? QStringLiteral("Recibos") : QStringLiteral("Notas"); }

    // static inline so SetUpTestSuite can assign them and every test reads the same values; acu
    // keeps counting across tests.
    static inline int master = 0, restricted = 0, otherMaster = 0, acu = 0;
    static inline Fixture f, g;
    ScriptedDialogs dialogs;
    std::unique_ptr<TDM> dm;
};

QStringList ids(const ListaDocumentos& l)
{
    // Ids as strings, so a list's order can be compared directly with the QStringList that a
    // test's s helper builds.
    QStringList out;
    for (const auto& d : l.rows())
        out << QString::number(d.id);
    return out;
}

TEST_F(Quitacao, BillItemsKeepTheirHeaderAndTotal)
{
    // Two quantity 2 at 15,00 plus one at 4,00: the header total is 34,00.
    const qint64 id = rascunho({{2, 1500, kAluguel}, {1, 400, kEnergia}});
    ASSERT_GT(id, 0);
    // A header with items but no save has a NULL pagamento; that is what marks it as a draft.
    EXPECT_TRUE(test::adminScalar(QStringLiteral("SELECT pagamento FROM Notas WHERE id = ?"), {id}).isNull());
    auto items = notas::itens(dm->db(), dm->session, id);
    ASSERT_EQ(items.size(), 2);
    EXPECT_EQ(notas::total(items), m(3400));
    // items[0] is the first item added, the kAluguel row.
    EXPECT_EQ(items[0].descricao, QStringLiteral("ALUGUEL"));

    // Refusals, in the order the checks run; nothing is written.
    const Rows before = rows();
    // Each case differs from a valid item in one field only: chart row 1, chart row 0, a zero
    // value, quantity 0 and a negative quantity.
    const struct {
        notas::NovoItem item;
        QString message;
    } refused[] = {
        {{1, 1, m(100)}, recibos::kRubricaPrincipal},
        {{0, 1, m(100)}, recibos::kRubricaInvalida},
        {{kAluguel, 1, m(0)}, recibos::kValorZero},
        {{kAluguel, 0, m(100)}, QStringLiteral("A quantidade deve ser de pelo menos 1!")},
        {{kAluguel, -2, m(100)}, QStringLiteral("A quantidade deve ser de pelo menos 1!")},
    };
    for (const auto& c : refused) {
        const auto o = notas::incluirItem(*dm, id, c.item);
        EXPECT_FALSE(o.ok);
        EXPECT_EQ(o.message, c.message);
    }
    // Another union's header is none of this one's.
    auto other = test::loggedIn(dialogs, QStringLiteral("quitacao-other"), kOther, otherMaster);
    // The header belongs to kU, so both calls from kOther answer as if it did not exist, and
    // neither can add or remove an item.
    EXPECT_EQ(notas::incluirItem(*other, id, {kAluguel, 1, m(100)}).message, notas::kNotaInexistente);
    EXPECT_EQ(notas::excluirItem(*other, id, items[0].id).message, notas::kNotaInexistente);
    // Five refusals and two cross-union calls have added no item, header, log row or till
    // movement.
    EXPECT_EQ(rows(), before);

    // Without the first item: 4,00; without the last the header is gone.
    auto o = notas::excluirItem(*dm, id, items[0].id);
    // While items remain, o.id keeps the header id; once the last item is gone it is 0, so a
    // caller can reset its draft id.
    ASSERT_TRUE(o.ok);
    EXPECT_EQ(o.id, id);
    EXPECT_EQ(notas::total(notas::itens(dm->db(), dm->session, id)), m(400));
    o = notas::excluirItem(*dm, id, items[1].id);
    ASSERT_TRUE(o.ok);
    EXPECT_EQ(o.id, 0);
    // The emptied header row is removed outright, unlike a saved bill's deletion, which keeps the
    // row with status 1.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM Notas WHERE id = ?"), {id}), 0);
}

TEST_F(Quitacao, BillSavesEachFormAndRefusesWithoutWriting)
{
    // letra is the code the form writes to pagamento; cheque says whether a Cheques row is added;
    // conta says whether idPagamento holds the account id.
    const struct {
        notas::Forma forma;
        const char* letra;
        bool cheque;
        bool conta;
    } forms[] = {{notas::Forma::Dinheiro, "D", false, false},
                 {notas::Forma::Pix, "P", false, true},
                 {notas::Forma::Cheque, "C", true, false},
                 {notas::Forma::Transferencia, "T", false, true},
                 {notas::Forma::Acumula, "A", false, false}};
    for (const auto& c : forms) {
        SCOPED_TRACE(c.letra);
        // Taken per form, because the cash form in an earlier iteration has already moved the
        // till.
        const Money tillBefore = till();
        const int cheques = rows().cheques;
        const qint64 id = rascunho({{2, 1500, kAluguel}, {1, 400, kEnergia}});
        // The stored items make the total, whatever the screen showed.
        const auto o = notas::salvar(*dm, nota(id, c.forma, QStringLiteral("NF-%1").arg(c.letra)));
        ASSERT_TRUE(o.ok) << o.message.toStdString();
        db::Query q = db::exec(test::adminDb(),
                               QStringLiteral("SELECT pagamento, idPagamento, valor, tipoNota, idEmpresa, nDoc, Obs "
                                              "FROM Notas WHERE id = ?"),
                               {id});
        ASSERT_TRUE(q.next());
        // Columns by position: 0 pagamento, 1 idPagamento, 2 valor, 3 tipoNota, 4 idEmpresa, 6
        // Obs.
        EXPECT_EQ(q.value(0).toString(), QLatin1String(c.letra));
        EXPECT_EQ(Money::fromSql(q.value(2)), m(3400));
        EXPECT_EQ(q.value(3).toInt(), 1);
        EXPECT_EQ(q.value(4).toInt(), f.empresa);
        EXPECT_EQ(q.value(6).toString(), QStringLiteral("linha 1\nlinha 2"));
        EXPECT_EQ(rows().cheques, cheques + (c.cheque ? 1 : 0));
        // For a cheque, idPagamento points to kU's newest Cheques row numbered 4411; for the other
        // forms it is the account for Pix and transfer and 0 for cash and Acumula.
        if (c.cheque)
            EXPECT_EQ(q.value(1).toLongLong(),
                      test::adminScalar(QStringLiteral("SELECT id FROM Cheques WHERE codStr = ? AND numero = 4411 "
                                                       "ORDER BY id DESC LIMIT 1"),
                                        {kU})
                          .toLongLong());
        else
            EXPECT_EQ(q.value(1).toInt(), c.conta ? f.conta : 0);
        // Only cash lowers the till, by the 34,00 total; Money() is zero for every other form.
        EXPECT_EQ(till(), tillBefore - (c.forma == notas::Forma::Dinheiro ? m(3400) : Money()));
        // Exactly one Cadastrou row, carrying the document number, is logged per saved bill.
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM Log WHERE codstr = ? AND acao = 'Cadastrou' "
                                       "AND modulo = 'Notas' AND dados = ?"),
                        {kU, QStringLiteral("N. Documento: NF-%1").arg(c.letra)}),
                  1);
        // A second click (or workstation) finds the bill saved already.
        EXPECT_EQ(notas::salvar(*dm, nota(id, c.forma, QStringLiteral("NF-%1").arg(c.letra))).message,
                  notas::kNotaInexistente);
        // The repeated save was refused without a second charge to the till.
        EXPECT_EQ(till(), tillBefore - (c.forma == notas::Forma::Dinheiro ? m(3400) : Money()));
    }

    const qint64 id = rascunho({{1, 500, kAluguel}});
    const Rows before = rows();
    // Each refusal starts from a valid cheque-form input on the same draft and changes one field.
    // A refused save leaves the draft unsaved, so the one id serves every case.
    auto with = [&](auto change) {
        notas::NotaInput in = nota(id, notas::Forma::Cheque, QStringLiteral("X"));
        change(in);
        return notas::salvar(*dm, in).message;
    };
    // Company 0 and the other union's company are refused alike.
    EXPECT_EQ(with([&](auto& in) { in.idEmpresa = 0; }), notas::kEmpresaInvalida);
    EXPECT_EQ(with([&](auto& in) { in.idEmpresa = g.empresa; }), notas::kEmpresaInvalida);
    EXPECT_EQ(with([&](auto& in) { in.idNota = 0; }), recibos::kSemItens);
    // The cheque form needs an account of kU and a number made only of digits.
    EXPECT_EQ(with([&](auto& in) { in.idConta = 0; }), recibos::kContaChequeInvalida);
    EXPECT_EQ(with([&](auto& in) { in.idConta = g.conta; }), recibos::kContaChequeInvalida);
    EXPECT_EQ(with([&](auto& in) { in.cheque.clear(); }), recibos::kChequeSemNumero);
    EXPECT_EQ(with([&](auto& in) { in.cheque = QStringLiteral("12a4"); }),
              QStringLiteral("O numero do cheque deve conter apenas dígitos!"));
    // The comma operator sets both fields: Pix and transfer each refuse a missing account.
    EXPECT_EQ(with([&](auto& in) { in.forma = notas::Forma::Pix, in.idConta = 0; }), recibos::kContaInvalida);
    EXPECT_EQ(with([&](auto& in) { in.forma = notas::Forma::Transferencia, in.idConta = 0; }), recibos::kContaInvalida);
    // A 21-character document number is refused; only the presence of a message is checked, not
    // its text.
    EXPECT_EQ(with([&](auto& in) { in.nDoc = QString(21, QLatin1Char('9')); }).isEmpty(), false);
    // Eleven refusals wrote nothing in any counted table or the till.
    EXPECT_EQ(rows(), before);

    // The logic refuses a user kept out of the cash book.
    auto limited = test::loggedIn(dialogs, QStringLiteral("quitacao-p3"), kU, restricted);
    // The session flags are forced as well, so the refusal depends on the session and not only on
    // the stored user.
    limited->session.master = false;
    limited->session.p3 = true;
    EXPECT_EQ(notas::salvar(*limited, nota(id, notas::Forma::Dinheiro, QStringLiteral("X"))).message, kNoTabPermission);
    EXPECT_EQ(notas::incluirItem(*limited, 0, {kAluguel, 1, m(100)}).message, kNoTabPermission);
    quitacao::Entrada in;
    in.ids = {id};
    in.data = QDate::currentDate();
    in.valor = m(100);
    // The settlement entry point refuses before reading anything else in its input.
    EXPECT_EQ(quitacao::quitar(*limited, in).outcome.message, kNoTabPermission);
    ListaDocumentos l(ListaDocumentos::Fonte::NotasHistorico);
    l.open(limited->db(), limited->session);
    // The history list opens empty for this user instead of reporting an error.
    EXPECT_EQ(l.size(), 0);
    EXPECT_EQ(rows(), before);
}

TEST_F(Quitacao, CashBillMovesTheTillFromItsDateAndItsDeletionOnce)
{
    // Three days back lies inside the seeded history, so that day has a till row to lower.
    const QDate day = QDate::currentDate().addDays(-3);
    const Money before3 = till(day), beforeToday = till();
    const qint64 id = notaSalva(3400, notas::Forma::Dinheiro, QStringLiteral("CX-1"), day);
    EXPECT_EQ(till(day), before3 - m(3400));
    EXPECT_EQ(till(), beforeToday - m(3400));

    // Answers are used in order: false cancels the first deletion, and the next call is confirmed
    // from the queue.
    dialogs.answers = {false, true, true};
    EXPECT_TRUE(notas::excluir(*dm, id).outcome.cancelled);
    // The confirmation names the bill's company as stored.
    EXPECT_EQ(dialogs.destructive.value(0), QStringLiteral("Você deseja excluir a Nota de AGROPECUÁRIA BOA TERRA LTDA?"));
    EXPECT_EQ(till(), beforeToday - m(3400));
    const auto e = notas::excluir(*dm, id);
    ASSERT_TRUE(e.outcome.ok) << e.outcome.message.toStdString();
    EXPECT_TRUE(e.aviso.isEmpty());
    EXPECT_EQ(till(day), before3);
    EXPECT_EQ(till(), beforeToday);
    // Deletion flags the bill with status 1 and keeps the row; its Excluiu log carries the
    // document number.
    EXPECT_EQ(count(QStringLiteral("SELECT status FROM Notas WHERE id = ?"), {id}), 1);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM Log WHERE codstr = ? AND acao = 'Excluiu' AND modulo = 'Notas' "
                                   "AND dados = 'N. Documento: CX-1'")),
              1);
    // A second deletion finds no live bill and moves nothing.
    EXPECT_EQ(notas::excluir(*dm, id).outcome.message, notas::kNotaInexistente);
    EXPECT_EQ(till(), beforeToday);
}

TEST_F(Quitacao, ListsShowTheirBillsAndTheFilterMatchesBoundPatterns)
{
    // Flags every earlier bill of kU as deleted, so the lists show only the bills created here.
    test::adminExec(QStringLiteral("UPDATE Notas SET status = 1 WHERE codStr = ?"), {kU});
    const qint64 marco = notaSalva(3400, notas::Forma::Pix, QStringLiteral("NF-100"), QDate(2024, 3, 15));
    const qint64 abril = notaSalva(1250, notas::Forma::Transferencia, QStringLiteral("NF-200"), QDate(2024, 4, 2));
    // A bill for the second company, so a company-name filter has a non-match among saved bills.
    qint64 papel = rascunho({{1, 990, kAluguel}});
    {
        auto in = nota(papel, notas::Forma::Pix, QStringLiteral("CUPOM 7"), QDate(2024, 5, 1));
        in.idEmpresa = f.outraEmpresa;
        ASSERT_TRUE(notas::salvar(*dm, in).ok);
    }
    const qint64 acumulada = notaSalva(500, notas::Forma::Acumula, QStringLiteral("NF-300"));
    // "Nova Nota" after items: the header stays, listed nowhere.
    const qint64 orfa = rascunho({{1, 700, kAluguel}});
    ASSERT_GT(orfa, 0);

    ListaDocumentos historico(ListaDocumentos::Fonte::NotasHistorico);
    ListaDocumentos pendentes(ListaDocumentos::Fonte::NotasPendentes);
    // Applies a filter, reopens the list from the database and returns its ids in display order.
    auto open = [&](ListaDocumentos& l, recibos::Filtro::Campo campo, const QString& texto) {
        l.setFiltro({campo, texto});
        l.open(dm->db(), dm->session);
        return ids(l);
    };
    using C = recibos::Filtro::Campo;
    auto s = [](std::initializer_list<qint64> v) {
        QStringList out;
        for (qint64 i : v)
            out << QString::number(i);
        return out;
    };
    // History holds bills settled when saved (Pix and transfer), newest date first; the Acumula
    // bill appears only in the pending list.
    EXPECT_EQ(open(historico, C::Nome, QString()), s({papel, abril, marco}));
    EXPECT_EQ(historico.at(1).nome, QStringLiteral("AGROPECUÁRIA BOA TERRA LTDA"));
    EXPECT_EQ(historico.at(1).numero, QStringLiteral("NF-200"));
    EXPECT_EQ(historico.at(1).valor, m(1250));
    EXPECT_EQ(open(pendentes, C::Nome, QString()), s({acumulada}));
    // Name matching is partial and ignores case: "boa ter" finds the first company's two bills and
    // not the second company's.
    EXPECT_EQ(open(historico, C::Nome, QStringLiteral("boa ter")), s({abril, marco}));
    EXPECT_EQ(open(historico, C::Data, QStringLiteral("2024-03")), s({marco}));
    // Value search accepts either a dot or a comma as the decimal mark.
    EXPECT_EQ(open(historico, C::Valor, QStringLiteral("34.00")), s({marco}));
    EXPECT_EQ(open(historico, C::Valor, QStringLiteral("12,50")), s({abril}));
    // A pattern character typed is a value, never part of the statement.
    EXPECT_EQ(open(historico, C::Nome, QStringLiteral("' OR 1=1 --")), s({}));

    // Another union sees none of them.
    auto other = test::loggedIn(dialogs, QStringLiteral("quitacao-other"), kOther, otherMaster);
    // An empty filter, so only the union boundary keeps the list empty.
    historico.setFiltro({});
    historico.open(other->db(), other->session);
    EXPECT_EQ(historico.size(), 0);

    // A page at a time, and the number search reads down to its bill.
    ListaDocumentos paged(ListaDocumentos::Fonte::NotasHistorico, 1);
    paged.open(dm->db(), dm->session);
    EXPECT_EQ(paged.size(), 1);
    EXPECT_TRUE(paged.canFetchMore());
    // locate fetches pages until the match is loaded and returns its row: NF-100 is the third row,
    // index 2, so all three rows are now loaded. A search ignoring case finds CUPOM 7 at 0, and no
    // match gives -1.
    EXPECT_EQ(paged.locate(dm->db(), dm->session, QStringLiteral("NF-1")), 2);
    EXPECT_EQ(ids(paged), s({papel, abril, marco}));
    EXPECT_EQ(paged.locate(dm->db(), dm->session, QStringLiteral("cupom")), 0);
    EXPECT_EQ(paged.locate(dm->db(), dm->session, QStringLiteral("NF-9")), -1);
    // Reopening starts again from one page; fetching to the end gives the same order as locate.
    paged.open(dm->db(), dm->session);
    while (paged.canFetchMore())
        paged.fetchMore(dm->db(), dm->session);
    EXPECT_EQ(ids(paged), s({papel, abril, marco}));
}

// One table over both pending lists: three documents of 10,00, 20,00 and
// 30,00 settled together in each form, or refused with nothing written.
TEST_F(Quitacao, SettlesEachFormOverBothLists)
{
    // Settled yesterday while the documents are dated today, so the test can tell which date the
    // till and the documents keep.
    const QDate pago = QDate::currentDate().addDays(-1);
    struct Case {
        const char* name;
        quitacao::Forma forma;
        quitacao::Divisao divisao;
        QString cheque;
        bool selecao = true;
        // Besides the existing note: the expected refusal message, which is also checked against
        // the outcome.
        QString refusal;  // empty: settled
        // How much the till drops: the whole 60,00 for cash, only the cash part of a split, zero
        // for every refusal.
        Money tillMove;
    };
    // Splits are {cash, cheque, deposit, …}. 20 + 25 + 15 = 60 settles; 30 + 0 + 35 = 65 is more
    // than 60 and still settles; 20 + 25 + 14,99 = 59,99 leaves 0,01 and is refused; a cheque part
    // with no number is refused.
    const Case cases[] = {
        {"cash", quitacao::Forma::Dinheiro, {}, {}, true, {}, m(6000)},
        {"cheque", quitacao::Forma::Cheque, {}, QStringLiteral("777"), true, {}, {}},
        {"deposit", quitacao::Forma::Deposito, {}, {}, true, {}, {}},
        {"split", quitacao::Forma::Dividir, {m(2000), m(2500), m(1500), 0}, QStringLiteral("778"), true, {}, m(2000)},
        {"split over", quitacao::Forma::Dividir, {m(3000), m(0), m(3500), 0}, {}, true, {}, m(3000)},
        {"split 0,01 left", quitacao::Forma::Dividir, {m(2000), m(2500), m(1499), 0}, QStringLiteral("779"), true,
         quitacao::kRestante, {}},
        {"split cheque without number", quitacao::Forma::Dividir, {m(2000), m(2500), m(1500), 0}, {}, true,
         recibos::kChequeSemNumero, {}},
        {"no selection", quitacao::Forma::Dinheiro, {}, {}, false, quitacao::kSemSelecao, {}},
    };
    for (Lista l : {Lista::Recibos, Lista::Notas}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(l == Lista::Recibos ? "receipts " : "bills ") + c.name);
            // Fresh documents each case; three pending documents total 10 + 20 + 30 = 60,00, the
            // value entered.
            const QList<qint64> docs = pendentes(l);
            quitacao::Entrada in;
            in.lista = l;
            if (c.selecao)
                in.ids = docs;
            in.data = pago;
            in.valor = m(6000);
            in.forma = c.forma;
            in.idConta = f.conta;
            in.cheque = c.cheque;
            in.divisao = c.divisao;
            // The deposit account is filled only when the split has a deposit part, and the Divide
            // row is checked for it below.
            if (in.divisao.deposito > Money())
                in.divisao.idContaDeposito = f.conta;
            const Rows before = rows();
            const Money tillPago = till(pago);
            const quitacao::Resultado r = quitacao::quitar(*dm, in);
            const Rows after = rows();
            // The till drops on the settlement day and, carried forward, today by the same amount.
            EXPECT_EQ(till(pago), tillPago - c.tillMove);
            EXPECT_EQ(after.caixa, before.caixa - c.tillMove);
            if (!c.refusal.isEmpty()) {
                EXPECT_FALSE(r.outcome.ok);
                EXPECT_EQ(r.outcome.message, c.refusal);
                EXPECT_EQ(after, before);
                // After a refusal all three documents are still pending under Acumula and live.
                EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE codStr = ? AND pagamento = 'A' AND status = 0 "
                                               "AND id IN (%2, %3, %4)")
                                    .arg(tabela(l))
                                    .arg(docs[0])
                                    .arg(docs[1])
                                    .arg(docs[2])),
                          3);
                quitacao::Entrada clear = in;
                clear.ids = docs;
                clear.forma = quitacao::Forma::Deposito;
                // Settled by deposit, which moves no till, so these documents leave the pending
                // list before the next case.
                ASSERT_TRUE(quitacao::quitar(*dm, clear).outcome.ok);  // out of the way of the next case
                continue;
            }
            ASSERT_TRUE(r.outcome.ok) << r.outcome.message.toStdString();
            const qint64 ref = r.outcome.id;
            // DISTINCT over the three documents must give a single row: one letter, one reference
            // and the documents' own date.
            db::Query q = db::exec(test::adminDb(),
                                   QStringLiteral("SELECT DISTINCT pagamento, idPagamento, data FROM %1 WHERE id IN (?, ?, ?)")
                                       .arg(tabela(l)),
                                   {docs[0], docs[1], docs[2]});
            ASSERT_TRUE(q.next());
            EXPECT_EQ(q.value(0).toString(), QString(quitacao::letra(c.forma)));
            EXPECT_EQ(q.value(1).toLongLong(), ref);
            EXPECT_EQ(dates::fromSql(q.value(2)), QDate::currentDate()) << "documents keep their own date";
            EXPECT_FALSE(q.next()) << "all documents share one form and reference";
            const bool cheque = c.forma == quitacao::Forma::Cheque || c.divisao.cheque > Money();
            EXPECT_EQ(after.cheques, before.cheques + (cheque ? 1 : 0));
            EXPECT_EQ(after.transacu, before.transacu + (c.forma == quitacao::Forma::Deposito ? 1 : 0));
            EXPECT_EQ(after.divide, before.divide + (c.forma == quitacao::Forma::Dividir ? 1 : 0));
            // One log row per settled document.
            EXPECT_EQ(after.log, before.log + 3);
            const qint64 lastCheque =
                test::adminScalar(QStringLiteral("SELECT COALESCE(MAX(id), 0) FROM Cheques WHERE codStr = ?"), {kU})
                    .toLongLong();
            // The reference depends on the form: 0 for cash, the new Cheques row, the TransAcu
            // row, or the Divide row that holds the split.
            switch (c.forma) {
            case quitacao::Forma::Dinheiro:
                EXPECT_EQ(ref, 0);
                break;
            case quitacao::Forma::Cheque:
                EXPECT_EQ(ref, lastCheque);
                EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM Cheques WHERE id = ? AND idConta = ? AND numero = 777"),
                                {ref, f.conta}),
                          1);
                break;
            case quitacao::Forma::Deposito:
                // count here reads TransAcu.idConta, not a count.
                EXPECT_EQ(count(QStringLiteral("SELECT idConta FROM TransAcu WHERE id = ? AND codStr = ?"), {ref, kU}),
                          f.conta);
                break;
            case quitacao::Forma::Dividir: {
                db::Query d = db::exec(test::adminDb(),
                                       QStringLiteral("SELECT dinheiro, idCheque, valorCheque, valorConta, idConta "
                                                      "FROM Divide WHERE id = ? AND codStr = ?"),
                                       {ref, kU});
                ASSERT_TRUE(d.next());
                EXPECT_EQ(Money::fromSql(d.value(0)), c.divisao.dinheiro);
                // idCheque links the new cheque only when the split has a cheque part.
                EXPECT_EQ(d.value(1).toLongLong(), cheque ? lastCheque : 0);
                EXPECT_EQ(Money::fromSql(d.value(2)), c.divisao.cheque);
                EXPECT_EQ(Money::fromSql(d.value(3)), c.divisao.deposito);
                EXPECT_EQ(d.value(4).toInt(), c.divisao.deposito > Money() ? f.conta : 0);
                break;
            }
            }
            // Expected log data per document in selection order: the receipt number for receipts,
            // the document number for bills.
            QStringList dados;
            for (qint64 id : docs)
                dados << (l == Lista::Recibos ? QStringLiteral("Recibo Saída: %1")
                                                    .arg(test::adminScalar(QStringLiteral("SELECT nRecibo FROM Recibos "
                                                                                          "WHERE id = ?"),
                                                                           {id})
                                                             .toLongLong())
                                              : QStringLiteral("N. Documento: ")
                                                    + test::adminScalar(QStringLiteral("SELECT nDoc FROM Notas WHERE id = ?"),
                                                                        {id})
                                                          .toString());
            QStringList logged;
            // The three newest Quitou rows for this table, reversed into insertion order to match
            // dados.
            db::Query lg = db::exec(test::adminDb(),
                                    QStringLiteral("SELECT dados FROM Log WHERE codstr = ? AND acao = 'Quitou' AND modulo = ? "
                                                   "ORDER BY id DESC LIMIT 3"),
                                    {kU, tabela(l)});
            while (lg.next())
                logged.prepend(lg.value(0).toString());
            EXPECT_EQ(logged, dados);
            // Settled documents leave the pending list; nothing settles them twice.
            const quitacao::Resultado again = quitacao::quitar(*dm, in);
            EXPECT_FALSE(again.outcome.ok);
            EXPECT_TRUE(again.releia);
            EXPECT_TRUE(again.outcome.message.contains(QStringLiteral("não está mais pendente")));
            EXPECT_EQ(rows(), after);
        }
    }
}

TEST_F(Quitacao, DeletingSettledDocumentsGivesTheCashBackFromTheirOwnDate)
{
    // Five days back is inside the till history, and the deletions must return cash to that day,
    // not to the day of settlement.
    const QDate emitido = QDate::currentDate().addDays(-5);
    // Settles today with valor equal to the split's parts; the cash form overrides it with 42,00.
    // The cheque number and account are always filled but are used only by the forms that need
    // them.
    auto settle = [&](Lista l, QList<qint64> docs, quitacao::Forma forma, quitacao::Divisao d = {}) {
        quitacao::Entrada in;
        in.lista = l;
        in.ids = docs;
        in.data = QDate::currentDate();
        in.valor = d.dinheiro + d.cheque + d.deposito;
        in.forma = forma;
        in.divisao = d;
        in.idConta = f.conta;
        in.divisao.idContaDeposito = f.conta;
        in.cheque = QStringLiteral("55");
        if (forma == quitacao::Forma::Dinheiro)
            in.valor = m(4200);
        const auto r = quitacao::quitar(*dm, in);
        EXPECT_TRUE(r.outcome.ok) << r.outcome.message.toStdString();
    };
    // A cash receipt settled today, deleted: its own value from its own date.
    const qint64 recibo = reciboAcumulado(4200, emitido);
    settle(Lista::Recibos, {recibo}, quitacao::Forma::Dinheiro);
    Money day = till(emitido), today = till();
    // A receipt deletion asks for a reason, answered from the queued input.
    dialogs.inputs = {QStringLiteral("lançado em dobro")};
    auto e = recibos::excluir(*dm, recibos::ReceiptSide::Saida, recibo);
    ASSERT_TRUE(e.ok) << e.message.toStdString();
    EXPECT_EQ(till(emitido), day + m(4200));
    EXPECT_EQ(till(), today + m(4200));

    // A split that paid one document alone: its cash part comes back.
    const qint64 so = reciboAcumulado(5000, emitido);
    // 12 + 30 + 8 = 50,00 pays the one receipt; deleting it returns only the 12,00 cash part.
    settle(Lista::Recibos, {so}, quitacao::Forma::Dividir, {m(1200), m(3000), m(800), 0});
    day = till(emitido), today = till();
    dialogs.inputs = {QStringLiteral("erro")};
    e = recibos::excluir(*dm, recibos::ReceiptSide::Saida, so);
    ASSERT_TRUE(e.ok);
    EXPECT_TRUE(e.aviso.isEmpty());
    EXPECT_EQ(till(emitido), day + m(1200));
    EXPECT_EQ(till(), today + m(1200));

    // A split that paid a receipt and a bill: the deletion says so and
    // moves nothing.
    const qint64 junto = reciboAcumulado(1000, emitido);
    const qint64 nota = notaSalva(2000, notas::Forma::Acumula, QStringLiteral("DV-1"), emitido);
    // 7 + 3 = 10,00 settles the receipt. The admin update then points the bill at the same Divide
    // row, so the split now pays two documents.
    settle(Lista::Recibos, {junto}, quitacao::Forma::Dividir, {m(700), m(300), m(0), 0});
    const qint64 divide = test::adminScalar(QStringLiteral("SELECT idPagamento FROM Recibos WHERE id = ?"), {junto}).toLongLong();
    test::adminExec(QStringLiteral("UPDATE Notas SET pagamento = 'V', idPagamento = ? WHERE id = ?"), {divide, nota});
    day = till(emitido), today = till();
    dialogs.inputs = {QStringLiteral("erro")};
    e = recibos::excluir(*dm, recibos::ReceiptSide::Saida, junto);
    ASSERT_TRUE(e.ok);
    // With a shared split, deleting one document moves no till and warns with the cash part,
    // formatted as R$ 7,00.
    EXPECT_EQ(e.aviso, quitacao::avisoDinheiroDividido(m(700)));
    EXPECT_TRUE(e.aviso.contains(QStringLiteral("R$ 7,00")));
    dialogs.answers = {true};
    const auto en = notas::excluir(*dm, nota);
    ASSERT_TRUE(en.outcome.ok);
    // The bill's deletion still warns, because the deleted receipt keeps its link to the split.
    EXPECT_EQ(en.aviso, quitacao::avisoDinheiroDividido(m(700))) << "the deleted receipt still shared the split";
    EXPECT_EQ(till(emitido), day);
    EXPECT_EQ(till(), today);

    // A bill settled alone by a split gives its cash part back too.
    const qint64 sozinha = notaSalva(900, notas::Forma::Acumula, QStringLiteral("DV-2"), emitido);
    // 4 + 5 = 9,00 pays the bill alone; deleting it returns the 4,00 cash part.
    settle(Lista::Notas, {sozinha}, quitacao::Forma::Dividir, {m(400), m(0), m(500), 0});
    day = till(emitido), today = till();
    dialogs.answers = {true};
    ASSERT_TRUE(notas::excluir(*dm, sozinha).outcome.ok);
    EXPECT_EQ(till(emitido), day + m(400));
    EXPECT_EQ(till(), today + m(400));
}

TEST_F(Quitacao, APendingDocumentIsDeletedWithoutHistoryAuditOrTill)
{
    const qint64 recibo = reciboAcumulado(1500);
    const qint64 nota = notaSalva(2500, notas::Forma::Acumula, QStringLiteral("PEND-1"));
    const int historico = count(QStringLiteral("SELECT COUNT(*) FROM HistoricoDelete WHERE CodStr = ?"));
    const Rows before = rows();
    // Used in order: cancel the receipt, confirm the receipt, confirm the bill.
    dialogs.answers = {false, true, true};
    EXPECT_TRUE(quitacao::excluirPendente(*dm, Lista::Recibos, recibo).cancelled);
    const QString numero = test::adminScalar(QStringLiteral("SELECT nRecibo FROM Recibos WHERE id = ?"), {recibo}).toString();
    // The prompt for a receipt names its stored receipt number.
    EXPECT_EQ(dialogs.destructive.value(0), QStringLiteral("Você deseja excluir a Recibo %1?").arg(numero));
    EXPECT_TRUE(quitacao::excluirPendente(*dm, Lista::Recibos, recibo).ok);
    EXPECT_TRUE(quitacao::excluirPendente(*dm, Lista::Notas, nota).ok);
    // The third prompt recorded is the bill's; the first two were the receipt's.
    EXPECT_EQ(dialogs.destructive.value(2), QStringLiteral("Você deseja excluir a Nota de AGROPECUÁRIA BOA TERRA LTDA?"));
    EXPECT_EQ(count(QStringLiteral("SELECT status FROM Recibos WHERE id = ?"), {recibo}), 1);
    EXPECT_EQ(count(QStringLiteral("SELECT status FROM Notas WHERE id = ?"), {nota}), 1);
    // Status changed from 0 to 1, but rows() counts rows of any status; its equality shows no log
    // row and no till movement.
    EXPECT_EQ(rows(), before);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM HistoricoDelete WHERE CodStr = ?")), historico);
    // Not twice, and never a settled document from this page.
    EXPECT_EQ(quitacao::excluirPendente(*dm, Lista::Notas, nota).message, notas::kNotaInexistente);
    const qint64 pix = notaSalva(300, notas::Forma::Pix, QStringLiteral("PIX-1"));
    // A Pix bill is settled when saved, so this page treats it as not found and does not delete
    // it.
    EXPECT_EQ(quitacao::excluirPendente(*dm, Lista::Notas, pix).message, notas::kNotaInexistente);
}

TEST_F(Quitacao, TwoWorkstationsSettlingTheSameDocumentsMoveTheTillOnce)
{
    for (Lista l : {Lista::Recibos, Lista::Notas}) {
        for (int round = 0; round < 3; ++round) {
            // Three rounds per list, each on three new pending documents worth 60,00 in total.
            const QList<qint64> docs = pendentes(l);
            const Money before = till();
            // Counters are atomic because both worker threads update them; ready is the start
            // barrier.
            std::atomic<int> ok{0}, stale{0}, ready{0};
            QVector<QThread*> threads;
            for (int w = 0; w < 2; ++w) {
                // Each thread has its own dialogs and logged-in session, as separate workstations
                // would. The captured references stay valid because every thread is waited on
                // before the loop body ends.
                threads << QThread::create([&, w] {
                    ScriptedDialogs d;
                    auto ws = test::loggedIn(d, QStringLiteral("quitacao-ws%1").arg(w), kU, master);
                    // Both logged in before either settles.
                    ++ready;
                    // Spins until both sessions exist, so the two settlements overlap as much as
                    // possible.
                    while (ready < 2)
                        QThread::yieldCurrentThread();
                    quitacao::Entrada in;
                    in.lista = l;
                    in.ids = docs;
                    in.data = QDate::currentDate();
                    in.valor = m(6000);
                    // The form is left at Entrada's default; the till check below shows that it
                    // lowers the till by the full 60,00.
                    const auto r = quitacao::quitar(*ws, in);
                    if (r.outcome.ok)
                        ++ok;
                    else if (r.releia)
                        ++stale;
                });
                threads.back()->start();
            }
            for (QThread* t : threads) {
                t->wait();
                delete t;
            }
            // Exactly one settlement wins, and the other is told to reread instead of failing for
            // another reason.
            EXPECT_EQ(ok, 1);
            EXPECT_EQ(stale, 1);
            // One drop of 60,00: the losing settlement wrote nothing.
            EXPECT_EQ(till(), before - m(6000));
        }
    }
}

TEST_F(Quitacao, AFailureInTheMiddleOfAWriteChangesNothing)
{
    // Replaces a single MySQL-style trigger that raises an error whenever the row with the given
    // id is updated. Dropping it first allows a new target.
    auto failOn = [](const QString& table, qint64 id) {
        test::adminExec(QStringLiteral("DROP TRIGGER IF EXISTS qv_test_quitacao"));
        test::adminExec(QStringLiteral("CREATE TRIGGER qv_test_quitacao BEFORE UPDATE ON %1 FOR EACH ROW "
                                       "BEGIN IF NEW.id = %2 THEN SIGNAL SQLSTATE '45000' "
                                       "SET MESSAGE_TEXT = 'falha de teste'; END IF; END")
                            .arg(table)
                            .arg(id));
    };
    for (Lista l : {Lista::Recibos, Lista::Notas}) {
        SCOPED_TRACE(l == Lista::Recibos ? "receipts" : "bills");
        // The trigger targets the third document, so the first two updates succeed before the
        // failure.
        const QList<qint64> docs = pendentes(l);
        // The third document fails once the first two are marked; for
        // bills the till was lowered before any was.
        failOn(tabela(l), docs[2]);
        const Rows before = rows();
        // Both forms reuse the same documents; the first failure left them pending, and the second
        // form must fail the same way.
        for (quitacao::Forma forma : {quitacao::Forma::Dinheiro, quitacao::Forma::Dividir}) {
            quitacao::Entrada in;
            in.lista = l;
            in.ids = docs;
            in.data = QDate::currentDate();
            in.valor = m(6000);
            in.forma = forma;
            in.idConta = f.conta;
            in.cheque = QStringLiteral("91");
            // 10,00 cash + 50,00 cheque = 60,00. The split parts and cheque number are also set
            // for the cash form.
            in.divisao = {m(1000), m(5000), m(0), 0};
            const auto r = quitacao::quitar(*dm, in);
            EXPECT_FALSE(r.outcome.ok);
            // The failure message comes from the application, not from the database driver.
            EXPECT_FALSE(r.outcome.message.contains(QStringLiteral("falha de teste"))) << "no driver text";
            // Cheques, Divide, log and till are all as before: nothing from the failed write
            // stays.
            EXPECT_EQ(rows(), before);
            // All three documents, the first two included, are still pending under Acumula.
            EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE pagamento = 'A' AND id IN (?, ?, ?)").arg(tabela(l)),
                            {docs[0], docs[1], docs[2]}),
                      3);
        }
    }
    // A cash bill whose update fails leaves the till as it was.
    const qint64 id = rascunho({{1, 800, kAluguel}});
    // The failure now falls on the draft bill's own header update.
    failOn(QStringLiteral("Notas"), id);
    const Rows before = rows();
    EXPECT_FALSE(notas::salvar(*dm, nota(id, notas::Forma::Dinheiro, QStringLiteral("F-1"))).ok);
    EXPECT_EQ(rows(), before);
    // The trigger is removed so the retry, and any later test, can update freely.
    test::adminExec(QStringLiteral("DROP TRIGGER IF EXISTS qv_test_quitacao"));
    EXPECT_TRUE(notas::salvar(*dm, nota(id, notas::Forma::Dinheiro, QStringLiteral("F-1"))).ok);
    // The retried cash save lowers the till once by 8,00 from the level before the failure.
    EXPECT_EQ(till(), before.caixa - m(800));
}

}  // namespace
