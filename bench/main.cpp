// quorvo-bench: the federation-scale figures, each beside its reference
// measured in the same run, and a table of figures, references and ratios.
//
//   quorvo-bench [--quick] [--rounds N] [--union CODE] [--generate-small]
//                [--table FILE] [--strict] [--allow-wake-latency]
//                [--link SHAPE] [Google Benchmark options]
//
// The workstations reach the server through a relay on loopback that
// counts round trips and bytes. --link 30ms,10mbit makes it a rural link
// (30 ms round trip, 10 Mbit/s each way, compression on as for a remote
// host) and measures the link's own targets; --link off connects directly
// (no counts). Without --link the relay only counts.
//
//   quorvo-bench --serve-link SHAPE
//
// only runs the relay in front of the installation's server, prints its
// port and relays until it is stopped: the program itself can then be
// pointed at that port to try it on a rural link.
//
// Every figure is measured in N rounds (5; 1 with --quick), each right after
// its reference; the table shows medians, and the median of the rounds'
// ratios.
//
// The database is the installation's (~/.config/Quorvo/installation.conf);
// rows are prepared through the account in the INI file named by
// QUORVO_ADMIN_CONF. The federation is generated beforehand
// (scripts/bench.sh does it); --generate-small makes a tiny one itself.

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <QTextStream>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdint>
#include <cstdio>
#include <fcntl.h>
#include <map>
#include <memory>
#include <stdexcept>
#include <unistd.h>

#include "benchenv.h"
#include "demo_generator.h"
#include "figures.h"

namespace {

using qv::bench::env;

// Keeps the mean real time of every run, by figure and round, and prints
// as usual. Names are "figure/variant@round".
class Collector : public benchmark::ConsoleReporter {
public:
    using ConsoleReporter::ConsoleReporter;
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& r : runs) {
            if (r.run_type != Run::RT_Iteration)
                continue;
            const std::string full = r.run_name.function_name;
            const auto at = full.rfind('@');
            Result& x = results[full.substr(0, at)];
            const int round = at == std::string::npos ? 1 : std::atoi(full.c_str() + at + 1);
            if (r.error_occurred) {
                x.error = QString::fromStdString(r.error_message);
                continue;
            }
            x.ms[round] = r.GetAdjustedRealTime();
            if (const auto it = r.counters.find("rt"); it != r.counters.end())
                x.roundTrips[round] = it->second.value;
            if (const auto it = r.counters.find("bytes"); it != r.counters.end())
                x.bytes[round] = it->second.value;
        }
    }
    struct Result {
        std::map<int, double> ms;  // by round; the unit of every figure is ms
        std::map<int, double> roundTrips, bytes;  // per iteration, through the relay
        QString error;
    };
    std::map<std::string, Result> results;
};

double median(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

double medianOf(const std::map<int, double>& m)
{
    std::vector<double> v;
    for (const auto& [round, x] : m)
        v.push_back(x);
    return median(v);
}

// The ratio of each round's pair, then their median.
double medianRatio(const std::map<int, double>& num, const std::map<int, double>& den)
{
    std::vector<double> v;
    for (const auto& [round, x] : num) {
        const auto it = den.find(round);
        if (it != den.end() && it->second > 0)
            v.push_back(x / it->second);
    }
    return median(v);
}

enum class Target {
    AtMostTimes,        // time ratio
    FasterBy,           // reference time / figure time
    AtMostSeconds,      // absolute time
    AtMostRoundTrips,   // round trips per iteration
    BytesAtMostTimes,   // bytes ratio
};

struct Row {
    Row(QString f, QString v, QString r, Target k, double t, double s = 0)
        : figure(std::move(f)), value(std::move(v)), reference(std::move(r)), kind(k), target(t), seconds(s)
    {
    }
    QString figure;
    QString value;
    QString reference;  // empty: none
    Target kind;
    double target;
    double seconds;     // besides the ratio, at most this many seconds (0: none)
    QString valueText, refText, ratioText, targetText, met;
    bool ok = false;
    bool broken = false;  // the figure or its reference failed or did not run
};

QString ms(double v)
{
    if (v >= 1000)
        return QStringLiteral("%1 s").arg(v / 1000, 0, 'f', 2);
    if (v >= 10)
        return QStringLiteral("%1 ms").arg(v, 0, 'f', 1);
    return QStringLiteral("%1 ms").arg(v, 0, 'f', 2);
}

QString bytesText(double b)
{
    if (b >= 1e6)
        return QStringLiteral("%1 MB").arg(b / 1e6, 0, 'f', 2);
    if (b >= 1e3)
        return QStringLiteral("%1 kB").arg(b / 1e3, 0, 'f', 1);
    return QStringLiteral("%1 B").arg(b, 0, 'f', 0);
}

QString markdown(const QVector<Row>& rows)
{
    QString t = QStringLiteral("| Figure | Value | Reference (same run) | Ratio | Target | Met |\n"
                               "|---|---|---|---|---|---|\n");
    for (const Row& r : rows)
        t += QStringLiteral("| %1 | %2 | %3 | %4 | %5 | %6 |\n")
                 .arg(r.figure, r.valueText, r.refText, r.ratioText, r.targetText, r.met);
    return t;
}

QVector<Row> table(const Collector& c)
{
    const auto& e = env();
    QVector<Row> rows;
    if (e.slowLink()) {
        rows = {
            {QStringLiteral("Login → main window ready, %1 active members").arg(e.activeMembers),
             QStringLiteral("login/ready"), QStringLiteral("login/before"), Target::FasterBy, 5, 2.5},
            {QStringLiteral("Dues payment of 3 months, commit to receipt shown"), QStringLiteral("payment/logic"),
             QStringLiteral("payment/minimal"), Target::AtMostTimes, 1.5, 0.6},
            {QStringLiteral("Member chosen → record and ledger shown"), QStringLiteral("member/chosen"),
             QStringLiteral("ledger/pk"), Target::AtMostRoundTrips, 4},
            {QStringLiteral("Union standing refresh, %1 active members").arg(e.activeMembers),
             QStringLiteral("standing/set"), QStringLiteral("standing/loop"), Target::FasterBy, 1000},
            {QStringLiteral("Bytes of the member list, %1 active members").arg(e.activeMembers),
             QStringLiteral("lists/logic"), QStringLiteral("lists/uncompressed"), Target::BytesAtMostTimes, 0.4},
            {QStringLiteral("Exit receipt history of %1 receipts opened, a number located").arg(qv::bench::kBigHistory),
             QStringLiteral("history/big"), QStringLiteral("history/small"), Target::AtMostTimes, 1.5},
            {QStringLiteral("Receipts' member pick list, %1 active members").arg(e.activeMembers),
             QStringLiteral("picklist/members"), QStringLiteral("picklist/select"), Target::AtMostTimes, 2},
        };
    } else rows = {
        {QStringLiteral("Dues payment of 3 months through the logic layer"), QStringLiteral("payment/logic"),
         QStringLiteral("payment/minimal"), Target::AtMostTimes, 3},
        {QStringLiteral("Cash exit receipt of 3 items through the logic layer"), QStringLiteral("receipt/logic"),
         QStringLiteral("receipt/minimal"), Target::AtMostTimes, 3},
        {QStringLiteral("Exit receipt history of %1 receipts opened, a number located").arg(qv::bench::kBigHistory),
         QStringLiteral("history/big"), QStringLiteral("history/small"), Target::AtMostTimes, 1.5},
        {QStringLiteral("Receipts' member pick list of %1 active members, read and filled").arg(e.activeMembers),
         QStringLiteral("picklist/members"), QStringLiteral("picklist/select"), Target::AtMostTimes, 2, 0.3},
        {QStringLiteral("Union-wide good-standing refresh, %1 active members (set-based)").arg(e.activeMembers),
         QStringLiteral("standing/set"), QStringLiteral("standing/loop"), Target::FasterBy, 50},
        {QStringLiteral("Three member lists of %1 active members + a locate in each").arg(e.activeMembers),
         QStringLiteral("lists/logic"), QStringLiteral("lists/select"), Target::AtMostTimes, 2},
        {QStringLiteral("General list of %1 active members, every field and the last month paid").arg(e.activeMembers),
         QStringLiteral("general/logic"), QStringLiteral("general/select"), Target::AtMostTimes, 3},
        {QStringLiteral("Dues of 1,000 members × 3 months in one batch, against 1,000 single payments"),
         QStringLiteral("batch/logic"), QStringLiteral("batch/single"), Target::AtMostTimes, 1.05},
        {QStringLiteral("Arrears list of %1 active members (every column, months owed)").arg(e.activeMembers),
         QStringLiteral("arrears/logic"), QStringLiteral("arrears/select"), Target::AtMostTimes, 2},
        {QStringLiteral("Cash flow of a year, %1 documents, rebuilt set-based").arg(e.cashYearDocs),
         QStringLiteral("fluxo/set"), QStringLiteral("fluxo/lines"), Target::FasterBy, 10, 1.0},
        {QStringLiteral("Member ledger (10 years, 120 months) load"), QStringLiteral("ledger/logic"),
         QStringLiteral("ledger/pk"), Target::AtMostTimes, 5},
        {QStringLiteral("Audit write with %1 log rows").arg(e.logRows), QStringLiteral("audit/big"),
         QStringLiteral("audit/small"), Target::AtMostTimes, 1.5},
        {QStringLiteral("Audit entry in its own transaction, chained"), QStringLiteral("audit/chained"),
         QStringLiteral("audit/unchained"), Target::AtMostTimes, 1.5},
        {QStringLiteral("Login to main window ready, %1 active members").arg(e.activeMembers),
         QStringLiteral("login/ready"), QString(), Target::AtMostSeconds, 1.5},
        {QStringLiteral("Member chosen → record and ledger shown"), QStringLiteral("member/chosen"),
         QStringLiteral("ledger/pk"), Target::AtMostRoundTrips, 4},
    };
    const QMap<QString, QString> refNames{
        {QStringLiteral("payment/minimal"), QStringLiteral("minimal transaction, same writes")},
        {QStringLiteral("receipt/minimal"), QStringLiteral("minimal transaction, same writes")},
        {QStringLiteral("standing/loop"), QStringLiteral("per-member loop (count + update each)")},
        {QStringLiteral("lists/select"), QStringLiteral("one plain SELECT of the rows")},
        {QStringLiteral("general/select"), QStringLiteral("one plain SELECT of the same rows")},
        {QStringLiteral("ledger/pk"), QStringLiteral("one primary-key lookup")},
        {QStringLiteral("audit/small"), QStringLiteral("audit write with %1 rows").arg(e.smallLogRows)},
        {QStringLiteral("audit/unchained"), QStringLiteral("the unchained insert it replaced")},
        {QStringLiteral("login/before"), QStringLiteral("earlier design: every dataset, prepared statements")},
        {QStringLiteral("lists/uncompressed"), QStringLiteral("same rows, compression off")},
        {QStringLiteral("history/small"), QStringLiteral("the same on a history of %1 receipts").arg(qv::bench::kSmallHistory)},
        {QStringLiteral("picklist/select"), QStringLiteral("one plain SELECT of the same rows")},
        {QStringLiteral("fluxo/lines"), QStringLiteral("a statement per line and per bank look-up")},
        {QStringLiteral("batch/single"), QStringLiteral("the same 1,000 payments one by one")},
        {QStringLiteral("arrears/select"), QStringLiteral("one plain SELECT of the same rows")},
    };
    for (Row& r : rows) {
        auto get = [&](const QString& name) -> const Collector::Result* {
            auto it = c.results.find(name.toStdString());
            return it == c.results.end() ? nullptr : &it->second;
        };
        const Collector::Result* v = get(r.value);
        const Collector::Result* ref = r.reference.isEmpty() ? nullptr : get(r.reference);
        auto shown = [](const Collector::Result* x) {
            if (!x || x->ms.empty())
                return QStringLiteral("not run");
            if (!x->error.isEmpty())
                return QStringLiteral("error: ") + x->error;
            QString t = ms(medianOf(x->ms));
            if (!x->roundTrips.empty())
                t += QStringLiteral(", %1 RT, %2").arg(medianOf(x->roundTrips), 0, 'f', 1).arg(bytesText(medianOf(x->bytes)));
            return t;
        };
        r.valueText = shown(v);
        if (!r.reference.isEmpty())
            r.refText = shown(ref) + QStringLiteral(" (") + refNames.value(r.reference) + QStringLiteral(")");
        else
            r.refText = QStringLiteral("—");
        const bool valueOk = v && v->error.isEmpty() && !v->ms.empty();
        const bool refOk = r.reference.isEmpty() || (ref && ref->error.isEmpty() && !ref->ms.empty());
        r.broken = !valueOk || !refOk;
        switch (r.kind) {
        case Target::AtMostTimes:
            r.targetText = QStringLiteral("≤ %1×").arg(r.target);
            if (valueOk && refOk) {
                const double x = medianRatio(v->ms, ref->ms);
                r.ratioText = QStringLiteral("%1×").arg(x, 0, 'f', 2);
                r.ok = x <= r.target;
            }
            break;
        case Target::FasterBy:
            r.targetText = QStringLiteral("≥ %1× faster").arg(r.target);
            if (valueOk && refOk) {
                const double x = medianRatio(ref->ms, v->ms);
                r.ratioText = QStringLiteral("%1× faster").arg(x, 0, 'f', 1);
                r.ok = x >= r.target;
            }
            break;
        case Target::AtMostSeconds:
            r.targetText = QStringLiteral("≤ %1 s").arg(r.target);
            r.ratioText = QStringLiteral("—");
            r.ok = valueOk && medianOf(v->ms) <= r.target * 1000;
            break;
        case Target::AtMostRoundTrips:
            r.targetText = QStringLiteral("≤ %1 round trips").arg(r.target);
            if (valueOk && !v->roundTrips.empty()) {
                const double n = medianOf(v->roundTrips);
                r.ratioText = QStringLiteral("%1 RT").arg(n, 0, 'f', 1);
                r.ok = n <= r.target;
            } else {
                r.ratioText = QStringLiteral("no relay");
            }
            break;
        case Target::BytesAtMostTimes:
            r.targetText = QStringLiteral("≤ %1× the bytes").arg(r.target);
            if (valueOk && refOk && !v->bytes.empty()) {
                const double x = medianRatio(v->bytes, ref->bytes);
                r.ratioText = QStringLiteral("%1× the bytes").arg(x, 0, 'f', 2);
                r.ok = x <= r.target;
            }
            break;
        }
        if (r.seconds > 0) {
            r.targetText += QStringLiteral(", ≤ %1 s").arg(r.seconds);
            r.ok = r.ok && valueOk && medianOf(v->ms) <= r.seconds * 1000;
        }
        if (r.ratioText.isEmpty())
            r.ratioText = QStringLiteral("—");
        r.met = r.ok ? QStringLiteral("yes") : QStringLiteral("**no**");
    }
    return rows;
}

[[noreturn]] void die(const QString& why)
{
    fprintf(stderr, "quorvo-bench: %s\n", qPrintable(why));
    std::exit(2);
}

// Under ctest every program gets a HOME of its own holding a copy of the
// run's installation settings, as the test programs do.
std::unique_ptr<QTemporaryDir> isolateHomeUnderCtest()
{
    const QByteArray shared = qgetenv("QUORVO_TEST_HOME");
    if (shared.isEmpty())
        return nullptr;
    auto home = std::make_unique<QTemporaryDir>();
    const QString cfg = home->path() + QStringLiteral("/.config");
    QDir().mkpath(cfg + QStringLiteral("/Quorvo"));
    if (!QFile::copy(QString::fromLocal8Bit(shared) + QStringLiteral("/.config/Quorvo/installation.conf"),
                     cfg + QStringLiteral("/Quorvo/installation.conf")))
        die(QStringLiteral("cannot copy the installation settings of the test run"));
    qputenv("HOME", home->path().toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", cfg.toLocal8Bit());
    return home;
}

// An idle virtual CPU halts, and waking it for every reply of the server
// costs more than the round trip itself; how long it slept then decides the
// figure. While the descriptor stays open the kernel keeps idle CPUs ready
// (PM QoS: no wake-up latency), as on a busy machine. -1 when not allowed.
int holdNoWakeLatency()
{
    const int fd = ::open("/dev/cpu_dma_latency", O_WRONLY | O_CLOEXEC);
    if (fd < 0)
        return -1;
    const std::int32_t zero = 0;
    if (::write(fd, &zero, sizeof zero) != ssize_t(sizeof zero)) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// Whether every figure was asked for (no --benchmark_filter), so that one
// missing from the table means it failed.
bool benchmarkFilterAll(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i)
        if (qstrncmp(argv[i], "--benchmark_filter", 18) == 0)
            return false;
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    const auto home = isolateHomeUnderCtest();
    const bool everyFigure = benchmarkFilterAll(argc, argv);  // before Initialize takes the option away
    benchmark::Initialize(&argc, argv);
    // The login figure drives the real windows, which need no screen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);

    QString code, tableFile, link;
    bool generateSmall = false, strict = false, wakeLatency = true, serveLink = false;
    int rounds = 0;
    auto& e = env();
    for (int i = 1; i < argc; ++i) {
        const QString a = QString::fromLocal8Bit(argv[i]);
        if (a == QLatin1String("--quick"))
            e.quick = true;
        else if (a == QLatin1String("--strict"))
            strict = true;
        else if (a == QLatin1String("--generate-small"))
            generateSmall = true;
        else if (a == QLatin1String("--allow-wake-latency"))
            wakeLatency = false;
        else if (a == QLatin1String("--union") && i + 1 < argc)
            code = QString::fromLocal8Bit(argv[++i]);
        else if (a == QLatin1String("--rounds") && i + 1 < argc)
            rounds = QString::fromLocal8Bit(argv[++i]).toInt();
        else if (a == QLatin1String("--link") && i + 1 < argc)
            link = QString::fromLocal8Bit(argv[++i]);
        else if (a == QLatin1String("--serve-link") && i + 1 < argc) {
            link = QString::fromLocal8Bit(argv[++i]);
            serveLink = true;
        }
        else if (a == QLatin1String("--table") && i + 1 < argc)
            tableFile = QString::fromLocal8Bit(argv[++i]);
        else
            die(QStringLiteral("unknown option %1 (see the top of bench/main.cpp)").arg(a));
    }

    QString why;
    if (!qv::InstallationSettings::load(e.install, &why))
        die(why);
    if (serveLink) {
        qv::bench::LinkShape shape;
        if (!qv::bench::LinkShape::parse(link, shape))
            die(QStringLiteral("--serve-link wants e.g. 30ms,10mbit: %1").arg(link));
        qv::bench::LinkRelay relay(e.install.dbHost, e.install.dbPort, shape);
        printf("%d\n", relay.port());
        fflush(stdout);
        for (;;) {
            ::sleep(10);
            const qv::bench::LinkCounters c = relay.counters();
            fprintf(stderr, "link %s: %lld round trips, %lld bytes up, %lld bytes down\n",
                    qPrintable(shape.describe()), (long long)c.roundTrips, (long long)c.bytesUp,
                    (long long)c.bytesDown);
        }
    }
    const QString confPath = QString::fromLocal8Bit(qgetenv("QUORVO_ADMIN_CONF"));
    if (confPath.isEmpty() || !QFile::exists(confPath))
        die(QStringLiteral("QUORVO_ADMIN_CONF names no file"));
    QSettings conf(confPath, QSettings::IniFormat);
    e.admin = {conf.value(QStringLiteral("host")).toString(), conf.value(QStringLiteral("port"), 3306).toInt(),
               e.install.dbName, conf.value(QStringLiteral("user")).toString(),
               conf.value(QStringLiteral("password")).toString(), qv::db::Compression::Auto, QString(), {}};

    try {
        if (generateSmall) {
            // Codes of its own, so a shared test server keeps its other unions.
            qv::demo::Options o;
            o.codes = {QStringLiteral("8701"), QStringLiteral("8702"), QStringLiteral("8703")};
            o.unions = 3;
            o.members = 900;
            o.bigUnionMembers = 500;
            o.years = 3;
            o.logRows = 3000;
            o.caixaYears = 1;
            o.replace = true;
            o.passwordKey = e.install.passwordKey;
            qv::demo::generate(qv::bench::adminDb(QStringLiteral("bench-admin")), o);
            if (code.isEmpty())
                code = o.codes.first();
        }
        qv::bench::prepare(code);
        printf("%s\n\n", qPrintable(qv::bench::describeData()));
        fflush(stdout);
    } catch (const qv::db::DbError& err) {
        die(QStringLiteral("preparing the data: ") + err.text());
    } catch (const std::exception& err) {
        die(QStringLiteral("preparing the data: ") + QString::fromLocal8Bit(err.what()));
    }

    if (link != QLatin1String("off")) {
        qv::bench::LinkShape shape;
        if (!qv::bench::LinkShape::parse(link, shape))
            die(QStringLiteral("--link wants e.g. 30ms,10mbit (or off): %1").arg(link));
        e.relay = std::make_unique<qv::bench::LinkRelay>(e.install.dbHost, e.install.dbPort, shape);
        e.install.dbHost = QStringLiteral("127.0.0.1");
        e.install.dbPort = e.relay->port();
        if (e.slowLink()) {
            // What an office far from the server gets by default.
            e.install.dbCompression = qv::db::Compression::On;
            e.loopSample = 200;
        }
        printf("link: relay on 127.0.0.1:%d, %s, compression %s, TLS %s\n\n", e.relay->port(),
               qPrintable(shape.describe()), e.install.dbCompression == qv::db::Compression::On ? "on" : "as installed",
               e.install.dbTlsCaFile.isEmpty() ? "off" : "on");
    }

    const int qos = wakeLatency ? holdNoWakeLatency() : -1;
    printf("idle CPUs %s\n\n", qos >= 0 ? "kept awake during the run (/dev/cpu_dma_latency = 0)"
                                         : "allowed to sleep (no PM QoS request)");
    qv::bench::registerFigures(rounds > 0 ? rounds : e.quick ? 1 : 5);
    Collector collector(benchmark::ConsoleReporter::OO_Tabular);
    try {
        benchmark::RunSpecifiedBenchmarks(&collector);
    } catch (const qv::db::DbError& err) {
        die(QStringLiteral("a figure failed: ") + err.text());
    }
    benchmark::Shutdown();

    const QVector<Row> rows = table(collector);
    QString out = markdown(rows);
    out += QStringLiteral("\nLogin to main window ready, mean per step:\n\n| Step | ms |\n|---|---|\n");
    for (const auto& [step, v] : qv::bench::loginSteps())
        out += QStringLiteral("| %1 | %2 |\n").arg(step).arg(v, 0, 'f', 1);
    printf("\n%s", qPrintable(out));
    if (!tableFile.isEmpty()) {
        QFile f(tableFile);
        if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            f.write(out.toUtf8());
    }
    if (qos >= 0)
        ::close(qos);
    // A figure that failed is an error even when targets are not asked for:
    // the smoke run under ctest is there to catch exactly that.
    bool all = true, broken = false;
    for (const Row& r : rows) {
        all = all && r.ok;
        broken = broken || r.broken;
    }
    if (broken && everyFigure)
        return 1;
    return strict && !all ? 1 : 0;
}
