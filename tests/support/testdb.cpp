/*
 * Builds the ground every test program stands on. isolateHome points HOME and XDG_CONFIG_HOME at a
 * temporary copy of the shared installation.conf. install() loads the installation settings once,
 * on first use. adminDb opens one fixture connection from the QUORVO_ADMIN_CONF ini, and appDb
 * opens connections the way the installation describes them. The admin helpers run each statement
 * in its own transaction through db::inTransaction. makeUnion, addUser and addMember build on
 * them, and dropUnion wipes everything a union owns, children before parents.
 */
#include "support/testdb.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <cstdlib>
#include <gtest/gtest.h>

#include "app/datamodule.h"
#include "db/secrets.h"

namespace qv::test {

namespace {

QTemporaryDir* home = nullptr;

// Without a usable environment no test can mean anything, so the whole program stops.
[[noreturn]] void fail(const QString& why)
{
    fprintf(stderr, "test environment: %s\n", qPrintable(why));
    std::abort();
}

}  // namespace

// Declared early because dropUnion wraps it in a transaction before it is defined.
void dropUnionRows(const QString& codStr);

void isolateHome()
{
    // Names the shared home whose installation.conf every test program copies.
    const QByteArray shared = qgetenv("QUORVO_TEST_HOME");
    if (shared.isEmpty())
        fail(QStringLiteral("QUORVO_TEST_HOME is not set (run the tests through ctest)"));
    home = new QTemporaryDir();
    const QString cfg = home->path() + QStringLiteral("/.config");
    QDir().mkpath(cfg + QStringLiteral("/Quorvo"));
    const QString src = QString::fromLocal8Bit(shared) + QStringLiteral("/.config/Quorvo/installation.conf");
    if (!QFile::copy(src, cfg + QStringLiteral("/Quorvo/installation.conf")))
        fail(QStringLiteral("cannot copy %1").arg(src));
    // Both variables point into the temporary home, so settings looked up under either resolve to
    // the copy, not to the shared file.
    qputenv("HOME", home->path().toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", cfg.toLocal8Bit());
}

const InstallationSettings& install()
{
    // Loaded once, on first call; a failed load aborts.
    static InstallationSettings s = [] {
        InstallationSettings r;
        QString err;
        if (!InstallationSettings::load(r, &err))
            fail(err);
        return r;
    }();
    return s;
}

QSqlDatabase adminDb()
{
    // Connects once under "test-admin"; later calls fetch the same connection by name. Host, port,
    // user and password come from the ini named by QUORVO_ADMIN_CONF, and the database is SOCIOS2.
    static bool opened = false;
    const QString name = QStringLiteral("test-admin");
    if (!opened) {
        QSettings conf(QString::fromLocal8Bit(qgetenv("QUORVO_ADMIN_CONF")), QSettings::IniFormat);
        db::ConnParams p{conf.value(QStringLiteral("host")).toString(), conf.value(QStringLiteral("port")).toInt(),
                         QStringLiteral("SOCIOS2"), conf.value(QStringLiteral("user")).toString(),
                         conf.value(QStringLiteral("password")).toString(),
                         db::Compression::Auto, QString(), {}};
        db::connect(name, p);
        opened = true;
    }
    return db::connection(name);
}

QSqlDatabase appDb(const QString& name)
{
    return db::connect(name, install().connParams());
}

// Test programs run side by side on one server: a fixture statement that
// loses a deadlock to another program's is simply run again.
QVariant adminScalar(const QString& sql, const QVariantList& values)
{
    return db::inTransaction(adminDb(), [&] { return db::scalar(adminDb(), sql, values); }, 10);
}

void adminExec(const QString& sql, const QVariantList& values)
{
    db::inTransaction(adminDb(), [&] { db::exec(adminDb(), sql, values); }, 10);
}

qint64 adminInsert(const QString& sql, const QVariantList& values)
{
    return db::inTransaction(adminDb(), [&] { return db::insert(adminDb(), sql, values); }, 10);
}

void dropUnion(const QString& codStr)
{
    // The whole wipe is one transaction, so a run that loses a deadlock is redone from the start.
    db::inTransaction(adminDb(), [&] { dropUnionRows(codStr); }, 10);
}

void dropUnionRows(const QString& codStr)
{
    QSqlDatabase a = adminDb();
    const QVariantList c{codStr};
    // Grandchildren first, then rows hanging off members, then the per-union tables.
    db::exec(a, QStringLiteral("DELETE C FROM CULTURAS C JOIN PROPRIEDADES P ON P.id = C.idProp "
                               "JOIN DADOS D ON D.id = P.idSocio WHERE D.cod = ?"), c);
    db::exec(a, QStringLiteral("DELETE G FROM AnexosG G JOIN DEPENDENTES X ON X.id = G.idG AND G.tipo = 0 "
                               "JOIN DADOS D ON D.id = X.idSocio WHERE D.cod = ?"), c);
    db::exec(a, QStringLiteral("DELETE P FROM Produtos P JOIN Recibos R ON R.id = P.idRec WHERE R.codStr = ?"), c);
    db::exec(a, QStringLiteral("DELETE P FROM ProdutosN P JOIN Notas N ON N.id = P.idNota WHERE N.codStr = ?"), c);
    db::exec(a, QStringLiteral("DELETE P FROM PagPedidos P JOIN Pedidos X ON X.id = P.idPedidos WHERE X.codStr = ?"), c);
    db::exec(a, QStringLiteral("DELETE C FROM Portal.Cartoes C JOIN Portal.Funcionarios F ON F.id = C.idFunc "
                               "WHERE F.CodStr = ?"), c);
    db::exec(a, QStringLiteral("DELETE A FROM Portal.ANEXOS A JOIN Portal.Funcionarios F ON F.id = A.idFunc "
                               "WHERE F.CodStr = ?"), c);
    // Kind-3 rows hang off staff ids and the other kinds off member ids, so each is joined to its
    // own table.
    db::exec(a, QStringLiteral("DELETE I FROM INCSORTEIO I JOIN Portal.Funcionarios F ON F.id = I.idSocio "
                               "WHERE I.tipo = 3 AND F.CodStr = ?"), c);
    db::exec(a, QStringLiteral("DELETE I FROM INCSORTEIO I JOIN DADOS D ON D.id = I.idSocio "
                               "WHERE I.tipo < 3 AND D.cod = ?"), c);
    db::exec(a, QStringLiteral("DELETE FROM CartoesDep WHERE codStr = ?"), c);
    for (const char* child : {"CONJUGE", "DEPENDENTES", "PROPRIEDADES", "POSSES", "CRIACOES", "ANEXOS",
                              "FINANCEIRO", "Cartoes", "Pedidos"}) {
        // Member child tables, each tied to DADOS through idSocio.
        db::exec(a, QStringLiteral("DELETE X FROM %1 X JOIN DADOS D ON D.id = X.idSocio WHERE D.cod = ?")
                        .arg(QLatin1String(child)),
                 c);
    }
    db::exec(a, QStringLiteral("DELETE A FROM Atividades A JOIN DADOS D ON D.id = A.id_Socio WHERE D.cod = ?"), c);
    db::exec(a, QStringLiteral("DELETE FROM FINANCEIRO WHERE str = ?"), c);
    // Members go only after every table that points at them.
    db::exec(a, QStringLiteral("DELETE FROM DADOS WHERE cod = ?"), c);
    for (const char* t : {"Usa", "Log", "LogCadeia", "CONTROLE", "Config", "Diretoria", "vCaixa", "Recibos", "Notas", "Contas",
                          "RubricaE", "RubricaS", "Pessoas", "Empresas", "Folha", "Salarios", "HistoricoDelete",
                          "Movimentacao", "Fluxo", "Fluxo1", "Servicos", "PedidosS", "Adicional", "Cheques", "TokensEscrita",
                          "TransAcu", "Divide"}) {
        // Per-union tables, keyed by codStr.
        db::exec(a, QStringLiteral("DELETE FROM %1 WHERE codStr = ?").arg(QLatin1String(t)), c);
    }
    db::exec(a, QStringLiteral("DELETE FROM Portal.Funcionarios WHERE CodStr = ?"), c);
    // The union's own row goes last, matched by its integer code.
    db::exec(a, QStringLiteral("DELETE FROM COMUM.dbasico WHERE Cod = ?"), {codStr.toInt()});
}

void makeUnion(const QString& codStr, const QString& nome, const QString& municipio)
{
    // Dropping first lets the same code be made again at the start of every suite.
    dropUnion(codStr);
    // Defaults follow from the code: with code "12" and no municipio, the municipio is "MUNICIPIO
    // 12" and the name "STR DE MUNICIPIO 12". Only a null nome takes the default; an empty one is
    // stored as it is.
    const QString mun = municipio.isEmpty() ? QStringLiteral("MUNICIPIO %1").arg(codStr) : municipio;
    adminExec(QStringLiteral("INSERT INTO COMUM.dbasico (Cod, Nome, Munnome, CodReg) VALUES (?, ?, ?, ?)"),
              {codStr.toInt(), nome.isNull() ? QStringLiteral("STR DE %1").arg(mun) : nome, mun, 1});
    adminExec(QStringLiteral("INSERT INTO Config (codstr, nome, social, meses, recibo, reciboS, reciboE, mesmo, "
                             "offLine, impressora) VALUES (?, ?, 30.00, 3, 1, 1, 1, 0, 0, 0)"),
              {codStr, QStringLiteral("SINDICATO DOS TRABALHADORES RURAIS DE %1").arg(mun)});
}

int addUser(const QString& codStr, const QString& nome, const QString& senha, UserFlags f)
{
    // The password is stored through storedPassword with the installation's key, in the form the
    // program's login expects.
    return db::inTransaction(adminDb(), [&] { return int(db::insert(adminDb(),
                          QStringLiteral("INSERT INTO Usa (codStr, nome, senha, master, p1, p2, p3, p4, p5, aparencia) "
                                         "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, 0)"),
                          {codStr, nome, storedPassword(senha, install().passwordKey), f.master, f.p1, f.p2, f.p3, f.p4, f.p5})); }, 10);
}

std::unique_ptr<TDM> loggedIn(Dialogs& dialogs, const QString& connection, const QString& codStr, int usa)
{
    // A data module set up without a login screen: it opens its connection, is given the union and
    // user as master, then reloads the config.
    auto dm = std::make_unique<TDM>(install(), dialogs, connection);
    dm->open();
    dm->session.codStr = codStr;
    dm->session.usa = usa;
    dm->session.master = true;
    dm->reloadConfig();
    return dm;
}

int addMember(const QString& codStr, const QString& nome, const QString& cpf)
{
    // Members start active ('A'), with matricula '1' and inadimplente 1, and the new id is
    // returned; tests change status and matricula afterwards where they need to.
    return db::inTransaction(adminDb(), [&] { return int(db::insert(adminDb(),
                          QStringLiteral("INSERT INTO DADOS (nome, cpf, cod, status, matricula, cadastro, inadimplente) "
                                         "VALUES (?, ?, ?, 'A', '1', NOW(), 1)"),
                          {nome, cpf, codStr})); }, 10);
}

}  // namespace qv::test
