/*
 * Drives several simulated workstations in parallel against a freshly rebuilt set of unions, then
 * checks from the database that the bookkeeping rules held whatever the interleaving. run()
 * rebuilds the unions and one user per client through setUp, takes a Snapshot of the highest ids,
 * dues counters, till days and dues receipts, then starts one thread per Client plus optional
 * threads that KILL client connections or stop and restart a cluster node. Each Client draws
 * weighted random operation kinds and carries them out through the program's own modules,
 * publishing its current connection id and node into Shared so the killer can aim at it, and
 * merges its counts into the Report under Shared's mutex only at its end. After every thread is
 * joined, Checker compares the rows written since the snapshot with the counts and the audit rows,
 * sameOnEveryNode compares per-node fingerprints, and format turns the Report into the printed
 * text.
 */
#include "stress.h"

#include <QDate>
#include <QDateTime>
#include <QElapsedTimer>
#include <QHash>
#include <QProcess>
#include <QSet>
#include <QSqlDriver>
#include <QThread>
#include <algorithm>
#include <atomic>
#include <memory>
#include <mutex>
#include <random>
#include <thread>

#include "app/audit.h"
#include "app/datamodule.h"
#include "app/dialogs.h"
#include "cashbook/caixa.h"
#include "db/dates.h"
#include "db/link.h"
#include "db/money.h"
#include "db/secrets.h"
#include "demo_generator.h"
#include "dues/dues.h"
#include "members/documents.h"
#include "members/member.h"
#include "printing/receiptnumbers.h"

namespace qv::stress {

namespace {

// What each kind of operation writes into its audit row.
struct AuditMark {
    // Written into Log.acao and also matched by Checker's audit queries; for kinds carried out by
    // the program's own modules these texts must equal what those modules write, since
    // Checker::audit counts Log rows by these exact strings.
    const char* acao;
    const char* modulo;
};
// Indexed by int(Kind): entry i belongs to the i-th Kind, so the order must follow the Kind
// enumeration; the static_assert below checks the count, not the order.
const AuditMark kMarks[] = {
    {"Cadastrou", "Mensalidades"}, {"Alterou", "Mensalidades"}, {"Excluiu", "Mensalidades"},
    {"Cadastrou", "Recibo Entrada"}, {"Cadastrou", "Recibo Saída"}, {"Cadastrou", "Sócios"},
    {"Alterou", "Sócios"},         {"Imprimiu", "Relatórios"},   {"Cadastrou", "Movimentação"},
};
// Number of operation kinds; it sizes kMarks, each client's stats, the report's kinds and the
// weight table in Client::run.
constexpr int kKinds = int(Kind::Count);
static_assert(sizeof(kMarks) / sizeof(kMarks[0]) == std::size_t(kKinds));

// kMarks holds UTF-8 literals, several with accented letters such as "Saída", so they are decoded
// as UTF-8 rather than Latin-1.
QString text(const char* s) { return QString::fromUtf8(s); }

// Builds the "?, ?, ?" list for an SQL IN clause with n bound values: n = 3 gives "?, ?, ?", n = 1
// gives "?" and n = 0 an empty string.
QString placeholders(int n)
{
    QStringList l;
    for (int i = 0; i < n; ++i)
        l << QStringLiteral("?");
    return l.join(QStringLiteral(", "));
}

// Turns each string into a QVariant so a QStringList can be passed as the bound values that match
// placeholders().
QVariantList variants(const QStringList& l)
{
    QVariantList v;
    for (const QString& s : l)
        v << s;
    return v;
}

// A dues receipt as the till sees it: one per union, number and member.
struct DuesReceipt {
    // MAX(Total) of the receipt's rows; each row of a receipt carries the whole receipt total,
    // which receiptsWhole checks with MIN(Total) = MAX(Total).
    qint64 total = 0;  // cents
    // MAX(data) over the receipt's rows.
    QDate date;
    // True only when both MAX(tipoPag) and MAX(retificador) are 0, i.e. every row has both at 0;
    // only such receipts are counted as till movements in Checker::till.
    bool cash = false;
    // True when MAX(deletado) is 0, so no row of the receipt is deleted.
    bool live = false;
    // MIN and MAX of deletado differ, so some rows are deleted and others are not.
    bool mixed = false;  // live and deleted rows under one number
};
using ReceiptKey = std::tuple<QString, int, int>;  // union, number, member

// Collapses the FINANCEIRO rows of the given unions' members into one DuesReceipt per union,
// agrupador and member, using only aggregates so the months of one receipt become one entry; the
// snapshot and several checks call it alike, so their before and after maps share the same keys.
QMap<ReceiptKey, DuesReceipt> duesReceipts(QSqlDatabase a, const QStringList& codes)
{
    QMap<ReceiptKey, DuesReceipt> out;
    db::Query q = db::exec(a,
                           QStringLiteral("SELECT F.str, F.agrupador, F.idSocio, MIN(F.deletado), MAX(F.deletado), "
                                          "MAX(F.Total), MAX(F.data), MAX(F.tipoPag), MAX(F.retificador) "
                                          "FROM FINANCEIRO F JOIN DADOS D ON D.id = F.idSocio WHERE D.cod IN (%1) "
                                          "GROUP BY F.str, F.agrupador, F.idSocio")
                               .arg(placeholders(int(codes.size()))),
                           variants(codes));
    while (q.next()) {
        DuesReceipt r;
        r.live = q.value(4).toInt() == 0;
        r.mixed = q.value(3).toInt() != q.value(4).toInt();
        r.total = Money::fromSql(q.value(5)).cents();
        r.date = dates::fromSql(q.value(6));
        r.cash = q.value(7).toInt() == 0 && q.value(8).toInt() == 0;
        // Key order is union code, receipt number (agrupador), member id, as in ReceiptKey; the
        // GROUP BY on those three columns means no key comes back twice.
        out.insert({q.value(0).toString(), q.value(1).toInt(), q.value(2).toInt()}, r);
    }
    return out;
}

// Taken after setUp and before any client starts: each table's highest id lets the checks select
// only the run's rows with "id > before", while the counters, till days and receipts are the
// baseline the till and receipt checks compare against.
struct Snapshot {
    // MAX(id) of Log, Recibos, Movimentacao, HistoricoDelete and DADOS, 0 for an empty table.
    qint64 log = 0, recibos = 0, movimentacao = 0, historico = 0, dados = 0;
    QMap<QString, int> nextDuesNumber;                 // Config.recibo per union
    QMap<QString, QMap<QDate, qint64>> till;           // vCaixa per union and day
    QMap<ReceiptKey, DuesReceipt> dues;
};

// Reads the stored till balance of each union and day from vCaixa, in cents; the inner QMap keeps
// days in ascending order, which Checker::till relies on when it walks them forward.
QMap<QString, QMap<QDate, qint64>> tillDays(QSqlDatabase a, const QStringList& codes)
{
    QMap<QString, QMap<QDate, qint64>> out;
    db::Query q = db::exec(a,
                           QStringLiteral("SELECT codstr, data, caixa FROM vCaixa WHERE codstr IN (%1)")
                               .arg(placeholders(int(codes.size()))),
                           variants(codes));
    while (q.next())
        out[q.value(0).toString()][dates::fromSql(q.value(1))] = Money::fromSql(q.value(2)).cents();
    return out;
}

// --- the shared state of a run ---------------------------------------------------

struct Shared {
    InstallationSettings install;
    db::ConnParams admin;
    Options opt;
    // Union codes of the run, 8801 upwards, filled by setUp; client i works in codes[i mod
    // codes.size()].
    QStringList codes;
    QMap<QString, QVector<int>> members;  // active members per union at the start
    QMap<QString, int> account;           // a bank account per union
    QVector<int> users;                   // Usa.id per client
    qint64 logIdBefore = 0;
    // Set by each client before every operation and reset to 0 when it finishes; the killer thread
    // reads it without the mutex, hence the atomics, and skips any id of 0 or less.
    std::unique_ptr<std::atomic<qint64>[]> connIds;  // current connection of each client
    std::unique_ptr<std::atomic<int>[]> connNode;    // ... and its node in opt.hosts (0 without)
    // Clients still working; the killer and node-killer loops run while it is above 0, and a
    // client that fails to connect lowers it as well.
    std::atomic<int> running{0};
    // Operations finished by all clients together; the node killer waits until it reaches a third
    // of clients × ops.
    std::atomic<int> opsDone{0};

    std::mutex mutex;  // guards what follows
    // Points at the Report owned by run(); clients add into it only while holding mutex.
    Report* report = nullptr;
    QStringList protocolErrors;
    // Applied operations per client index, sized in run() before the threads start; Checker::audit
    // compares each entry with that client's Log rows.
    QVector<int> appliedByClient;
    int moved = 0;  // clients that ended on another node

    // Position of an endpoint in opt.hosts; an endpoint not in the list, or any endpoint of a run
    // without --hosts, maps to node 0. With hosts A, B, C, endpoint C gives 2.
    int nodeIndex(const db::Endpoint& e) const
    {
        const qsizetype i = opt.hosts.indexOf(e);
        return i < 0 ? 0 : int(i);
    }
};

// Applied: the operation took effect; NotApplied: refused or failed, with a reason recorded;
// Skipped: there was nothing to work on, such as no open month, no paid month or a member that did
// not load.
enum class Result { Applied, NotApplied, Skipped };

// Answers every question of an operation with Yes, the reconnect question
// included, as an operator who always tries again would; gives a reason
// when one is asked.
class ClientDialogs : public Dialogs {
public:
    void message(const QString&) override {}
    // Every confirmation is accepted, so an operation is never stopped by a question.
    bool ask(const QString&, const QString&) override { return true; }
    std::optional<QString> input(const QString&, const QString&, bool) override
    {
        return QStringLiteral("teste de carga");
    }
    void openUrl(const QString&) override {}
};

// One simulated workstation on its own thread, with its own connection, random stream and dialogs;
// it keeps its counts locally and takes the shared mutex once at the end to merge them.
class Client {
public:
    // The union is chosen round-robin by index, and the random stream is seeded from both the
    // run's seed and the index, so each client's sequence repeats for a given --seed yet differs
    // from the others'.
    Client(Shared& shared, int index)
        : sh_(shared), index_(index), code_(shared.codes.at(index % shared.codes.size())),
          rng_(shared.opt.seed * 1000003ULL + quint64(index))
    {
    }

    // Opens the connection, performs opt.ops weighted random operations, then merges its counts
    // into the shared report.
    void run();

private:
    // Dispatches to the operation of kind k; reason is filled when the result is NotApplied.
    Result perform(Kind k, QString& reason);
    Result payment(QString& reason);
    Result paymentEdit(QString& reason);
    Result paymentDelete(QString& reason);
    // Shared by entry and exit receipts: side picks the receipt's tipo, its number series and the
    // till direction.
    Result receipt(printing::ReceiptSide side, QString& reason);
    Result memberNew(QString& reason);
    Result memberEdit(QString& reason);
    Result auditWrite(QString& reason);
    Result tillMovement(QString& reason);

    // Runs one whole operation through the program's own handler, as the
    // screens do. False when it did not complete.
    bool runOp(const std::function<void()>& op, QString& reason);
    // One write applied once through the handler, as the program's writes are.
    bool write(const std::function<void()>& work, QString& reason);
    // Records the node and the server thread id the connection is on right now; it runs before
    // each operation and again at the start of each call of the work inside runOp and write, so
    // after the link moves to another node the killer aims at the new connection.
    void publishConnection()
    {
        sh_.connNode[index_] = sh_.nodeIndex(db::endpointOf(dm_->connectionName()));
        sh_.connIds[index_] = db::serverThreadId(dm_->db());
    }
    // Appends a message under the mutex; any message makes the final "clients' own bookkeeping
    // held" check fail.
    void protocolError(const QString& what);

    // An integer in [0, n) from the client's own stream, 0 when n <= 0: below(21) returns 0 to 20.
    int below(int n) { return n <= 0 ? 0 : int(rng_() % quint64(n)); }
    // Keeps the top 53 bits of a 64-bit draw and scales them by 2^-53 to get a double in [0, 1);
    // the result is true with probability p, so chance(0.1) holds about one draw in ten.
    bool chance(double p) { return double(rng_() >> 11) * 0x1.0p-53 < p; }
    int pickMember();
    QDate opDate();
    std::optional<dues::Ledger> ledgerOf(int id, QString& reason);

    // Refers to the state owned by run(), which outlives every client because run() joins all
    // client threads before going on.
    Shared& sh_;
    int index_;
    QString code_;
    std::mt19937_64 rng_;
    ClientDialogs dialogs_;
    std::unique_ptr<TDM> dm_;
    int applied_ = 0;           // operations that took effect so far
    // Ids of members this client created; pickMember draws from them too, and no other client sees
    // them.
    QVector<int> created_;      // members this client added
    // One counter set per Kind, indexed by int(Kind) and merged into the report at the end of
    // run().
    QVector<KindStats> stats_ = QVector<KindStats>(kKinds);
};

void Client::protocolError(const QString& what)
{
    std::lock_guard<std::mutex> lock(sh_.mutex);
    sh_.protocolErrors << QStringLiteral("client %1: %2").arg(index_).arg(what);
}

// Runs op through the handler's run(), publishing the connection at the start of each call of op
// so the killer sees the current one; a DbError escaping the handler becomes the reason string and
// the operation counts as not completed.
bool Client::runOp(const std::function<void()>& op, QString& reason)
{
    try {
        return dm_->run([&] {
            publishConnection();
            op();
        });
    } catch (const db::DbError& e) {
        // All lock conflicts share one key in the refusals map instead of one entry per server
        // message.
        reason = e.isLockConflict() ? QStringLiteral("lock conflict after retries") : e.text();
        return false;
    }
}

// Used for the hand-written writes (entry and exit receipts, till movements, audit rows): the work
// goes through runOnce, and a DbError becomes the reason exactly as in runOp.
bool Client::write(const std::function<void()>& work, QString& reason)
{
    try {
        return bool(dm_->runOnce([&] {
            publishConnection();
            work();
            return QString();
        }));
    } catch (const db::DbError& e) {
        reason = e.isLockConflict() ? QStringLiteral("lock conflict after retries") : e.text();
        return false;
    }
}

// Draws among the union's members from set-up followed by this client's own created members: with
// 50 from set-up and 3 created, i = 51 picks created_[1].
int Client::pickMember()
{
    // The shared containers are only read while the clients run.
    const QVector<int> base = sh_.members.value(code_);
    const int n = int(base.size() + created_.size());
    const int i = below(n);
    return i < base.size() ? base[i] : created_[i - base.size()];
}

// Mostly the last three weeks; now and then up to twenty days ahead, which
// makes the till carry its balance forward to days it does not have yet.
QDate Client::opDate()
{
    const QDate today = QDate::currentDate();
    // One draw in ten lands 1 to 20 days after today; otherwise 0 to 20 days back, today included.
    return chance(0.1) ? today.addDays(1 + below(20)) : today.addDays(-below(21));
}

// Loads the member's dues ledger inside runOp; nullopt when the load did not complete, with reason
// set.
std::optional<dues::Ledger> Client::ledgerOf(int id, QString& reason)
{
    dues::Ledger l;
    if (!runOp([&] { l = dues::loadLedger(*dm_, id); }, reason))
        return std::nullopt;
    return l;
}

// Tries the five years from two before to two after the current one, in random order, and pays 1
// to 3 randomly chosen open months of the first year that has any, at 30.00 a month: two months
// make a total of 6000 cents.
Result Client::payment(QString& reason)
{
    const int id = pickMember();
    const auto ledger = ledgerOf(id, reason);
    if (!ledger)
        return Result::NotApplied;
    const int thisYear = QDate::currentDate().year();
    QVector<int> years;
    for (int y = thisYear - 2; y <= thisYear + 2; ++y)
        years << y;
    std::shuffle(years.begin(), years.end(), rng_);
    for (int y : years) {
        QVector<int> open;
        // A year missing from the ledger counts as twelve open months.
        const auto it = ledger->years.find(y);
        // A month whose ledger entry tests false is unpaid and therefore open.
        for (int m = 1; m <= 12; ++m)
            if (it == ledger->years.end() || !(*it)[m - 1])
                open << m;
        if (open.isEmpty())
            continue;
        std::shuffle(open.begin(), open.end(), rng_);
        // Keeps 1 + below(3), that is 1 to 3 months, or every open month when fewer are open: with
        // 2 open and a draw of 3 it keeps 2.
        open.resize(std::min<int>(int(open.size()), 1 + below(3)));
        // Sorted after the shuffle, so only which months are chosen is random, and registerPayment
        // gets them in ascending order.
        std::sort(open.begin(), open.end());
        dues::PaymentInput in;
        in.idSocio = id;
        in.ano = y;
        in.months = open;
        in.monthly = Money::fromCents(3000);
        // Total is monthly × months, so the receipt's rows add up to its Total as receiptsWhole
        // requires.
        in.total = Money::fromCents(3000 * open.size());
        in.date = opDate();
        const dues::Outcome o = dues::registerPayment(*dm_, in);
        // The outcome's message becomes the refusal reason; every cancelled outcome is grouped
        // under one "cancelled" entry.
        if (!o.ok)
            reason = o.cancelled ? QStringLiteral("cancelled") : o.message;
        // Returns after the first year with an open month, whatever the outcome, so at most one
        // payment is registered per operation.
        return o.ok ? Result::Applied : Result::NotApplied;
    }
    // Reached only when all 60 months of the five years are paid.
    return Result::Skipped;
}

namespace {

// Every (year, month) the ledger shows paid.
QVector<QPair<int, int>> paidMonths(const dues::Ledger& ledger)
{
    QVector<QPair<int, int>> paid;
    for (auto it = ledger.years.begin(); it != ledger.years.end(); ++it)
        for (int m = 1; m <= 12; ++m)
            if (it.value()[m - 1])
                paid.push_back({it.key(), m});
    return paid;
}

}  // namespace

// Picks a random paid month, opens the receipt it belongs to and either drops its last month (half
// the time, when it has more than one) or adds one available month, then registers the receipt
// again under its own number through in.editing.
Result Client::paymentEdit(QString& reason)
{
    const int id = pickMember();
    const auto ledger = ledgerOf(id, reason);
    if (!ledger)
        return Result::NotApplied;
    const QVector<QPair<int, int>> paid = paidMonths(*ledger);
    if (paid.isEmpty())
        return Result::Skipped;
    const auto [ano, mes] = paid[below(int(paid.size()))];
    std::optional<dues::OpenedReceipt> r;
    QString why;
    // A failure of the call itself gives NotApplied; a call that completes but leaves r empty
    // gives Skipped.
    if (!runOp([&] { r = dues::openReceipt(*dm_, id, ano, mes, &why); }, reason))
        return Result::NotApplied;
    if (!r)
        return Result::Skipped;  // a receipt over several years is not edited by months
    QVector<int> months = r->months;
    // A one-month receipt always takes the adding branch, so an edit never removes its only month.
    if (months.size() > 1 && chance(0.5)) {
        months.removeLast();
    } else {
        // A year not in the ledger comes back default-constructed, with every month open.
        const auto year = ledger->years.value(r->ano);
        QVector<int> open;
        // A month is available when unpaid or paid by this same receipt (agrupador equal to its
        // number), and not already on the list.
        for (int m = 1; m <= 12; ++m)
            if (!year[m - 1] || year[m - 1]->agrupador == r->recibo)
                if (!months.contains(m))
                    open << m;
        // With no month available the list stays as it was, and the receipt is saved again
        // unchanged.
        if (!open.isEmpty())
            months << open[below(int(open.size()))];
    }
    std::sort(months.begin(), months.end());
    dues::PaymentInput in;
    in.editing = r->recibo;
    in.idSocio = id;
    in.ano = r->ano;
    in.months = months;
    // A receipt without a monthly amount falls back to 30.00, the price payment() uses.
    in.monthly = r->monthly.isZero() ? Money::fromCents(3000) : r->monthly;
    // Recomputed from the new month count: 3 months at 30.00 give 90.00.
    in.total = in.monthly * months.size();
    in.date = opDate();
    const dues::Outcome o = dues::registerPayment(*dm_, in);
    if (!o.ok)
        reason = o.cancelled ? QStringLiteral("cancelled") : o.message;
    return o.ok ? Result::Applied : Result::NotApplied;
}

// Chooses a paid month as paymentEdit does but deletes it; the ledger is read in one handler call
// and the deletion runs in another, so another client may change the month in between.
Result Client::paymentDelete(QString& reason)
{
    const int id = pickMember();
    const auto ledger = ledgerOf(id, reason);
    if (!ledger)
        return Result::NotApplied;
    const QVector<QPair<int, int>> paid = paidMonths(*ledger);
    if (paid.isEmpty())
        return Result::Skipped;
    const auto [ano, mes] = paid[below(int(paid.size()))];
    const dues::Outcome o = dues::deleteMonth(*dm_, id, ano, mes);
    if (!o.ok)
        reason = o.cancelled ? QStringLiteral("cancelled (the month was emptied meanwhile)") : o.message;
    return o.ok ? Result::Applied : Result::NotApplied;
}

// Builds 1 to 3 items of quantity 1 or 2 at 1.00 to 49.99, then in one write allocates the union's
// next number for the side, inserts the receipt and its items, moves the till and writes the audit
// row, so the checks can demand all four or none.
Result Client::receipt(printing::ReceiptSide side, QString& reason)
{
    const bool entry = side == printing::ReceiptSide::Entrada;
    struct Item {
        int quantity;
        qint64 cents;
    };
    QVector<Item> items;
    qint64 total = 0;
    for (int i = 0, n = 1 + below(3); i < n; ++i) {
        // Quantity 1 or 2, unit value 100 to 4999 cents.
        items.push_back({1 + below(2), 100 + below(4900)});
        // Total in cents: items (2 × 1500) and (1 × 250) give 3250.
        total += items.back().quantity * items.back().cents;
    }
    const QDate date = opDate();
    const Session& s = dm_->session;
    const bool ok = write(
        [&] {
            QSqlDatabase db = dm_->db();
            // The number is allocated inside the same write as the inserts; duplicates() looks for
            // two receipts sharing a number per union and tipo.
            const int numero = printing::allocateReceiptNumber(db, code_, side);
            // Inserted with status 0 and pagamento 'D', the two conditions Checker::till uses to
            // count a receipt as a till movement; the receipt is dated on the operation day at
            // 10:00.
            const qint64 rec = db::insert(
                db,
                QStringLiteral("INSERT INTO Recibos (codStr, nRecibo, tipo, nome, idNome, pagamento, idPagamento, "
                               "data, valor, status) VALUES (?, ?, ?, 'P', 0, 'D', 0, ?, ?, 0)"),
                {code_, numero, entry ? QStringLiteral("E") : QStringLiteral("S"),
                 dates::toSql(QDateTime(date, QTime(10, 0))), Money::fromCents(total).toSql()});
            // One multi-row INSERT: for two items the statement ends "(?, ?, ?, 0), (?, ?, ?, 0)"
            // with six bound values, each item tied to the receipt id returned above.
            QString sql = QStringLiteral("INSERT INTO Produtos (idRec, quantidade, valor, idRubrica) VALUES ");
            QVariantList v;
            for (int i = 0; i < items.size(); ++i) {
                sql += i ? QStringLiteral(", (?, ?, ?, 0)") : QStringLiteral("(?, ?, ?, 0)");
                v << rec << items[i].quantity << Money::fromCents(items[i].cents).toSql();
            }
            db::exec(db, sql, v);
            // An entry adds the total to the till and an exit takes it away on the receipt's date,
            // which is what Checker::till replays for every new receipt.
            caixa::atualizaCaixa(db, code_, entry ? caixa::Kind::Entrada : caixa::Kind::Saida,
                                 Money::fromCents(total), date);
            const AuditMark& m = kMarks[int(entry ? Kind::EntryReceipt : Kind::ExitReceipt)];
            // The "Recibo: N" text is what numbersInLog parses back to match receipts with their
            // audit rows.
            gravaLog(db, s, text(m.acao), text(m.modulo), QStringLiteral("Recibo: %1").arg(numero));
        },
        reason);
    return ok ? Result::Applied : Result::NotApplied;
}

Result Client::tillMovement(QString& reason)
{
    // 0: money withdrawn from the bank into the till; 2: deposited from it.
    const int tipo = chance(0.5) ? 0 : 2;
    // Between 10.00 and 299.99.
    const Money valor = Money::fromCents(1000 + below(29000));
    const QDate date = opDate();
    const int account = sh_.account.value(code_);
    const Session& s = dm_->session;
    const bool ok = write(
        [&] {
            QSqlDatabase db = dm_->db();
            // The union's bank account is the origin for a withdrawal (contaD 0) and the
            // destination for a deposit (contaO 0).
            db::exec(db,
                     QStringLiteral("INSERT INTO Movimentacao (codstr, tipo, contaO, contaD, data, valor, cheque) "
                                    "VALUES (?, ?, ?, ?, ?, ?, 0)"),
                     {code_, tipo, tipo == 0 ? account : 0, tipo == 0 ? 0 : account, dates::toSql(date),
                      valor.toSql()});
            // A withdrawal (tipo 0) adds to the till and a deposit takes from it; Checker::till
            // reads tipo 0 as +valor the same way.
            caixa::atualizaCaixa(db, code_, tipo == 0 ? caixa::Kind::Entrada : caixa::Kind::Saida, valor, date);
            const AuditMark& m = kMarks[int(Kind::TillMovement)];
            gravaLog(db, s, text(m.acao), text(m.modulo),
                     (tipo == 0 ? QStringLiteral("Saque ") : QStringLiteral("Depósito ")) + valor.toPlain());
        },
        reason);
    return ok ? Result::Applied : Result::NotApplied;
}

// Writes only an audit row, under its own action and module pair, so Checker::audit can count
// these apart from the rows other kinds write.
Result Client::auditWrite(QString& reason)
{
    const AuditMark& m = kMarks[int(Kind::AuditWrite)];
    const bool ok = write(
        [&] { gravaLog(dm_->db(), dm_->session, text(m.acao), text(m.modulo), QStringLiteral("Relação de sócios")); },
        reason);
    return ok ? Result::Applied : Result::NotApplied;
}

// Asks the program for the next matrícula, fills a random member of the client's union with a
// generated CPF, and saves it through members::saveMember; the new id joins created_ so later
// edits and payments of this client can use it.
Result Client::memberNew(QString& reason)
{
    static const QStringList first{QStringLiteral("JOSE"), QStringLiteral("MARIA"), QStringLiteral("ANTONIO"),
                                   QStringLiteral("ANA"), QStringLiteral("JOÃO"), QStringLiteral("TEREZINHA")};
    static const QStringList last{QStringLiteral("DA SILVA"), QStringLiteral("DOS SANTOS"), QStringLiteral("PEREIRA"),
                                  QStringLiteral("CONCEIÇÃO"), QStringLiteral("OLIVEIRA")};
    members::Proposal p;
    // A call that does not complete and a proposal with ok false both count as NotApplied, the
    // latter without a reason.
    if (!runOp([&] { p = members::proposeMatricula(dm_->db(), dm_->session); }, reason) || !p.ok)
        return Result::NotApplied;
    members::MemberData d;
    d.matricula = p.matricula;
    d.sexo = below(2);
    // The " CARGA <index>" suffix shows which client created the member.
    d.nome = first[below(int(first.size()))] + QLatin1Char(' ') + last[below(int(last.size()))]
             + QStringLiteral(" CARGA %1").arg(index_);
    QString nine;
    // Nine random digits, drawn again whenever all nine are the same digit; the check digits are
    // then appended and the whole is formatted.
    do {
        nine.clear();
        for (int i = 0; i < 9; ++i)
            nine += QChar(u'0' + below(10));
    } while (nine.count(nine[0]) == 9);
    d.cpf = formatCpf(nine + cpfCheckDigits(nine));
    // Day capped at 28 so every month gives a valid date.
    d.nascimento = QDate(1950 + below(50), 1 + below(12), 1 + below(28));
    d.associacao = QDate::currentDate();
    d.civil = below(7);
    d.atividade = 3;
    d.atividades[3] = true;
    // A spouse is added only when civil is 0, and then seven times in ten.
    if (d.civil == 0 && chance(0.7)) {
        d.conjuge.nome = QStringLiteral("CONJUGE CARGA %1").arg(index_);
        // The spouse's CPF is left as the bare mask, with no digits.
        d.conjuge.cpf = QStringLiteral("   .   .   -  ");
        d.conjuge.nascimento = QDate(1960, 3, 3);
        d.conjuge.dependente = chance(0.5);
    }
    const members::SaveInput in{0, d};
    // Made outside the lambda, so the same token goes with every call of the save; run()'s
    // reply-drop hook counts on write tokens to settle commits whose reply was lost.
    const WriteToken token;
    members::SaveResult r;
    if (!runOp([&] { r = members::saveMember(dm_->db(), dm_->session, dialogs_, in, token); }, reason))
        return Result::NotApplied;
    if (!r.ok) {
        reason = r.message.isEmpty() ? QStringLiteral("declined") : r.message;
        return Result::NotApplied;
    }
    created_ << r.id;
    return Result::Applied;
}

// Loads a random member, changes only obs and fone and saves it back; a member that does not load
// is Skipped.
Result Client::memberEdit(QString& reason)
{
    const int id = pickMember();
    members::LoadResult l;
    if (!runOp([&] { l = members::loadMember(dm_->db(), dm_->session, id); }, reason))
        return Result::NotApplied;
    if (!l.ok)
        return Result::Skipped;
    members::MemberData d = l.member.data;
    // A random draw in obs and a random phone make each save differ from the stored row.
    d.obs = QStringLiteral("carga %1/%2").arg(index_).arg(below(100000));
    d.fone = QStringLiteral("(55)9%1-%2").arg(1000 + below(9000)).arg(1000 + below(9000));
    const members::SaveInput in{id, d};
    const WriteToken token;
    members::SaveResult r;
    if (!runOp([&] { r = members::saveMember(dm_->db(), dm_->session, dialogs_, in, token); }, reason))
        return Result::NotApplied;
    if (!r.ok)
        reason = r.message.isEmpty() ? QStringLiteral("declined") : r.message;
    return r.ok ? Result::Applied : Result::NotApplied;
}

// One case per Kind; Kind::Count, or any value outside the enumeration, ends as Skipped.
Result Client::perform(Kind k, QString& reason)
{
    switch (k) {
    case Kind::Payment: return payment(reason);
    case Kind::PaymentEdit: return paymentEdit(reason);
    case Kind::PaymentDelete: return paymentDelete(reason);
    case Kind::EntryReceipt: return receipt(printing::ReceiptSide::Entrada, reason);
    case Kind::ExitReceipt: return receipt(printing::ReceiptSide::Saida, reason);
    case Kind::MemberNew: return memberNew(reason);
    case Kind::MemberEdit: return memberEdit(reason);
    case Kind::AuditWrite: return auditWrite(reason);
    case Kind::TillMovement: return tillMovement(reason);
    case Kind::Count: break;
    }
    return Result::Skipped;
}

void Client::run()
{
    const QString name = QStringLiteral("stress-c%1").arg(index_);
    // Spread over the cluster: this client's own node first, then the
    // ones after it.
    InstallationSettings install = sh_.install;
    const int nodes = int(sh_.opt.hosts.size());
    if (nodes > 0) {
        install.dbHosts.clear();
        // The hosts list is rotated to start at this client's node: with three hosts, client 4
        // gets nodes 1, 2, 0.
        for (int k = 0; k < nodes; ++k)
            install.dbHosts << sh_.opt.hosts[(index_ + k) % nodes];
        // The first host of the rotated list becomes the primary one.
        install.dbHost = install.dbHosts.first().host;
        install.dbPort = install.dbHosts.first().port;
    }
    // Kept so the end of run() can tell whether the client finished on another node.
    const int firstNode = nodes > 0 ? index_ % nodes : 0;
    try {
        // Each client has its own connection name, stress-c<index>, which run()'s fault hook
        // matches by prefix and the end of run() uses to find the final node.
        dm_ = std::make_unique<TDM>(install, dialogs_, name);
        dm_->open();
        dm_->session.codStr = code_;
        // The user made for this client in setUp, so its audit rows are told apart from every
        // other client's.
        dm_->session.usa = sh_.users.at(index_);
        dm_->session.nomeUsr = QStringLiteral("CARGA%1").arg(index_, 2, 10, QLatin1Char('0'));
        dm_->session.master = true;
        QString reason;
        // The result of loading the configuration is not checked here.
        runOp([&] { dm_->reloadConfig(); }, reason);
    } catch (const db::DbError& e) {
        // A client that cannot connect records the error and leaves the count of running clients,
        // so the watcher threads do not wait for it.
        protocolError(QStringLiteral("could not connect: ") + e.text());
        --sh_.running;
        return;
    }

    // Weights of the kinds, in Kind order.
    const int weights[kKinds] = {22, 10, 8, 10, 10, 5, 12, 10, 13};
    int totalWeight = 0;
    for (int w : weights)
        totalWeight += w;
    for (int i = 0; i < sh_.opt.ops; ++i) {
        // Cumulative pick: r = 35 passes payment (22) and payment edit (10), leaving r = 3 < 8, so
        // k = 2, payment deletion.
        int r = below(totalWeight), k = 0;
        while (r >= weights[k])
            r -= weights[k++];
        const Kind kind = Kind(k);
        // Published before each operation too, so the killer can aim at a client between
        // operations.
        publishConnection();
        QString reason;
        const Result result = perform(kind, reason);
        KindStats& st = stats_[k];
        ++st.attempted;
        switch (result) {
        case Result::Applied:
            ++st.applied;
            ++applied_;
            break;
        case Result::Skipped: ++st.skipped; break;
        // Refusals are counted by their reason text; an empty reason is grouped under "(no
        // reason)".
        case Result::NotApplied: ++st.refusals[reason.isEmpty() ? QStringLiteral("(no reason)") : reason]; break;
        }
        ++sh_.opsDone;
    }
    // Cleared before the connection is closed, so the killer stops aiming at it.
    sh_.connIds[index_] = 0;
    // Looks up the endpoint the client's connection name ended on and compares its node with the
    // one it started on.
    const bool moved = sh_.nodeIndex(db::endpointOf(name)) != firstNode;
    const int losses = dm_->linkLosses();
    // A handler that gave its link up counts as a client-side inconsistency.
    if (dm_->connectionGivenUp())
        protocolError(QStringLiteral("the handler gave the link up"));
    dm_.reset();

    // The only time a client touches the shared report: per-kind totals, refusal reasons summed by
    // text, link losses, whether it moved and its applied count.
    std::lock_guard<std::mutex> lock(sh_.mutex);
    Report& rep = *sh_.report;
    for (int k = 0; k < kKinds; ++k) {
        KindStats& to = rep.kinds[k];
        to.attempted += stats_[k].attempted;
        to.applied += stats_[k].applied;
        to.skipped += stats_[k].skipped;
        for (auto it = stats_[k].refusals.begin(); it != stats_[k].refusals.end(); ++it)
            to.refusals[it.key()] += it.value();
    }
    rep.lossesSeen += losses;
    sh_.moved += moved;
    sh_.appliedByClient[index_] = applied_;
    --sh_.running;
}

// --- set-up --------------------------------------------------------------------------

void setUp(QSqlDatabase a, Shared& sh, const std::function<void(const QString&)>& log)
{
    const Options& o = sh.opt;
    // With --unions 3 the codes are 8801, 8802 and 8803.
    for (int i = 0; i < o.unions; ++i)
        sh.codes << QString::number(8801 + i);
    // The demo generator rebuilds these unions (replace true) with unions × membersPerUnion
    // members and two years of data, but no audit rows and no till years of its own.
    demo::Options d;
    d.codes = sh.codes;
    d.unions = o.unions;
    d.members = o.unions * o.membersPerUnion;
    d.years = 2;
    d.logRows = 0;
    d.caixaYears = 0;
    d.seed = o.seed;
    d.replace = true;
    d.passwordKey = sh.install.passwordKey;
    const demo::Report r = demo::generate(a, d);
    if (log)
        log(QStringLiteral("unions %1 rebuilt in %2 s").arg(sh.codes.join(QStringLiteral(", "))).arg(r.seconds, 0, 'f', 1));

    const QDate today = QDate::currentDate();
    for (const QString& code : sh.codes) {
        // Every day up to today exists before the first operation.
        db::inTransaction(a, [&] { caixa::fillUpTo(a, code, today); });
        // Only active members (status 'A'), ordered by id so the list clients draw from is the
        // same for a given seed.
        db::Query m = db::exec(a, QStringLiteral("SELECT id FROM DADOS WHERE cod = ? AND status = 'A' ORDER BY id"),
                               {code});
        while (m.next())
            sh.members[code] << m.value(0).toInt();
        // The union's lowest-id account, used by every till movement of that union.
        sh.account[code] =
            db::scalar(a, QStringLiteral("SELECT id FROM Contas WHERE codStr = ? ORDER BY id LIMIT 1"), {code}).toInt();
    }
    // One user per client: his audit rows are his alone.
    for (int c = 0; c < o.clients; ++c) {
        // Each user belongs to the union its client will work in, by the same c mod unions rule as
        // Client, and is a master user.
        const QString code = sh.codes[c % sh.codes.size()];
        // The password is a random 16-character secret stored the way the program stores
        // passwords; the run keeps no copy of it.
        sh.users << int(db::insert(a,
                                   QStringLiteral("INSERT INTO Usa (codStr, master, nome, senha) "
                                                  "VALUES (?, 1, ?, ?)"),
                                   {code, QStringLiteral("CARGA%1").arg(c, 2, 10, QLatin1Char('0')),
                                    storedPassword(randomSecret(16), sh.install.passwordKey)}));
    }
}

Snapshot snapshot(QSqlDatabase a, const QStringList& codes)
{
    Snapshot s;
    // COALESCE turns an empty table into 0, so "id > 0" then covers every row the run writes.
    auto maxId = [&](const char* table) {
        return db::scalar(a, QStringLiteral("SELECT COALESCE(MAX(id), 0) FROM %1").arg(QLatin1String(table))).toLongLong();
    };
    s.log = maxId("Log");
    s.recibos = maxId("Recibos");
    s.movimentacao = maxId("Movimentacao");
    s.historico = maxId("HistoricoDelete");
    s.dados = maxId("DADOS");
    // Config.recibo is the union's dues counter; dues receipts numbered at or above it are counted
    // as the run's.
    for (const QString& c : codes)
        s.nextDuesNumber[c] = db::scalar(a, QStringLiteral("SELECT recibo FROM Config WHERE codstr = ?"), {c}).toInt();
    s.till = tillDays(a, codes);
    s.dues = duesReceipts(a, codes);
    return s;
}

// --- the checks ---------------------------------------------------------------------------

struct Checker {
    QSqlDatabase a;
    const Shared& sh;
    const Snapshot& before;
    const Report& rep;
    QString in;          // placeholders for the unions
    QVariantList codes;
    QString users;       // placeholders for the clients' users
    QVariantList userIds;

    qint64 count(const QString& sql, const QVariantList& values)
    {
        return db::scalar(a, sql, values).toLongLong();
    }

    // Audit rows of the run by union, action and module: the number each names.
    QMap<QString, QVector<int>> numbersInLog(const AuditMark& m, const QString& prefix)
    {
        QMap<QString, QVector<int>> out;
        db::Query q = db::exec(a,
                               QStringLiteral("SELECT codstr, dados FROM Log WHERE id > ? AND user IN (%1) "
                                              "AND acao = ? AND modulo = ?")
                                   .arg(users),
                               QVariantList{before.log} + userIds + QVariantList{text(m.acao), text(m.modulo)});
        while (q.next()) {
            // A row whose dados lacks the prefix is counted as -1, so it still shows as an
            // unmatched number instead of vanishing.
            const QString d = q.value(1).toString();
            out[q.value(0).toString()] << (d.startsWith(prefix) ? d.mid(prefix.size()).toInt() : -1);
        }
        // Sorted so repeats sit side by side and lists compare element by element.
        for (auto& v : out)
            std::sort(v.begin(), v.end());
        return out;
    }

    // Three ways a number can repeat: two entry/exit receipts with the same union, tipo and
    // number; one dues agrupador shared by two members; and a dues number logged as paid twice.
    Check duplicates()
    {
        Check c{QStringLiteral("no duplicate receipt number per union and kind"), false, {}};
        // Counts groups, not rows: three receipts sharing one number count once.
        const qint64 recibos = count(QStringLiteral("SELECT COUNT(*) FROM (SELECT 1 FROM Recibos WHERE codStr IN (%1) "
                                                    "GROUP BY codStr, tipo, nRecibo HAVING COUNT(*) > 1) x")
                                         .arg(in),
                                     codes);
        const qint64 dues = count(QStringLiteral("SELECT COUNT(*) FROM (SELECT 1 FROM FINANCEIRO WHERE str IN (%1) "
                                                 "GROUP BY str, agrupador HAVING COUNT(DISTINCT idSocio) > 1) x")
                                      .arg(in),
                                  codes);
        // Payments' audit numbers, sorted per union: 5, 7, 7, 9 give one repeat.
        int loggedTwice = 0;
        for (const auto& v : numbersInLog(kMarks[int(Kind::Payment)], QStringLiteral("Recibo: ")))
            for (int i = 1; i < v.size(); ++i)
                loggedTwice += v[i] == v[i - 1];
        // Only used in the detail line; it does not affect ok.
        const qint64 entries = count(QStringLiteral("SELECT COUNT(*) FROM Recibos WHERE id > ? AND codStr IN (%1)").arg(in),
                                     QVariantList{before.recibos} + codes);
        c.ok = recibos == 0 && dues == 0 && loggedTwice == 0;
        c.detail = QStringLiteral("%1 entry/exit receipts written; repeated numbers: entry/exit %2, dues (two members) %3, "
                                  "dues (two payments) %4")
                       .arg(entries)
                       .arg(recibos)
                       .arg(dues)
                       .arg(loggedTwice);
        return c;
    }

    // For each union, adds up the run's movements up to each day and checks that every stored day
    // equals the last balance before the run plus that sum. Movements are new cash receipts, new
    // bank movements, and for dues the difference between each receipt's cash now and before, a
    // receipt deleted in the run going in once and out once.
    Check till()
    {
        Check c{QStringLiteral("every till day equals the opening balance plus the movements up to it"), false, {}};
        QMap<QString, QVector<QPair<QDate, qint64>>> moves;
        db::Query r = db::exec(a,
                               QStringLiteral("SELECT codStr, DATE(data), tipo, valor FROM Recibos WHERE id > ? "
                                              "AND codStr IN (%1) AND status = 0 AND pagamento = 'D'")
                                   .arg(in),
                               QVariantList{before.recibos} + codes);
        while (r.next()) {
            // Entry receipts add and exit receipts subtract; only receipts with status 0 and
            // pagamento 'D' are read.
            const qint64 v = Money::fromSql(r.value(3)).cents();
            moves[r.value(0).toString()].push_back({dates::fromSql(r.value(1)), r.value(2).toString() == QLatin1String("E") ? v : -v});
        }
        db::Query m = db::exec(a,
                               QStringLiteral("SELECT codstr, data, tipo, valor FROM Movimentacao WHERE id > ? "
                                              "AND codstr IN (%1)")
                                   .arg(in),
                               QVariantList{before.movimentacao} + codes);
        while (m.next()) {
            // tipo 0 adds and any other tipo subtracts, mirroring tillMovement.
            const qint64 v = Money::fromSql(m.value(3)).cents();
            moves[m.value(0).toString()].push_back({dates::fromSql(m.value(1)), m.value(2).toInt() == 0 ? v : -v});
        }
        // Dues: the receipt's cash as it stands now, less what it was;
        // one deleted in the run also left the till on its deletion day,
        // or on its own date when that was still ahead.
        QHash<QPair<QString, int>, QDate> deletedOn;
        // Day of deletion of each dues receipt deleted during the run, keyed by union and receipt
        // number.
        db::Query h = db::exec(a,
                               QStringLiteral("SELECT CodStr, recibo, DATE(data) FROM HistoricoDelete WHERE id > ? "
                                              "AND tipo = 0 AND CodStr IN (%1)")
                                   .arg(in),
                               QVariantList{before.historico} + codes);
        while (h.next())
            deletedOn.insert({h.value(0).toString(), h.value(1).toInt()}, dates::fromSql(h.value(2)));
        const QMap<ReceiptKey, DuesReceipt> now = duesReceipts(a, sh.codes);
        int unknownDeletion = 0;
        for (auto it = now.begin(); it != now.end(); ++it) {
            const QString code = std::get<0>(it.key());
            const auto was = before.dues.constFind(it.key());
            if (was != before.dues.constEnd() && !was->live)
                continue;  // deleted before the run and never touched
            const DuesReceipt& d = it.value();
            if (d.cash) {
                // The receipt as it stands now counts in on its own date, even if deleted since:
                // 90.00 dated the 3rd and deleted on the 5th gives +90.00 on the 3rd and -90.00 on
                // the 5th.
                moves[code].push_back({d.date, d.total});
                if (!d.live) {
                    const QDate on = deletedOn.value({code, std::get<1>(it.key())});
                    // A deleted receipt without a history row makes the check fail.
                    if (!on.isValid())
                        ++unknownDeletion;
                    // Taken out on the later of its date and its deletion day: dated the 12th and
                    // deleted on the 5th, it leaves on the 12th.
                    moves[code].push_back({on.isValid() && d.date > on ? d.date : on, -d.total});
                }
            }
            // What the receipt was before the run is taken back out on its old date, so an edit
            // from 60.00 to 90.00 on the same date nets +30.00.
            if (was != before.dues.constEnd() && was->cash)
                moves[code].push_back({was->date, -was->total});
        }
        // A cash receipt that was live before the run and whose key is gone entirely is taken back
        // out on its old date.
        for (auto it = before.dues.begin(); it != before.dues.end(); ++it)
            if (it->live && it->cash && !now.contains(it.key()))
                moves[std::get<0>(it.key())].push_back({it->date, -it->total});

        const auto after = tillDays(a, sh.codes);
        int days = 0, wrong = 0, lost = 0;
        QString first;
        for (const QString& code : sh.codes) {
            auto mv = moves.value(code);
            // Sorted by date so one forward walk over the days adds each movement once.
            std::sort(mv.begin(), mv.end(), [](const auto& x, const auto& y) { return x.first < y.first; });
            const QMap<QDate, qint64>& was = before.till.value(code);
            const QMap<QDate, qint64>& is = after.value(code);
            // Every day present before the run must still be there.
            for (auto d = was.begin(); d != was.end(); ++d)
                lost += !is.contains(d.key());
            qint64 sum = 0;
            int next = 0;
            for (auto d = is.begin(); d != is.end(); ++d) {
                // sum is cumulative: it holds every movement dated on or before the current day.
                while (next < mv.size() && mv[next].first <= d.key())
                    sum += mv[next++].second;
                // A day added during the run opened with the last balance before it.
                auto base = was.upperBound(d.key());
                // upperBound finds the first earlier day after this one, so the day before it is
                // this day itself or the last one before it: with days 1 and 3 before the run and
                // day 4 now, day 4 opens with day 3's balance; a day before all of them opens at
                // 0.
                const qint64 opening = base == was.begin() ? 0 : std::prev(base).value();
                ++days;
                if (is.value(d.key()) != opening + sum) {
                    // Only the first wrong day is spelled out in the detail.
                    if (!wrong++)
                        first = QStringLiteral("; first: %1 %2 holds %3, expected %4")
                                    .arg(code, d.key().toString(Qt::ISODate), Money::fromCents(d.value()).toPlain(),
                                         Money::fromCents(opening + sum).toPlain());
                }
            }
        }
        c.ok = wrong == 0 && lost == 0 && unknownDeletion == 0;
        c.detail = QStringLiteral("%1 days checked, %2 wrong, %3 missing, %4 deletions without their date%5")
                       .arg(days)
                       .arg(wrong)
                       .arg(lost)
                       .arg(unknownDeletion)
                       .arg(first);
        return c;
    }

    // Fails when any member has two undeleted dues rows for one year and month; the count of live
    // rows only goes into the detail.
    Check oneLiveRow()
    {
        Check c{QStringLiteral("at most one live dues row per member, year and month"), false, {}};
        const qint64 n = count(QStringLiteral("SELECT COUNT(*) FROM (SELECT 1 FROM FINANCEIRO F JOIN DADOS D "
                                              "ON D.id = F.idSocio WHERE D.cod IN (%1) AND F.deletado = 0 "
                                              "GROUP BY F.idSocio, F.ano, F.mes HAVING COUNT(*) > 1) x")
                                   .arg(in),
                               codes);
        const qint64 live = count(QStringLiteral("SELECT COUNT(*) FROM FINANCEIRO F JOIN DADOS D ON D.id = F.idSocio "
                                                 "WHERE D.cod IN (%1) AND F.deletado = 0")
                                      .arg(in),
                                  codes);
        c.ok = n == 0;
        c.detail = QStringLiteral("%1 live dues rows; %2 months held twice").arg(live).arg(n);
        return c;
    }

    // Checks that receipts were written or deleted whole: no dues receipt half deleted, live dues
    // rows adding up to their Total, dues and entry/exit numbers matched one to one with audit
    // rows, deletions matched with history rows, and every new entry/exit receipt with items
    // adding up to its valor.
    Check receiptsWhole()
    {
        Check c{QStringLiteral("every receipt has all its rows"), false, {}};
        const QMap<ReceiptKey, DuesReceipt> now = duesReceipts(a, sh.codes);
        int mixed = 0;
        for (const DuesReceipt& d : now)
            mixed += d.mixed;
        // Per live receipt the rows' valor must add up to Total and every row must carry the same
        // Total: rows of 30.00 and 30.00 need Total 60.00 on both.
        const qint64 badSums = count(QStringLiteral("SELECT COUNT(*) FROM (SELECT 1 FROM FINANCEIRO F JOIN DADOS D "
                                                    "ON D.id = F.idSocio WHERE D.cod IN (%1) AND F.deletado = 0 "
                                                    "GROUP BY F.str, F.agrupador, F.idSocio "
                                                    "HAVING SUM(F.valor) <> MAX(F.Total) OR MIN(F.Total) <> MAX(F.Total)) x")
                                         .arg(in),
                                     codes);
        // Dues receipts of the run against their audit rows, number by number.
        QMap<QString, QVector<int>> made;
        for (auto it = now.begin(); it != now.end(); ++it) {
            const QString code = std::get<0>(it.key());
            // A dues receipt numbered at or above the union's counter before the run was made by
            // the run, whether or not it was deleted since.
            if (std::get<1>(it.key()) >= before.nextDuesNumber.value(code))
                made[code] << std::get<1>(it.key());
        }
        for (auto& v : made)
            std::sort(v.begin(), v.end());
        QMap<QString, QVector<int>> logged = numbersInLog(kMarks[int(Kind::Payment)], QStringLiteral("Recibo: "));
        int duesUnmatched = 0;
        for (const QString& code : sh.codes) {
            QVector<int> x = made.value(code), y = logged.value(code);
            // Audit numbers are deduplicated, repeats being counted by duplicates(), and the
            // sorted lists compared: made {4, 5} against logged {5, 6} leaves {4, 6}, two
            // unmatched.
            y.erase(std::unique(y.begin(), y.end()), y.end());
            QVector<int> diff;
            std::set_symmetric_difference(x.begin(), x.end(), y.begin(), y.end(), std::back_inserter(diff));
            duesUnmatched += int(diff.size());
        }
        // Deleted dues receipts against their history and audit rows.
        QMap<QString, QVector<int>> history;
        // ORDER BY recibo gives the same sorted order numbersInLog returns, so the two lists
        // compare directly.
        db::Query h = db::exec(a,
                               QStringLiteral("SELECT CodStr, recibo FROM HistoricoDelete WHERE id > ? AND tipo = 0 "
                                              "AND CodStr IN (%1) ORDER BY recibo")
                                   .arg(in),
                               QVariantList{before.historico} + codes);
        while (h.next())
            history[h.value(0).toString()] << h.value(1).toInt();
        const auto deletedLog = numbersInLog(kMarks[int(Kind::PaymentDelete)], QStringLiteral("Recibo Mensalidade: "));
        int deletionsUnmatched = 0;
        // Counts unions whose lists differ, not individual numbers.
        for (const QString& code : sh.codes)
            deletionsUnmatched += history.value(code) != deletedLog.value(code);
        // Entry and exit receipts: items adding up, and their audit rows.
        const qint64 badItems = count(QStringLiteral("SELECT COUNT(*) FROM (SELECT R.id FROM Recibos R LEFT JOIN Produtos P "
                                                     "ON P.idRec = R.id WHERE R.id > ? AND R.codStr IN (%1) GROUP BY R.id, "
                                                     "R.valor HAVING COUNT(P.id) = 0 OR SUM(P.quantidade * P.valor) <> R.valor) x")
                                          .arg(in),
                                      QVariantList{before.recibos} + codes);
        // For each side, the run's receipt numbers per union are compared with those its audit
        // rows name; any difference counts the union and side once.
        int receiptsUnmatched = 0;
        for (Kind k : {Kind::EntryReceipt, Kind::ExitReceipt}) {
            const auto log = numbersInLog(kMarks[int(k)], QStringLiteral("Recibo: "));
            for (const QString& code : sh.codes) {
                QVector<int> nums;
                db::Query q = db::exec(a,
                                       QStringLiteral("SELECT nRecibo FROM Recibos WHERE id > ? AND codStr = ? AND tipo = ? "
                                                      "ORDER BY nRecibo"),
                                       {before.recibos, code,
                                        k == Kind::EntryReceipt ? QStringLiteral("E") : QStringLiteral("S")});
                while (q.next())
                    nums << q.value(0).toInt();
                receiptsUnmatched += nums != log.value(code);
            }
        }
        // badItems counts new entry/exit receipts with no item rows or whose quantity × valor sum
        // differs from their valor.
        c.ok = mixed == 0 && badSums == 0 && duesUnmatched == 0 && deletionsUnmatched == 0 && badItems == 0
               && receiptsUnmatched == 0;
        c.detail = QStringLiteral("dues receipts half deleted %1, not adding up %2, without/with a stray audit row %3; "
                                  "deletions unmatched %4 union(s); entry/exit receipts with missing items %5, "
                                  "unmatched with audit %6 union-kind(s)")
                       .arg(mixed)
                       .arg(badSums)
                       .arg(duesUnmatched)
                       .arg(deletionsUnmatched)
                       .arg(badItems)
                       .arg(receiptsUnmatched);
        return c;
    }

    // Returns two checks: the run's audit rows against the operations that took effect, in total,
    // per kind and per client; and the rows each kind leaves against that kind's applied count.
    QVector<Check> audit()
    {
        Check c{QStringLiteral("audit rows equal the operations that took effect"), false, {}};
        int applied = 0;
        for (const KindStats& k : rep.kinds)
            applied += k.applied;
        // Only the run's users' rows after the snapshot, so rows from set-up or other sessions are
        // left out.
        const qint64 rows = count(QStringLiteral("SELECT COUNT(*) FROM Log WHERE id > ? AND user IN (%1)").arg(users),
                                  QVariantList{before.log} + userIds);
        QStringList off;
        for (int k = 0; k < kKinds; ++k) {
            const qint64 n = count(QStringLiteral("SELECT COUNT(*) FROM Log WHERE id > ? AND user IN (%1) AND acao = ? "
                                                  "AND modulo = ?")
                                       .arg(users),
                                   QVariantList{before.log} + userIds
                                       + QVariantList{text(kMarks[k].acao), text(kMarks[k].modulo)});
            if (n != rep.kinds[k].applied)
                off << QStringLiteral("%1 %2≠%3").arg(kindName(Kind(k))).arg(n).arg(rep.kinds[k].applied);
        }
        for (int i = 0; i < sh.users.size(); ++i) {
            const qint64 n = count(QStringLiteral("SELECT COUNT(*) FROM Log WHERE id > ? AND user = ?"),
                                   {before.log, sh.users[i]});
            // appliedByClient is filled by each client at its end; a client that never connected
            // keeps 0.
            if (n != sh.appliedByClient[i])
                off << QStringLiteral("client %1 %2≠%3").arg(i).arg(n).arg(sh.appliedByClient[i]);
        }
        c.ok = rows == applied && off.isEmpty();
        c.detail = QStringLiteral("%1 audit rows, %2 operations took effect").arg(rows).arg(applied)
                   + (off.isEmpty() ? QString() : QStringLiteral("; ") + off.join(QStringLiteral(", ")));

        // The data each kind leaves, against the operations that took effect.
        Check w{QStringLiteral("every operation is all or nothing (rows written = operations that took effect)"), false, {}};
        const QMap<ReceiptKey, DuesReceipt> now = duesReceipts(a, sh.codes);
        // New dues receipts are counted by distinct union and number, without the member, so a
        // number shared by two members counts once.
        QSet<QPair<QString, int>> numbers;
        for (auto it = now.begin(); it != now.end(); ++it)
            if (std::get<1>(it.key()) >= before.nextDuesNumber.value(std::get<0>(it.key())))
                numbers.insert({std::get<0>(it.key()), std::get<1>(it.key())});
        const int madeDues = int(numbers.size());
        struct Made {
            Kind kind;
            qint64 rows;
        };
        // Payment edit, member edit and audit write are left out of this list; each remaining kind
        // is measured by the rows it adds after the snapshot.
        const Made made[] = {
            {Kind::Payment, madeDues},
            {Kind::PaymentDelete, count(QStringLiteral("SELECT COUNT(*) FROM HistoricoDelete WHERE id > ? AND tipo = 0 "
                                                       "AND CodStr IN (%1)")
                                            .arg(in),
                                        QVariantList{before.historico} + codes)},
            {Kind::EntryReceipt, count(QStringLiteral("SELECT COUNT(*) FROM Recibos WHERE id > ? AND tipo = 'E' "
                                                      "AND codStr IN (%1)")
                                           .arg(in),
                                       QVariantList{before.recibos} + codes)},
            {Kind::ExitReceipt, count(QStringLiteral("SELECT COUNT(*) FROM Recibos WHERE id > ? AND tipo = 'S' "
                                                     "AND codStr IN (%1)")
                                          .arg(in),
                                      QVariantList{before.recibos} + codes)},
            {Kind::MemberNew, count(QStringLiteral("SELECT COUNT(*) FROM DADOS WHERE id > ? AND cod IN (%1)").arg(in),
                                    QVariantList{before.dados} + codes)},
            {Kind::TillMovement, count(QStringLiteral("SELECT COUNT(*) FROM Movimentacao WHERE id > ? AND codstr IN (%1)")
                                           .arg(in),
                                       QVariantList{before.movimentacao} + codes)},
        };
        QStringList parts, wrong;
        for (const Made& m : made) {
            const int appliedK = rep.kinds[int(m.kind)].applied;
            parts << QStringLiteral("%1 %2").arg(kindName(m.kind)).arg(m.rows);
            if (m.rows != appliedK)
                wrong << QStringLiteral("%1 %2 rows for %3 operations").arg(kindName(m.kind)).arg(m.rows).arg(appliedK);
        }
        w.ok = wrong.isEmpty();
        w.detail = wrong.isEmpty() ? parts.join(QStringLiteral(", ")) : wrong.join(QStringLiteral("; "));
        return {c, w};
    }
};

// What the run's unions hold, as one line: equal on two nodes when they
// hold the same rows.
QString fingerprint(QSqlDatabase db, const QStringList& codes, const QVector<int>& users)
{
    const QString in = placeholders(int(codes.size()));
    QVariantList u;
    for (int id : users)
        u << id;
    // Each part is a row count plus the sum of CRC32 over the row's columns joined by '|', so the
    // same rows give the same text on every node whatever their order; audit rows are taken by the
    // run's users instead of by union.
    const struct {
        const char* what;
        QString sql;
        QVariantList values;
    } parts[] = {
        {"dues", QStringLiteral("SELECT COUNT(*), COALESCE(SUM(CRC32(CONCAT_WS('|', id, idSocio, ano, mes, valor, "
                                "agrupador, deletado, Total))), 0) FROM FINANCEIRO WHERE str IN (%1)").arg(in),
         variants(codes)},
        {"receipts", QStringLiteral("SELECT COUNT(*), COALESCE(SUM(CRC32(CONCAT_WS('|', id, codStr, nRecibo, tipo, "
                                    "valor, status))), 0) FROM Recibos WHERE codStr IN (%1)").arg(in),
         variants(codes)},
        {"till", QStringLiteral("SELECT COUNT(*), COALESCE(SUM(CRC32(CONCAT_WS('|', codstr, data, caixa))), 0) "
                                "FROM vCaixa WHERE codstr IN (%1)").arg(in),
         variants(codes)},
        {"members", QStringLiteral("SELECT COUNT(*), COALESCE(SUM(CRC32(CONCAT_WS('|', id, cod, nome, obs, fone, "
                                   "inadimplente))), 0) FROM DADOS WHERE cod IN (%1)").arg(in),
         variants(codes)},
        {"counters", QStringLiteral("SELECT COUNT(*), COALESCE(SUM(CRC32(CONCAT_WS('|', codstr, recibo, reciboS, "
                                    "reciboE))), 0) FROM Config WHERE codstr IN (%1)").arg(in),
         variants(codes)},
        {"audit", QStringLiteral("SELECT COUNT(*), COALESCE(SUM(CRC32(CONCAT_WS('|', id, user, acao, modulo, dados))), 0) "
                                 "FROM Log WHERE user IN (%1)").arg(placeholders(int(users.size()))),
         u},
    };
    QStringList out;
    for (const auto& p : parts) {
        db::Query q = db::exec(db, p.sql, p.values);
        // Each query is an aggregate without GROUP BY, which returns one row.
        q.next();
        // Each part reads as "<name> <count>/<checksum sum>", joined by commas.
        out << QStringLiteral("%1 %2/%3").arg(QLatin1String(p.what), q.value(0).toString(), q.value(1).toString());
    }
    return out.join(QStringLiteral(", "));
}

// Every node of the cluster holds the same rows after the run, the node
// that was killed and brought back included.
Check sameOnEveryNode(const Shared& sh, const db::ConnParams& admin)
{
    Check c{QStringLiteral("every node of the cluster holds the same rows"), false, {}};
    QStringList prints, differ;
    for (int i = 0; i < sh.opt.hosts.size(); ++i) {
        const QString name = QStringLiteral("stress-node%1").arg(i);
        // Connects to exactly node i: the list of other hosts is emptied so the link cannot land
        // on another node.
        db::ConnParams p = admin;
        p.host = sh.opt.hosts[i].host;
        p.port = sh.opt.hosts[i].port;
        p.others.clear();
        try {
            QSqlDatabase db = db::connect(name, p);
            // After everything the cluster committed, not this node's
            // view of it so far.
            db::exec(db, QStringLiteral("SET SESSION wsrep_sync_wait = 1"));
            prints << fingerprint(db, sh.codes, sh.users);
        } catch (const db::DbError& e) {
            // An unreachable node records its error text, which differs from any fingerprint and
            // so marks the node as differing.
            prints << QStringLiteral("unreachable: ") + e.text();
        }
        // Disconnected on both paths, so the same name can be used for the next node.
        db::disconnect(name);
        // Node 0 is the reference and compares equal to itself.
        if (prints.last() != prints.first())
            differ << db::formatEndpoints({sh.opt.hosts[i]});
    }
    // An unreachable first node fails the check even when every other node is unreachable alike.
    c.ok = differ.isEmpty() && !prints.first().startsWith(QLatin1String("unreachable"));
    c.detail = c.ok ? QStringLiteral("%1 nodes: %2").arg(prints.size()).arg(prints.first())
                    : QStringLiteral("differ from the first node: %1; first: %2")
                          .arg(differ.join(QStringLiteral(", ")), prints.first());
    return c;
}

}  // namespace

// Names follow Kind order; Kind::Count gives an empty string.
QString kindName(Kind k)
{
    static const char* names[] = {"payment",      "payment edit", "payment deletion", "entry receipt", "exit receipt",
                                  "new member",   "member edit",  "audit write",      "till movement"};
    return k < Kind::Count ? QString::fromLatin1(names[int(k)]) : QString();
}

bool Report::passed() const
{
    // A report without checks does not pass.
    if (checks.isEmpty())
        return false;
    for (const Check& c : checks)
        if (!c.ok)
            return false;
    return true;
}

Report run(const InstallationSettings& install, const db::ConnParams& admin, const Options& options,
           const std::function<void(const QString&)>& log)
{
    Report report;
    // One KindStats per kind, so clients index rep.kinds[k] without growing it.
    report.kinds.resize(kKinds);
    Shared sh;
    sh.install = install;
    sh.admin = admin;
    sh.opt = options;
    sh.report = &report;
    const QString adminName = QStringLiteral("stress-admin");
    {
        // The admin connection does set-up, snapshot and checks, and stays open while the clients
        // run.
        QSqlDatabase a = db::connect(adminName, admin);
        setUp(a, sh, log);
        report.unions = sh.codes;
        // Taken after setUp and before any thread starts, so every row with a higher id belongs to
        // the run.
        const Snapshot before = snapshot(a, sh.codes);
        sh.logIdBefore = before.log;
        // One slot per client, indexed by client number; make_unique value-initialises the array,
        // so every connIds starts at 0, which the killer skips.
        sh.connIds = std::make_unique<std::atomic<qint64>[]>(std::size_t(options.clients));
        sh.connNode = std::make_unique<std::atomic<int>[]>(std::size_t(options.clients));
        for (int c = 0; c < options.clients; ++c)
            sh.connNode[c] = 0;
        // Sized before the threads start; each client writes only its own element, under the
        // mutex.
        sh.appliedByClient = QVector<int>(options.clients, 0);
        if (log)
            log(QStringLiteral("%1 clients x %2 operations%3").arg(options.clients).arg(options.ops)
                    .arg(options.drops ? QStringLiteral(", dropping connections") : QString()));

        // Besides the KILLs at random moments, some COMMITs lose their reply
        // after taking effect: the write tokens must settle those.
        std::atomic<int> replyDrops{0};
        // The hook is installed only with --drops and a positive --commit-drops.
        if (options.drops && options.commitDropPercent > 0) {
            db::setFaultHook([&replyDrops, &options](const QString& connection, db::FaultPoint point) {
                // Acts only after a COMMIT was sent, and only on client connections (names
                // starting "stress-c"), so the admin, killer and node connections keep their
                // replies.
                if (point != db::FaultPoint::AfterCommitSent || !connection.startsWith(QLatin1String("stress-c")))
                    return false;
                // One generator per thread, seeded from the run's seed and the thread id, so
                // threads share no state; the draws depend on the thread ids and are not fixed by
                // --seed alone.
                thread_local std::mt19937_64 rng(options.seed ^ std::hash<std::thread::id>{}(std::this_thread::get_id()));
                // With --commit-drops 5, draws 0 to 4 out of 0 to 99 drop the reply: about 5
                // commits in 100.
                if (int(rng() % 100) >= options.commitDropPercent)
                    return false;
                ++replyDrops;
                return true;
            });
        }

        QElapsedTimer timer;
        timer.start();
        // Set before any thread starts, so the watcher threads do not see 0 and stop at once.
        sh.running = options.clients;
        std::vector<std::thread> threads;
        // Each thread builds its Client on its own stack; sh is captured by reference and c by
        // value.
        for (int c = 0; c < options.clients; ++c)
            threads.emplace_back([&sh, c] { Client(sh, c).run(); });

        std::thread killer;
        std::atomic<int> kills{0}, misses{0};
        if (options.drops) {
            killer = std::thread([&] {
                const QString name = QStringLiteral("stress-killer");
                std::mt19937_64 rng(options.seed ^ 0x5bd1e995ULL);
                // A connection id is its server's own: on a cluster the
                // KILL goes to the node the client is on, through a
                // connection of the killer's to each node.
                const int nodes = std::max(1, int(options.hosts.size()));
                // Reuses this node's killer connection while it is open and opens one otherwise;
                // without --hosts node is 0 and the admin's own host is used.
                auto killerOn = [&](int node) {
                    const QString n = name + QString::number(node);
                    if (QSqlDatabase::contains(n) && db::connection(n).isOpen())
                        return db::connection(n);
                    db::ConnParams p = admin;
                    if (!options.hosts.isEmpty()) {
                        p.host = options.hosts[node].host;
                        p.port = options.hosts[node].port;
                    }
                    return db::connect(n, p);
                };
                // Runs until every client has finished.
                while (sh.running > 0) {
                    const int mean = std::max(1, options.killEveryMs);
                    // Sleeps between mean/5 and mean/5 + 8·mean/5, averaging the mean: with 500
                    // ms, between 100 and 900 ms.
                    QThread::msleep(ulong(mean / 5 + int(rng() % quint64(mean * 8 / 5 + 1))));
                    const int c = int(rng() % quint64(options.clients));
                    const qint64 id = sh.connIds[c].load();
                    const int node = sh.connNode[c].load();
                    // A client between connections, or one that has finished, holds 0 and is
                    // passed over.
                    if (id <= 0)
                        continue;
                    try {
                        db::exec(killerOn(node), QStringLiteral("KILL CONNECTION ?"), {id});
                        ++kills;
                    } catch (const db::DbError& e) {
                        if (e.code() == 1094) {  // the connection had already gone
                            ++misses;
                        } else if (options.hosts.isEmpty() || !e.isConnectionLost()) {
                            std::lock_guard<std::mutex> lock(sh.mutex);
                            sh.protocolErrors << QStringLiteral("killer: ") + e.text();
                            break;
                        }
                        // (a node being killed and brought back: tried again later)
                    }
                }
                for (int node = 0; node < nodes; ++node)
                    db::disconnect(name + QString::number(node));
            });
        }
        // A node of the cluster killed a third of the way in and brought
        // back while the clients go on.
        std::thread nodeKiller;
        // -1 until the node is killed; format prints "no node killed" while it stays negative.
        std::atomic<int> killedAt{-1};
        std::atomic<qint64> downMs{0};
        if (!options.clusterDir.isEmpty()) {
            nodeKiller = std::thread([&] {
                // Waits until a third of all planned operations are done: 4 clients × 300
                // operations waits for 400.
                const int total = options.clients * options.ops;
                while (sh.running > 0 && sh.opsDone < total / 3)
                    QThread::msleep(20);
                // When every client finished first, no node is killed.
                if (sh.running == 0)
                    return;
                auto cluster = [&](const QString& verb) {
                    QProcess p;
                    p.setProcessChannelMode(QProcess::MergedChannels);
                    // Runs "<script> kill|restart <node> <dir>" and waits up to five minutes for
                    // it to end with exit code 0.
                    p.start(options.clusterScript, {verb, QString::number(options.killNode), options.clusterDir});
                    const bool ok = p.waitForFinished(300000) && p.exitStatus() == QProcess::NormalExit
                                    && p.exitCode() == 0;
                    if (!ok) {
                        std::lock_guard<std::mutex> lock(sh.mutex);
                        // Keeps the last 300 characters of the script's merged output in the
                        // error.
                        sh.protocolErrors << QStringLiteral("cluster.sh %1 failed: %2")
                                                 .arg(verb, QString::fromLocal8Bit(p.readAll()).trimmed().right(300));
                    }
                    return ok;
                };
                QElapsedTimer down;
                down.start();
                // Recorded just before the kill, as the operation count the report prints.
                killedAt = sh.opsDone.load();
                if (log)
                    log(QStringLiteral("killing node %1 after %2 operations").arg(options.killNode).arg(killedAt.load()));
                // A failed kill ends the thread here: no restart is tried and downMs stays 0.
                if (!cluster(QStringLiteral("kill")))
                    return;
                // Down for a while: the clients of that node move on.
                QThread::msleep(2000);
                if (cluster(QStringLiteral("restart"))) {
                    // Measured from just before the kill until the restart script returned.
                    downMs = down.elapsed();
                    if (log)
                        log(QStringLiteral("node %1 back and synced after %2 s")
                                .arg(options.killNode)
                                .arg(double(downMs) / 1000.0, 0, 'f', 1));
                }
            });
        }
        // Clients are joined first; the watcher loops end once running reaches 0.
        for (std::thread& t : threads)
            t.join();
        if (killer.joinable())
            killer.join();
        if (nodeKiller.joinable())
            nodeKiller.join();
        report.nodeKilledAt = killedAt;
        report.nodeDownSeconds = double(downMs) / 1000.0;
        report.clientsMoved = sh.moved;
        if (!options.hosts.isEmpty()) {
            // The checks read through a fresh link: the node it was on may
            // have been the one killed.
            a = db::connect(adminName, admin);
        }
        // The hook is removed before the checks, so commits made from here on are not dropped.
        db::setFaultHook({});
        report.lostReplies = replyDrops;
        report.seconds = double(timer.elapsed()) / 1000.0;
        report.kills = kills;
        report.killMisses = misses;

        // in and codes cover the unions; users and userIds cover the clients' users, the ids being
        // filled right below.
        Checker ch{a, sh, before, report, placeholders(int(sh.codes.size())), variants(sh.codes),
                   placeholders(int(sh.users.size())), {}};
        for (int u : sh.users)
            ch.userIds << u;
        // The checks run in this order and each is reported even when an earlier one fails.
        report.checks << ch.duplicates() << ch.till() << ch.oneLiveRow() << ch.receiptsWhole() << ch.audit();
        if (!options.hosts.isEmpty())
            report.checks << sameOnEveryNode(sh, admin);
        // At most the first five client errors are shown.
        report.checks << Check{QStringLiteral("clients' own bookkeeping held"), sh.protocolErrors.isEmpty(),
                               sh.protocolErrors.isEmpty() ? QStringLiteral("no inconsistency seen")
                                                           : sh.protocolErrors.mid(0, 5).join(QStringLiteral("; "))};
    }
    // The block above has ended, so no QSqlDatabase handle of the admin connection is alive when
    // it is removed.
    db::disconnect(adminName);
    return report;
}

// Builds the printed report: a header with the options, totals, one line per kind with its refusal
// reasons, the drop and cluster lines when those were used, then PASS or FAIL for each check.
QString format(const Report& r, const Options& o)
{
    QString s;
    int attempted = 0, applied = 0, skipped = 0;
    for (const KindStats& k : r.kinds) {
        attempted += k.attempted;
        applied += k.applied;
        skipped += k.skipped;
    }
    s += QStringLiteral("quorvo-stress: %1 clients x %2 operations on union(s) %3, %4, seed %5%6\n")
             .arg(o.clients)
             .arg(o.ops)
             .arg(r.unions.join(QStringLiteral(", ")))
             .arg(o.drops ? QStringLiteral("connections dropped at random (KILL about every %1 ms)").arg(o.killEveryMs)
                          : QStringLiteral("no drops"))
             .arg(o.seed)
             .arg(o.drops ? QStringLiteral(", the program's own reconnect (always \"Sim\")") : QString());
    // Refused or failed is whatever was neither applied nor skipped; the rate falls back to 0 when
    // no time was measured.
    s += QStringLiteral("%1 operations: %2 took effect, %3 refused or failed, %4 had nothing to work on; "
                        "%5 s, %6 operations/s\n")
             .arg(attempted)
             .arg(applied)
             .arg(attempted - applied - skipped)
             .arg(skipped)
             .arg(r.seconds, 0, 'f', 1)
             .arg(r.seconds > 0 ? attempted / r.seconds : 0, 0, 'f', 0);
    for (int k = 0; k < int(Kind::Count); ++k) {
        const KindStats& st = r.kinds[k];
        QStringList why;
        // Each reason is cut to 70 characters; the map keeps the reasons in text order.
        for (auto it = st.refusals.begin(); it != st.refusals.end(); ++it)
            why << QStringLiteral("%1× %2").arg(it.value()).arg(it.key().left(70));
        // A width of -17 left-aligns the kind name in 17 columns; the counts are right-aligned in
        // 5, 5 and 4.
        s += QStringLiteral("  %1: %2 tried, %3 took effect, %4 nothing to do%5\n")
                 .arg(kindName(Kind(k)), -17)
                 .arg(st.attempted, 5)
                 .arg(st.applied, 5)
                 .arg(st.skipped, 4)
                 .arg(why.isEmpty() ? QString() : QStringLiteral("; not applied: ") + why.join(QStringLiteral(", ")));
    }
    if (o.drops)
        s += QStringLiteral("drops: %1 KILLs landed (%2 found the connection already gone), the clients saw the link "
                            "lost %3 times; %4 commits took effect with their reply dropped (settled by their write "
                            "tokens)\n")
                 .arg(r.kills)
                 .arg(r.killMisses)
                 .arg(r.lossesSeen)
                 .arg(r.lostReplies);
    if (!o.hosts.isEmpty()) {
        s += QStringLiteral("cluster: %1 nodes (%2), clients spread over them; ")
                 .arg(o.hosts.size())
                 .arg(db::formatEndpoints(o.hosts));
        if (r.nodeKilledAt >= 0)
            s += QStringLiteral("node %1 killed after %2 operations and synced again %3 s later; ")
                     .arg(o.killNode)
                     .arg(r.nodeKilledAt)
                     .arg(r.nodeDownSeconds, 0, 'f', 1);
        else
            s += QStringLiteral("no node killed; ");
        s += QStringLiteral("%1 client(s) ended on another node, the clients found their link lost %2 times\n")
                 .arg(r.clientsMoved)
                 .arg(r.lossesSeen);
    }
    s += QStringLiteral("invariants:\n");
    for (const Check& c : r.checks)
        s += QStringLiteral("  %1  %2\n        %3\n").arg(c.ok ? QStringLiteral("PASS") : QStringLiteral("FAIL"), c.rule, c.detail);
    s += r.passed() ? QStringLiteral("all invariants hold\n") : QStringLiteral("SOME INVARIANTS FAILED\n");
    return s;
}

}  // namespace qv::stress
