// The accountant's tools and the cheque look-up against the real server:
// the accountant's code, the journal rebuilt in Fluxo1 (its lines, its
// balance per group, its refusals that leave Fluxo1 alone) and which
// documents a cheque paid.

#include <gtest/gtest.h>

#include <QThread>
#include <algorithm>
#include <atomic>
#include <memory>
#include <vector>

#include "app/datamodule.h"
#include "app/dialogs.h"
#include "cashbook/bank.h"
#include "cashbook/contabil.h"
#include "cashbook/extrato.h"
#include "db/settings.h"
#include "relatorios_fixture.h"

using namespace qv;
using test::rel::Doc;

namespace {

// ---- The accountant's code ---------------------------------------------------

TEST(CodigoContador, SevenCharactersFromNameAndCode)
{
    // The first letter here is one lowercase character and the second one uppercase character. The
    // rejected pairs below (empty, uppercase first, lowercase second, two characters first) show
    // that any other shape makes codigo return nothing.
    const contabil::CodeLetters ab{QStringLiteral("a"), QStringLiteral("B")};
    struct Case {
        const char* nome;
        const char* cod;
        const char* codigo;
    };
    // Each case gives a name, a code and the expected seven characters. Changing only the name's
    // first letter (L to M) changes only the first character. Changing only the code's last digit
    // (2151 to 2152) changes only the sixth. An accented first letter such as Á is kept as it is.
    // The first configured letter always sits fourth and the second sits last.
    for (const Case& c : {Case{"LAVRAS DO SUL", "2151", "L32a62B"}, Case{"MAVRAS DO SUL", "2151", "M32a62B"},
                          Case{"LAVRAS DO SUL", "2152", "L32a63B"}, Case{"ÁGUA BOA", "0109", "Á12a1:B"},
                          Case{"SÃO JOSÉ", "9990", "S::a:1B"}}) {
        // The name is read as UTF-8 so the accented cases reach codigo intact, while the code is
        // plain Latin-1 digits.
        const auto got = contabil::codigo(QString::fromUtf8(c.nome), QString::fromLatin1(c.cod), ab);
        // A failed build would make the dereference below meaningless, so the case stops here
        // instead of going on.
        ASSERT_TRUE(got);
        EXPECT_EQ(*got, QString::fromUtf8(c.codigo));
        EXPECT_EQ(got->size(), 7);
    }
    // An empty union name yields no code, even with valid letters.
    EXPECT_FALSE(contabil::codigo(QString(), QStringLiteral("2151"), ab));
    for (const contabil::CodeLetters& bad :
         {contabil::CodeLetters{}, contabil::CodeLetters{QStringLiteral("A"), QStringLiteral("B")},
          contabil::CodeLetters{QStringLiteral("a"), QStringLiteral("b")},
          contabil::CodeLetters{QStringLiteral("ab"), QStringLiteral("C")}})
        EXPECT_FALSE(contabil::codigo(QStringLiteral("LAVRAS"), QStringLiteral("2151"), bad));
}

// Union codes used only by this file, so its rows can be told apart by codStr on the shared
// server.
const QString kJ = QStringLiteral("7963");
const QString kSemNome = QStringLiteral("7964");
const QString kC = QStringLiteral("7965");
const QString kOutra = QStringLiteral("7966");

TEST(CodigoContador, UnionNameAsTheLoginListShowsItAndTheInstallationLetters)
{
    // The name is stored in lowercase, yet the expected code below opens with an uppercase S.
    test::makeUnion(kJ, QStringLiteral("sindicato de lavras"));
    // The first name is empty and a second one is given. The expected code opens with Á, the
    // second name's first letter in uppercase, so the second name is used when the first is empty.
    test::makeUnion(kSemNome, QString(""), QStringLiteral("águas claras"));
    const int master = test::addUser(kJ, QStringLiteral("CAIXA"), QStringLiteral("x"), {.master = true});
    ScriptedDialogs dialogs;
    auto dm = test::loggedIn(dialogs, QStringLiteral("codigo"), kJ, master);

    const QString file = InstallationSettings::path();
    // Saving empty letters into the installation file makes codigoParaContador refuse with
    // kLetrasNaoConfiguradas instead of building a code.
    ASSERT_TRUE((contabil::CodeLetters{}).save(file));
    EXPECT_EQ(contabil::codigoParaContador(*dm).message, contabil::kLetrasNaoConfiguradas);

    ASSERT_TRUE((contabil::CodeLetters{QStringLiteral("k"), QStringLiteral("Q")}).save(file));
    // With letters k and Q, the message is the prefix plus seven characters, with k fourth and Q
    // last, as in the pure cases above.
    contabil::Codigo c = contabil::codigoParaContador(*dm);
    EXPECT_TRUE(c.ok);
    EXPECT_EQ(c.message, contabil::kCodigoPrefixo + QStringLiteral("S8:k74Q"));
    // The installation's other settings are still there.
    InstallationSettings still;
    EXPECT_TRUE(InstallationSettings::load(still, nullptr));

    // Changing only the session's codStr is enough, because the code is built from the session at
    // call time. 7964 differs from 7963 in its last digit, and the code differs only in its sixth
    // character, 4 becoming 5.
    dm->session.codStr = kSemNome;
    c = contabil::codigoParaContador(*dm);
    EXPECT_EQ(c.message, contabil::kCodigoPrefixo + QStringLiteral("Á8:k75Q"));

    // Without master and with p3 set, the call is refused before any code is built. The same pair
    // of flags checks permission at the end of each test here.
    dm->session.master = false;
    dm->session.p3 = true;
    EXPECT_EQ(contabil::codigoParaContador(*dm).message, kNoTabPermission);
}

// ---- The journal ------------------------------------------------------------------

struct L {
    // These are the group id, the amount in cents, the two history texts, and the debit and credit
    // account references. Zero means that side is empty.
    int id;
    qint64 cents;
    QString h1, h2;
    qint64 conta1, conta2;
    // Ordering ignores the accounts. It exists only so both lists are sorted the same way before
    // being compared.
    bool operator<(const L& o) const
    {
        return std::tie(id, h1, h2, cents) < std::tie(o.id, o.h1, o.h2, o.cents);
    }
    // Equality compares every field, accounts included. A line booked to the wrong account
    // therefore fails even though sorting ignored the accounts.
    bool operator==(const L& o) const = default;
};

// GoogleTest finds this through argument-dependent lookup, so failed comparisons of L lists print
// readable fields.
void PrintTo(const L& l, std::ostream* os)
{
    *os << "{" << l.id << ", " << l.cents << ", \"" << l.h1.toStdString() << "\", \"" << l.h2.toStdString() << "\", "
        << l.conta1 << ", " << l.conta2 << "}";
}

// Reads every Fluxo1 row of union u through the admin connection and turns the stored amount into
// cents via Money. It then sorts the rows, so the result doesn't depend on the server's row order.
QList<L> fluxo1(const QString& u)
{
    QList<L> out;
    db::Query q = db::exec(test::adminDb(),
                           QStringLiteral("SELECT ID, valor, historico1, historico2, conta1, conta2 FROM Fluxo1 "
                                          "WHERE codStr = ?"),
                           {u});
    while (q.next())
        out.append({q.value(0).toInt(), Money::fromSql(q.value(1)).cents(), q.value(2).toString(),
                    q.value(3).toString(), q.value(4).toLongLong(), q.value(5).toLongLong()});
    std::sort(out.begin(), out.end());
    return out;
}

class Diario : public ::testing::Test {
protected:
    // Runs once for the whole suite. The ids live in static members, so every Diario test shares
    // one union, its accounts and its people. Any test that changes Config must put it back.
    static void SetUpTestSuite()
    {
        test::makeUnion(kJ);
        master = test::addUser(kJ, QStringLiteral("CAIXA"), QStringLiteral("x"), {.master = true});
        // 1001 is the cash reference and reappears as the debit side of every cash line below.
        test::adminExec(QStringLiteral("UPDATE Config SET rubricaCaixa = '1001' WHERE codstr = ?"), {kJ});
        const QString S = QStringLiteral("RubricaS");
        // The 3101 and 3102 references become the credit side of their items. semRef has no
        // reference and exists to make gerarDiario refuse.
        material = test::rel::rubrica(S, kJ, 1, QStringLiteral("901"), QStringLiteral("MATERIAL"), QStringLiteral("3101"));
        servicos = test::rel::rubrica(S, kJ, 1, QStringLiteral("902"), QStringLiteral("SERVIÇOS"), QStringLiteral("3102"));
        semRef = test::rel::rubrica(S, kJ, 1, QStringLiteral("903"), QStringLiteral("SEM REFERENCIA"));
        // k1 and k2 carry references 1201 and 1202. k0 gets a null integer reference, built from
        // an empty Int QVariant, for the refusal tests.
        k1 = test::rel::conta(kJ, QStringLiteral("1234-5"), QStringLiteral("BANCO DO POVO"), 1201);
        k2 = test::rel::conta(kJ, QStringLiteral("9876-0"), QStringLiteral("CAIXA RURAL"), 1202);
        k0 = test::rel::conta(kJ, QStringLiteral("5555-5"), QStringLiteral("SEM REF"), QVariant(QMetaType(QMetaType::Int)));
        pessoa = test::rel::pessoa(kJ, QStringLiteral("JOSÉ DA SILVA"));
        empresa = test::rel::empresa(kJ, QStringLiteral("PAPELARIA CENTRAL"));
    }
    // Each test logs in afresh, so session flags changed in one test don't reach the next.
    void SetUp() override { dm = test::loggedIn(dialogs, QStringLiteral("diario"), kJ, master); }

    // Builds a May 2026 document of this union on the given day. Bills ('N') name the company and
    // every other form names the person, which is why those names open the expected histories.
    static Doc doc(QChar tipo, const QString& n, int dia, QChar pag, int idPag = 0, int tipoNota = 0)
    {
        Doc d;
        d.codStr = kJ;
        d.tipo = tipo;
        d.numero = n;
        d.data = QDate(2026, 5, dia);
        d.pagamento = pag;
        d.idPagamento = idPag;
        d.idNome = tipo == QLatin1Char('N') ? empresa : pessoa;
        d.tipoNota = tipoNota;
        return d;
    }
    // Inserts a Divide row that splits a payment into cash, one cheque and a deposit on idConta,
    // with amounts as decimal strings. It returns the row's id for a document's idPagamento.
    static int divide(const char* dinheiro, int idCheque, const char* cheque, const char* conta, int idConta)
    {
        return int(test::adminInsert(
                              QStringLiteral("INSERT INTO Divide (codStr, dinheiro, idCheque, valorCheque, valorConta, "
                                             "idConta) VALUES (?, ?, ?, ?, ?, ?)"),
                              {kJ, QString::fromLatin1(dinheiro), idCheque, QString::fromLatin1(cheque),
                               QString::fromLatin1(conta), idConta}));
    }
    // Rebuilds the journal for a single day, using the same first and last date.
    contabil::Outcome gerar(int dia) { return contabil::gerarDiario(*dm, {QDate(2026, 5, dia), QDate(2026, 5, dia)}); }

    // The static inline members are shared by all tests and filled once by SetUpTestSuite.
    static inline int master = 0, material = 0, servicos = 0, semRef = 0, k1 = 0, k2 = 0, k0 = 0, pessoa = 0,
                      empresa = 0;
    ScriptedDialogs dialogs;
    std::unique_ptr<TDM> dm;
};

const QString kJose = QStringLiteral("PAGO JOSÉ DA SILVA");
const QString kPapelaria = QStringLiteral("PAGO PAPELARIA CENTRAL");

TEST_F(Diario, LinesByForm)
{
    const QChar S = QLatin1Char('S'), N = QLatin1Char('N');
    // Day 1: a cash till receipt ("Cupom Fiscal").
    test::rel::nota(doc(N, QStringLiteral("778"), 1, QLatin1Char('D'), 0, 1), {{2, 1000, material}});
    // Day 2: two receipts paid by one cheque.
    const int cq = test::rel::cheque(kJ, k1, 300);
    // Receipts 401 and 402 share cheque cq. Each rubric gets its own credit line, but the bank is
    // debited once, for 4000, their sum.
    test::rel::recibo(doc(S, QStringLiteral("401"), 2, QLatin1Char('C'), cq), {{1, 1500, material}});
    test::rel::recibo(doc(S, QStringLiteral("402"), 2, QLatin1Char('C'), cq), {{1, 2500, servicos}});
    // Day 3: a split of 20 cash, 25 cheque, 15 deposit.
    const int dv = divide("20.00", test::rel::cheque(kJ, k1, 301), "25.00", "15.00", k2);
    // 6000 is paid as 20 + 25 + 15. That gives one credit to 3101 and three debits: cash 1001, the
    // cheque's bank 1201 and the deposit account 1202.
    test::rel::recibo(doc(S, QStringLiteral("403"), 3, QLatin1Char('V'), dv), {{1, 6000, material}});
    // Day 4: Pix.
    test::rel::recibo(doc(S, QStringLiteral("404"), 4, QLatin1Char('P'), k2), {{2, 1500, servicos}});
    // Day 5: a deposit settlement of a bill.
    const int ta = int(test::adminInsert(QStringLiteral("INSERT INTO TransAcu (codStr, idConta) VALUES (?, ?)"),
                                  {kJ, k1}));
    // An 'M' settlement points at a TransAcu row whose idConta is k1, so its debit goes to 1201.
    test::rel::nota(doc(N, QStringLiteral("NF9"), 5, QLatin1Char('M'), ta), {{1, 1200, material}});
    // Day 6: two bills settled by one split: its parts are written once.
    const int dv2 = divide("20.00", test::rel::cheque(kJ, k1, 302), "25.00", "15.00", k2);
    // Both bills point at dv2, and the split's three parts appear once for the 6000 total, not
    // once per bill.
    test::rel::nota(doc(N, QStringLiteral("1"), 6, QLatin1Char('V'), dv2), {{1, 3000, material}});
    test::rel::nota(doc(N, QStringLiteral("2"), 6, QLatin1Char('V'), dv2), {{1, 3000, servicos}});
    // Day 7: items of two accounts on one receipt, one of them twice, and
    // a deleted and a pending receipt besides.
    test::rel::recibo(doc(S, QStringLiteral("407"), 7, QLatin1Char('D')),
                      {{1, 100, material}, {1, 200, servicos}, {2, 50, material}});
    // The status 1 receipt, the 'A' payment and the 'Z' form are all left out: day 7 expects only
    // receipt 407's lines.
    Doc excluido = doc(S, QStringLiteral("408"), 7, QLatin1Char('D'));
    excluido.status = 1;
    test::rel::recibo(excluido, {{1, 9900, material}});
    test::rel::recibo(doc(S, QStringLiteral("409"), 7, QLatin1Char('A')), {{1, 9900, material}});
    test::rel::recibo(doc(QLatin1Char('Z'), QStringLiteral("410"), 7, QLatin1Char('D')), {{1, 9900, material}});

    const QString nf9 = kPapelaria + QStringLiteral("  NF NF9");
    struct Case {
        int dia;
        QList<L> lines;
    };
    // Items are quantity, unit cents and rubric, so day 1's {2, 1000} gives 2000. A cash document
    // becomes one line carrying both accounts. Other payments give credit lines with an empty
    // history1 and debit lines with an empty history2. On day 7, material's 1×100 and 2×50 merge
    // into one 200 line, and servicos forms group 2.
    const QList<Case> cases = {
        {1, {{1, 2000, kPapelaria + QStringLiteral(" CAIXA"), kPapelaria + QStringLiteral("  CF 778"), 1001, 3101}}},
        {2,
         {{1, 1500, QString(), kJose + QStringLiteral("  RECIBO 401"), 0, 3101},
          {1, 2500, QString(), kJose + QStringLiteral("  RECIBO 402"), 0, 3102},
          {1, 4000, kJose + QStringLiteral(" DEB. BANCO DO POVO "), QString(), 1201, 0}}},
        {3,
         {{1, 6000, QString(), kJose + QStringLiteral("  RECIBO 403"), 0, 3101},
          {1, 2000, kJose + QStringLiteral(" CAIXA"), QString(), 1001, 0},
          {1, 2500, kJose + QStringLiteral(" DEB. BANCO DO POVO"), QString(), 1201, 0},
          {1, 1500, kJose + QStringLiteral(" DEB. CAIXA RURAL"), QString(), 1202, 0}}},
        {4,
         {{1, 3000, QString(), kJose + QStringLiteral("  RECIBO 404"), 0, 3102},
          {1, 3000, kJose + QStringLiteral(" DEB. CAIXA RURAL "), QString(), 1202, 0}}},
        {5,
         {{1, 1200, QString(), nf9, 0, 3101}, {1, 1200, kPapelaria + QStringLiteral(" DEB. BANCO DO POVO "), QString(), 1201, 0}}},
        {6,
         {{1, 3000, QString(), kPapelaria + QStringLiteral("  NF 1"), 0, 3101},
          {1, 3000, QString(), kPapelaria + QStringLiteral("  NF 2"), 0, 3102},
          {1, 2000, kPapelaria + QStringLiteral(" CAIXA"), QString(), 1001, 0},
          {1, 2500, kPapelaria + QStringLiteral(" DEB. BANCO DO POVO"), QString(), 1201, 0},
          {1, 1500, kPapelaria + QStringLiteral(" DEB. CAIXA RURAL"), QString(), 1202, 0}}},
        {7,
         {{1, 200, kJose + QStringLiteral(" CAIXA"), kJose + QStringLiteral("  RECIBO 407"), 1001, 3101},
          {2, 200, kJose + QStringLiteral(" CAIXA"), kJose + QStringLiteral("  RECIBO 407"), 1001, 3102}}},
    };
    // Each run leaves only its own day's lines, so Fluxo1 is compared with the current case alone.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dia);
        const contabil::Outcome o = gerar(c.dia);
        ASSERT_TRUE(o.ok) << o.message.toStdString();
        QList<L> want = c.lines;
        std::sort(want.begin(), want.end());
        const QList<L> got = fluxo1(kJ);
        EXPECT_EQ(got, want);
        // The outcome's id carries the number of lines written.
        EXPECT_EQ(o.id, want.size());
        // An unused side is written as an empty string, never as null.
        EXPECT_EQ(test::adminScalar(QStringLiteral("SELECT COUNT(*) FROM Fluxo1 WHERE codStr = ? AND "
                                                   "(historico1 IS NULL OR historico2 IS NULL)"),
                                    {kJ})
                      .toInt(),
                  0);
        // Debits equal credits in every group.
        QMap<int, qint64> balance;
        // conta2 adds and conta1 subtracts. A line holding both accounts nets to zero by itself,
        // like day 1's 2000, and a group balances only when its credits match its debits.
        for (const L& l : got) {
            if (l.conta2)
                balance[l.id] += l.cents;
            if (l.conta1)
                balance[l.id] -= l.cents;
        }
        for (auto it = balance.cbegin(); it != balance.cend(); ++it)
            EXPECT_EQ(it.value(), 0) << "group " << it.key();
    }

    // The whole week: bills first, then receipts, the counter running on.
    ASSERT_TRUE(contabil::gerarDiario(*dm, {QDate(2026, 5, 1), QDate(2026, 5, 7)}).ok);
    // The week gives 1+3+4+2+2+5+2 = 19 lines. The days hold 1,1,1,1,1,1,2 groups, so after
    // sorting by id the last line is group 8: numbering runs on across days instead of restarting.
    const QList<L> all = fluxo1(kJ);
    EXPECT_EQ(all.size(), 19);
    EXPECT_EQ(all.last().id, 8);
    // Only the two lines of receipt 407 are dated on the 7th.
    EXPECT_EQ(test::adminScalar(QStringLiteral("SELECT COUNT(*) FROM Fluxo1 WHERE codStr = ? AND data = '2026-05-07'"),
                                {kJ})
                  .toInt(),
              2);
}

// Two workstations rebuilding the same journal take turns: each run ends
// with the whole journal, never with the other's lines doubled or half gone.
TEST_F(Diario, TwoWorkstationsAtOnceLeaveOneJournal)
{
    const QChar S = QLatin1Char('S');
    // Thirty cash receipts on May 25 with amounts 100 to 129, so every successful run writes 30
    // lines.
    for (int i = 0; i < 30; ++i)
        test::rel::recibo(doc(S, QString::number(600 + i), 25, QLatin1Char('D')), {{1, 100 + i, material}});
    // This is a barrier. Each thread increments ready and spins until it reaches 2, 4 and so on up
    // to 10, so both runs of a round start together.
    std::atomic<int> ready{0};
    int written[2] = {0, 0};
    std::vector<std::unique_ptr<QThread>> threads;
    for (int t = 0; t < 2; ++t) {
        threads.emplace_back(QThread::create([&, t] {
            ScriptedDialogs d;
            // Each thread logs in its own session, so the fixture's dm is never touched from two
            // threads.
            auto station = test::loggedIn(d, QStringLiteral("diario_par_%1").arg(t), kJ, master);
            for (int i = 0; i < 5; ++i) {
                ++ready;
                while (ready < 2 * (i + 1))
                    QThread::yieldCurrentThread();
                const contabil::Outcome o = contabil::gerarDiario(*station, {QDate(2026, 5, 25), QDate(2026, 5, 25)});
                // A refused run subtracts 1000, so a single failure moves the total far from 150.
                written[t] += o.ok ? o.id : -1000;
            }
        }));
        threads.back()->start();
    }
    for (auto& t : threads)
        t->wait();
    // 5 rounds × 30 lines for each station.
    EXPECT_EQ(written[0], 5 * 30);
    EXPECT_EQ(written[1], 5 * 30);
    // After both threads finish, exactly one copy of the 30 lines remains.
    EXPECT_EQ(fluxo1(kJ).size(), 30);
}

TEST_F(Diario, AMissingReferenceLeavesFluxo1AsItWas)
{
    const QChar S = QLatin1Char('S');
    // Day 20 is fully bookable. Days 21, 22 and 23 each mix a document that can't be booked with
    // ones that can.
    test::rel::recibo(doc(S, QStringLiteral("501"), 20, QLatin1Char('D')), {{1, 1000, material}});
    test::rel::recibo(doc(S, QStringLiteral("502"), 21, QLatin1Char('D')), {{1, 1000, material}});
    test::rel::recibo(doc(S, QStringLiteral("503"), 21, QLatin1Char('D')), {{1, 1000, semRef}});
    test::rel::recibo(doc(S, QStringLiteral("504"), 22, QLatin1Char('T'), k1), {{1, 1000, material}});
    // Receipt 504 on k1 is fine on its own, but 505's transfer to k0 makes the whole day fail.
    test::rel::recibo(doc(S, QStringLiteral("505"), 22, QLatin1Char('T'), k0), {{1, 1000, material}});
    const int cq = test::rel::cheque(kJ, k0, 77);
    test::rel::recibo(doc(S, QStringLiteral("506"), 23, QLatin1Char('C'), cq), {{1, 1000, material}});

    // Day 20's single row is the baseline. Each refusal below must leave it in place, so a refused
    // run doesn't clear the union's rows.
    ASSERT_TRUE(gerar(20).ok);
    const QList<L> before = fluxo1(kJ);
    ASSERT_EQ(before.size(), 1);

    struct Case {
        int dia;
        QString message;
    };
    // The message ends with the rubric's name for a rubric, and with the account's number for an
    // account. This holds whether the account is reached by transfer (day 22) or through a cheque
    // (day 23).
    for (const Case& c : {Case{21, contabil::kSemReferenciaRubrica + QStringLiteral("SEM REFERENCIA")},
                          Case{22, contabil::kSemReferenciaConta + QStringLiteral("5555-5")},
                          Case{23, contabil::kSemReferenciaConta + QStringLiteral("5555-5")}}) {
        const contabil::Outcome o = gerar(c.dia);
        EXPECT_FALSE(o.ok);
        EXPECT_EQ(o.message, c.message);
        EXPECT_EQ(fluxo1(kJ), before);
    }
    // Both an empty cash reference and '1.1.01' are refused with kSemReferenciaCaixa, even for day
    // 20, whose receipt is otherwise valid.
    for (const char* caixa : {"", "1.1.01"}) {
        test::adminExec(QStringLiteral("UPDATE Config SET rubricaCaixa = ? WHERE codstr = ?"),
                        {QString::fromLatin1(caixa), kJ});
        EXPECT_EQ(gerar(20).message, contabil::kSemReferenciaCaixa);
        EXPECT_EQ(fluxo1(kJ), before);
    }
    // Config is shared by the whole suite, so the cash reference is put back for the tests that
    // follow.
    test::adminExec(QStringLiteral("UPDATE Config SET rubricaCaixa = '1001' WHERE codstr = ?"), {kJ});

    // A missing start date is refused with the statement's own message.
    EXPECT_EQ(contabil::gerarDiario(*dm, {QDate(), QDate(2026, 5, 1)}).message, extrato::kSemDatas);
    dm->session.master = false;
    dm->session.p3 = true;
    EXPECT_EQ(gerar(20).message, kNoTabPermission);
}

// ---- The cheque look-up ---------------------------------------------------------

TEST(ConsultaCheque, FollowsLiveExitDocumentsPaidByCheque)
{
    // A second union lets an account with the same number, but another codStr, be looked up.
    test::makeUnion(kC);
    test::makeUnion(kOutra);
    const int master = test::addUser(kC, QStringLiteral("CAIXA"), QStringLiteral("x"), {.master = true});
    const int k1 = test::rel::conta(kC, QStringLiteral("1234-5"), QStringLiteral("BANCO"), 1);
    const int k2 = test::rel::conta(kC, QStringLiteral("2222-2"), QStringLiteral("BANCO"), 2);
    const int alheia = test::rel::conta(kOutra, QStringLiteral("1234-5"), QStringLiteral("BANCO"), 1);
    // Documents of kC dated June 1 2026. A status left at 0 means a live document.
    auto docOf = [&](QChar tipo, const char* n, QChar pag, int idPag, int status = 0) {
        Doc d;
        d.codStr = kC;
        d.tipo = tipo;
        d.numero = QString::fromLatin1(n);
        d.data = QDate(2026, 6, 1);
        d.pagamento = pag;
        d.idPagamento = idPag;
        d.status = status;
        return d;
    };
    const QChar C = QLatin1Char('C');
    // An 'S' receipt, a 'Z' receipt and a bill, each paid by its own cheque on k1, are the three
    // that should be found.
    test::rel::recibo(docOf(QLatin1Char('S'), "11", C, test::rel::cheque(kC, k1, 100)), {{1, 100, 10}});
    test::rel::recibo(docOf(QLatin1Char('Z'), "12", C, test::rel::cheque(kC, k1, 200)), {{1, 100, 8}});
    test::rel::nota(docOf(QLatin1Char('N'), "NF-300", C, test::rel::cheque(kC, k1, 300)), {{1, 100, 10}});
    // The split's cheque part is cheque 400. Receipt 14 pays through the split ('V'), not 'C', so
    // cheque 400 lists nothing.
    const int split = int(test::adminInsert(
                                     QStringLiteral("INSERT INTO Divide (codStr, idCheque, valorCheque) VALUES (?, ?, 1.00)"),
                                     {kC, test::rel::cheque(kC, k1, 400)}));
    test::rel::recibo(docOf(QLatin1Char('S'), "14", QLatin1Char('V'), split), {{1, 100, 10}});
    // The last argument 1 makes receipt 15 non-live, so cheque 500 lists nothing.
    test::rel::recibo(docOf(QLatin1Char('S'), "15", C, test::rel::cheque(kC, k1, 500), 1), {{1, 100, 10}});
    // An order receipt's 'C' is a deposit: its id names an account, here
    // equal to a cheque's id.
    test::rel::recibo(docOf(C, "16", C, test::rel::cheque(kC, k1, 600)), {{1, 100, 1}});
    // Cheque 700 exists only in the other union, so asking for it through alheia from kC's session
    // finds nothing.
    test::rel::cheque(kOutra, alheia, 700);

    ScriptedDialogs dialogs;
    auto dm = test::loggedIn(dialogs, QStringLiteral("cheques"), kC, master);
    struct Case {
        int conta;
        const char* numero;
        QString message;
        QStringList linhas;
    };
    // The number is trimmed (" 200 "). Cheques that exist but paid nothing return ok with no
    // lines. An empty number, no account, a non-integer number, an unknown number and a number
    // that exists only on another account each get their own message.
    const QList<Case> cases = {
        {k1, "100", QString(), {QStringLiteral("Pago o recibo Nº: 11")}},
        {k1, " 200 ", QString(), {QStringLiteral("Pago o recibo Nº: 12")}},
        {k1, "300", QString(), {QStringLiteral("Pago a Nota Nº: NF-300")}},
        {k1, "400", QString(), {}},
        {k1, "500", QString(), {}},
        {k1, "600", QString(), {}},
        {k1, "", bank::kNeedCheque, {}},
        {0, "100", bank::kNeedSaque, {}},
        {k1, "1e2", bank::kBadCheque, {}},
        {k1, "999", bank::kChequeNaoEncontrado, {}},
        {k2, "100", bank::kChequeNaoEncontrado, {}},
        {alheia, "700", bank::kChequeNaoEncontrado, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.numero);
        const bank::ChequeConsulta r = bank::consultaCheque(*dm, c.conta, QString::fromLatin1(c.numero));
        // ok holds exactly when the message is empty.
        EXPECT_EQ(r.ok, c.message.isEmpty());
        EXPECT_EQ(r.message, c.message);
        EXPECT_EQ(r.linhas, c.linhas);
    }
    dm->session.master = false;
    dm->session.p3 = true;
    EXPECT_EQ(bank::consultaCheque(*dm, k1, QStringLiteral("100")).message, kNoTabPermission);
}

}  // namespace
