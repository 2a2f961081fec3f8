/*
 * Defines the benchmark figures, mostly in pairs: the application's own code for an operation
 * beside a reference that does the same work more directly (minimal SQL, one plain SELECT, a
 * per-member loop, the earlier login design). Each figure reads the Env that prepare filled and
 * usually opens a Workstation, a TDM logged in as the run's user of the measured union. Many
 * figures wrap their loop in a LinkMeter, which reports relay traffic per iteration.
 * registerFigures adds every pair once per round with its iteration count. File-level counters
 * keep payment years unique across figures, and the login step totals are read back by loginSteps
 * after the runs.
 */
#include "figures.h"

#include <QApplication>
#include <QComboBox>
#include <QDate>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QMap>
#include <QSqlError>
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
#include "cashbook/fluxo.h"
#include "cashbook/historico.h"
#include "cashbook/recibos.h"
#include "db/database.h"
#include "db/datasets.h"
#include "db/dates.h"
#include "dues/arrears.h"
#include "dues/backgroundrefresh.h"
#include "dues/batch.h"
#include "dues/dues.h"
#include "dues/standing.h"
#include "members/generallist.h"
#include "members/memberlist.h"
#include "members/member.h"
#include "members/standing.h"
#include "people/people.h"
#include "ui/picklist.h"
#include "ui/tflogin.h"
#include "ui/tfprincipal.h"

namespace qv::bench {

namespace {

using benchmark::State;

// The main connection of a workstation of the measured union, logged in
// as the run's user without going through the login.
struct Workstation {
    ScriptedDialogs dialogs;
    // Owned by the Workstation, so the connection lives as long as the figure function that made
    // it.
    std::unique_ptr<TDM> dm;

    // Uses the run's installation settings; listsUncompressed passes an altered copy through the
    // other constructor.
    explicit Workstation(const QString& connection) : Workstation(connection, env().install) {}
    Workstation(const QString& connection, const InstallationSettings& install)
    {
        const Env& e = env();
        dm = std::make_unique<TDM>(install, dialogs, connection);
        // The session fields are set by hand in place of a login, and reloadConfig is called only
        // after the session names the union and the user.
        dm->open();
        dm->session.codStr = e.code;
        dm->session.usa = e.userId;
        dm->session.nomeUsr = e.userName;
        dm->session.master = true;
        dm->reloadConfig();
    }
};

// Round trips and bytes through the link relay while a figure's loop runs,
// reported per iteration beside its time.
class LinkMeter {
public:
    explicit LinkMeter(State& state) : state_(state), start_(now()) {}
    // Adds "rt" and "bytes" counters. kAvgIterations divides the totals by the iteration count, so
    // they read as traffic per iteration.
    ~LinkMeter()
    {
        // No counters are added without a relay, or when the figure was skipped before its first
        // iteration.
        if (!env().relay || state_.iterations() == 0)
            return;
        // The counters at construction are subtracted from the current ones. The setup done before
        // the meter is made, such as opening the Workstation, is left out.
        const LinkCounters d = now() - start_;
        state_.counters["rt"] = benchmark::Counter(double(d.roundTrips), benchmark::Counter::kAvgIterations);
        state_.counters["bytes"] = benchmark::Counter(double(d.bytes()), benchmark::Counter::kAvgIterations);
    }
    // Zero counters when there is no relay, so every difference is zero too.
    static LinkCounters now() { return env().relay ? env().relay->counters() : LinkCounters{}; }

private:
    State& state_;
    LinkCounters start_;
};

// Marks the figure as failed with the message, and Google Benchmark reports the message for it.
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
    LinkMeter meter(state);
    for (auto _ : state) {
        // k selects member k mod size and year payYearBase + k / size: with 2,000 members, k =
        // 2,005 pays member 5 for year payYearBase + 1. Both payment figures take k from the same
        // counter, so neither pays a pair the other already paid.
        const int k = nextPayment++;
        dues::PaymentInput in;
        in.idSocio = e.payMembers[k % e.payMembers.size()];
        in.ano = e.payYearBase + k / int(e.payMembers.size());
        // Three months at 30.00 each, so the total is 9,000 cents, 90.00.
        in.months = {1, 2, 3};
        in.monthly = Money::fromCents(3000);
        in.total = Money::fromCents(9000);
        in.date = today;
        const dues::Outcome o = dues::registerPayment(*w.dm, in);
        // The first refusal ends the loop and the figure is reported as failed.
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
    // The log time is taken once before the loop, so every iteration logs the same time.
    const QVariant now = dates::toSql(QDateTime::currentDateTime());
    int member = 0, ano = 0;
    // Held in an optional so the meter can be ended before the check below, whose query is then
    // left out of the traffic.
    std::optional<LinkMeter> meter(std::in_place, state);
    for (auto _ : state) {
        const int k = nextPayment++;
        member = e.payMembers[k % e.payMembers.size()];
        ano = e.payYearBase + k / int(e.payMembers.size());
        // The five statements of one payment commit together.
        db::Transaction tx(db);
        // The counter rises by one and LAST_INSERT_ID keeps the new value, so the rows' agrupador,
        // LAST_INSERT_ID() − 1, is the value before this payment: a counter of 41 becomes 42 and
        // the rows get 41.
        db::exec(db, QStringLiteral("UPDATE Config SET recibo = LAST_INSERT_ID(recibo + 1) WHERE codstr = ?"), {e.code});
        // Adds 90.00 to the union's till rows dated today or later.
        db::exec(db, QStringLiteral("UPDATE vCaixa SET caixa = caixa + ? WHERE codstr = ? AND data >= ?"),
                 {QStringLiteral("90.00"), e.code, today});
        // LAST_INSERT_ID() inside the statement is still the counter's.
        QVariantList v;
        // Seven values per row for the row's seven placeholders, for months 1, 2 and 3.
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
        // Sets inadimplente to 1 on the paid member.
        db::exec(db, QStringLiteral("UPDATE DADOS SET inadimplente = 1 WHERE id = ?"), {member});
        tx.commit();
    }
    meter.reset();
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

// --- dues for 1,000 members at once -----------------------------------------------

// Each iteration of the batch figure and of its reference pays three months
// of a year nobody has paid yet for the same 1,000 members.
int nextBatchYear = 0;
// The number of members the batch figures pay per iteration.
constexpr int kBatchMembers = 1000;

// The first 1,000 payment members, or all of them when the union has fewer.
QVector<int> batchMembers()
{
    const Env& e = env();
    return e.payMembers.mid(0, std::min<int>(kBatchMembers, int(e.payMembers.size())));
}

// Each call returns a new year, payYearBase + 200 first, then + 201 and so on. nextBatchYear is
// shared by batchLogic and batchSingles, so each iteration of either figure pays a year of its
// own.
int batchYear()
{
    // Far from the single payments' years.
    return env().payYearBase + 200 + nextBatchYear++;
}

void batchLogic(State& state)
{
    Workstation w(QStringLiteral("bench-batch"));
    const QVector<int> ids = batchMembers();
    LinkMeter meter(state);
    for (auto _ : state) {
        dues::BatchChoice c;
        c.ids = ids;
        const int ano = batchYear();
        // Months as (year, month) pairs: the first three months of this iteration's year.
        c.months = {{ano, 1}, {ano, 2}, {ano, 3}};
        dues::BatchInput in;
        // The batch lines are loaded inside the loop, so reading them is part of each iteration's
        // time.
        in.lines = dues::loadBatch(*w.dm, c);
        in.date = QDate::currentDate();
        in.copies = 1;
        QString why;
        // Passes only when every member's line ends Paid; a shortfall is reported with why and the
        // first 200 characters of the summary.
        const dues::BatchResult r = dues::runBatch(*w.dm, in, {}, &why);
        if (r.count(dues::BatchItem::State::Paid) != ids.size()) {
            fail(state, QStringLiteral("batch did not pay every member: ") + why + r.summary().left(200));
            break;
        }
    }
    // Set after the loop, as the number of members one timed iteration covers.
    state.counters["members"] = double(ids.size());
}

// The same payments one by one, as the dues tab makes them.
void batchSingles(State& state)
{
    Workstation w(QStringLiteral("bench-batch-single"));
    const QVector<int> ids = batchMembers();
    const QDate today = QDate::currentDate();
    LinkMeter meter(state);
    for (auto _ : state) {
        // One year for all members of an iteration, as batchLogic uses.
        const int ano = batchYear();
        for (int id : ids) {
            dues::PaymentInput in;
            in.idSocio = id;
            in.ano = ano;
            in.months = {1, 2, 3};
            in.monthly = Money::fromCents(3000);
            in.total = Money::fromCents(9000);
            in.date = today;
            const dues::Outcome o = dues::registerPayment(*w.dm, in);
            // return leaves both loops at the first refusal.
            if (!o.ok) {
                fail(state, QStringLiteral("payment refused: ") + o.message);
                return;
            }
        }
    }
}

// --- arrears list of the whole union --------------------------------------------------

void arrearsLogic(State& state)
{
    Workstation w(QStringLiteral("bench-arrears"));
    dues::ArrearsFilter f;
    // Every member owing at least one month.
    f.minMonths = 1;
    LinkMeter meter(state);
    for (auto _ : state) {
        const QVector<dues::ArrearsRow> rows = dues::loadArrears(*w.dm, f);
        // DoNotOptimize keeps the loaded result from being dropped as unused.
        benchmark::DoNotOptimize(rows.size());
    }
}

// The same members and columns in one plain SELECT, without the months owed.
void arrearsPlainSelect(State& state)
{
    const Env& e = env();
    Workstation w(QStringLiteral("bench-arrears-select"));
    // Ten columns, read below by index 0 to 9; a change to this list needs the loop bound changed
    // with it.
    const QString sql = QStringLiteral("SELECT D.id, D.nome, D.matricula, D.cpf, D.endereco, D.localidade, D.cidade, "
                                       "D.fone, D.tipoSocio, D.perdesc FROM DADOS D WHERE D.cod = ? AND D.status = 'A' "
                                       "ORDER BY D.nome, D.id");
    LinkMeter meter(state);
    for (auto _ : state) {
        // Each row's values are copied into memory, so the reference pays for holding the rows, as
        // the logic does.
        db::Query q = db::exec(w.dm->db(), sql, {e.code});
        QVector<QVariantList> rows;
        while (q.next()) {
            QVariantList r;
            for (int i = 0; i < 10; ++i)
                r << q.value(i);
            rows << std::move(r);
        }
        benchmark::DoNotOptimize(rows.size());
    }
}

// --- cash exit receipt of three items -------------------------------------------

// The exit chart's shared accounts the receipt books to.
constexpr int kReceiptAccounts[3] = {10, 11, 14};

void receiptLogic(State& state)
{
    const Env& e = env();
    Workstation w(QStringLiteral("bench-receipt"));
    LinkMeter meter(state);
    for (auto _ : state) {
        recibos::ReceiptInput in;
        in.lado = printing::ReceiptSide::Saida;
        in.data = QDate::currentDate();
        in.contraparte = recibos::Contraparte::Socio;
        // Always the first payment member, so the receipts of every iteration name the same
        // member.
        in.idNome = e.payMembers.front();
        in.forma = recibos::Forma::Dinheiro;
        // Item i gets quantity 1 + i, value 10.00 + 0.50 × i and account kReceiptAccounts[i]: the
        // third item is 3 × 11.00 on account 14.
        for (int i = 0; i < 3; ++i) {
            recibos::Item it;
            it.quantidade = 1 + i;
            it.valor = Money::fromCents(1000 + 50 * i);
            it.idRubrica = kReceiptAccounts[i];
            in.itens << it;
        }
        // A refusal ends the loop and the figure is reported as failed with the application's
        // message.
        const recibos::Outcome o = recibos::salvar(*w.dm, in);
        if (!o.ok) {
            fail(state, QStringLiteral("receipt refused: ") + o.message);
            break;
        }
    }
}

void receiptMinimal(State& state)
{
    const Env& e = env();
    Workstation w(QStringLiteral("bench-receipt-min"));
    QSqlDatabase db = w.dm->db();
    const QVariant today = dates::toSql(QDate::currentDate());
    const QVariant now = dates::toSql(QDateTime::currentDateTime());
    const int member = e.payMembers.front();
    LinkMeter meter(state);
    for (auto _ : state) {
        db::Transaction tx(db);
        // Takes 62.00 off the union's till rows dated today or later.
        db::exec(db, QStringLiteral("UPDATE vCaixa SET caixa = caixa - ? WHERE codstr = ? AND data >= ?"),
                 {QStringLiteral("62.00"), e.code, today});
        // incRecS is called on the server with the union code as a number; its result is the
        // receipt number stored and logged below.
        const int numero = db::scalar(db, QStringLiteral("SELECT incRecS(?) recibo"), {e.code.toInt()}).toInt();
        const qint64 id = db::insert(db,
                                     QStringLiteral("INSERT INTO Recibos (status, codStr, tipo, nRecibo, nome, idNome, "
                                                    "pagamento, data, valor, idPagamento) "
                                                    "VALUES (0, ?, 'S', ?, 'S', ?, 'D', ?, 62.00, 0)"),
                                     {e.code, numero, member, today});
        // The three items of the logic figure in one statement, each tied to the new receipt's id.
        db::exec(db,
                 QStringLiteral("INSERT INTO Produtos (idRec, quantidade, valor, idRubrica) VALUES "
                                "(?, 1, 10.00, 10), (?, 2, 10.50, 11), (?, 3, 11.00, 14)"),
                 {id, id, id});
        // The log detail carries the receipt number.
        db::exec(db,
                 QStringLiteral("INSERT INTO Log (codstr, user, time, acao, modulo, dados) VALUES (?, ?, ?, ?, ?, ?)"),
                 {e.code, e.userId, now, QStringLiteral("Cadastrou"), QStringLiteral("Recibos"),
                  QStringLiteral("Recibo Saída: ") + QString::number(numero)});
        tx.commit();
    }
}

// --- receipt history: opened and a number located, big and small --------------

// The exit history as the screen opens it: its first page, then a number
// typed into "Localizar" that lies deep in the list.
void historyOpen(State& state, const QString& code, int size)
{
    // The connection name carries the union code, so the big and small figures keep separate
    // connections.
    Workstation w(QStringLiteral("bench-history-") + code);
    // A copy of the session with the union changed, so the small union's history is read while the
    // Workstation's own session stays on the measured union.
    Session s = w.dm->session;
    s.codStr = code;
    QSqlDatabase db = w.dm->db();
    // Typed as the grid shows it, padded to six digits.
    const QString deep = QStringLiteral("%1").arg(size / 3, 6, 10, QLatin1Char('0'));
    LinkMeter meter(state);
    for (auto _ : state) {
        // A new Historico each iteration, so every open starts without rows already fetched.
        recibos::Historico h(printing::ReceiptSide::Saida, recibos::Pagina::Ativos);
        h.open(db, s);
        // The open must leave more than the first page to fetch and have a first row, and the
        // locate must find the number.
        if (!h.canFetchMore() || !h.at(0) || h.locate(db, s, deep) < 0) {
            fail(state, QStringLiteral("the history of %1 did not open or locate %2").arg(code, deep));
            break;
        }
    }
}

void historyBig(State& state)
{
    historyOpen(state, env().code, kBigHistory);
}

void historySmall(State& state)
{
    // With a single union there is no second history; the figure reports that instead of timing.
    if (env().historySmallCode.isEmpty()) {
        fail(state, QStringLiteral("the federation has a single union"));
        return;
    }
    historyOpen(state, env().historySmallCode, kSmallHistory);
}

// --- the receipts' member pick list ----------------------------------------------

// The list the counterpart field drops when a member is to be picked:
// read and filled into the combo box.
void pickListMembers(State& state)
{
    Workstation w(QStringLiteral("bench-picklist"));
    // The list is made for the widget name "cbNome" on the Workstation's TDM.
    ui::CounterpartList list(QStringLiteral("cbNome"), *w.dm);
    list.setKind(people::Kind::Socio);
    LinkMeter meter(state);
    for (auto _ : state) {
        // The list must hold at least every active member; fewer means it did not fill.
        if (!list.refill() || list.count() < env().activeMembers) {
            fail(state, QStringLiteral("the member pick list did not fill"));
            break;
        }
    }
}

void pickListSelect(State& state)
{
    const Env& e = env();
    Workstation w(QStringLiteral("bench-picklist-select"));
    QSqlDatabase db = w.dm->db();
    LinkMeter meter(state);
    for (auto _ : state) {
        QVector<std::pair<int, QString>> rows;
        // The same rows by hand: id and name of the active members ordered by name.
        db::Query q = db::exec(db, QStringLiteral("SELECT id, nome FROM DADOS WHERE cod = ? AND status = 'A' ORDER BY nome"),
                               {e.code});
        while (q.next())
            rows.push_back({q.value(0).toInt(), q.value(1).toString()});
        benchmark::DoNotOptimize(rows);
    }
}

// --- union-wide good-standing refresh --------------------------------------------

void standingSetBased(State& state)
{
    const Env& e = env();
    Workstation w(QStringLiteral("bench-standing"));
    LinkMeter meter(state);
    // One call per iteration refreshes every active member of the union with its grace months.
    for (auto _ : state)
        dues::refreshActiveMembers(w.dm->db(), e.code, e.meses);
}

void standingPerMember(State& state)
{
    const Env& e = env();
    // No link counters are taken for this figure; it reports its own time through
    // SetIterationTime.
    Workstation w(QStringLiteral("bench-standing-loop"));
    QSqlDatabase db = w.dm->db();
    for (auto _ : state) {
        QElapsedTimer t;
        // The timer covers reading the ids and the loop, measured separately so only the loop is
        // scaled.
        t.start();
        QVector<int> ids;
        db::Query q = db::exec(db, QStringLiteral("SELECT id FROM DADOS WHERE cod = ? AND status = 'A'"), {e.code});
        while (q.next())
            ids << q.value(0).toInt();
        const qint64 idsRead = t.nsecsElapsed();
        // On a slow link the whole loop would take hours: a sample of
        // members is timed and the time scaled to all of them.
        const int all = int(ids.size());
        // Cut only when a sample is set and the union has more active members than the sample.
        if (e.loopSample > 0 && ids.size() > e.loopSample)
            ids.resize(e.loopSample);
        // One transaction for the whole loop: the reference pays one
        // commit, as the set-based refresh does.
        db::inTransaction(db, [&] {
            // One standing refresh per member, each a call of its own.
            for (int id : ids)
                members::refreshStanding(db, e.code, id, e.meses);
        });
        // The one read of the ids is not scaled, only the loop.
        const double scale = ids.isEmpty() ? 1.0 : double(all) / double(ids.size());
        const double loop = double(t.nsecsElapsed() - idsRead) / 1e9;
        // The reported time is the id read plus the scaled loop, in seconds.
        state.SetIterationTime(double(idsRead) / 1e9 + loop * scale);
    }
}

// --- the general member list with every field ----------------------------------------

// Every field ticked: the activities joined (a line per activity) and each
// member's latest live month looked up.
void generalListLogic(State& state)
{
    const Env& e = env();
    Workstation w(QStringLiteral("bench-general"));
    members::ListOptions o;
    // Every field from 0 to kListFields − 1 is ticked, so the list is as wide as it gets.
    for (int f = 0; f < members::kListFields; ++f)
        o.tick(members::ListField(f));
    LinkMeter meter(state);
    for (auto _ : state) {
        // Loaded with the Workstation's session and the union's grace months.
        const QList<members::ListRow> rows = members::loadGeneralList(w.dm->db(), w.dm->session, e.meses, o);
        benchmark::DoNotOptimize(rows.size());
    }
}

// The same lines and member columns in one plain SELECT, without the last
// month paid: what reading the rows costs at the least.
void generalListPlainSelect(State& state)
{
    const Env& e = env();
    Workstation w(QStringLiteral("bench-general-select"));
    // Eleven columns read back by index below. The LEFT JOIN gives a member one line per activity,
    // and a member with none one line with a null activity.
    const QString sql = QStringLiteral(
        "SELECT D.nome, D.matricula, D.cpf, D.endereco, D.localidade, D.fone, D.nascimento, D.associacao, D.email, "
        "D.sexo, At.Atividade FROM DADOS D LEFT JOIN Atividades At ON At.id_Socio = D.id "
        "WHERE D.cod = ? AND D.status = 'A' ORDER BY D.nome");
    LinkMeter meter(state);
    for (auto _ : state) {
        db::Query q = db::exec(w.dm->db(), sql, {e.code});
        QVector<QVariantList> rows;
        while (q.next()) {
            QVariantList r;
            for (int i = 0; i < 11; ++i)
                r << q.value(i);
            rows << std::move(r);
        }
        benchmark::DoNotOptimize(rows.size());
    }
}

// --- the three member lists and a locate in each -----------------------------------

const QStringList kLists{QStringLiteral("qryConsulta"), QStringLiteral("qryConsulta2"), QStringLiteral("qryConsulta3")};

void readLists(State& state, Workstation& w)
{
    const Env& e = env();
    LinkMeter meter(state);
    for (auto _ : state) {
        int found = 0;
        // The three tabs' search blocks share one read of the union's
        // members (all columns of the three lists); each tab then locates.
        const members::MemberList l =
            members::MemberList::load(w.dm->db(), QStringLiteral("qryConsultaSocios"), e.code);
        // kLists gives only the number of tabs, three, so each iteration makes nine locates and
        // found counts the hits, at most nine.
        for (int tab = 0; tab < kLists.size(); ++tab) {
            found += l.locate(members::SearchKey::Nome, QStringLiteral("MARIA")) >= 0;
            found += l.locate(members::SearchKey::Cpf, QStringLiteral("12")) >= 0;
            found += l.locate(members::SearchKey::Matricula, QStringLiteral("15")) >= 0;
        }
        // Both the list size and the hit count are kept from being optimised away.
        benchmark::DoNotOptimize(l.size());
        benchmark::DoNotOptimize(found);
    }
}

void listsLogic(State& state)
{
    // The installation's own settings, compression as configured.
    Workstation w(QStringLiteral("bench-lists"));
    readLists(state, w);
}

// The same rows with the link's compression off: the reference of the
// bytes the list costs.
void listsUncompressed(State& state)
{
    InstallationSettings plain = env().install;
    // Only the compression setting differs from listsLogic, so comparing the two bytes counters
    // shows what compression saves. The figure is registered only when a relay is configured.
    plain.dbCompression = db::Compression::Off;
    Workstation w(QStringLiteral("bench-lists-plain"), plain);
    readLists(state, w);
}

void listsPlainSelect(State& state)
{
    const Env& e = env();
    Workstation w(QStringLiteral("bench-lists-select"));
    // The shared list's own statement, its rows copied out as they come.
    const db::DatasetDef* shared = db::dataset(QStringLiteral("qryConsultaSocios"));
    if (!shared) {
        fail(state, QStringLiteral("no qryConsultaSocios"));
        return;
    }
    const db::DatasetDef& all = *shared;
    LinkMeter meter(state);
    for (auto _ : state) {
        // The union code is bound to the dataset's codstr placeholder by name.
        db::Query q = db::openDataset(w.dm->db(), all, {{QStringLiteral("codstr"), e.code}});
        // The column count is read from the result itself, so the copy follows whatever the
        // catalogue's statement selects.
        const int columns = q.raw().record().count();
        QVector<QVariantList> rows;
        // Reserved only when the result reports a positive row count.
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
    LinkMeter meter(state);
    for (auto _ : state) {
        const dues::Ledger l = dues::loadLedger(*w.dm, e.ledgerMember);
        // The member's dues span ten years, so fewer than ten years in the ledger means they were
        // not loaded.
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
    LinkMeter meter(state);
    for (auto _ : state) {
        // The cheapest read of the same table: one row by its key, the 61st month prepared.
        db::Query q = db::exec(w.dm->db(),
                               QStringLiteral("SELECT id, ano, mes, valor, agrupador FROM FINANCEIRO WHERE id = ?"),
                               {e.ledgerRowId});
        if (!q.next()) {
            fail(state, QStringLiteral("no dues row %1").arg(e.ledgerRowId));
            break;
        }
        // Column 3 is the row's valor.
        benchmark::DoNotOptimize(q.value(3));
    }
}

// A member chosen in a search block: his record on the members tab and his
// ledger on the dues tab.
void memberChosen(State& state)
{
    const Env& e = env();
    Workstation w(QStringLiteral("bench-chosen"));
    LinkMeter meter(state);
    for (auto _ : state) {
        // Both loads in every iteration, the record first and then the ledger.
        const members::LoadResult r = members::loadMember(w.dm->db(), w.dm->session, e.ledgerMember);
        const dues::Ledger l = dues::loadLedger(*w.dm, e.ledgerMember);
        if (!r.ok || l.years.size() < 10) {
            fail(state, QStringLiteral("member %1 not shown: %2").arg(e.ledgerMember).arg(r.message));
            break;
        }
    }
}

// --- audit write ------------------------------------------------------------------------

void auditWrite(State& state, const QString& connection, const QString& database)
{
    const Env& e = env();
    // The admin connection, on the default schema or on the schema named by database. Each figure
    // passes its own connection name, so they never share a connection.
    QSqlDatabase db = adminDb(connection, database);
    // Each write is one gravaLog call, with no transaction opened here.
    for (auto _ : state)
        gravaLog(db, e.code, e.userId, QStringLiteral("Imprimiu"), QStringLiteral("Relatórios"),
                 QStringLiteral("Relação de sócios"));
}

// One audit entry as an operation writes it: in a transaction of its own,
// committed. The chained write against the statement it replaced, on the
// same table.
void auditChained(State& state)
{
    const Env& e = env();
    // Its own connection name, kept apart from the other audit figures.
    QSqlDatabase db = adminDb(QStringLiteral("bench-log-chain"), QString());
    for (auto _ : state)
        db::inTransaction(db, [&] {
            gravaLog(db, e.code, e.userId, QStringLiteral("Imprimiu"), QStringLiteral("Relatórios"),
                     QStringLiteral("Relação de sócios"));
        });
}

void auditUnchained(State& state)
{
    const Env& e = env();
    QSqlDatabase db = adminDb(QStringLiteral("bench-log-plain"), QString());
    // Rows of a code no union has: the measured union's chain stays whole.
    for (auto _ : state)
        db::inTransaction(db, [&] {
            // A single plain INSERT with the current time, in place of gravaLog's write.
            db::exec(db,
                     QStringLiteral("INSERT INTO Log (codstr, user, time, acao, modulo, dados) VALUES (?, ?, ?, ?, ?, ?)"),
                     {QStringLiteral("0000"), e.userId, dates::toSql(QDateTime::currentDateTime()),
                      QStringLiteral("Imprimiu"), QStringLiteral("Relatórios"), QStringLiteral("Relação de sócios")});
        });
}

void auditBig(State& state)
{
    // The main schema's audit table, with the rows of the whole federation.
    auditWrite(state, QStringLiteral("bench-log-big"), QString());
}

void auditSmall(State& state)
{
    // The same gravaLog call on the reference schema, whose Log holds the copied 1,000 rows, so
    // only the table's size differs between the two.
    auditWrite(state, QStringLiteral("bench-log-small"), QString::fromLatin1(kSmallLogSchema));
}

// --- login to main window ready ----------------------------------------------------------------

// Values for every placeholder the catalogue uses; patterns match all.
QVariantMap datasetParams(const QString& code)
{
    // Ids and status set to 0, text placeholders set to "%" so that a LIKE on them matches every
    // row; tipo2 is "S".
    return {{QStringLiteral("codStr"), code},      {QStringLiteral("idSocio"), 0},
            {QStringLiteral("socio"), QStringLiteral("%")}, {QStringLiteral("id"), 0},
            {QStringLiteral("modulo"), QStringLiteral("%")}, {QStringLiteral("nome"), QStringLiteral("%")},
            {QStringLiteral("apelido"), QStringLiteral("%")}, {QStringLiteral("data"), QStringLiteral("%")},
            {QStringLiteral("valor"), QStringLiteral("%")}, {QStringLiteral("Status"), 0},
            {QStringLiteral("tipo"), 0},                  {QStringLiteral("tipo2"), QStringLiteral("S")}};
}

// The earlier design's start: every standing dataset opened after the
// login (the audit log and the two on-demand ones aside).
bool openedAtStart(const QString& name)
{
    // These four names are left out; every other dataset counts as opened at start.
    static const QStringList later{QStringLiteral("qryLog"), QStringLiteral("relLog"), QStringLiteral("qryAnexos"),
                                   QStringLiteral("rpFinanceiro")};
    return !later.contains(name);
}

// A dataset opened as the earlier design did: a server-side prepared
// statement per open (prepare, reset, execute), every row fetched.
void openPrepared(QSqlDatabase db, const db::DatasetDef& def, const QVariantMap& params)
{
    // Named placeholders become positional ones; names lists them in the order their values are
    // bound.
    const db::PositionalSql p = db::toPositional(def.sql);
    QSqlQuery q(db);
    q.setForwardOnly(true);
    // HighPrecision makes the Qt driver return numeric values as text instead of converting them
    // to double.
    q.setNumericalPrecisionPolicy(QSql::HighPrecision);
    // A failed prepare or execute throws DbError with the driver's message to the caller.
    if (!q.prepare(p.sql))
        throw db::DbError(-1, q.lastError().text());
    // Each name takes the value of a key equal to it when case is ignored. If several keys match,
    // the last in the map's order wins. A name with no key is bound as an invalid QVariant, which
    // Qt sends as NULL.
    for (const QString& n : p.names) {
        QVariant v;
        for (auto it = params.cbegin(); it != params.cend(); ++it)
            if (it.key().compare(n, Qt::CaseInsensitive) == 0)
                v = it.value();
        q.addBindValue(v);
    }
    if (!q.exec())
        throw db::DbError(-1, q.lastError().text());
    // Every value of every row is read, so all rows are fetched.
    const int columns = q.record().count();
    while (q.next())
        for (int i = 0; i < columns; ++i)
            benchmark::DoNotOptimize(q.value(i));
}

// The earlier design from "Entrar" to the main window ready: the login,
// then every standing dataset and the three member lists (each read on
// its own), then the first show. Reference of the login figure.
void loginBefore(State& state)
{
    const Env& e = env();
    const QVariantMap params = datasetParams(e.code);
    static const QStringList lists{QStringLiteral("qryConsulta"), QStringLiteral("qryConsulta2"),
                                   QStringLiteral("qryConsulta3")};
    LinkCounters total;
    for (auto _ : state) {
        ScriptedDialogs dialogs;
        // A new TDM each iteration, so every run starts on a fresh connection; start and the login
        // preparation run before the timer starts.
        TDM dm(e.install, dialogs, QStringLiteral("bench-login-before"));
        dm.start();
        Login login(dm, dialogs);
        const LoginPreparation prep = login.prepare();
        // index stays −1 when the measured union is not in the login's list.
        int index = -1;
        for (int i = 0; i < prep.unions.size(); ++i)
            if (prep.unions[i].codStr() == e.code)
                index = i;
        QElapsedTimer t;
        // The timer starts here, so only the work from "Entrar" on is timed.
        t.start();
        const LinkCounters c0 = LinkMeter::now();
        if (login.enter({index, e.userName, e.userPassword, QString()})) {
            fail(state, QStringLiteral("login refused"));
            break;
        }
        // Every standing dataset opened at start except the shared member list. The three member
        // lists are each loaded on their own, and the rest are opened with prepared statements.
        for (const db::DatasetDef& def : db::sharedDatasets()) {
            if (!openedAtStart(def.name) || def.name == QLatin1String("qryConsultaSocios"))
                continue;
            if (lists.contains(def.name))
                benchmark::DoNotOptimize(members::MemberList::load(dm.db(), def.name, e.code).size());
            else
                openPrepared(dm.db(), def, params);
        }
        const Session& s = dm.session;
        // After the datasets come the steps that follow the login here: the active count, the till
        // filled up to today inside a transaction, today's balance, the login record and the list
        // of town names.
        db::scalar(dm.db(), QStringLiteral("SELECT COUNT(*) FROM DADOS WHERE cod = ? AND status = 'A'"), {s.codStr});
        db::inTransaction(dm.db(), [&] { caixa::fillUpTo(dm.db(), s.codStr, QDate::currentDate()); });
        caixa::balanceOn(dm.db(), s.codStr, QDate::currentDate());
        recordLogin(dm.db(), s);
        db::Query towns = db::exec(dm.db(), QStringLiteral("SELECT DISTINCT UPPER(Munnome) m FROM COMUM.dbasico "
                                                           "WHERE Munnome <> '' ORDER BY m"));
        while (towns.next())
            benchmark::DoNotOptimize(towns.value(0));
        // Manual time, set before the link counters are read, so reading them is not timed.
        state.SetIterationTime(double(t.nsecsElapsed()) / 1e9);
        // Only the timed part's traffic is summed; after the loop it is averaged per iteration, as
        // LinkMeter does for the other figures.
        const LinkCounters d = LinkMeter::now() - c0;
        total.roundTrips += d.roundTrips;
        total.bytesUp += d.bytesUp;
        total.bytesDown += d.bytesDown;
    }
    if (env().relay && state.iterations()) {
        state.counters["rt"] = benchmark::Counter(double(total.roundTrips), benchmark::Counter::kAvgIterations);
        state.counters["bytes"] = benchmark::Counter(double(total.bytes()), benchmark::Counter::kAvgIterations);
    }
}

// Milliseconds per login step, summed over every loginReady iteration in every round.
QMap<QString, double> stepTotals;
// Step names in the order first met, for the report.
QStringList stepOrder;
// Completed loginReady iterations; loginSteps divides the totals by this count.
int loginRuns = 0;

// What the program does from "Entrar" to its main window ready: the login
// window's button, then the main window's first show (the window was made
// at start-up, before the login, as the program makes it). The background
// standing refresh it starts runs behind the open window and is not part
// of "ready".
void loginReady(State& state)
{
    const Env& e = env();
    LinkCounters total;
    for (auto _ : state) {
        ScriptedDialogs dialogs;
        TDM dm(e.install, dialogs, QStringLiteral("bench-login"));
        dm.start();
        // The main window is made before the login window.
        auto principal = std::make_unique<TfPrincipal>(dm, dialogs);
        auto window = std::make_unique<TfLogin>(dm, dialogs);
        // The widgets are found by object name; if any is missing the figure fails instead of
        // filling the wrong fields.
        auto* unions = window->findChild<QComboBox*>(QStringLiteral("listSindicatos"));
        auto* user = window->findChild<QLineEdit*>(QStringLiteral("edtUsuario"));
        auto* password = window->findChild<QLineEdit*>(QStringLiteral("edtSenha"));
        auto* entrar = window->findChild<QPushButton*>(QStringLiteral("btnEntrar"));
        if (!unions || !user || !password || !entrar) {
            fail(state, QStringLiteral("the login window has changed its fields"));
            break;
        }
        // The union is selected by the item whose data holds its code.
        unions->setCurrentIndex(unions->findData(e.code));
        user->setText(e.userName);
        password->setText(e.userPassword);
        bool shown = false;
        // The flag is captured by reference. principal is destroyed within the same iteration,
        // which removes this connection before the flag goes out of scope.
        QObject::connect(principal.get(), &TfPrincipal::firstShown, [&] { shown = true; });

        QElapsedTimer t;
        t.start();
        const LinkCounters c0 = LinkMeter::now();
        // click emits the button's signal synchronously, so loginMs covers the work of its
        // handlers and the dialog's result can be checked right after.
        entrar->click();
        const double loginMs = double(t.nsecsElapsed()) / 1e6;
        // Any result other than Accepted counts as a refusal; the messages collected by the
        // dialogs say why.
        if (window->result() != QDialog::Accepted) {
            fail(state, QStringLiteral("login refused: ") + dialogs.messages.join(QStringLiteral(" | ")));
            break;
        }
        principal->show();
        // Events are processed in slices of up to 10 ms until the main window reports its first
        // show.
        while (!shown)
            QApplication::processEvents(QEventLoop::AllEvents, 10);
        const double readyMs = double(t.nsecsElapsed()) / 1e6;
        // The iteration's time ends at ready; the closing below is not part of it.
        state.SetIterationTime(readyMs / 1000);
        const LinkCounters d = LinkMeter::now() - c0;
        total.roundTrips += d.roundTrips;
        total.bytesUp += d.bytesUp;
        total.bytesDown += d.bytesDown;
        // Any message raised during the main window's start fails the figure, after its time has
        // been set.
        if (!dialogs.messages.isEmpty()) {
            fail(state, QStringLiteral("the main window said: ") + dialogs.messages.join(QStringLiteral(" | ")));
            break;
        }
        // Per-step times: loginMs 400 and readyMs 1,100 add 400 to "Entrar" and 700 to the first
        // show.
        for (const auto& [step, ms] : {std::pair{QStringLiteral("\"Entrar\" (login window)"), loginMs},
                                      std::pair{QStringLiteral("main window first show"), readyMs - loginMs}}) {
            if (!stepOrder.contains(step))
                stepOrder << step;
            stepTotals[step] += ms;
        }
        // Closing waits for the background refresh.
        principal->close();
        principal.reset();
        // Close plus destruction, kept as a step of its own outside the figure's time.
        const double afterMs = double(t.nsecsElapsed()) / 1e6 - readyMs;
        const QString after = QStringLiteral("(after ready) background refresh and logout");
        if (!stepOrder.contains(after))
            stepOrder << after;
        stepTotals[after] += afterMs;
        // Counted only when the iteration got this far, so a failed iteration does not lower the
        // averages.
        ++loginRuns;
    }
    if (env().relay && state.iterations()) {
        state.counters["rt"] = benchmark::Counter(double(total.roundTrips), benchmark::Counter::kAvgIterations);
        state.counters["bytes"] = benchmark::Counter(double(total.bytes()), benchmark::Counter::kAvgIterations);
    }
}

// --- the cash flow of a year -------------------------------------------------------

fluxo::Periodo cashYear()
{
    // From the first to the last day of the prepared cash year, both included.
    fluxo::Periodo p;
    p.dia = QDate(env().cashYear, 1, 1);
    p.ate = QDate(env().cashYear, 12, 31);
    return p;
}

void fluxoSet(State& state)
{
    Workstation w(QStringLiteral("bench-fluxo"));
    LinkMeter meter(state);
    for (auto _ : state) {
        // The application's rebuild for the prepared year.
        const fluxo::Resultado r = fluxo::gerar(w.dm->db(), w.dm->session, cashYear());
        if (!r.ok) {
            fail(state, r.message);
            break;
        }
        // Set each iteration to the number of lines produced.
        state.counters["lines"] = double(r.linhas.size());
    }
}

// The rebuild as it was first described: each source read with its
// grouping done by the server, every line one INSERT and every bank side
// one or two look-ups of its cheque or account, then the lines read back
// and the balance written. One transaction for all of it, so the
// reference pays one commit, as the set-based rebuild does.
void fluxoLines(State& state)
{
    const Env& e = env();
    Workstation w(QStringLiteral("bench-fluxo-lines"));
    QSqlDatabase db = w.dm->db();
    const QString u = e.code;
    // Inclusive bounds, used below with >= and <=.
    const QString de = QStringLiteral("%1-01-01").arg(e.cashYear);
    const QString ate = QStringLiteral("%1-12-31").arg(e.cashYear);
    const QString period = QStringLiteral(" and data>=? and data<=? ");
    for (auto _ : state) {
        db::inTransaction(db, [&] {
            // Lines with the same id belong together: a document's lines and the bank side of its
            // group. Each new document or group moves id on.
            int id = 1;
            int ordem = 0;  // the table's key needs each line's place
            // One INSERT per line. A null value is written as "0", which happens for the bank
            // sides of receipts and bills, called with no value.
            auto line = [&](const QString& caixa, int es, const QVariant& data, const QVariant& rubrica,
                            const QVariant& doc, const QVariant& nome, const QVariant& valor) {
                db::exec(db,
                         QStringLiteral("insert into Fluxo set codStr=?, Caixa=?, ES=?, Data=?, ID=?, Rubrica=?, "
                                        "ChequeDoc=?, Nome=?, Valor=?, Ordem=?"),
                         {u, caixa, es, data, id, rubrica.toString(), doc.toString(), nome.toString(),
                          valor.isNull() ? QStringLiteral("0") : valor.toString(), ordem++});
            };
            // 'D' payments go to "Caixa", every other form to "Extra Caixa".
            auto box = [](const QString& pag) { return pag == QLatin1String("D") ? QStringLiteral("Caixa")
                                                                                  : QStringLiteral("Extra Caixa"); };
            // A cheque ('C') looks up its number and account, and any other form only its account;
            // either way one "Extra Caixa" line with ES 0 follows.
            auto bank = [&](const QString& pag, qint64 idPag, const QVariant& data, const QVariant& valor) {
                if (pag == QLatin1String("C")) {
                    db::Query c = db::exec(db,
                                           QStringLiteral("select numero, conta from Cheques C left join Contas A "
                                                          "on C.idConta=A.id where C.id=?"),
                                           {idPag});
                    c.next();
                    line(QStringLiteral("Extra Caixa"), 0, data, QStringLiteral("Conta: ") + c.value(1).toString(),
                         QStringLiteral("Cheque: ") + c.value(0).toString(), QString(), valor);
                } else {
                    db::Query c = db::exec(db, QStringLiteral("select conta from Contas where id=?"), {idPag});
                    c.next();
                    line(QStringLiteral("Extra Caixa"), 0, data, QStringLiteral("Conta: ") + c.value(0).toString(),
                         QStringLiteral("Transferência"), QString(), valor);
                }
            };
            // The union's lines are removed first, so each iteration rebuilds from nothing.
            db::exec(db, QStringLiteral("delete from Fluxo where codStr=?"), {u});
            // The counterpart's name is chosen by the receipt's kind: person, member or company.
            const QString names =
                QStringLiteral("CASE nome WHEN \"P\" THEN (select nome from Pessoas X where X.id=R.idNome) "
                               "WHEN \"S\" THEN (select nome from DADOS X where X.id=R.idNome) "
                               "WHEN \"E\" THEN (select nome from Empresas X where X.id=R.idNome) END extenso");
            // Exit receipts and advances: groups of one payment with their bank side.
            for (const char* tipos : {"'S'", "'Z'"}) {
                // Types S and Z are read one after the other, grouped per receipt, payment and
                // account, and ordered so that a payment's receipts come together.
                db::Query q = db::exec(
                    db,
                    QStringLiteral("select R.id, nRecibo, pagamento, idPagamento, data, R.valor, "
                                   "sum(P.valor*P.quantidade) sub, pai, descricao, ")
                        + names
                        + QStringLiteral(" from Recibos R left join Produtos P on R.id=P.idRec left join RubricaS S "
                                         "on P.idRubrica=S.id where R.codStr=? and pagamento<>\"A\" and R.status=0 "
                                         "and tipo=%1")
                              .arg(QLatin1String(tipos))
                        + period + QStringLiteral("group by R.id, R.pagamento, R.idPagamento, S.pai "
                                                  "order by R.pagamento, R.idPagamento, nrecibo"),
                    {u, de, ate});
                QString lastPag;
                qint64 lastId = -1;
                QVariant lastData;
                while (q.next()) {
                    const QString pag = q.value(2).toString();
                    const qint64 idPag = q.value(3).toLongLong();
                    // A bank side is written when a non-cash group ends. Rows (C,5), (C,5), (C,6)
                    // give two lines sharing one id, then cheque 5's bank line with that id, then
                    // id + 1 for cheque 6. Cash rows take an id each and have no bank side.
                    if (!lastPag.isEmpty() && lastPag != QLatin1String("D") && (pag != lastPag || idPag != lastId)) {
                        bank(lastPag, lastId, lastData, QVariant());
                        ++id;
                    }
                    line(box(pag), 1, q.value(4), q.value(8), QStringLiteral("Recibo: ") + q.value(1).toString(),
                         q.value(9), q.value(6));
                    if (pag == QLatin1String("D"))
                        ++id;
                    lastPag = pag;
                    lastId = idPag;
                    lastData = q.value(4);
                }
                // The last group has no following row to close it, so its bank side is written
                // here.
                if (!lastPag.isEmpty() && lastPag != QLatin1String("D")) {
                    bank(lastPag, lastId, lastData, QVariant());
                    ++id;
                }
            }
            // Entry receipts, order payments and settlements.
            db::Query q = db::exec(
                db,
                QStringLiteral("select R.id, nRecibo, pagamento, idPagamento, data, R.valor, sum(P.valor*P.quantidade) "
                               "sub, S.pai, S.descricao, ")
                    + names
                    + QStringLiteral(" from Recibos R left join Produtos P on R.id=P.idRec left join RubricaE S on "
                                     "P.idRubrica=S.id where R.codStr=? and pagamento<>\"A\" and R.status=0 and "
                                     "(tipo=\"E\" or tipo=\"C\" or tipo=\"F\")")
                    + period + QStringLiteral("group by R.id, R.pagamento, R.idPagamento, S.pai "
                                              "order by R.pagamento, R.idPagamento, nrecibo"),
                {u, de, ate});
            // Every entry row takes an id; a non-cash one adds a "Transferido" line on ES 1 in
            // "Extra Caixa".
            while (q.next()) {
                const QString pag = q.value(2).toString();
                line(box(pag), 0, q.value(4), q.value(8), QStringLiteral("Recibo: ") + q.value(1).toString(),
                     q.value(9), q.value(6));
                if (pag != QLatin1String("D"))
                    line(QStringLiteral("Extra Caixa"), 1, q.value(4), q.value(8), QStringLiteral("Transferido"),
                         QString(), q.value(6));
                ++id;
            }
            // Bank movements.
            q = db::exec(db,
                         QStringLiteral("select M.id, M.tipo, M.data, M.valor, C.conta Co, C1.conta Cd, M.cheque from "
                                        "Movimentacao M left join Contas C on M.contaO=C.id left join Contas C1 on "
                                        "M.contaD=C1.id where M.codStr=?")
                             + period + QStringLiteral("order by data"),
                         {u, de, ate});
            while (q.next()) {
                const int tipo = q.value(1).toInt();
                // Type 5 moves money between accounts and gives two lines, from the origin and
                // into the destination. Any other type gives one "Caixa" line: type 2 on ES 1
                // naming the destination account, the rest on ES 0 naming the origin.
                if (tipo == 5) {
                    line(QStringLiteral("Extra Caixa"), 1, q.value(2), QStringLiteral("Conta ") + q.value(4).toString(),
                         QString(), QStringLiteral("Transferência entre contas"), q.value(3));
                    line(QStringLiteral("Extra Caixa"), 0, q.value(2), QStringLiteral("Conta ") + q.value(5).toString(),
                         QStringLiteral("Transferência"), QString(), q.value(3));
                } else {
                    line(QStringLiteral("Caixa"), tipo == 2 ? 1 : 0, q.value(2), QStringLiteral("Entrada no Caixa"),
                         QStringLiteral("Conta: ") + q.value(tipo == 2 ? 5 : 4).toString(), QStringLiteral("Saque"),
                         q.value(3));
                }
                ++id;
            }
            // Dues.
            q = db::exec(db,
                         QStringLiteral("select F.agrupador, F.data, F.tipoPag, sum(F.valor), F.retificador, D.nome "
                                        "from FINANCEIRO F left join DADOS D on F.idSocio=D.id where F.deletado=0 "
                                        "and D.cod=? and F.str=? and F.data>=? and F.data<=? "
                                        "group by F.agrupador, F.data"),
                         {u, u, de, ate});
            while (q.next()) {
                // tipoPag 0 is cash. Other forms add the matching ES 1 line, and a cash payment
                // with retificador set adds a correction line instead.
                const bool cash = q.value(2).toInt() == 0;
                const QString doc = QStringLiteral("Recibo: ") + q.value(0).toString();
                line(cash ? QStringLiteral("Caixa") : QStringLiteral("Extra Caixa"), 0, q.value(1),
                     QStringLiteral("PAG. MENSALIDADE"), doc, q.value(5), q.value(3));
                if (!cash)
                    line(QStringLiteral("Extra Caixa"), 1, q.value(1), QStringLiteral("PAG. MENSALIDADE"),
                         QStringLiteral("Transf./Depós./Pix"), QString(), q.value(3));
                else if (q.value(4).toInt() != 0)
                    line(QStringLiteral("Caixa"), 1, q.value(1), QStringLiteral("Retificação"), doc, q.value(5),
                         q.value(3));
                ++id;
            }
            // Bills, each with its own bank side.
            q = db::exec(db,
                         QStringLiteral("select N.id, N.nDoc, N.pagamento, N.idPagamento, N.data, N.valor, "
                                        "sum(P.valor*P.quantidade) sub, S.pai, S.descricao, E.nome extenso from Notas N "
                                        "left join Empresas E on E.id=N.idEmpresa left join ProdutosN P on "
                                        "N.id=P.idNota left join RubricaS S on P.idRubrica=S.id where N.codStr=? and "
                                        "N.status=0 and pagamento<>\"A\"")
                             + period + QStringLiteral("group by N.id, N.pagamento, N.idPagamento, S.pai "
                                                       "order by N.pagamento, N.idPagamento, N.nDoc"),
                         {u, de, ate});
            qint64 lastNota = -1;
            QString lastPag;
            qint64 lastId = 0;
            QVariant lastData;
            while (q.next()) {
                const qint64 nota = q.value(0).toLongLong();
                // Bills close their bank side when the bill id changes, not when the payment
                // changes, so each non-cash bill gets its own bank line.
                if (lastNota >= 0 && nota != lastNota && lastPag != QLatin1String("D")) {
                    bank(lastPag, lastId, lastData, QVariant());
                    ++id;
                }
                const QString pag = q.value(2).toString();
                line(box(pag), 1, q.value(4), q.value(8), QStringLiteral("Nº Nota/Doc: ") + q.value(1).toString(),
                     q.value(9), q.value(6));
                if (pag == QLatin1String("D"))
                    ++id;
                lastNota = nota;
                lastPag = pag;
                lastId = q.value(3).toLongLong();
                lastData = q.value(4);
            }
            if (lastNota >= 0 && lastPag != QLatin1String("D"))
                bank(lastPag, lastId, lastData, QVariant());
            ++id;
            // Salaries.
            q = db::exec(db,
                         QStringLiteral("select S.id, concat(mes, \"/\", ano) nDoc, S.pagamento, S.idPagamento, S.data, "
                                        "S.salario valor, R.pai, R.descricao, E.nome extenso from Salarios S left join "
                                        "Pessoas E on E.id=S.nome left join RubricaS R on S.rubrica=R.id where "
                                        "S.codStr=?")
                             + period + QStringLiteral("order by S.pagamento, S.idPagamento, S.ano, S.mes"),
                         {u, de, ate});
            while (q.next()) {
                const QString pag = q.value(2).toString();
                line(box(pag), 1, q.value(4), q.value(7), QStringLiteral("Competência: ") + q.value(1).toString(),
                     q.value(8), q.value(5));
                if (pag != QLatin1String("D")) {
                    // Each non-cash salary gets its own bank side carrying the salary's value.
                    bank(pag, q.value(3).toLongLong(), q.value(4), q.value(5));
                    ++id;
                }
            }
            // The lines read back for the totals, and the balance.
            Money in, out;
            q = db::exec(db,
                         QStringLiteral("select * from Fluxo where codstr=? order by Caixa, Data, ID, ES, nome"), {u});
            // Totals by side: column 2 equal to 0 goes into in, anything else into out, with the
            // value taken from column 8.
            while (q.next())
                (q.value(2).toInt() == 0 ? in : out) += Money::fromSql(q.value(8));
            // The balance row for the period's last day is written, with the column set to its own
            // value.
            db::exec(db, QStringLiteral("update vCaixa set caixa=caixa where codstr=? and data=?"), {u, ate});
            benchmark::DoNotOptimize(in);
        });
    }
}

}  // namespace

void registerFigures(int rounds)
{
    const Env& e = env();
    // Each round measures every figure right after its reference, so a
    // burst of load elsewhere on the machine touches both alike. On a slow
    // link every iteration costs round trips of tens of milliseconds: far
    // fewer of them give as steady a figure.
    const int r = std::max(1, rounds);
    // A relay that adds delay or limits bandwidth divides every count by 10.
    const int slow = e.slowLink() ? 10 : 1;
    // Example: a full count of 300 over 3 rounds gives 100 iterations per round, or 10 on a slow
    // link; a smoke count of 5 over 3 rounds gives 1 once the max applies.
    auto per = [&](int full, int smoke) { return std::max(1, e.n(full, smoke) / r / slow); };
    for (int round = 1; round <= r; ++round) {
        // reg times each iteration by wall clock; manual takes the time the figure sets with
        // SetIterationTime. Every name gets "@" and its round number.
        auto reg = [&](const char* name, void (*fn)(State&), int iterations) {
            return benchmark::RegisterBenchmark((std::string(name) + "@" + std::to_string(round)).c_str(), fn)
                ->Iterations(iterations)
                ->Unit(benchmark::kMillisecond)
                ->UseRealTime();
        };
        auto manual = [&](const char* name, void (*fn)(State&), int iterations) {
            return benchmark::RegisterBenchmark((std::string(name) + "@" + std::to_string(round)).c_str(), fn)
                ->Iterations(iterations)
                ->Unit(benchmark::kMillisecond)
                ->UseManualTime();
        };
        // Figures run in the order registered, so within a round each figure and its reference run
        // back to back.
        reg("payment/logic", paymentLogic, per(300, 5));
        reg("payment/minimal", paymentMinimal, per(300, 5));
        reg("receipt/logic", receiptLogic, per(300, 5));
        reg("receipt/minimal", receiptMinimal, per(300, 5));
        reg("history/big", historyBig, per(300, 5));
        reg("history/small", historySmall, per(300, 5));
        reg("picklist/members", pickListMembers, per(30, 2));
        reg("picklist/select", pickListSelect, per(30, 2));
        reg("standing/set", standingSetBased, per(15, 1));
        // A single iteration, as its time is already scaled to every member.
        manual("standing/loop", standingPerMember, 1);
        reg("lists/logic", listsLogic, per(30, 2));
        reg("lists/select", listsPlainSelect, per(30, 2));
        // Only with a relay, the only case where LinkMeter has bytes to compare.
        if (e.relay)
            reg("lists/uncompressed", listsUncompressed, per(30, 2));
        reg("general/logic", generalListLogic, per(15, 1));
        reg("general/select", generalListPlainSelect, per(15, 1));
        // One iteration each, since a single iteration already pays 1,000 members.
        reg("batch/logic", batchLogic, 1);
        reg("batch/single", batchSingles, 1);
        reg("arrears/logic", arrearsLogic, per(15, 1));
        reg("arrears/select", arrearsPlainSelect, per(15, 1));
        reg("ledger/logic", ledgerLogic, per(1500, 20));
        reg("ledger/pk", ledgerPrimaryKey, per(1500, 20));
        reg("member/chosen", memberChosen, per(300, 10));
        // The audit writes and the line-by-line rebuild are left out on a slow link.
        if (!e.slowLink()) {
            reg("audit/big", auditBig, per(600, 10));
            reg("audit/small", auditSmall, per(600, 10));
            reg("audit/chained", auditChained, per(600, 10));
            reg("audit/unchained", auditUnchained, per(600, 10));
        }
        reg("fluxo/set", fluxoSet, per(10, 1));
        if (!e.slowLink())
            reg("fluxo/lines", fluxoLines, 1);
        // Both login figures set their own time and sum their traffic themselves.
        manual("login/ready", loginReady, per(6, 1));
        manual("login/before", loginBefore, per(6, 1));
    }
}

// The average per completed run for each step, in the order first met; 0 when loginReady never
// completed an iteration.
QVector<std::pair<QString, double>> loginSteps()
{
    QVector<std::pair<QString, double>> out;
    for (const QString& s : stepOrder)
        out.push_back({s, loginRuns ? stepTotals.value(s) / loginRuns : 0.0});
    return out;
}

}  // namespace qv::bench
