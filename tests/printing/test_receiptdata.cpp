// Receipt numbers handed out by the server, the counter panels, and the
// values that receipts read from the database.

#include <QThread>
#include <gtest/gtest.h>
#include <memory>
#include <set>

#include "app/datamodule.h"
#include "app/dialogs.h"
#include "db/database.h"
#include "printing/receiptnumbers.h"
#include "printing/receipts.h"
#include "printing/report.h"
#include "printing/unionheader.h"
#include "support/testdb.h"

using namespace qv;
using namespace qv::printing;

namespace {

// The numbers one worker received, per side.
struct Drawn {
    std::vector<int> entrada, saida;
};

// Each worker has its own connection, opened inside its own thread, and
// takes every number in a transaction of its own, as the cash book does.
std::vector<Drawn> drawInParallel(const QString& codStr, int workers, int perKind)
{
    // Each thread writes only its own drawn[w], and the vector is sized before any thread starts,
    // so no element moves while the threads run.
    std::vector<Drawn> drawn(workers);
    std::vector<QThread*> threads;
    for (int w = 0; w < workers; ++w) {
        // The lambda captures drawn, codStr and perKind by reference and w by value; the threads
        // are joined before drawInParallel returns, so the references stay valid.
        threads.push_back(QThread::create([&, w] {
            const QString name = QStringLiteral("recnum-%1").arg(w);
            {
                // The QSqlDatabase handle lives in its own block, so it is gone before the named
                // connection is disconnected.
                QSqlDatabase db = test::appDb(name);
                for (int i = 0; i < perKind; ++i) {
                    // Each iteration takes an outgoing number and then an incoming one, so in the
                    // shared mode the two kinds interleave across workers.
                    drawn[w].saida.push_back(db::inTransaction(
                        db, [&] { return allocateReceiptNumber(db, codStr, ReceiptSide::Saida); }));
                    drawn[w].entrada.push_back(db::inTransaction(
                        db, [&] { return allocateReceiptNumber(db, codStr, ReceiptSide::Entrada); }));
                }
            }
            db::disconnect(name);
        }));
    }
    // Threads start only after all are created, so the workers run at the same time.
    for (QThread* t : threads)
        t->start();
    for (QThread* t : threads) {
        // Each thread is joined before it is deleted.
        t->wait();
        delete t;
    }
    return drawn;
}

// True when `numbers` are exactly first, first+1, ..., each once.
::testing::AssertionResult contiguousFrom(const std::vector<int>& numbers, int first)
{
    // The set drops repeats, so its shortfall in size counts numbers handed out twice; with no
    // repeats, a smallest value of first and a largest of first + size - 1 leave no room for gaps,
    // e.g. {100, 101, 102} from 100 passes, while {100, 102, 103} fails with range 100..103.
    std::set<int> s(numbers.begin(), numbers.end());
    if (s.size() != numbers.size())
        return ::testing::AssertionFailure() << numbers.size() - s.size() << " numbers handed out twice";
    if (*s.begin() != first || *s.rbegin() != first + int(numbers.size()) - 1)
        return ::testing::AssertionFailure() << "range " << *s.begin() << ".." << *s.rbegin() << ", expected from "
                                             << first << " without gaps";
    return ::testing::AssertionSuccess();
}

}  // namespace

TEST(ReceiptNumbers, ParallelWorkstationsNeverRepeatOrSkip)
{
    const QString u = QStringLiteral("7501");
    test::install();
    // Eight workers each take 500 numbers per side, 4000 per side in all, once with separate
    // counters and once with mesmo set.
    const int workers = 8, perKind = 500;
    for (bool mesmo : {false, true}) {
        SCOPED_TRACE(mesmo);
        // makeUnion is called on each pass, and the counters are set to 100 and 5000 again before
        // drawing.
        test::makeUnion(u);
        test::adminExec(QStringLiteral("UPDATE Config SET reciboS = 100, reciboE = 5000, mesmo = ? WHERE codstr = ?"),
                        {mesmo, u});
        const std::vector<Drawn> drawn = drawInParallel(u, workers, perKind);
        std::vector<int> saida, entrada;
        for (const Drawn& d : drawn) {
            saida.insert(saida.end(), d.saida.begin(), d.saida.end());
            entrada.insert(entrada.end(), d.entrada.begin(), d.entrada.end());
        }
        const int n = workers * perKind;
        const ReceiptCounters c = readReceiptCounters(test::adminDb(), u);
        // With mesmo, all 8000 numbers come from the outgoing counter, 100 to 8099, reciboE stays
        // at 5000, and both panels show the next number, 8100.
        if (mesmo) {
            std::vector<int> all = saida;
            all.insert(all.end(), entrada.begin(), entrada.end());
            EXPECT_TRUE(contiguousFrom(all, 100)) << "one shared sequence";
            EXPECT_EQ(test::adminScalar(QStringLiteral("SELECT reciboE FROM Config WHERE codstr = ?"), {u}).toInt(),
                      5000);
            EXPECT_EQ(c.saida, 100 + 2 * n);
            EXPECT_EQ(c.entrada, 100 + 2 * n) << "the entry panel shows the shared counter";
        } else {
            // With separate counters, outgoing runs 100 to 4099 with 4100 next, and incoming runs
            // 5000 to 8999 with 9000 next.
            EXPECT_TRUE(contiguousFrom(saida, 100));
            EXPECT_TRUE(contiguousFrom(entrada, 5000));
            EXPECT_EQ(c.saida, 100 + n);
            EXPECT_EQ(c.entrada, 5000 + n);
        }
        EXPECT_EQ(c.mesmo, mesmo);
    }
}

TEST(ReceiptNumbers, FollowTheCallersTransactionAndShowSixDigits)
{
    const QString u = QStringLiteral("7502");
    test::makeUnion(u);
    test::adminExec(QStringLiteral("UPDATE Config SET reciboS = 123, reciboE = 7 WHERE codstr = ?"), {u});
    QSqlDatabase db = test::appDb(QStringLiteral("recnum-tx"));
    {
        // The transaction is never committed, so leaving the block rolls it back together with
        // both counter increments.
        db::Transaction tx(db);
        EXPECT_EQ(allocateReceiptNumber(db, u, ReceiptSide::Saida), 123);
        EXPECT_EQ(allocateReceiptNumber(db, u, ReceiptSide::Entrada), 7);
    }  // rolled back: both numbers are free again
    // Outside any transaction the numbers are taken for good, so each counter moves on by one.
    EXPECT_EQ(allocateReceiptNumber(db, u, ReceiptSide::Saida), 123);
    EXPECT_EQ(allocateReceiptNumber(db, u, ReceiptSide::Entrada), 7);
    const ReceiptCounters c = readReceiptCounters(db, u);
    // The panels show the next number padded to six digits: 123 taken gives "000124" and 7 gives
    // "000008"; seisDigitos does not cut longer numbers.
    EXPECT_EQ(c.saidaText(), QStringLiteral("000124"));
    EXPECT_EQ(c.entradaText(), QStringLiteral("000008"));
    EXPECT_EQ(seisDigitos(1234567), QStringLiteral("1234567"));
    // A union with no Config row throws db::DbError instead of returning a number.
    EXPECT_THROW(allocateReceiptNumber(db, QStringLiteral("7599"), ReceiptSide::Saida), db::DbError)
        << "a union without settings gets no number";
}

// The header logo depends only on usaFet: false takes the union's own logo, empty when it is null,
// and true takes the federation's logo whatever the union's own one is.
TEST(ReceiptData, UnionHeaderTakesTheLogoByUsaFet)
{
    const QString u = QStringLiteral("7503");
    test::makeUnion(u);
    test::adminExec(QStringLiteral("UPDATE Config SET nome = ?, endereco = ?, cep = ?, municipio = ?, cnpj = ?, "
                                   "impressora = 1 WHERE codstr = ?"),
                    {QStringLiteral("STR <A & B>"), QStringLiteral("RUA 1"), QStringLiteral("95000-000"),
                     QStringLiteral("SÃO JOÃO"), QStringLiteral("12.345.678/0001-95"), u});
    // The federation's logo, which the test environment loads.
    const QByteArray federacao =
        test::adminScalar(QStringLiteral("SELECT logo FROM Config WHERE codstr = '9999'")).toByteArray();
    ASSERT_FALSE(federacao.isEmpty());

    ScriptedDialogs dialogs;
    // Logs a session in for the union through ScriptedDialogs; the header is read through that
    // session's connection.
    const std::unique_ptr<TDM> dm = test::loggedIn(dialogs, QStringLiteral("recdata"), u, 1);
    const struct {
        bool usaFet;
        QVariant own;
        QByteArray logo;
    } cases[] = {
        {false, QByteArray("own-logo"), "own-logo"},
        {false, QVariant(QMetaType(QMetaType::QByteArray)), {}},
        {true, QByteArray("own-logo"), federacao},
        {true, QVariant(QMetaType(QMetaType::QByteArray)), federacao},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "usaFet " << c.usaFet << ", own logo " << !c.own.isNull());
        test::adminExec(QStringLiteral("UPDATE Config SET usaFet = ?, logo = ? WHERE codstr = ?"),
                        {c.usaFet ? 1 : 0, c.own, u});
        const UnionHeader h = loadUnionHeader(dm->db(), u);
        EXPECT_EQ(h.nome, QStringLiteral("STR <A & B>"));
        EXPECT_EQ(h.municipio, QStringLiteral("SÃO JOÃO"));
        EXPECT_EQ(h.cnpj, QStringLiteral("12.345.678/0001-95"));
        // With impressora = 1 the union prints in text form.
        EXPECT_EQ(printForm(h), PrintForm::Text);
        EXPECT_EQ(h.logo, c.logo);
        report::Data d;
        // fillUnionHeader copies the logo into the images under "logo" and the name, markup
        // characters and all, into the "entidade" field.
        fillUnionHeader(d, h);
        EXPECT_EQ(d.images.value(QStringLiteral("logo")), c.logo);
        EXPECT_EQ(d.fields.value(QStringLiteral("entidade")), h.nome);
        // The session's settings are the union's own all along.
        EXPECT_EQ(dm->config.value(QStringLiteral("codstr")).toString(), u);
    }
}

TEST(ReceiptData, CashItemsAndLastDuesRow)
{
    const QString u = QStringLiteral("7504"), other = QStringLiteral("7505");
    test::makeUnion(u);
    test::makeUnion(other);
    // Inserts a row and returns its id as an int.
    auto ins = [](const char* sql, const QVariantList& v) {
        return int(test::adminInsert(QString::fromLatin1(sql), v));
    };
    // The rubrics and the offer belong to u only; other has none.
    const int rubS = ins("INSERT INTO RubricaS (codstr, pai, rubrica, descricao) VALUES (?, 1, '900', ?)",
                         {u, QStringLiteral("ALUGUEL")});
    const int rubE = ins("INSERT INTO RubricaE (codstr, pai, rubrica, descricao) VALUES (?, 1, '900', ?)",
                         {u, QStringLiteral("DOAÇÃO")});
    const int oferta = ins("INSERT INTO PedidosS (CodStr, Descricao, Valor) VALUES (?, ?, 80)",
                           {u, QStringLiteral("SEMENTE DE MILHO")});
    auto recibo = [&](const char* tipo) {
        return ins("INSERT INTO Recibos (codStr, nRecibo, tipo, nome, idNome, pagamento, data, valor) "
                   "VALUES (?, 1, ?, 'P', 1, 'D', '2024-05-01', 0)",
                   {u, QString::fromLatin1(tipo)});
    };
    auto produto = [&](int rec, int rubrica, const char* valor, int qtd) {
        return ins("INSERT INTO Produtos (idRec, quantidade, valor, idRubrica) VALUES (?, ?, ?, ?)",
                   {rec, qtd, QString::fromLatin1(valor), rubrica});
    };
    auto adicional = [&](int prod, const char* texto) {
        ins("INSERT INTO Adicional (codstr, idProduto, dRecibo, Tipo) VALUES (?, ?, ?, 'S')",
            {u, prod, QString::fromUtf8(texto)});
    };
    // An outgoing receipt with two items, one of them with an additional text, an incoming receipt
    // with one item, and a 'C' receipt whose item points at an offer in PedidosS.
    const int recS = recibo("S");
    adicional(produto(recS, rubS, "150.00", 2), "SALA 2");
    produto(recS, rubS, "30.00", 1);
    const int recE = recibo("E");
    adicional(produto(recE, rubE, "12.50", 1), "JANEIRO");
    const int recC = recibo("C");
    produto(recC, oferta, "80.00", 1);

    QSqlDatabase db = test::appDb(QStringLiteral("recdata"));
    struct Case {
        char tipo;
        int rec;
        QList<CashItem> want;
    };
    // The 'F' case reads the incoming receipt and gets the same item as 'E'; for 'C' the
    // description comes from the offer, not a rubric; an item without Adicional has an empty
    // adicional; the 150.00 item with quantity 2 shows 15000 cents, not 30000.
    const Case cases[] = {
        // The unit value is printed, as the item statement reads it.
        {'S', recS, {{"ALUGUEL", "SALA 2", Money::fromCents(15000)}, {"ALUGUEL", "", Money::fromCents(3000)}}},
        {'E', recE, {{"DOAÇÃO", "JANEIRO", Money::fromCents(1250)}}},
        {'F', recE, {{"DOAÇÃO", "JANEIRO", Money::fromCents(1250)}}},
        {'C', recC, {{"SEMENTE DE MILHO", "", Money::fromCents(8000)}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tipo);
        const QList<CashItem> got = loadCashItems(db, u, QLatin1Char(c.tipo), c.rec);
        ASSERT_EQ(got.size(), c.want.size());
        for (int i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i].descricao, c.want[i].descricao);
            EXPECT_EQ(got[i].adicional, c.want[i].adicional);
            EXPECT_EQ(got[i].valor, c.want[i].valor);
        }
    }
    // Asking with the other union's code finds nothing, even for the same receipt id.
    EXPECT_TRUE(loadCashItems(db, other, QLatin1Char('S'), recS).isEmpty()) << "another union's receipt";

    const int socio = test::addMember(u, QStringLiteral("SÓCIO"));
    // With no dues rows yet the result is 0.
    EXPECT_EQ(lastDuesRowId(db, u, socio), 0);
    int want = 0;
    // Rows go in out of order: 2024-12, 2025-01, 2024-03 and a deleted 2025-02; the expected id is
    // the 2025-01 row's, the latest year and month among live rows.
    for (auto [ano, mes, deletado] : {std::tuple{2024, 12, 0}, {2025, 1, 0}, {2024, 3, 0}, {2025, 2, 1}}) {
        const int id = ins("INSERT INTO FINANCEIRO (idSocio, ano, mes, valor, data, agrupador, str, deletado) "
                           "VALUES (?, ?, ?, 30, '2025-01-10', 1, ?, ?)",
                           {socio, ano, mes, u, deletado});
        if (ano == 2025 && mes == 1)
            want = id;
    }
    EXPECT_EQ(lastDuesRowId(db, u, socio), want) << "latest live month, not the latest row";
    // Another union's code gives 0 for the same member.
    EXPECT_EQ(lastDuesRowId(db, other, socio), 0);
}

TEST(ReportFields, FilledOncePerNameRowFirst)
{
    // The document fields and the row fields both hold "via", and the row's value wins.
    const report::Fields doc{{"nome", "ANA {{cpf}} <&>"}, {"cpf", "123"}, {"via", "doc"}};
    const report::Fields row{{"via", "2"}};
    struct Case {
        const char* text;
        const char* want;
    };
    // Row values override document values, spaces inside the braces are ignored, an unknown name
    // becomes empty, an unclosed brace stays as text, and a substituted value is not scanned
    // again.
    const Case cases[] = {
        {"Recebemos de {{nome}}", "Recebemos de ANA {{cpf}} <&>"},  // values are not expanded again
        {"{{ via }}/{{via}}", "2/2"},
        {"[{{desconhecido}}]", "[]"},
        {"sem campos", "sem campos"},
        {"aberto {{nome", "aberto {{nome"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(report::fill(QString::fromUtf8(c.text), doc, row), QString::fromUtf8(c.want));
    }
    // shown is true for an empty name and for a field present in the document, and false for one
    // that is absent.
    EXPECT_TRUE(report::shown(QString(), doc));
    EXPECT_TRUE(report::shown(QStringLiteral("cpf"), doc));
    EXPECT_FALSE(report::shown(QStringLiteral("segundaVia"), doc));
}
