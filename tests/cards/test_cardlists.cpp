// The members' card lists on one fixture union: the detailed request list
// in its three orders, and "Lista Cartões" drawn into PDFs and read back
// for every "Tipo" with and without the consent-term column.

#include <QLocale>
#include <QRegularExpression>
#include <gtest/gtest.h>
#include <ostream>

#include "app/session.h"
#include "cards/cardlists.h"
#include "printing/cardlistreport.h"
#include "printing/render/pdfrender.h"
#include "support/pdftext.h"
#include "support/testdb.h"
#include "support/xlsxread.h"

// Lets gtest print QString values in failure messages as quoted text.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

using namespace qv;
using namespace qv::cards;

namespace {

// kU is the union under test; kOther holds a member and a request that must never show up in its
// lists.
const QString kU = QStringLiteral("7273");
const QString kOther = QStringLiteral("7274");

// One fixture member; its position in kMembers, n, gives matricula M<n>, CPF 000.000.000-0<n> and
// a request dated March n, 2024 at 09:05:07, for example DAVI is 3rd: M3, 000.000.000-03,
// 03/03/2024.
struct Member {
    const char* nome;
    int status;  // of the card request; -1 none
    int tipo;
    // True adds a consent-term attachment (termo = 1) for the member.
    bool termo;
    // HUGO alone gets 'F', and every list below leaves him out.
    char situacao = 'A';
};

// Names and CPFs hold no "SIM" or "NAO" of their own.
const Member kMembers[] = {
    {"EVA", 5, 5, false},    {"ANA", 1, 4, true},    {"DAVI", 4, 2, true}, {"BRUNO", 2, 1, false},
    {"CARLA", 3, 6, false},  {"FABIO", 0, 3, false}, {"GIL", -1, 0, true}, {"HUGO", 1, 1, true, 'F'},
};

class CardLists : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        test::makeUnion(kU);
        test::makeUnion(kOther);
        int n = 0;
        for (const Member& m : kMembers) {
            ++n;
            const int id = test::addMember(kU, QString::fromUtf8(m.nome));
            test::adminExec(QStringLiteral("UPDATE DADOS SET matricula = ?, cpf = ?, status = ? WHERE id = ?"),
                            {QStringLiteral("M%1").arg(n), QStringLiteral("000.000.000-%1").arg(n, 2, 10, QLatin1Char('0')),
                             QString(QLatin1Char(m.situacao)), id});
            // GIL (-1) gets no Cartoes row at all.
            if (m.status >= 0)
                test::adminExec(QStringLiteral("INSERT INTO Cartoes (codStr, idSocio, data, status, tipo) "
                                               "VALUES (?, ?, ?, ?, ?)"),
                                {kU, id, QDateTime(QDate(2024, 3, n), QTime(9, 5, 7)), m.status, m.tipo});
            if (m.termo)
                test::adminExec(QStringLiteral("INSERT INTO ANEXOS (idSocio, foto, descricao, arquivo, termo) "
                                               "VALUES (?, 3, 'TERMO DE CONSENTIMENTO', 'x.pdf', 1)"),
                                {id});
        }
        // Another union's request and member.
        const int alheio = test::addMember(kOther, QStringLiteral("IARA"));
        test::adminExec(QStringLiteral("INSERT INTO Cartoes (codStr, idSocio, data, status, tipo) VALUES (?, ?, NOW(), 1, 1)"),
                        {kOther, alheio});
    }

    void SetUp() override
    {
        // The C locale keeps the formatting of dates and numbers fixed; TearDown puts the system
        // locale back.
        QLocale::setDefault(QLocale::c());
        db = test::appDb(QStringLiteral("cardlists"));
        s.codStr = kU;
        s.usa = 1;
    }
    void TearDown() override { QLocale::setDefault(QLocale::system()); }

    QSqlDatabase db;
    Session s;
};

TEST_F(CardLists, RequestListInItsThreeOrders)
{
    struct Case {
        RequestOrder order;
        QStringList rows;
    };
    // A refused photo (5) lists with an empty situation; the cancelled
    // request, the removed member's and the other union's are left out.
    const QString ana = QStringLiteral("1. Solicitado|Mulher|02/03/2024 09:05:07|ANA|M2|000.000.000-02");
    const QString bruno = QStringLiteral("2. Na gráfica|Padrão|04/03/2024 09:05:07|BRUNO|M4|000.000.000-04");
    const QString carla = QStringLiteral("3. Despachado|+ Viagem|05/03/2024 09:05:07|CARLA|M5|000.000.000-05");
    const QString davi = QStringLiteral("4. Em mãos|Jovem|03/03/2024 09:05:07|DAVI|M3|000.000.000-03");
    const QString eva = QStringLiteral("|Assalariado|01/03/2024 09:05:07|EVA|M1|000.000.000-01");
    const Case cases[] = {
        {RequestOrder::Nome, {ana, bruno, carla, davi, eva}},
        {RequestOrder::Situacao, {eva, ana, bruno, carla, davi}},
        {RequestOrder::Tipo, {carla, eva, davi, ana, bruno}},
    };
    for (const Case& c : cases) {
        // Names the order in any failure of this loop.
        SCOPED_TRACE(requestOrderNames().value(int(c.order)).toStdString());
        QStringList got;
        for (const QStringList& cells : cardRequestCells(cardRequests(db, s, c.order)))
            got << cells.join(QLatin1Char('|'));
        EXPECT_EQ(got, c.rows);
    }
}

TEST_F(CardLists, ExportReadBackFromItsSheet)
{
    QList<CardRequestRow> rows = cardRequests(db, s, RequestOrder::Situacao);
    // A name a spreadsheet program would take for a formula.
    CardRequestRow formula = rows.value(1);
    formula.nome = QStringLiteral("=1+1");
    rows << formula;
    const QString path = test::scratch().filePath(QStringLiteral("solicitacoes.xlsx"));
    ASSERT_TRUE(printing::writeSpreadsheet(path, cardRequestSheet(rows)));
    const test::SheetXml x = test::readSheet(path);
    ASSERT_EQ(x.rows.size(), 7);
    EXPECT_EQ(x.rows[0], (QStringList{QStringLiteral("Situacao"), QStringLiteral("Tipo"), QStringLiteral("data"),
                                      QStringLiteral("nome"), QStringLiteral("matricula"), QStringLiteral("cpf")}));
    EXPECT_EQ(x.bold[0], QList<bool>(6, true));
    EXPECT_EQ(x.bold[1], QList<bool>(6, false));
    // The refused photo's empty situation leaves its cell empty.
    EXPECT_EQ(x.rows[1].value(1), QStringLiteral("Assalariado"));
    EXPECT_TRUE(x.rows[1].value(0).isEmpty());
    // Row 3 is BRUNO, the 3rd data row in Situacao order.
    EXPECT_EQ(x.rows[3], (QStringList{QStringLiteral("2. Na gráfica"), QStringLiteral("Padrão"),
                                      QStringLiteral("04/03/2024 09:05:07"), QStringLiteral("BRUNO"),
                                      QStringLiteral("M4"), QStringLiteral("000.000.000-04")}));
    EXPECT_EQ(x.rows[5].value(0), QStringLiteral("4. Em mãos"));
    EXPECT_EQ(x.rows[6].value(3), QStringLiteral("=1+1"));
    // The "=1+1" name is stored as text: the sheet has no formula and no cell of numeric type.
    EXPECT_EQ(x.formulas, 0);
    for (const QString& t : x.types)
        EXPECT_NE(t, QStringLiteral("n"));

    const QString empty = test::scratch().filePath(QStringLiteral("vazia.xlsx"));
    ASSERT_TRUE(printing::writeSpreadsheet(empty, cardRequestSheet({})));
    // An empty list still writes the header row.
    EXPECT_EQ(test::readSheet(empty).rows, QList<QStringList>{cardRequestFields()});
}

TEST_F(CardLists, CardListReportForEveryTipoWithAndWithoutTheTermColumn)
{
    struct Row {
        const char* nome;
        const char* matricula;
        bool termo;
        bool cartao;
    };
    // A refused photo counts as a card; a cancelled request does not.
    const Row all[] = {{"ANA", "M2", true, true},    {"BRUNO", "M4", false, true}, {"CARLA", "M5", false, true},
                       {"DAVI", "M3", true, true},   {"EVA", "M1", false, true},   {"FABIO", "M6", false, false},
                       {"GIL", "M7", true, false}};
    const printing::UnionHeader h = printing::loadUnionHeader(db, kU);
    for (CardListKind kind : {CardListKind::ComCartao, CardListKind::SemCartao, CardListKind::Todos}) {
        for (bool termo : {false, true}) {
            SCOPED_TRACE(cardListKindNames().value(int(kind)).toStdString() + (termo ? " + Termo" : ""));
            const printing::CardListColumns cols = printing::cardListColumns(kind, termo);
            EXPECT_EQ(cols.termo, termo);
            EXPECT_EQ(cols.cartao, kind == CardListKind::Todos);
            const QList<CardListRow> rows = cardList(db, s, kind);
            const QString path = test::store(report::renderPdf(printing::rpListaCartoes(cols),
                                                               printing::cardListData(h, rows)),
                                             QStringLiteral("lista-cartoes-%1-%2").arg(int(kind)).arg(termo));
            const QString text = test::pdfText(path);

            QString header = QStringLiteral("Matricula CPF Nome");
            if (cols.termo)
                header += QStringLiteral(" Termo");
            if (cols.cartao)
                header += QStringLiteral(" Cartão");
            // The trailing space keeps a match from ending inside a longer word.
            EXPECT_TRUE(text.contains(header + QLatin1Char(' '))) << text.toStdString();
            EXPECT_EQ(text.contains(QStringLiteral("Termo")), cols.termo);
            EXPECT_EQ(text.contains(QStringLiteral("Cartão ")), cols.cartao);

            int expected = 0;
            QStringList order;
            for (const Row& r : all) {
                const bool listed = kind == CardListKind::Todos || r.cartao == (kind == CardListKind::ComCartao);
                const QString nome = QString::fromUtf8(r.nome);
                if (!listed) {
                    EXPECT_FALSE(text.contains(QLatin1Char(' ') + nome + QLatin1Char(' '))) << r.nome;
                    continue;
                }
                ++expected;
                order << nome;
                // For example DAVI gives "M3 000.000.000-03 DAVI", then " SIM" under the term
                // column.
                QString line = QString::fromLatin1(r.matricula) + QStringLiteral(" 000.000.000-0")
                               + QString::fromLatin1(r.matricula).mid(1) + QLatin1Char(' ') + nome;
                if (cols.termo)
                    line += r.termo ? QStringLiteral(" SIM") : QStringLiteral(" NAO");
                if (cols.cartao)
                    line += r.cartao ? QStringLiteral(" SIM") : QStringLiteral(" NAO");
                EXPECT_TRUE(text.contains(line + QLatin1Char(' '))) << line.toStdString();
            }
            QStringList got;
            for (const CardListRow& r : rows)
                got << r.nome;
            EXPECT_EQ(got, order);  // by name
            const int flags = int(text.count(QRegularExpression(QStringLiteral("\\b(SIM|NAO)\\b"))));
            EXPECT_EQ(flags, expected * (int(cols.termo) + int(cols.cartao)));
            EXPECT_TRUE(text.contains(QStringLiteral("Total: %1 ").arg(expected))) << text.toStdString();
            // The removed member and the other union's member never appear in any of the lists.
            EXPECT_FALSE(text.contains(QStringLiteral("HUGO")));
            EXPECT_FALSE(text.contains(QStringLiteral("IARA")));
        }
    }
}

}  // namespace
