// The audit log as the master's viewer reads it.

#include <QSet>
#include <gtest/gtest.h>

#include "app/audit.h"
#include "app/auditlog.h"
#include "support/testdb.h"

using namespace qv;

namespace {

const QString kA = QStringLiteral("7131");
const QString kB = QStringLiteral("7132");

// Reads every page of one filter by keyset: each page after the first starts after the (time, id)
// of the previous page's last entry, and a page shorter than pageSize ends the loop. With 46
// entries at 7 a page, that gives six full pages and a seventh of 4. When the total is a multiple
// of pageSize, one last empty page is fetched.
QVector<auditlog::Entry> all(QSqlDatabase db, const Session& s, const QString& modulo, int pageSize)
{
    QVector<auditlog::Entry> out;
    std::optional<auditlog::Cursor> after;
    for (;;) {
        auto page = auditlog::page(db, s, modulo, after, pageSize);
        out += page;
        if (page.size() < pageSize)
            return out;
        // The id goes into the cursor along with the time because many entries share one second,
        // and time alone cannot tell where a page ended among them.
        after = auditlog::Cursor{page.back().time, page.back().id};
    }
}

}  // namespace

TEST(AuditLog, ViewerFiltersPagesAndIsolatesUnions)
{
    test::makeUnion(kA);
    test::makeUnion(kB);
    QSqlDatabase db = test::appDb(QStringLiteral("audit"));
    Session master;
    master.codStr = kA;
    master.master = true;
    master.usa = test::addUser(kA, QStringLiteral("CHEFE"), QStringLiteral("x"), {.master = true});
    // This user logs one entry and is then deleted, to check how the viewer shows an author who no
    // longer exists.
    const int gone = test::addUser(kA, QStringLiteral("SAIU"), QStringLiteral("x"));
    Session other = master;
    other.codStr = kB;
    other.usa = test::addUser(kB, QStringLiteral("OUTRO"), QStringLiteral("x"), {.master = true});

    // Many entries in the same second: paging must neither repeat nor lose any.
    for (int i = 0; i < 45; ++i)
        gravaLog(db, master, QStringLiteral("Cadastrou"), QStringLiteral("Sócios"), QStringLiteral("S%1").arg(i));
    gravaLog(db, kA, gone, QStringLiteral("Cadastrou"), QStringLiteral("Sócios"), QStringLiteral("por quem saiu"));
    gravaLog(db, master, QStringLiteral("Cadastrou"), QStringLiteral("Colaborador"), QStringLiteral("FULANO"));
    gravaLog(db, master, QStringLiteral("Login"), QStringLiteral("Login/Logout"), QStringLiteral("Entrou no sistema"));
    gravaLog(db, other, QStringLiteral("Cadastrou"), QStringLiteral("Sócios"), QStringLiteral("de outro sindicato"));
    test::adminExec(QStringLiteral("INSERT INTO Log (codstr, user, time, acao, modulo, dados) "
                                   "VALUES (?, ?, '2019-12-31 23:59:59', 'Cadastrou', 'Sócios', 'antigo')"),
                    {kA, master.usa});
    test::adminExec(QStringLiteral("DELETE FROM Usa WHERE id = ?"), {gone});
    // Over-long texts are cut to their columns, not refused.
    gravaLog(db, master, QStringLiteral("Alterou-uma-acao-longa-demais"), QStringLiteral("Configurações"),
             QString(150, QLatin1Char('x')));

    auto socios = all(db, master, QStringLiteral("Sócios"), 7);
    // The count is the loop's 45 entries plus the deleted user's one; the other union's entry and
    // the pre-2020 entry stay out.
    EXPECT_EQ(socios.size(), 46);
    QSet<qint64> ids;
    for (const auto& e : socios) {
        ids.insert(e.id);
        EXPECT_NE(e.dados, QStringLiteral("de outro sindicato"));
        EXPECT_NE(e.dados, QStringLiteral("antigo")) << "entries before 2020 are never shown";
    }
    EXPECT_EQ(ids.size(), 46) << "no entry twice across pages";
    for (int i = 1; i < socios.size(); ++i)
        EXPECT_GE(socios[i - 1].time, socios[i].time) << "newest first";
    auto byData = [&](const QString& d) {
        for (const auto& e : socios)
            if (e.dados == d)
                return e;
        return auditlog::Entry{};
    };
    EXPECT_EQ(byData(QStringLiteral("por quem saiu")).usuario, QString()) << "a deleted user shows empty";
    EXPECT_EQ(byData(QStringLiteral("S0")).usuario, QStringLiteral("CHEFE"));

    struct Case {
        const char* caption;
        int rows;
    };
    const Case cases[] = {{"Entrada e Saída", 1}, {"Configurações", 1}, {"Notas", 0}, {"Todos", 49}};
    for (const Case& c : cases) {
        QString modulo;
        for (const auto& f : auditlog::filters())
            if (f.caption == QString::fromUtf8(c.caption))
                modulo = f.modulo;
        EXPECT_EQ(all(db, master, modulo, 10).size(), c.rows) << c.caption;
    }
    auto cut = all(db, master, QStringLiteral("Configurações"), 10);
    ASSERT_EQ(cut.size(), 1);
    EXPECT_EQ(cut[0].acao.size(), 20);
    EXPECT_EQ(cut[0].dados.size(), 100);

    // A non-master never reads the log at all.
    Session clerk = master;
    clerk.master = false;
    // "%" is the modulo that matches every module, as the other union's read below shows.
    EXPECT_TRUE(auditlog::page(db, clerk, QStringLiteral("%"), std::nullopt, 100).isEmpty());
    // The other union sees only its own entry.
    auto theirs = all(db, other, QStringLiteral("%"), 10);
    ASSERT_EQ(theirs.size(), 1);
    EXPECT_EQ(theirs[0].dados, QStringLiteral("de outro sindicato"));
}
