#include "figures.h"

#include <QDate>
#include <QElapsedTimer>
#include <QMap>
#include <QSqlRecord>
#include <benchmark/benchmark.h>
#include <memory>

#include "app/audit.h"
#include "app/datamodule.h"
#include "app/dialogs.h"
#include "app/login.h"
#include "app/sessionlog.h"
#include "benchenv.h"
#include "cashbook/caixa.h"
#include "db/database.h"
#include "db/datasets.h"
#include "db/dates.h"
#include "dues/backgroundrefresh.h"
#include "dues/dues.h"
#include "dues/standing.h"
#include "members/memberlist.h"
#include "members/standing.h"

namespace qv::bench {

namespace {

using benchmark::State;

// The main connection of a workstation of the measured union, logged in
// as the run's user without going through the login.
struct Workstation {
    ScriptedDialogs dialogs;
    std::unique_ptr<TDM> dm;

    explicit Workstation(const QString& connection)
    {
        const Env& e = env();
        dm = std::make_unique<TDM>(e.install, dialogs, connection);
        dm->open();
        dm->session.codStr = e.code;
        dm->session.usa = e.userId;
        dm->session.nomeUsr = e.userName;
        dm->session.master = true;
        dm->reloadConfig();
    }
};

bool fail(State& state, const QString& why)
{
    state.SkipWithError(why.toStdString().c_str());
    return false;
}

// Each payment iteration takes the next (member, year) that has never been
// paid, shared by the figure and its reference.
int nextPayment = 0;

// --- dues payment of three months ---------------------------------------------

void paymentLogic(State& state)
{
    const Env& e = env();
    Workstation w(QStringLiteral("bench-pay"));
    const QDate today = QDate::currentDate();
    for (auto _ : state) {
        const int k = nextPayment++;
        dues::PaymentInput in;
        in.idSocio = e.payMembers[k % e.payMembers.size()];
        in.ano = e.payYearBase + k / int(e.payMembers.size());
        in.months = {1, 2, 3};
        in.monthly = Money::fromCents(3000);
        in.total = Money::fromCents(9000);
        in.date = today;
        const dues::Outcome o = dues::registerPayment(*w.dm, in);
        if (!o.ok) {
            fail(state, QStringLiteral("payment refused: ") + o.message);
            break;
        }
    }
}

void paymentMinimal(State& state)
{
    const Env& e = env();
    Workstation w(QStringLiteral("bench-pay-min"));
    QSqlDatabase db = w.dm->db();
    const QVariant today = dates::toSql(QDate::currentDate());
    const QVariant now = dates::toSql(QDateTime::currentDateTime());
    int member = 0, ano = 0;
    for (auto _ : state) {
        const int k = nextPayment++;
        member = e.payMembers[k % e.payMembers.size()];
        ano = e.payYearBase + k / int(e.payMembers.size());
        db::Transaction tx(db);
        db::exec(db, QStringLiteral("UPDATE Config SET recibo = LAST_INSERT_ID(recibo + 1) WHERE codstr = ?"), {e.code});
        db::exec(db, QStringLiteral("UPDATE vCaixa SET caixa = caixa + ? WHERE codstr = ? AND data >= ?"),
                 {QStringLiteral("90.00"), e.code, today});
        // LAST_INSERT_ID() inside the statement is still the counter's.
        QVariantList v;
        for (int mes = 1; mes <= 3; ++mes)
            v << member << ano << mes << QStringLiteral("30.00") << today << QStringLiteral("90.00") << e.code;
        const QString row = QStringLiteral("(?, ?, ?, ?, ?, LAST_INSERT_ID() - 1, 0, NULL, 0, 0, ?, ?, 0)");
        db::exec(db,
                 QStringLiteral("INSERT INTO FINANCEIRO (idSocio, ano, mes, valor, data, agrupador, tipoPag, conta, "
                                "PagManual, retificador, Total, str, deletado) VALUES ")
                     + row + QStringLiteral(", ") + row + QStringLiteral(", ") + row,
                 v);
        db::exec(db,
                 QStringLiteral("INSERT INTO Log (codstr, user, time, acao, modulo, dados) VALUES (?, ?, ?, ?, ?, ?)"),
                 {e.code, e.userId, now, QStringLiteral("Cadastrou"), QStringLiteral("Mensalidades"),
                  QStringLiteral("Recibo")});
        db::exec(db, QStringLiteral("UPDATE DADOS SET inadimplente = 1 WHERE id = ?"), {member});
        tx.commit();
    }
    // The reference must really write one receipt of three months.
    if (member) {
        db::Query q = db::exec(db,
                               QStringLiteral("SELECT COUNT(*), COUNT(DISTINCT agrupador) FROM FINANCEIRO "
                                              "WHERE idSocio = ? AND ano = ? AND deletado = 0"),
                               {member, ano});
        if (!q.next() || q.value(0).toInt() != 3 || q.value(1).toInt() != 1)
            fail(state, QStringLiteral("the reference did not write one receipt of three months"));
    }
}

// --- union-wide good-standing refresh --------------------------------------------

void standingSetBased(State& state)
{
    const Env& e = env();
    Workstation w(QStringLiteral("bench-standing"));
    for (auto _ : state)
        dues::refreshActiveMembers(w.dm->db(), e.code, e.meses);
}

void standingPerMember(State& state)
{
    const Env& e = env();
    Workstation w(QStringLiteral("bench-standing-loop"));
    QSqlDatabase db = w.dm->db();
    for (auto _ : state) {
        QVector<int> ids;
        db::Query q = db::exec(db, QStringLiteral("SELECT id FROM DADOS WHERE cod = ? AND status = 'A'"), {e.code});
        while (q.next())
            ids << q.value(0).toInt();
        // One transaction for the whole loop: the reference pays one
        // commit, as the set-based refresh does.
        db::inTransaction(db, [&] {
            for (int id : ids)
                members::refreshStanding(db, id, e.meses);
        });
    }
}

// --- the three member lists and a locate in each -----------------------------------

const QStringList kLists{QStringLiteral("qryConsulta"), QStringLiteral("qryConsulta2"), QStringLiteral("qryConsulta3")};

void listsLogic(State& state)
{
    const Env& e = env();
    Workstation w(QStringLiteral("bench-lists"));
    for (auto _ : state) {
        int found = 0;
        // The three tabs' search blocks share one read of the union's
        // members (all columns of the three lists); each tab then locates.
        const members::MemberList l =
            members::MemberList::load(w.dm->db(), QStringLiteral("qryConsultaSocios"), e.code);
        for (int tab = 0; tab < kLists.size(); ++tab) {
            found += l.locate(members::SearchKey::Nome, QStringLiteral("MARIA")) >= 0;
            found += l.locate(members::SearchKey::Cpf, QStringLiteral("12")) >= 0;
            found += l.locate(members::SearchKey::Matricula, QStringLiteral("15")) >= 0;
        }
        benchmark::DoNotOptimize(l.size());
        benchmark::DoNotOptimize(found);
    }
}

void listsPlainSelect(State& state)
{
    const Env& e = env();
    Workstation w(QStringLiteral("bench-lists-select"));
    // Every column that any of the three lists shows, read the way the
    // widest of them reads its rows (same table, filter, order and hints).
    const db::DatasetDef* widest = db::dataset(QStringLiteral("qryConsulta3"));
    if (!widest || !widest->sql.startsWith(QLatin1String("select "))) {
        fail(state, QStringLiteral("qryConsulta3 is not a plain select"));
        return;
    }
    const db::DatasetDef all{QStringLiteral("bench"), QStringLiteral("select ci, inadimplente, perdesc, ") + widest->sql.mid(7),
                             widest->params, QString()};
    for (auto _ : state) {
        db::Query q = db::openDataset(w.dm->db(), all, {{QStringLiteral("codstr"), e.code}});
        const int columns = q.raw().record().count();
        QVector<QVariantList> rows;
        if (q.size() > 0)
            rows.reserve(q.size());
        while (q.next()) {
            QVariantList r;
            r.reserve(columns);
            for (int i = 0; i < columns; ++i)
                r << q.value(i);
            rows << std::move(r);
        }
        benchmark::DoNotOptimize(rows.size());
    }
}

// --- ten-year ledger ---------------------------------------------------------------------

void ledgerLogic(State& state)
{
    const Env& e = env();
    Workstation w(QStringLiteral("bench-ledger"));
    for (auto _ : state) {
        const dues::Ledger l = dues::loadLedger(*w.dm, e.ledgerMember);
        if (l.years.size() < 10) {
            fail(state, QStringLiteral("the ledger has %1 years").arg(l.years.size()));
            break;
        }
    }
}

void ledgerPrimaryKey(State& state)
{
    const Env& e = env();
    Workstation w(QStringLiteral("bench-ledger-pk"));
    for (auto _ : state) {
        db::Query q = db::exec(w.dm->db(),
                               QStringLiteral("SELECT id, ano, mes, valor, agrupador FROM FINANCEIRO WHERE id = ?"),
                               {e.ledgerRowId});
        if (!q.next()) {
            fail(state, QStringLiteral("no dues row %1").arg(e.ledgerRowId));
            break;
        }
        benchmark::DoNotOptimize(q.value(3));
    }
}

// --- audit write ------------------------------------------------------------------------

void auditWrite(State& state, const QString& connection, const QString& database)
{
    const Env& e = env();
    QSqlDatabase db = adminDb(connection, database);
    for (auto _ : state)
        gravaLog(db, e.code, e.userId, QStringLiteral("Imprimiu"), QStringLiteral("Relatórios"),
                 QStringLiteral("Relação de sócios"));
}

void auditBig(State& state)
{
    auditWrite(state, QStringLiteral("bench-log-big"), QString());
}

void auditSmall(State& state)
{
    auditWrite(state, QStringLiteral("bench-log-small"), QString::fromLatin1(kSmallLogSchema));
}

// --- login to main window ready ----------------------------------------------------------------

QMap<QString, double> stepTotals;
QStringList stepOrder;
int loginRuns = 0;

class Steps {
public:
    Steps() { t_.start(); }
    void mark(const QString& step)
    {
        const double ms = double(t_.nsecsElapsed()) / 1e6;
        if (!stepOrder.contains(step))
            stepOrder << step;
        stepTotals[step] += ms - last_;
        last_ = ms;
    }
    double seconds() const { return double(t_.nsecsElapsed()) / 1e9; }

private:
    QElapsedTimer t_;
    double last_ = 0;
};

// Values for every placeholder the catalogue uses; patterns match all.
QVariantMap datasetParams(const QString& code)
{
    return {{QStringLiteral("codStr"), code},      {QStringLiteral("idSocio"), 0},
            {QStringLiteral("socio"), QStringLiteral("%")}, {QStringLiteral("id"), 0},
            {QStringLiteral("modulo"), QStringLiteral("%")}, {QStringLiteral("nome"), QStringLiteral("%")},
            {QStringLiteral("apelido"), QStringLiteral("%")}, {QStringLiteral("data"), QStringLiteral("%")},
            {QStringLiteral("valor"), QStringLiteral("%")}, {QStringLiteral("Status"), 0},
            {QStringLiteral("tipo"), 0},                  {QStringLiteral("tipo2"), QStringLiteral("S")}};
}

// The audit log is read a page at a time by its viewer and the last two
// are opened on demand: none of them is part of the start.
bool openedAtStart(const QString& name)
{
    static const QStringList later{QStringLiteral("qryLog"), QStringLiteral("relLog"), QStringLiteral("qryAnexos"),
                                   QStringLiteral("rpFinanceiro")};
    return !later.contains(name);
}

void login(State& state)
{
    const Env& e = env();
    const QVariantMap params = datasetParams(e.code);
    for (auto _ : state) {
        ScriptedDialogs dialogs;
        auto refresh = std::make_unique<dues::BackgroundRefresh>();
        {
            TDM dm(e.install, dialogs, QStringLiteral("bench-login"));
            Steps steps;
            dm.start();
            Login login(dm, dialogs);
            const LoginPreparation prep = login.prepare();
            if (!prep.proceed) {
                fail(state, QStringLiteral("the login window would not open"));
                break;
            }
            int index = -1;
            for (int i = 0; i < prep.unions.size(); ++i)
                if (prep.unions[i].codStr() == e.code)
                    index = i;
            steps.mark(QStringLiteral("connect, version, union list"));
            const std::optional<QString> refused = login.enter({index, e.userName, e.userPassword, QString()});
            if (refused) {
                fail(state, QStringLiteral("login refused: ") + *refused);
                break;
            }
            steps.mark(QStringLiteral("login (user, settings, audit)"));

            // The standing datasets, every row fetched as a grid would.
            std::vector<members::MemberList> lists;
            for (const db::DatasetDef& def : db::sharedDatasets()) {
                if (!openedAtStart(def.name))
                    continue;
                if (kLists.contains(def.name)) {
                    lists.push_back(members::MemberList::load(dm.db(), def.name, e.code));
                    steps.mark(QStringLiteral("member list ") + def.name);
                    continue;
                }
                db::Query q = db::openDataset(dm.db(), def, params);
                const int columns = q.raw().record().count();
                while (q.next())
                    for (int i = 0; i < columns; ++i)
                        benchmark::DoNotOptimize(q.value(i));
                steps.mark(QStringLiteral("dataset ") + def.name);
            }

            // The main window's first show.
            const Session& s = dm.session;
            db::scalar(dm.db(), QStringLiteral("SELECT COUNT(*) FROM DADOS WHERE cod = ? AND status = 'A'"), {s.codStr});
            db::inTransaction(dm.db(), [&] { caixa::fillUpTo(dm.db(), s.codStr, QDate::currentDate()); });
            caixa::balanceOn(dm.db(), s.codStr, QDate::currentDate());
            recordLogin(dm.db(), s);
            db::Query towns = db::exec(dm.db(), QStringLiteral("SELECT DISTINCT UPPER(Munnome) m FROM COMUM.dbasico "
                                                               "WHERE Munnome <> '' ORDER BY m"));
            while (towns.next())
                benchmark::DoNotOptimize(towns.value(0));
            QSqlDatabase main = dm.db();
            db::ConnParams p = e.install.connParams();
            p.host = main.hostName();
            p.port = main.port();
            p.database = main.databaseName();
            refresh->start(p, s.codStr, dm.config.value(QStringLiteral("meses")).toInt());
            steps.mark(QStringLiteral("first show (count, till, login record, towns)"));
            state.SetIterationTime(steps.seconds());

            // Not part of "ready": the refresh runs behind the open window.
            refresh->wait();
            steps.mark(QStringLiteral("(after ready) background standing refresh"));
            if (!refresh->succeeded()) {
                fail(state, QStringLiteral("the background refresh failed"));
                break;
            }
        }
        ++loginRuns;
    }
}

}  // namespace

void registerFigures(int rounds)
{
    const Env& e = env();
    // Each round measures every figure right after its reference, so a
    // burst of load elsewhere on the machine touches both alike.
    const int r = std::max(1, rounds);
    auto per = [&](int full, int smoke) { return std::max(1, e.n(full, smoke) / r); };
    for (int round = 1; round <= r; ++round) {
        auto reg = [&](const char* name, void (*fn)(State&), int iterations) {
            return benchmark::RegisterBenchmark((std::string(name) + "@" + std::to_string(round)).c_str(), fn)
                ->Iterations(iterations)
                ->Unit(benchmark::kMillisecond)
                ->UseRealTime();
        };
        reg("payment/logic", paymentLogic, per(300, 5));
        reg("payment/minimal", paymentMinimal, per(300, 5));
        reg("standing/set", standingSetBased, per(15, 1));
        reg("standing/loop", standingPerMember, 1);
        reg("lists/logic", listsLogic, per(30, 2));
        reg("lists/select", listsPlainSelect, per(30, 2));
        reg("ledger/logic", ledgerLogic, per(1500, 20));
        reg("ledger/pk", ledgerPrimaryKey, per(1500, 20));
        reg("audit/big", auditBig, per(600, 10));
        reg("audit/small", auditSmall, per(600, 10));
        benchmark::RegisterBenchmark((std::string("login/ready@") + std::to_string(round)).c_str(), login)
            ->Iterations(per(6, 1))
            ->Unit(benchmark::kMillisecond)
            ->UseManualTime();
    }
}

QVector<std::pair<QString, double>> loginSteps()
{
    QVector<std::pair<QString, double>> out;
    for (const QString& s : stepOrder)
        out.push_back({s, loginRuns ? stepTotals.value(s) / loginRuns : 0.0});
    return out;
}

}  // namespace qv::bench
