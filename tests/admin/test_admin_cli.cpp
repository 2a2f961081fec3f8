// quorvo-admin's batch verbs driven as the federation runs them: the
// program itself on the private database, judged by its exit status, its
// report and the rows it leaves.

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "app/auditchain.h"
#include "support/testdb.h"

using namespace qv;

namespace {

// Union code made and dropped by the import test.
const QString kU = QStringLiteral("8334");

// code stays -1 when the program timed out or did not exit normally, so it never matches an
// expected status.
struct Ran {
    int code = -1;
    QString out;
    QString err;
};

// Runs the built program, whose path comes from QUORVO_ADMIN, waiting up to 300000 ms (five
// minutes). On timeout it is killed and reaped, and err says so.
Ran admin(const QStringList& args)
{
    QProcess p;
    p.start(QStringLiteral(QUORVO_ADMIN), args);
    Ran r;
    if (!p.waitForFinished(300000)) {
        p.kill();
        p.waitForFinished();
        r.err = QStringLiteral("timed out");
        return r;
    }
    // A crash reads as -1, not as whatever exit code Qt reports for it.
    r.code = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = QString::fromUtf8(p.readAllStandardOutput());
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
}

// The default binds kU; pass {} for a query with no placeholder.
qint64 count(const QString& sql, const QVariantList& v = {kU})
{
    return test::adminScalar(sql, v).toLongLong();
}

}  // namespace

TEST(AdminCli, EveryVerbExplainsItselfAndRefusesBadArguments)
{
    struct Case {
        QStringList args;
        int code;
        const char* says;  // in stdout for 0, stderr otherwise
    };
    // Help prints to stdout with status 0; a usage error gives 2 and a failure at run time 1.
    const std::vector<Case> cases = {
        {{QStringLiteral("--help")}, 0, "audit verify --union N"},
        {{QStringLiteral("standing"), QStringLiteral("--help")}, 0, "standing refresh (--union N | --all)"},
        {{QStringLiteral("audit"), QStringLiteral("--help")}, 0, "Exit status 0 when the chain is whole"},
        {{QStringLiteral("export"), QStringLiteral("--help")}, 0, "export members --union N --xlsx FILE"},
        {{QStringLiteral("dues"), QStringLiteral("--help")}, 0, "a second run of the same file pays nothing"},
        {{QStringLiteral("backup"), QStringLiteral("--help")}, 0, "mariadb-dump"},
        {{QStringLiteral("migrate"), QStringLiteral("--help")}, 0, "schema_migrations"},
        {{QStringLiteral("standing"), QStringLiteral("refresh")}, 2, "either --union N or --all"},
        {{QStringLiteral("standing"), QStringLiteral("refresh"), QStringLiteral("--all"), QStringLiteral("--union"),
          QStringLiteral("1")},
         2, "either --union N or --all"},
        {{QStringLiteral("audit"), QStringLiteral("verify"), QStringLiteral("--union"), QStringLiteral("21x")}, 2,
         "up to four digits"},
        {{QStringLiteral("audit"), QStringLiteral("verify"), QStringLiteral("--union"), QStringLiteral("8339")}, 2,
         "no such union"},
        {{QStringLiteral("audit"), QStringLiteral("check"), QStringLiteral("--union"), QStringLiteral("1")}, 2,
         "expected verify"},
        {{QStringLiteral("export"), QStringLiteral("members"), QStringLiteral("--union"), QStringLiteral("1")}, 2,
         "--xlsx FILE is required"},
        {{QStringLiteral("dues"), QStringLiteral("import"), QStringLiteral("--union"), QStringLiteral("1")}, 2,
         "expected import FILE.csv"},
        {{QStringLiteral("dues"), QStringLiteral("import"), QStringLiteral("--union"), QStringLiteral("1"),
          QStringLiteral("/nonexistent/file.csv")},
         1, "cannot read"},
        {{QStringLiteral("backup")}, 2, "--out FILE is required"},
        {{QStringLiteral("migrate"), QStringLiteral("--dir"), QStringLiteral("/nonexistent")}, 2,
         "no migrations folder"},
    };
    // 8339 is dropped first so "no such union" holds even if an earlier run left it behind.
    test::dropUnion(QStringLiteral("8339"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.join(QLatin1Char(' ')).toStdString());
        const Ran r = admin(c.args);
        EXPECT_EQ(r.code, c.code) << r.out.toStdString() << r.err.toStdString();
        // The expected text is sought in stdout for status 0 and in stderr otherwise.
        EXPECT_TRUE((c.code == 0 ? r.out : r.err).contains(QString::fromUtf8(c.says)))
            << r.out.toStdString() << r.err.toStdString();
    }
}

// A file of 500 payments (and three bad rows) imported twice; the log those
// payments wrote checked by `audit verify`, whole and then tampered with;
// the union's standing refreshed and its members exported.
TEST(AdminCli, DuesImportPaysOnceThenTheOtherVerbsWorkOnTheResult)
{
    test::makeUnion(kU);
    // Dues of 30 with 3 months' grace, matching the 30,00 each row pays.
    test::adminExec(QStringLiteral("UPDATE Config SET social = 30, meses = 3 WHERE codstr = ?"), {kU});
    test::addUser(kU, QStringLiteral("TESOUREIRA"), QStringLiteral("x"));
    // 500 members numbered 1 to 500 from MariaDB's seq_1_to_500, all flagged as in arrears.
    test::adminExec(QStringLiteral("INSERT INTO DADOS (nome, cpf, cod, status, matricula, cadastro, inadimplente) "
                                   "SELECT CONCAT('SOCIO ', seq), '', ?, 'A', seq, NOW(), 1 FROM seq_1_to_500"),
                    {kU});
    QTemporaryDir dir;
    const QString csv = dir.filePath(QStringLiteral("pagamentos.csv"));
    {
        QFile f(csv);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        const QString hoje = QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy"));
        QString text = QStringLiteral("matricula;ano;mes;valor;data\r\n");
        // Each member pays one month, i % 12 + 1: member 12 pays month 1 and member 1 month 2. The
        // amount is quoted to show quoted fields are read.
        for (int i = 1; i <= 500; ++i)
            text += QStringLiteral("%1;%2;%3;\"30,00\";%4\r\n").arg(i).arg(2025).arg(i % 12 + 1).arg(hoje);
        text += QStringLiteral("9999;2025;1;30,00;%1\r\n").arg(hoje);  // line 502: nobody
        text += QStringLiteral("7;2025;13;30,00;%1\r\n").arg(hoje);    // line 503: no such month
        text += QStringLiteral("8;2025;2;30.00;%1\r\n").arg(hoje);     // line 504: not an amount as typed
        f.write(text.toUtf8());
    }
    const QStringList import{QStringLiteral("dues"), QStringLiteral("import"), QStringLiteral("--union"), kU,
                             QStringLiteral("--user"), QStringLiteral("TESOUREIRA"), csv};
    Ran r = admin(import);
    // Any refused row gives status 3; the report counts 503 data rows, the header excluded.
    EXPECT_EQ(r.code, 3) << r.err.toStdString();
    EXPECT_TRUE(r.out.contains(QStringLiteral("503 rows, 500 paid, 0 already paid (skipped), 3 refused")))
        << r.out.toStdString() << r.err.toStdString();
    for (const char* line : {"line 502 refused: Nenhum sócio ativo com a matrícula 9999.",
                             "line 503 refused: Mês inválido: \"13\".", "line 504 refused: Valor inválido: \"30.00\"."})
        EXPECT_TRUE(r.out.contains(QString::fromUtf8(line))) << line << "\n" << r.out.toStdString();
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM FINANCEIRO WHERE str = ? AND deletado = 0")), 500);
    // Distinct agrupador values: each payment has its own receipt.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(DISTINCT agrupador) FROM FINANCEIRO WHERE str = ?")), 500)
        << "a receipt per payment";
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM Log L JOIN Usa U ON U.id = L.user WHERE L.codstr = ? "
                                   "AND L.acao = 'Cadastrou' AND L.modulo = 'Mensalidades' AND U.nome = 'TESOUREIRA'")),
              500)
        << "each payment's audit entry, under the user named";
    // Log size after the first run, for the repeat and the verify message to match.
    const qint64 logRows = count(QStringLiteral("SELECT COUNT(*) FROM Log WHERE codstr = ?"));

    // The repeat skips all 500 as already paid, refuses the same 3, and writes no payment and no
    // entry.
    r = admin(import);
    EXPECT_EQ(r.code, 3);
    EXPECT_TRUE(r.out.contains(QStringLiteral("503 rows, 0 paid, 500 already paid (skipped), 3 refused")))
        << r.out.toStdString();
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM FINANCEIRO WHERE str = ?")), 500) << "nothing paid twice";
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM Log WHERE codstr = ?")), logRows);

    // The import's entries form the union's chain.
    const QStringList verify{QStringLiteral("audit"), QStringLiteral("verify"), QStringLiteral("--union"), kU};
    // The whole chain checks out, and the message counts every entry of the union.
    r = admin(verify);
    EXPECT_EQ(r.code, 0) << r.out.toStdString() << r.err.toStdString();
    EXPECT_TRUE(r.out.contains(QStringLiteral("%1: Registro do sistema íntegro: %2 entradas conferidas.")
                                   .arg(kU)
                                   .arg(logRows)))
        << r.out.toStdString();
    EXPECT_TRUE(r.out.contains(QStringLiteral("chain head hash: ")));
    // The entry at chain position 250; changing its text must break the chain there.
    const qint64 victim = count(QStringLiteral("SELECT id FROM Log WHERE codstr = ? AND elo = 250"));
    test::adminExec(QStringLiteral("UPDATE Log SET dados = 'Recibo: 1' WHERE id = ?"), {victim});
    r = admin(verify);
    // Status 3 for tampering, and the report names both the row id and its chain position.
    EXPECT_EQ(r.code, 3);
    EXPECT_TRUE(r.out.contains(QStringLiteral("Registro do sistema adulterado: a entrada %1 (de ").arg(victim)))
        << r.out.toStdString();
    EXPECT_TRUE(r.out.contains(QStringLiteral("nº 250 do encadeamento, foi alterada."))) << r.out.toStdString();

    // A flag no rule gives is put right by the refresh.
    test::adminExec(QStringLiteral("UPDATE DADOS SET inadimplente = 7 WHERE cod = ?"), {kU});
    // Every flag was set to 7 beforehand; the refresh recomputes them all to 0 or 1.
    r = admin({QStringLiteral("standing"), QStringLiteral("refresh"), QStringLiteral("--union"), kU});
    EXPECT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_TRUE(r.out.contains(QStringLiteral("[1/1] %1: 500 active members").arg(kU))) << r.out.toStdString();
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM DADOS WHERE cod = ? AND inadimplente NOT IN (0, 1)")), 0);

    const QString xlsx = dir.filePath(QStringLiteral("socios.xlsx"));
    r = admin({QStringLiteral("export"), QStringLiteral("members"), QStringLiteral("--union"), kU, QStringLiteral("--xlsx"),
               xlsx});
    EXPECT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_TRUE(r.out.contains(QStringLiteral("wrote 500 rows of the general list of %1").arg(kU))) << r.out.toStdString();
    QFile sheet(xlsx);
    ASSERT_TRUE(sheet.open(QIODevice::ReadOnly));
    // The first two bytes of a zip, which every xlsx is.
    EXPECT_TRUE(sheet.read(2) == "PK") << "an xlsx is a zip";
    test::dropUnion(kU);
}

TEST(AdminCli, BackupIsAConsistentOwnerOnlyDump)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("copia.sql"));
    // Dumps the whole server, so no union is needed.
    const Ran r = admin({QStringLiteral("backup"), QStringLiteral("--out"), file});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    // Table names as the server keeps them (lower case where it folds them).
    EXPECT_TRUE(r.out.contains(QStringLiteral("backup: LogCadeia\n"), Qt::CaseInsensitive))
        << "a progress line per table\n"
        << r.out.toStdString();
    EXPECT_TRUE(r.out.contains(QStringLiteral("wrote ") + file)) << r.out.toStdString();
    // No file with the .part suffix remains beside the dump.
    EXPECT_FALSE(QFile::exists(file + QStringLiteral(".part")));
    QFile f(file);
    // None of the group or other read and write bits are set.
    EXPECT_EQ(f.permissions() & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther),
              QFile::Permissions());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // Lowercased, so names the server folds and mysqldump's "-- Dump completed" trailer match as
    // written below.
    const QByteArray dump = f.readAll().toLower();
    for (const char* part : {"create database /*!32312 if not exists*/ `socios2`", "create table `logcadeia`",
                             "create database /*!32312 if not exists*/ `comum`",
                             "create database /*!32312 if not exists*/ `portal`", "function `increcs`",
                             "-- dump completed"})
        EXPECT_TRUE(dump.contains(part)) << part;
}

TEST(AdminCli, MigrateAppliesOnlyWhatIsPending)
{
    QTemporaryDir dir;
    // The project's migrations are linked into a temporary folder so a probe can be added without
    // touching the sources.
    const QDir sources(QStringLiteral(QUORVO_SOURCE_MIGRATIONS));
    for (const QString& f : sources.entryList({QStringLiteral("*.sql")}, QDir::Files))
        ASSERT_TRUE(QFile::link(sources.filePath(f), dir.filePath(f)));
    {
        QFile probe(dir.filePath(QStringLiteral("9933_probe.sql")));
        ASSERT_TRUE(probe.open(QIODevice::WriteOnly));
        probe.write("-- A table made only to see the migration run.\n"
                    "CREATE TABLE IF NOT EXISTS SOCIOS2.qv_probe_migrate (id INT NOT NULL PRIMARY KEY);\n");
    }
    const QStringList migrate{QStringLiteral("migrate"), QStringLiteral("--dir"), dir.path()};
    Ran r = admin(migrate);
    EXPECT_EQ(r.code, 0) << r.err.toStdString();
    // Exactly one line: the project's own migrations are found already recorded, and only the
    // probe runs.
    EXPECT_EQ(r.out, QStringLiteral("applied 9933_probe\n")) << "the applied ones are recognised, the new one runs";
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM information_schema.TABLES WHERE TABLE_SCHEMA = 'SOCIOS2' "
                                   "AND TABLE_NAME = 'qv_probe_migrate'"),
                    {}),
              1);
    // A second run finds nothing pending.
    r = admin(migrate);
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(r.out, QStringLiteral("nothing to apply\n"));

    // A second file with a number already taken is refused before anything runs.
    QFile twin(dir.filePath(QStringLiteral("9933_twin.sql")));
    // An empty file with the probe's number; the run stops with status 1 before applying anything.
    ASSERT_TRUE(twin.open(QIODevice::WriteOnly));
    twin.close();
    r = admin(migrate);
    EXPECT_EQ(r.code, 1);
    EXPECT_TRUE(r.err.contains(QStringLiteral("more than one migration numbered 9933")));

    // The table and its record are removed so the next run applies the probe again.
    test::adminExec(QStringLiteral("DROP TABLE IF EXISTS SOCIOS2.qv_probe_migrate"));
    test::adminExec(QStringLiteral("DELETE FROM SOCIOS2.schema_migrations WHERE version = 9933"));
}
