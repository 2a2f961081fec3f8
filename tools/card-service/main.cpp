// Stand-in for the federation's card service, for the demo and the tests:
// moves a union's card requests on as the card printer would.
//
//   quorvo-card-service --union CODE --to STATE [--kind socio|dependente|colaborador] [--id N]
//
// STATE 2 (at the printer) takes requests in state 1; 3 (dispatched) and 5
// (photo refused) take requests in state 1 or 2. Without --kind every
// holder kind is moved; --id moves only that holder's request (the
// member's, dependent's or collaborator's id). It connects with the
// installation settings of the user running it and prints "moved N".

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QTextStream>

#include "db/database.h"
#include "db/settings.h"

namespace {

struct Table {
    const char* kind;
    const char* table;
    const char* key;
};
const Table kTables[] = {{"socio", "Cartoes", "idSocio"},
                         {"dependente", "CartoesDep", "idDep"},
                         {"colaborador", "Portal.Cartoes", "idFunc"}};

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);
    QCommandLineParser p;
    p.addOptions({{QStringLiteral("union"), QStringLiteral("union code"), QStringLiteral("CODE")},
                  {QStringLiteral("to"), QStringLiteral("new state: 2, 3 or 5"), QStringLiteral("STATE")},
                  {QStringLiteral("kind"), QStringLiteral("socio, dependente or colaborador"), QStringLiteral("KIND")},
                  {QStringLiteral("id"), QStringLiteral("the holder's id"), QStringLiteral("N")}});
    p.process(app);
    const QString code = p.value(QStringLiteral("union"));
    const int to = p.value(QStringLiteral("to")).toInt();
    const QString kind = p.value(QStringLiteral("kind"));
    bool idOk = true;
    const int id = p.isSet(QStringLiteral("id")) ? p.value(QStringLiteral("id")).toInt(&idOk) : 0;
    if (code.size() != 4 || (to != 2 && to != 3 && to != 5) || !idOk) {
        err << "usage: quorvo-card-service --union CODE --to 2|3|5 [--kind socio|dependente|colaborador] [--id N]\n";
        return 2;
    }
    qv::InstallationSettings install;
    QString why;
    if (!qv::InstallationSettings::load(install, &why)) {
        err << why << "\n";
        return 1;
    }
    try {
        QSqlDatabase db = qv::db::connect(QStringLiteral("card-service"), install.connParams());
        const QString from = to == 2 ? QStringLiteral("(1)") : QStringLiteral("(1, 2)");
        int moved = 0;
        for (const Table& t : kTables) {
            if (!kind.isEmpty() && kind != QLatin1String(t.kind))
                continue;
            QString sql = QStringLiteral("UPDATE %1 SET status = ? WHERE codStr = ? AND status IN %2")
                              .arg(QLatin1String(t.table), from);
            QVariantList values{to, code};
            if (id != 0) {
                sql += QStringLiteral(" AND %1 = ?").arg(QLatin1String(t.key));
                values << id;
            }
            moved += qv::db::exec(db, sql, values).rowsAffected();
        }
        out << "moved " << moved << "\n";
    } catch (const qv::db::DbError& e) {
        err << e.text() << "\n";
        return 1;
    }
    return 0;
}
