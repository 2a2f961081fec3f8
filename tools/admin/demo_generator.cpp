/*
 * Fills the database with a reproducible demo federation of unions. generate checks the options,
 * plans the union codes, towns and sizes, and builds each union in its own transaction, clearing
 * it first when it already holds data and replace is set. UnionBuilder first draws a union's
 * members and receipts in memory, then writes them and the union's other rows in the order fixed
 * by build, mostly through BatchInsert. All randomness comes from Rng generators seeded from the
 * run's seed. One DocumentSource serves the whole run, so CPF and CNPJ numbers do not repeat
 * across unions.
 */
#include "demo_generator.h"

#include <QBuffer>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <QHash>
#include <QSet>
#include <QRegularExpression>
#include <algorithm>
#include <array>
#include <random>
#include <stdexcept>

#include "batch_insert.h"
#include "db/database.h"
#include "db/dates.h"
#include "db/money.h"
#include "db/secrets.h"
#include "demo_words.h"
#include "members/documents.h"
#include "orders/orders.h"
#include "printing/receiptnumbers.h"

namespace qv::demo {

namespace {

// Written for spouses, dependents and people drawn without a CPF, and for members drawn without a
// phone.
const QString kEmptyCpf = QStringLiteral("   .   .   -  ");
const QString kEmptyPhone = QStringLiteral("(  )     -    ");
// Monthly dues in cents before a member's discount; writeCash also uses it as the unit of cash
// taken in on weekdays.
const qint64 kSocialCents = 3000;
// Months a member may lag and still count as paid up in makeDues; also stored as Config.meses.
const int kGraceMonths = 3;

// splitmix64: neighbouring seeds start far apart.
quint64 mix(quint64 x)
{
    x += 0x9e3779b97f4a7c15ULL;
    x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9ULL;
    x = (x ^ (x >> 27)) * 0x94d049bb133111ebULL;
    return x ^ (x >> 31);
}

// Each union draws from a generator of its own, seeded by the run's seed
// and the union's code, so a union comes out the same whatever else the
// federation holds. The plain
// modulo keeps the sequence identical across standard libraries, which the
// distribution classes do not promise.
class Rng {
public:
    explicit Rng(quint64 seed) : g_(seed) {}
    // Plain modulo over the engine's output gives 0 to n-1; an n of zero or less yields 0.
    int below(int n) { return n <= 0 ? 0 : int(g_() % quint64(n)); }
    // Inclusive at both ends: between(8, 16) yields 8 to 16.
    int between(int lo, int hi) { return lo + below(hi - lo + 1); }
    // The top 53 bits scaled by 2^-53 give a value in [0, 1), so chance(0.25) holds about a
    // quarter of the time and chance(0) never.
    bool chance(double p) { return double(g_() >> 11) * 0x1.0p-53 < p; }
    const QString& pick(const QStringList& l) { return l[below(int(l.size()))]; }
    // Index into `weights` with probability proportional to its entry.
    int weighted(std::initializer_list<int> weights)
    {
        int total = 0;
        for (int w : weights)
            total += w;
        // With weights {2, 5, 38, 35, 20} the total is 100; a draw of r = 6 passes the first entry
        // (6 is not below 2, r becomes 4) and stops at the second (4 < 5), returning 1.
        int r = below(total);
        int i = 0;
        for (int w : weights) {
            if (r < w)
                return i;
            r -= w;
            ++i;
        }
        // Reached only when every weight is zero: below(0) gives r = 0, no entry exceeds it, and
        // the last index comes back.
        return i - 1;
    }

private:
    // The C++ standard fixes mt19937_64's output sequence for a given seed, so the same seed gives
    // the same draws everywhere.
    std::mt19937_64 g_;
};

// Document numbers that never repeat within a run: an affine map with a
// multiplier prime to the modulus is a permutation of the number range.
class DocumentSource {
public:
    // Each sequence starts at an offset taken from the run's seed; the CNPJ offset mixes seed + 1,
    // so it is drawn apart from the CPF one.
    explicit DocumentSource(quint64 seed)
        : cpfOffset_(mix(seed) % kCpfRange), cnpjOffset_(mix(seed + 1) % kCnpjRange)
    {
    }

    QString nextCpf()
    {
        for (;;) {
            // kCpfStep is a power of 3 and kCpfRange a power of 10, so they share no factor and
            // counters 0 to 999999999 map to distinct values; counter 1 gives (387420489 + offset)
            // mod 10^9.
            const quint64 v = (kCpfStep * cpfCounter_++ + cpfOffset_) % kCpfRange;
            // Zero-padded to nine digits: a value of 42 becomes 000000042.
            const QString body = QStringLiteral("%1").arg(v, 9, 10, QLatin1Char('0'));
            if (body.count(body[0]) == body.size())
                continue;  // repeated digits are never a valid CPF
            return formatCpf(body + cpfCheckDigits(body));
        }
    }

    QString nextCnpj()
    {
        // The same permutation over 10^8 with 3^16; the eight digits get the fixed suffix 0001
        // before the check digits are computed, making a twelve-digit body.
        const quint64 v = (kCnpjStep * cnpjCounter_++ + cnpjOffset_) % kCnpjRange;
        const QString body = QStringLiteral("%1").arg(v, 8, 10, QLatin1Char('0')) + QStringLiteral("0001");
        return formatCnpj(body + cnpjCheckDigits(body));
    }

private:
    static constexpr quint64 kCpfRange = 1000000000;
    static constexpr quint64 kCpfStep = 387420489;  // 3^18
    static constexpr quint64 kCnpjRange = 100000000;
    static constexpr quint64 kCnpjStep = 43046721;  // 3^16
    quint64 cpfOffset_;
    quint64 cnpjOffset_;
    // Advances once per value tried, including CPF bodies skipped for repeated digits.
    quint64 cpfCounter_ = 0;
    quint64 cnpjCounter_ = 0;
};

// Months counted from year 0: March 2024 is 2024 * 12 + 2 = 24290, and monthStart(24290) gives
// 2024-03-01 again (24290 / 12 = 2024, 24290 % 12 + 1 = 3).
int monthIndex(const QDate& d) { return d.year() * 12 + d.month() - 1; }
QDate monthStart(int index) { return QDate(index / 12, index % 12 + 1, 1); }

// Amounts are kept as integer cents throughout the generator and go through Money only when bound.
QString money(qint64 cents) { return Money::fromCents(cents).toSql(); }

// n independent decimal digits, leading zeros allowed; used for identity numbers, account numbers
// and parts of phones and CEPs.
QString digits(Rng& rng, int n)
{
    QString s;
    for (int i = 0; i < n; ++i)
        s += QChar(u'0' + rng.below(10));
    return s;
}

QString phone(Rng& rng, const QString& area)
{
    // The union's area code, a 9 and two groups of four digits: 14 characters for a two-digit
    // area.
    return QStringLiteral("(%1)9%2-%3").arg(area, digits(rng, 4), digits(rng, 4));
}

QString asciiLower(const QString& s)
{
    QString out;
    // Decomposition splits accented letters into base letter and mark, and only ASCII letters
    // survive, lowered: JOSÉ becomes jose, and digits, spaces and punctuation are dropped.
    for (QChar c : s.normalized(QString::NormalizationForm_D))
        if (c.unicode() < 128 && c.isLetter())
            out += c.toLower();
    return out;
}

// Keeps a composed name within its column by dropping middle words.
QString fitName(QStringList parts, int width)
{
    // Example, width 15: ANA MARIA SOUZA LIMA (20 characters) loses SOUZA, the second-to-last
    // word, and ANA MARIA LIMA (14) fits.
    while (parts.join(QLatin1Char(' ')).size() > width && parts.size() > 2)
        parts.removeAt(parts.size() - 2);
    // Two words that still exceed the width are cut to width characters.
    return parts.join(QLatin1Char(' ')).left(width);
}

struct UnionPlan {
    QString code;
    QString municipio;
    // Name written to a new federation row when planUnions invents the town.
    QString dbasicoNome;
    int codReg = 1;
    // True when COMUM.dbasico already holds a row for code; writeUnionRows then inserts none.
    bool inDbasico = false;
    // Set only with inDbasico; writeUnionRows then writes the invented town into the existing row.
    bool namesTown = false;  // the federation's row lacks a municipality
    // This union's share of Options::members as split by planUnions.
    int members = 0;
    int logRows = 0;
};

struct Member {
    // Database id, set only in writeMembers; zero before that, which writeOrders checks for.
    qint64 id = 0;
    QString nome;
    int sexo = 0;
    QDate nascimento;
    // When invalid, makeDues counts owed months from cadastro instead.
    QDate associacao;  // invalid: never given
    QDateTime cadastro;
    QDateTime modificacao;
    int civil = 1;
    QDate dtaEstCivil;
    int atividade = 3;
    int tipoSocio = 0;
    // Discount percent on dues: 0, 10 or 20.
    int perdesc = 0;
    QChar status = QLatin1Char('A');
    // monthIndex of the month the member joined; receipts start there.
    int joinMonth = 0;
    // Months covered by the member's receipts, deleted copies not counted.
    int liveRows = 0;
    // Stored as DADOS.inadimplente: 1 when the member is up to date or has tipoSocio 1 or 2,
    // otherwise 0 and counted in report_.inArrears.
    int inadimplente = 0;
};

struct Receipt {
    int member = 0;  // index into the union's members
    // monthIndex of the first month the receipt covers.
    int firstMonth = 0;
    int months = 1;
    QDate date;
    // 1 for a payment into the union's first bank account, 0 otherwise.
    int tipoPag = 0;
    bool deleted = false;
    // Sequential from 1 after makeDues sorts by date; a deleted copy gets a number of its own.
    int number = 0;
};

// Builds one union from its UnionPlan. The make methods draw members and receipts in memory with
// rng_, and the write methods put them and the union's other rows into the database; build calls
// them in the order their data depends on.
class UnionBuilder {
public:
    UnionBuilder(QSqlDatabase db, const Options& opt, const UnionPlan& plan, Rng& rng, DocumentSource& docs,
                 const QDateTime& now)
        : db_(db), opt_(opt), plan_(plan), rng_(rng), docs_(docs), now_(now), today_(now.date()),
          currentMonth_(monthIndex(today_))
    {
        // Drawn first in rng_'s sequence and once per union, so every phone and CEP of the union
        // shares them.
        area_ = QString::number(rng_.between(41, 55));
        cepPrefix_ = QString::number(rng_.between(80, 99)) + digits(rng_, 3);
    }

    UnionReport build();

private:
    QString personName(int sexo, const QString& surname = QString());
    QDate randomDay(const QDate& from, const QDate& to);
    void makeMembers();
    void makeDues();
    void writeUnionRows();
    void writeMembers();
    void writeRaffle();
    void writeDues();
    void writeCash();
    void writeLog();
    void writePeopleAndFirms();
    void writePayroll();
    void writeExpenses();
    void writeCards();
    void writeCollaborators();
    void writeOrders();

    QSqlDatabase db_;
    const Options& opt_;
    UnionPlan plan_;
    // opt_, rng_ and docs_ refer to objects owned by generate; rng_ belongs to this union alone,
    // while docs_ is shared by every union of the run.
    Rng& rng_;
    DocumentSource& docs_;
    QDateTime now_;
    QDate today_;
    // monthIndex of the server's date; joins and dues are counted against it.
    int currentMonth_;
    QString area_;
    QString cepPrefix_;
    QString unionName_;
    // Id of the MASTER user from writeUnionRows; writeLog files every entry under it.
    qint64 masterId_ = 0;
    // Contas ids of the union in id order, from writePeopleAndFirms; when empty, no transfer
    // receipts, payroll, expenses or order deposits are made.
    QVector<qint64> accountIds_;
    QVector<Member> members_;
    QVector<Receipt> receipts_;
    UnionReport report_;
};

// One or two given names of the member's sex, a middle surname 60% of the time and a last name
// (the given surname if any), fitted to 45 characters; a second given name equal to the first is
// left out.
QString UnionBuilder::personName(int sexo, const QString& surname)
{
    QStringList parts;
    const QStringList& first = sexo == 0 ? words::maleNames() : words::femaleNames();
    parts << rng_.pick(first);
    if (rng_.chance(0.25)) {
        const QString second = rng_.pick(first);
        if (second != parts.first())
            parts << second;
    }
    if (rng_.chance(0.6))
        parts << rng_.pick(words::surnames());
    parts << (surname.isEmpty() ? rng_.pick(words::surnames()) : surname);
    return fitName(parts, 45);
}

// Uniform over from to to, both inclusive; when to is not after from, from itself.
QDate UnionBuilder::randomDay(const QDate& from, const QDate& to)
{
    const qint64 span = from.daysTo(to);
    return span <= 0 ? from : from.addDays(rng_.below(int(span) + 1));
}

void UnionBuilder::makeMembers()
{
    // History window in months, years below 1 counting as 1: years = 5 gives 60.
    const int window = std::max(1, opt_.years) * 12;
    members_.resize(plan_.members);
    for (Member& m : members_) {
        m.sexo = rng_.chance(0.52) ? 0 : 1;
        m.nome = personName(m.sexo);
        // Age band by weight: band 0 gives 18 to 32, band 3 gives 3 * 15 + 18 + 0..14 = 63 to 77.
        const int age = rng_.weighted({10, 30, 35, 25}) * 15 + 18 + rng_.below(15);
        m.nascimento = today_.addYears(-age).addDays(-rng_.below(365));
        // Most members joined when the history starts; the rest joined
        // along the way, so newer members owe fewer months.
        const int monthsAgo = rng_.chance(0.7) ? window - 1 - rng_.below(std::min(3, window))
                                                : rng_.below(window);
        m.joinMonth = currentMonth_ - monthsAgo;
        QDate joined = monthStart(m.joinMonth).addDays(rng_.below(28));
        // A join in the current month can fall after today; it is pulled back to today.
        if (joined > today_)
            joined = today_;
        m.cadastro = QDateTime(joined, QTime(rng_.between(8, 16), rng_.below(60), rng_.below(60)));
        // About 3% keep an invalid associacao.
        if (!rng_.chance(0.03))
            m.associacao = joined;
        m.civil = rng_.weighted({45, 25, 8, 5, 5, 10, 2});
        // Only civil states 0 and 5 get a date, drawn after the 18th birthday; writeMembers gives
        // spouses to the same states.
        if ((m.civil == 0 || m.civil == 5) && rng_.chance(0.7))
            m.dtaEstCivil = randomDay(m.nascimento.addYears(18), today_);
        // The weighted index picks from the fixed list, so activity 3 comes out 40% of the time
        // and activity 5 only 5%.
        m.atividade = std::array{3, 2, 1, 4, 0, 5}[rng_.weighted({40, 20, 15, 10, 10, 5})];
        m.tipoSocio = rng_.weighted({92, 5, 3});
        m.perdesc = std::array{0, 10, 20}[rng_.weighted({85, 10, 5})];
        // Active ('A') in 94% of members; every other letter is treated as having left in makeDues
        // and excluded from raffles, cards and orders.
        m.status = QChar(u"AFMX"[rng_.weighted({94, 3, 2, 1})]);
        // Falls between registration and today; a registration made today keeps the span at 1, so
        // below() draws 0 and modificacao equals cadastro.
        m.modificacao = m.cadastro.addDays(rng_.below(int(std::max<qint64>(1, m.cadastro.date().daysTo(today_)))));
    }
    // Registration numbers and ids follow the order in which members joined.
    std::stable_sort(members_.begin(), members_.end(),
                     [](const Member& a, const Member& b) { return a.cadastro < b.cadastro; });
}

void UnionBuilder::makeDues()
{
    for (int i = 0; i < members_.size(); ++i) {
        Member& m = members_[i];
        // Where the member's payments stop: up to date, a little behind
        // (still within the grace months), or long behind.
        int last = 0;
        // Weights: 2% never paid, 5% paid one or two months ahead, 38% up to date, 35% within the
        // grace months, 20% four to 24 months behind.
        switch (rng_.weighted({2, 5, 38, 35, 20})) {
        // last below joinMonth leaves the loop below without a single receipt.
        case 0: last = m.joinMonth - 1; break;  // never paid
        case 1: last = currentMonth_ + rng_.between(1, 2); break;  // paid ahead
        case 2: last = currentMonth_; break;
        case 3: last = currentMonth_ - rng_.between(1, kGraceMonths); break;
        default: last = currentMonth_ - rng_.between(kGraceMonths + 1, 24); break;
        }
        if (m.status != QLatin1Char('A')) {
            // Removed members stopped paying when they left.
            const int left = m.joinMonth + rng_.below(currentMonth_ - m.joinMonth + 1);
            last = std::min(last, left);
            m.modificacao = QDateTime(std::min(today_, monthStart(left).addDays(rng_.below(28))), QTime(10, 0));
        }
        // A single unpaid month for 10% of members with more than four months to pay, between
        // joinMonth + 1 and last - 2: with joinMonth 100 and last 110, below(8) puts it at 101 to
        // 108.
        const int gap = rng_.chance(0.1) && last - m.joinMonth > 4 ? m.joinMonth + 1 + rng_.below(last - m.joinMonth - 2)
                                                                  : -1;
        const QDate earliest = m.cadastro.date();
        int month = m.joinMonth;
        while (month <= last) {
            if (month == gap) {
                ++month;
                continue;
            }
            Receipt r;
            r.member = i;
            r.firstMonth = month;
            // One to three months per receipt, weighted 60, 25 and 15.
            r.months = 1 + rng_.weighted({60, 25, 15});
            // A receipt covers consecutive months: stop it before the gap.
            r.months = std::min(r.months, last - month + 1);
            // Example: month 101, three months drawn, gap at 103: the receipt covers 101 and 102,
            // and the loop then skips 103.
            if (gap > month && gap < month + r.months)
                r.months = gap - month;
            const int lastOfReceipt = month + r.months - 1;
            // Paid during the last month it covers, never in the future.
            QDate date = monthStart(std::min(lastOfReceipt, currentMonth_)).addDays(rng_.below(28));
            if (date > today_)
                date = today_.addDays(-rng_.below(std::min(3, today_.day())));
            // No receipt is dated before the member's registration.
            r.date = std::max(date, earliest);
            // Transfer payments need an account, which is why build runs writePeopleAndFirms
            // before makeDues.
            r.tipoPag = rng_.chance(0.05) && !accountIds_.isEmpty() ? 1 : 0;
            receipts_.push_back(r);
            // Deleted copies are not counted, so they never make a member look paid up.
            m.liveRows += r.months;
            // Now and then a receipt went in twice and the copy was deleted.
            if (rng_.chance(0.01)) {
                Receipt copy = r;
                copy.deleted = true;
                receipts_.push_back(copy);
            }
            month += r.months;
        }
        // Months owed from association (registration when it is missing) through the current month
        // inclusive: associated 23 months ago means 24 owed.
        const int expected = std::max(0, currentMonth_ - monthIndex(m.associacao.isValid() ? m.associacao
                                                                                              : m.cadastro.date()) + 1);
        // Example: 24 owed and 21 live months gives 21 + 3 = 24, still up to date; a member with
        // no receipts never is.
        const bool upToDate = m.liveRows > 0 && m.liveRows + kGraceMonths >= expected;
        m.inadimplente = m.tipoSocio == 1 || m.tipoSocio == 2 || upToDate ? 1 : 0;
        if (!m.inadimplente)
            ++report_.inArrears;
    }
    // Receipt numbers run in the order the receipts were written.
    std::stable_sort(receipts_.begin(), receipts_.end(), [](const Receipt& a, const Receipt& b) {
        // Receipts of all members interleave by date; on the same date live receipts come before
        // deleted copies, and otherwise the drawing order stays.
        return a.date < b.date || (a.date == b.date && !a.deleted && b.deleted);
    });
    // Numbers start at 1; writeUnionRows sets Config.recibo to the count plus one so later
    // receipts continue the sequence.
    for (int i = 0; i < receipts_.size(); ++i) {
        receipts_[i].number = i + 1;
        ++report_.receipts;
        if (receipts_[i].deleted)
            ++report_.deletedReceipts;
    }
}

void UnionBuilder::writeUnionRows()
{
    const QVariantList code{plan_.code};
    unionName_ = QStringLiteral("SINDICATO DOS TRABALHADORES RURAIS DE %1").arg(plan_.municipio);
    // A missing federation row is inserted; an existing one without a town gets the invented town;
    // any other is left as it is.
    if (!plan_.inDbasico)
        db::exec(db_, QStringLiteral("INSERT INTO COMUM.dbasico (Cod, Nome, Munnome, CodReg) VALUES (?, ?, ?, ?)"),
                 {plan_.code.toInt(), plan_.dbasicoNome, plan_.municipio, plan_.codReg});
    else if (plan_.namesTown)
        db::exec(db_, QStringLiteral("UPDATE COMUM.dbasico SET Munnome = ? WHERE Cod = ?"),
                 {plan_.municipio, plan_.code.toInt()});

    // Any Config row of the code is removed, so the insert below leaves the union with this run's
    // settings.
    db::exec(db_, QStringLiteral("DELETE FROM Config WHERE codstr = ?"), code);
    // The union receives Pix on its CNPJ: the charge letters and receipts
    // of the demo show the Pix charge.
    const QString cnpj = docs_.nextCnpj();
    // Placeholders bind in order: recibo is the receipt count plus one, the address is a street
    // and a number, the CEP ends in -000, the phone is cut to 15 characters, and pixChave is the
    // CNPJ with every non-digit removed.
    db::exec(db_,
             QStringLiteral("INSERT INTO Config (codstr, nome, social, meses, recibo, reciboS, reciboE, mesmo, endereco, "
                            "cep, fone, municipio, cnpj, impressora, atualizaSaldoCaixa, PagManual, offLine, usaFet, "
                            "pixChave, pixNome, pixCidade) "
                            "VALUES (?, ?, ?, ?, ?, 1, 1, 0, ?, ?, ?, ?, ?, 0, 1, 0, 0, 0, ?, ?, ?)"),
             {plan_.code, unionName_, money(kSocialCents), kGraceMonths, int(receipts_.size()) + 1,
              QStringLiteral("%1, %2").arg(rng_.pick(words::streets())).arg(rng_.between(10, 999)),
              cepPrefix_ + QStringLiteral("-000"), phone(rng_, area_).left(15), plan_.municipio.left(50), cnpj,
              QString(cnpj).remove(QRegularExpression(QStringLiteral("[^0-9]"))),
              QStringLiteral("STR %1").arg(plan_.municipio).left(60), plan_.municipio.left(50)});

    const QString insertUser = QStringLiteral(
        "INSERT INTO Usa (codStr, master, p1, p2, p3, p4, p5, p6, p7, nome, senha, aparencia) "
        "VALUES (?, ?, 0, 0, ?, ?, 0, 0, 0, ?, ?, 0)");
    // Both users get their passwords through storedPassword with the installation's key; the
    // master's id is kept for writeLog.
    masterId_ = db::insert(db_, insertUser,
                           {plan_.code, 1, 0, 0, QStringLiteral("MASTER"),
                            storedPassword(QStringLiteral("lavrana"), opt_.passwordKey)});
    db::insert(db_, insertUser,
               {plan_.code, 0, 1, 1, QStringLiteral("ATENDENTE"), storedPassword(QStringLiteral("1234"), opt_.passwordKey)});

    // The code plus eight drawn names bind the nine placeholders of the Diretoria insert, one name
    // per office.
    QVariantList board{plan_.code};
    for (int i = 0; i < 8; ++i)
        board << personName(rng_.below(2));
    db::exec(db_, QStringLiteral("DELETE FROM Diretoria WHERE codstr = ?"), code);
    db::exec(db_,
             QStringLiteral("INSERT INTO Diretoria (codstr, Presidente, Vice, Tesoureiro, Secretario, Fiscal1, Fiscal2, "
                            "Fiscal3, Fiscal4) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
             board);
}

void UnionBuilder::writeMembers()
{
    // Members get explicit ids so their children can be written in the same
    // batches. The range is reserved through the table's auto-increment
    // counter, which is global and not part of any transaction's snapshot:
    // one row takes the next id, a second one placed past the range moves the
    // counter beyond it, so neither other workstations' inserts nor another
    // generator's range can land inside it.
    const qint64 base = db::insert(db_, QStringLiteral("INSERT INTO DADOS (cod, nome, status) VALUES (?, '', 'X')"),
                                   {plan_.code});
    // Example: base 1000 and 300 members put the fence at 11300 and the members at 6000 to 6299;
    // the last id always stays 5001 below the fence.
    const qint64 fence = base + members_.size() + 10000;
    db::exec(db_, QStringLiteral("INSERT INTO DADOS (id, cod, nome, status) VALUES (?, ?, '', 'X')"), {fence, plan_.code});
    db::exec(db_, QStringLiteral("DELETE FROM DADOS WHERE id IN (?, ?)"), {base, fence});
    const qint64 firstId = base + 5000;
    // 500 rows of 28 columns bind 14000 values per statement.
    BatchInsert dados(db_, QStringLiteral("DADOS"),
                      {"id", "matricula", "nome", "localidade", "endereco", "cidade", "cep", "cpf", "ci", "sexo",
                       "nascimento", "associacao", "email", "fone", "renda", "pai", "mae", "dtaEstCivil", "civil",
                       "atividade", "perdesc", "status", "cod", "tipoSocio", "cadastro", "modificacao",
                       "inadimplente", "pEmail"},
                      500);
    BatchInsert spouses(db_, QStringLiteral("CONJUGE"),
                        {"idSocio", "nome", "ci", "cpf", "nascimento", "atividade", "dependente"});
    BatchInsert dependents(db_, QStringLiteral("DEPENDENTES"),
                           {"idSocio", "nome", "parentesco", "ci", "cpf", "sexo", "nascimento", "status"});
    BatchInsert activities(db_, QStringLiteral("Atividades"), {"id_Socio", "Atividade"});

    const QString cidade = plan_.municipio.left(30);
    for (int i = 0; i < members_.size(); ++i) {
        Member& m = members_[i];
        m.id = firstId + i;
        // The member's last word is handed down as the surname of the father, spouse and children.
        const QString surname = m.nome.section(QLatin1Char(' '), -1);
        // 20% get an address from the first given name in ASCII lower case plus two digits.
        const QString email = rng_.chance(0.2) ? QStringLiteral("%1%2@exemplo.com.br")
                                                     .arg(asciiLower(m.nome.section(QLatin1Char(' '), 0, 0)))
                                                     .arg(rng_.between(10, 99))
                                               : QString();
        const QString endereco = rng_.chance(0.4) ? QStringLiteral("%1, S/N").arg(rng_.pick(words::streets()))
                                                  : QStringLiteral("%1, %2").arg(rng_.pick(words::streets()))
                                                        .arg(rng_.between(1, 2500));
        // Values follow the column list one to one: matricula is the position in join order, renda
        // is zero for half the members and otherwise 1000.00 to 4000.00 in steps of 100.00, and
        // the closing 0 is pEmail.
        dados.add({m.id, QString::number(i + 1), m.nome, rng_.pick(words::localities()).left(45), endereco.left(45),
                   cidade, cepPrefix_ + QStringLiteral("-") + digits(rng_, 3), docs_.nextCpf(),
                   digits(rng_, rng_.between(7, 10)), m.sexo, dates::toSql(m.nascimento), dates::toSql(m.associacao),
                   email, rng_.chance(0.85) ? phone(rng_, area_) : kEmptyPhone,
                   money(rng_.chance(0.5) ? 0 : qint64(rng_.between(10, 40)) * 10000),
                   personName(0, surname), personName(1, rng_.pick(words::surnames())),
                   m.dtaEstCivil.isValid() ? dates::toSql(m.dtaEstCivil) : QVariant(), m.civil, m.atividade,
                   money(m.perdesc * 100), QString(m.status), plan_.code, m.tipoSocio, dates::toSql(m.cadastro),
                   dates::toSql(m.modificacao), m.inadimplente, 0});

        // The spouse has the other sex, shares the member's last name and is born within 1800 days
        // of the member.
        if ((m.civil == 0 || m.civil == 5) && rng_.chance(0.6)) {
            const int sexo = 1 - m.sexo;
            const QString nome = personName(sexo, surname);
            const QString cpf = rng_.chance(0.85) ? docs_.nextCpf() : kEmptyCpf;
            const QString ci = digits(rng_, rng_.between(7, 10));
            const QDate born = m.nascimento.addDays(rng_.between(-1800, 1800));
            const bool dependent = rng_.chance(0.4);
            spouses.add({m.id, nome, ci, cpf, dates::toSql(born), rng_.pick(words::spouseJobs()), dependent ? 1 : 0});
            // A dependent spouse also goes to DEPENDENTES with the same name, documents and birth
            // date.
            if (dependent)
                dependents.add({m.id, nome, QStringLiteral("CONJUGE"), ci, cpf, sexo, dates::toSql(born), 0});
        }
        if (rng_.chance(0.4)) {
            static const QStringList kinds = {QStringLiteral("FILHO(A)"), QStringLiteral("NETO(A)"),
                                              QStringLiteral("ENTEADO(A)"), QStringLiteral("SOBRINHO(A)"),
                                              QStringLiteral("OUTROS")};
            const int n = rng_.between(1, 3);
            for (int k = 0; k < n; ++k) {
                const int sexo = rng_.below(2);
                // Children and other dependents are born between 24 years and one month before
                // today.
                const QDate born = randomDay(today_.addYears(-24), today_.addMonths(-1));
                // The last value, status, is 1 for about 5% of dependents; writeCards only takes
                // dependents with status 0.
                dependents.add({m.id, personName(sexo, surname), kinds[rng_.weighted({70, 15, 8, 4, 3})],
                                rng_.chance(0.6) ? digits(rng_, rng_.between(7, 10)) : QString(),
                                rng_.chance(0.5) ? docs_.nextCpf() : kEmptyCpf, sexo, dates::toSql(born),
                                rng_.chance(0.05) ? 1 : 0});
            }
        }
        activities.add({m.id, m.atividade});
        if (rng_.chance(0.3)) {
            // Adding 1 to 5 modulo 6 never lands back on the member's own activity: activity 3
            // with a draw of 4 gives 8 % 6 = 2.
            const int other = (m.atividade + 1 + rng_.below(5)) % 6;
            activities.add({m.id, other});
        }
    }
    // Each BatchInsert holds its remaining rows until flush, so all four flush here, inside the
    // union's transaction.
    dados.flush();
    spouses.flush();
    dependents.flush();
    activities.flush();
}

// Raffle cards of some active members (a few cancelled) and signed consent
// terms; with the card requests (writeCards) they make some holders
// eligible, so the list of cards shows both groups.
void UnionBuilder::writeRaffle()
{
    // Its own draws, so the rest of the union comes out as it always did.
    Rng rng(mix(quint64(plan_.code.toInt()) * 7919 + 28));
    BatchInsert cards(db_, QStringLiteral("INCSORTEIO"), {"idSocio", "tipo", "status"});
    BatchInsert terms(db_, QStringLiteral("ANEXOS"), {"idSocio", "foto", "descricao", "arquivo", "termo"});
    for (const Member& m : members_) {
        // The campaign is for members who keep their dues paid.
        if (m.status != QLatin1Char('A') || m.inadimplente != 1 || !rng.chance(0.5))
            continue;
        // 70% hold a tipo 0 card; those without one always get tipo 1, and 40% of the others get
        // both; one card in ten has status 1.
        const bool balcao = rng.chance(0.7);
        if (balcao)
            cards.add({m.id, 0, rng.chance(0.1) ? 1 : 0});
        if (!balcao || rng.chance(0.4))
            cards.add({m.id, 1, rng.chance(0.1) ? 1 : 0});
        if (rng.chance(0.6))
            terms.add({m.id, 0, QStringLiteral("TERMO DE CONSENTIMENTO"), QString(), 1});
    }
    cards.flush();
    terms.flush();
}

void UnionBuilder::writeDues()
{
    // PagManual and retificador keep their default 0: neither kind of
    // receipt is generated. Fewer columns per row also means less binding.
    BatchInsert rows(db_, QStringLiteral("FINANCEIRO"),
                     {"idSocio", "ano", "mes", "valor", "data", "tipoPag", "conta", "Total", "deletado", "agrupador",
                      "str"},
                     1000);
    BatchInsert deletions(db_, QStringLiteral("HistoricoDelete"), {"CodStr", "tipo", "recibo", "data", "motivo"});
    const QVariant code = plan_.code;
    for (const Receipt& r : receipts_) {
        const Member& m = members_[r.member];
        // Example: perdesc 20 gives 3000 * 80 / 100 = 2400 cents a month, and a three-month
        // receipt totals 7200.
        const qint64 valor = kSocialCents * (100 - m.perdesc) / 100;
        const QString valorText = money(valor);
        const QString total = money(valor * r.months);
        const QVariant date = dates::toSql(r.date);
        const QVariant conta = r.tipoPag == 1 ? QVariant(accountIds_.first()) : QVariant();
        const QVariant deleted = r.deleted ? 1 : 0;
        // One FINANCEIRO row per covered month, each carrying the receipt's total and, as
        // agrupador, its number; deleted copies write their rows too with deletado = 1.
        for (int k = 0; k < r.months; ++k) {
            const int month = r.firstMonth + k;
            // Month index back to year and month: 24290 gives 2024 and 3.
            rows.add({m.id, month / 12, month % 12 + 1, valorText, date, r.tipoPag, conta, total, deleted, r.number,
                      code});
        }
        if (r.deleted) {
            // Office hours on the receipt day, capped at now for a receipt dated today.
            const QDateTime when(r.date, QTime(rng_.between(8, 17), rng_.below(60), rng_.below(60)));
            deletions.add({plan_.code, 0, r.number, dates::toSql(std::min(when, now_)),
                           rng_.pick(words::deleteReasons())});
        }
    }
    rows.flush();
    deletions.flush();
    // Counts the rows of deleted copies as well.
    report_.duesRows = rows.rows();
}

// Card requests in every state the card service and the union leave them:
// some members in good standing asked for a card, a few dependents too.
void UnionBuilder::writeCards()
{
    BatchInsert cards(db_, QStringLiteral("Cartoes"), {"codStr", "idSocio", "data", "status", "tipo"}, 500);
    for (const Member& m : members_) {
        // About 12% of active, up-to-date members ask for a card.
        if (m.status != QLatin1Char('A') || m.inadimplente != 1 || !rng_.chance(0.12))
            continue;
        // Status 1 to 5 and tipo 1 to 5; the request falls in the last eight months, capped at
        // now.
        const int status = 1 + rng_.weighted({30, 25, 20, 20, 5});
        const QDateTime when(randomDay(today_.addMonths(-8), today_), QTime(rng_.between(8, 17), rng_.below(60)));
        cards.add({plan_.code, m.id, dates::toSql(std::min(when, now_)), status, 1 + rng_.weighted({40, 15, 15, 20, 10})});
    }
    cards.flush();
    // One dependent in twenty of the members with a card, in the states 1 to 4.
    db::exec(db_,
             QStringLiteral("INSERT INTO CartoesDep (codStr, idDep, data, status, tipo) "
                            "SELECT D.cod, X.id, C.data, 1 + MOD(X.id, 4), 1 FROM DEPENDENTES X "
                            "JOIN DADOS D ON D.id = X.idSocio JOIN Cartoes C ON C.idSocio = D.id "
                            "WHERE D.cod = ? AND X.status = 0 AND MOD(X.id, 20) = 0"),
             {plan_.code});
}

// The union's staff: a few collaborators with their photos, one card in
// each of the states the card service leaves, one staff raffle card, and
// one collaborator without a photo (whose card request is refused).
void UnionBuilder::writeCollaborators()
{
    struct Staff {
        const char* nome;
        const char* funcao;
        int sexo;  // 0 male, 1 female
        int card;  // Portal.Cartoes status; -1: none
        bool foto;
    };
    static const Staff staff[] = {
        {"MARIA APARECIDA DOS SANTOS", "SECRETÁRIA", 1, 2, true},
        {"JOSÉ CARLOS PEREIRA", "TESOUREIRO", 0, 3, true},
        {"LUCIANA FERREIRA LIMA", "ASSESSORA JURÍDICA", 1, -1, true},
        {"ANTÔNIO MARCOS ROCHA", "MOTORISTA", 0, -1, false},
    };
    // Counts from 1 and feeds the colour, CPF, birth date, e-mail and phone of each staff member.
    int i = 0;
    for (const Staff& f : staff) {
        ++i;
        QByteArray foto;
        if (f.foto) {
            // A plain portrait: a coloured ground, a head and shoulders.
            QImage img(300, 400, QImage::Format_RGB32);
            // Hue steps 70 degrees per staff member: 70 for the first, 140 for the second.
            img.fill(QColor::fromHsv((i * 70) % 360, 60, 220));
            QPainter p(&img);
            p.setRenderHint(QPainter::Antialiasing);
            p.setPen(Qt::NoPen);
            p.setBrush(QColor(90, 70, 60));
            p.drawEllipse(QRect(95, 70, 110, 140));
            p.drawRoundedRect(QRect(40, 230, 220, 200), 80, 80);
            p.end();
            QBuffer buffer(&foto);
            buffer.open(QIODevice::WriteOnly);
            // The 300 × 400 image is written as JPEG at quality 85 into foto through the buffer.
            img.save(&buffer, "JPEG", 85);
        }
        // Nine digits: 7, the four-digit code and the staff index padded to four; code 0042 and i
        // = 2 give 700420002.
        const QString body = QStringLiteral("7%1%2").arg(plan_.code, 4, QLatin1Char('0')).arg(i, 4, 10, QLatin1Char('0'));
        // Staff 1 is born 1975-01-11 and staff 4 on 1990-04-14; a staff member without a photo
        // binds a null byte array, and only staff 3 is flagged assessor.
        const qint64 id = db::insert(
            db_,
            QStringLiteral("INSERT INTO Portal.Funcionarios (CodStr, Nome, Endereco, Nascimento, RG, CPF, Civil, Email, "
                           "Telefone, Escolaridade, Profissional, Admissao, Funcao, Sexo, Municipio, Status, Foto, "
                           "assessor) VALUES (?, ?, ?, ?, ?, ?, 'Casado(a)', ?, ?, 'Médio', '', ?, ?, ?, ?, "
                           "0, ?, ?)"),
            {plan_.code, QString::fromUtf8(f.nome), QStringLiteral("RUA DAS FLORES, %1").arg(100 + i * 7),
             dates::toSql(QDate(1970 + i * 5, i, 10 + i)), QStringLiteral("MG%1").arg(plan_.code + QString::number(i)),
             formatCpf(body + cpfCheckDigits(body)),
             QStringLiteral("staff%1@sindicato.org.br").arg(i), QStringLiteral("(%1)98765-43%2").arg(area_).arg(i, 2, 10, QLatin1Char('0')),
             dates::toSql(today_.addYears(-i * 2).addMonths(-i)), QString::fromUtf8(f.funcao), f.sexo, plan_.municipio,
             f.foto ? QVariant(foto) : QVariant(QMetaType(QMetaType::QByteArray)), i == 3 ? 1 : 0});
        // Only staff 1 and 2 have a card status in the table; their requests are dated 20 and 40
        // days back.
        if (f.card >= 0)
            db::exec(db_,
                     QStringLiteral("INSERT INTO Portal.Cartoes (codStr, idFunc, data, status, tipo) VALUES (?, ?, ?, ?, 1)"),
                     {plan_.code.toInt(), id, dates::toSql(now_.addDays(-20 * i)), f.card});
        // Staff 1 also gets a tipo 3 raffle row whose idSocio holds the staff id; clearUnion
        // removes tipo 3 rows through Portal.Funcionarios.
        if (i == 1)
            db::exec(db_, QStringLiteral("INSERT INTO INCSORTEIO (idSocio, tipo, status) VALUES (?, 3, 0)"), {id});
    }
}

void UnionBuilder::writeCash()
{
    // caixaYears 2 gives int(730.5) = 730 days of history; 0 gives 60.
    const int days = opt_.caixaYears > 0 ? int(opt_.caixaYears * 365.25) : 60;
    const QDate first = today_.addDays(-days);
    // Days already kept by the union are left as they are.
    const QVariant lastKept =
        db::scalar(db_, QStringLiteral("SELECT MAX(data) FROM vCaixa WHERE codstr = ?"), {plan_.code});
    // With no kept day the result is an invalid date, and every day is written.
    const QDate after = dates::fromSql(lastKept);
    BatchInsert cash(db_, QStringLiteral("vCaixa"), {"codstr", "data", "caixa"});
    // Opening balance of 200.00 to 1500.00 in whole units.
    qint64 balance = qint64(rng_.between(200, 1500)) * 100;
    for (QDate d = first; d < today_; d = d.addDays(1)) {
        // The balance moves only on weekdays (dayOfWeek 1 to 5); weekends repeat the last balance.
        if (d.dayOfWeek() <= 5) {
            balance += qint64(rng_.below(11)) * kSocialCents;  // dues paid in cash
            if (rng_.chance(0.2))
                balance -= std::min(balance, qint64(rng_.between(10, 150)) * 100);  // small bills
            if (balance > 150000 && rng_.chance(0.5))
                balance -= balance * rng_.between(50, 90) / 100 / 100 * 100;  // taken to the bank
        }
        // The skip follows the draws, so days already kept consume the same numbers and the
        // written days continue the same walk.
        if (after.isValid() && d <= after)
            continue;
        cash.add({plan_.code, dates::toSql(d), money(balance)});
    }
    cash.flush();
    report_.cashDays = int(cash.rows());
}

void UnionBuilder::writeLog()
{
    struct Entry {
        QDateTime time;
        QString acao, modulo, dados;
    };
    // Registrations and receipts dated earlier are given a random moment instead.
    const QDateTime floor(QDate(2020, 1, 1), QTime(8, 0));
    // Office hours on a day since 2020.
    auto randomMoment = [&] {
        const QDate day = randomDay(floor.date(), now_.date());
        const QDateTime t(day, QTime(rng_.between(7, 17), rng_.below(60), rng_.below(60)));
        return std::min(t, now_);
    };
    QVector<Entry> entries;
    entries.reserve(plan_.logRows);
    QDateTime lastLogin;
    int logins = 0;
    for (int i = 0; i < plan_.logRows; ++i) {
        Entry e;
        // Weights: 40% logins, 15% logouts, 20% member registrations, 25% receipts.
        switch (rng_.weighted({40, 15, 20, 25})) {
        case 0:
            e = {randomMoment(), QStringLiteral("Login"), QStringLiteral("Login/Logout"), QStringLiteral("Entrou no sistema")};
            ++logins;
            lastLogin = std::max(lastLogin, e.time);
            break;
        case 1:
            e = {randomMoment(), QStringLiteral("Logout"), QStringLiteral("Login/Logout"), QStringLiteral("Saiu do sistema")};
            break;
        case 2:
            if (!members_.isEmpty()) {
                const Member& m = members_[rng_.below(int(members_.size()))];
                // A registration is logged at the member's registration time under the member's
                // name.
                e = {m.cadastro, QStringLiteral("Cadastrou"), QStringLiteral("Sócios"), m.nome};
                break;
            }
            // Without members a registration becomes a receipt entry, and without receipts a
            // login.
            [[fallthrough]];
        default:
            if (!receipts_.isEmpty()) {
                const Receipt& r = receipts_[rng_.below(int(receipts_.size()))];
                e = {QDateTime(r.date, QTime(rng_.between(8, 17), rng_.below(60))), QStringLiteral("Cadastrou"),
                     QStringLiteral("Mensalidades"), QStringLiteral("Recibo: %1").arg(r.number)};
            } else {
                e = {randomMoment(), QStringLiteral("Login"), QStringLiteral("Login/Logout"),
                     QStringLiteral("Entrou no sistema")};
                ++logins;
            }
            break;
        }
        // The log viewer only lists entries from 2020 on.
        if (e.time < floor || e.time > now_)
            e.time = randomMoment();
        entries.push_back(e);
    }
    // Entries are written in time order; equal times keep the order they were drawn.
    std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.time < b.time; });
    BatchInsert log(db_, QStringLiteral("Log"), {"codstr", "user", "time", "acao", "modulo", "dados"}, 1000);
    for (const Entry& e : entries)
        log.add({plan_.code, masterId_, dates::toSql(e.time), e.acao, e.modulo, e.dados.left(100)});
    log.flush();
    report_.logRows = int(log.rows());

    // The login counter has to reach the federation's maintenance
    // threshold or nobody could log in to the demo union.
    if (!db::scalar(db_, QStringLiteral("SELECT 1 FROM CONTROLE WHERE codstr = ?"), {plan_.code}).isValid()) {
        // The vezes of the lowest Logins id; with no row the invalid value reads as 0.
        const int threshold = db::scalar(db_, QStringLiteral("SELECT vezes FROM Logins ORDER BY id LIMIT 1")).toInt();
        const QVariant version = db::scalar(db_, QStringLiteral("SELECT MAX(versao) FROM Versao"));
        // entrada is the latest drawn login, or a day ago when none was drawn; saida comes three
        // hours later, capped at now.
        const QDateTime in = lastLogin.isValid() ? lastLogin : now_.addDays(-1);
        db::exec(db_,
                 QStringLiteral("INSERT INTO CONTROLE (codstr, entrada, saida, vezes, versao) VALUES (?, ?, ?, ?, ?)"),
                 {plan_.code, dates::toSql(in), dates::toSql(std::min(in.addSecs(3 * 3600), now_)),
                  std::max(logins, threshold), version.isNull() ? QVariant(0) : version});
    }
}

void UnionBuilder::writePeopleAndFirms()
{
    BatchInsert accounts(db_, QStringLiteral("Contas"), {"codStr", "conta", "ag", "banco", "rubrica", "status"});
    const int nAccounts = rng_.between(1, 2);
    for (int i = 0; i < nAccounts; ++i)
        accounts.add({plan_.code, QStringLiteral("%1-%2").arg(digits(rng_, 5), digits(rng_, 1)), digits(rng_, 4),
                      rng_.pick(words::banks()), 0, 0});
    accounts.flush();
    // add returns nothing, so the ids are read back; ordering by id makes accountIds_.first() the
    // lowest one.
    db::Query ids = db::exec(db_, QStringLiteral("SELECT id FROM Contas WHERE codStr = ? ORDER BY id"), {plan_.code});
    while (ids.next())
        accountIds_ << ids.value(0).toLongLong();

    BatchInsert people(db_, QStringLiteral("Pessoas"),
                       {"codStr", "nome", "abrev", "cpf", "nascimento", "fone", "sindicato", "status"});
    const int nPeople = rng_.between(5, 7);
    for (int i = 0; i < nPeople; ++i) {
        const int sexo = rng_.below(2);
        const QString nome = personName(sexo);
        people.add({plan_.code, nome.left(50), nome.section(QLatin1Char(' '), 0, 0).left(20),
                    rng_.chance(0.85) ? docs_.nextCpf() : kEmptyCpf,
                    dates::toSql(today_.addYears(-rng_.between(20, 65)).addDays(-rng_.below(365))),
                    phone(rng_, area_), i < 4 ? 1 : 0, 0});
    }
    people.flush();

    BatchInsert firms(db_, QStringLiteral("Empresas"), {"codStr", "nome", "abrev", "cnpj", "fone", "status"});
    const int nFirms = rng_.between(3, 5);
    for (int i = 0; i < nFirms; ++i) {
        const QString kind = rng_.pick(words::firmKinds());
        const QString name = rng_.pick(words::firmNames());
        // The name is kind, name and LTDA cut to 50 characters; the abbreviation is the name
        // alone.
        firms.add({plan_.code, QStringLiteral("%1 %2 LTDA").arg(kind, name).left(50), name.left(20), docs_.nextCnpj(),
                   phone(rng_, area_), 0});
    }
    firms.flush();
}

// The payroll of two of the union's staff with the salaries of the last
// three months, and an advance to a third partly paid back. Both move
// money through the bank, so the till written above stays as it is. Two
// staff members are left off the payroll for the clerk to add.
void UnionBuilder::writePayroll()
{
    constexpr int kSalarios = 3, kAdiantamentos = 8;  // shared exit accounts
    constexpr int kDevolucao = 18;                    // shared entry account
    if (accountIds_.isEmpty())
        return;
    QVector<std::pair<qint64, QString>> staff;
    db::Query q = db::exec(db_,
                           QStringLiteral("SELECT id, nome FROM Pessoas WHERE codStr = ? AND sindicato = 1 AND status = 0 "
                                          "ORDER BY id"),
                           {plan_.code});
    while (q.next())
        staff.push_back({q.value(0).toLongLong(), q.value(1).toString()});
    // The payroll and the advance use three different staff members.
    if (staff.size() < 3)
        return;
    const qint64 conta = accountIds_.front();
    BatchInsert folha(db_, QStringLiteral("Folha"), {"codStr", "pessoa", "nome", "salario1", "salario2", "sel"});
    BatchInsert salarios(db_, QStringLiteral("Salarios"),
                         {"codStr", "nome", "salario", "tipoSal", "mes", "ano", "data", "pagamento", "idPagamento",
                          "rubrica"});
    for (int i = 0; i < 2; ++i) {
        const qint64 salario = qint64(rng_.between(1500, 3200)) * 100;
        // Only the first staff member gets a second salary, half the first; the second binds a
        // null string.
        folha.add({plan_.code, staff[i].first, staff[i].second, money(salario),
                   i == 0 ? QVariant(money(salario / 2)) : QVariant(QMetaType(QMetaType::QString)), 0});
        // Salaries of the three previous months, each paid on the 5th of the following month,
        // never after today.
        for (int back = 3; back >= 1; --back) {
            const QDate competencia = today_.addMonths(-back);
            const QDate pago(competencia.year(), competencia.month(), std::min(5, competencia.daysInMonth()));
            salarios.add({plan_.code, staff[i].first, money(salario), 0, competencia.month(), competencia.year(),
                          dates::toSql(std::min(pago.addMonths(1), today_)), QStringLiteral("T"), conta, kSalarios});
        }
    }
    folha.flush();
    salarios.flush();

    // One advance, its first part paid back: receipts numbered like any other.
    const qint64 adiantado = qint64(rng_.between(3, 8)) * 10000;
    const QDate dia = today_.addDays(-rng_.between(20, 40));
    struct Lancamento {
        const char* tipo;
        const char* counter;
        qint64 valor;
        QDate data;
        int rubrica;
    };
    const Lancamento lancamentos[] = {{"Z", "reciboS", adiantado, dia, kAdiantamentos},
                                      {"F", "reciboE", adiantado / 2, dia.addDays(15), kDevolucao}};
    for (const Lancamento& l : lancamentos) {
        // Each receipt takes the current value of its Config counter as its number and then
        // increments it: the advance from reciboS, the repayment from reciboE, both in the third
        // staff member's name.
        const int numero = db::scalar(db_, QStringLiteral("SELECT %1 FROM Config WHERE codstr = ?").arg(QLatin1String(l.counter)),
                                      {plan_.code})
                               .toInt();
        db::exec(db_, QStringLiteral("UPDATE Config SET %1 = %1 + 1 WHERE codstr = ?").arg(QLatin1String(l.counter)),
                 {plan_.code});
        const qint64 id = db::insert(db_,
                                     QStringLiteral("INSERT INTO Recibos (status, codStr, tipo, nRecibo, nome, idNome, "
                                                    "pagamento, data, valor, idPagamento) "
                                                    "VALUES (0, ?, ?, ?, 'P', ?, 'T', ?, ?, ?)"),
                                     {plan_.code, QString::fromLatin1(l.tipo), numero, staff[2].first,
                                      dates::toSql(l.data), money(l.valor), conta});
        db::exec(db_, QStringLiteral("INSERT INTO Produtos (idRec, quantidade, valor, idRubrica) VALUES (?, 1, ?, ?)"),
                 {id, money(l.valor), l.rubrica});
    }
}

// The union's own branch of exit accounts with a quarter of expenses
// booked to it: exit receipts and bills paid by cheque, Pix or transfer
// (so the till written above stays as it is), and the accounting
// references the accountant's journal needs: the till's, the bank
// accounts' and these accounts'.
void UnionBuilder::writeExpenses()
{
    if (accountIds_.isEmpty())
        return;
    db::exec(db_, QStringLiteral("UPDATE Config SET rubricaCaixa = '1101' WHERE codstr = ?"), {plan_.code});
    // Bank accounts get references 1201 and 1202 in id order.
    for (qsizetype i = 0; i < accountIds_.size(); ++i)
        db::exec(db_, QStringLiteral("UPDATE Contas SET rubrica = ? WHERE id = ?"), {1201 + int(i), accountIds_[i]});

    struct Conta {
        int parent;  // index into ids, -1 for the principal
        const char* code;
        const char* name;
        const char* contabil;
    };
    // Each parent is an index into ids as filled so far, so a parent comes before its children;
    // the principal hangs under id 1.
    const Conta contas[] = {{-1, "007", "EVENTOS E MOBILIZAÇÃO", "4100"},
                            {0, "007.001", "FESTA DO TRABALHADOR", "4110"},
                            {1, "007.001.001", "SOM E PALCO", "4111"},
                            {1, "007.001.002", "ALIMENTAÇÃO", "4112"},
                            {0, "007.002", "ASSEMBLEIAS", "4120"}};
    QVector<qint64> ids;
    for (const Conta& c : contas)
        ids << db::insert(db_,
                          QStringLiteral("INSERT INTO RubricaS (codstr, pai, rubrica, descricao, contabil, status) "
                                         "VALUES (?, ?, ?, ?, ?, 0)"),
                          {plan_.code, c.parent < 0 ? qint64(1) : ids[c.parent], QString::fromLatin1(c.code),
                           QString::fromUtf8(c.name), QString::fromLatin1(c.contabil)});

    QVector<qint64> people, firms;
    db::Query q = db::exec(db_, QStringLiteral("SELECT id FROM Pessoas WHERE codStr = ? AND status = 0 ORDER BY id"),
                           {plan_.code});
    while (q.next())
        people << q.value(0).toLongLong();
    q = db::exec(db_, QStringLiteral("SELECT id FROM Empresas WHERE codStr = ? AND status = 0 ORDER BY id"),
                 {plan_.code});
    while (q.next())
        firms << q.value(0).toLongLong();
    if (people.isEmpty() || firms.isEmpty())
        return;

    // Cheque numbers start at 850100 plus up to 799 and rise by one per cheque written.
    qint64 cheque = 850100 + rng_.below(800);
    // The form's reference: a new cheque, or the account itself.
    auto pagamento = [&](const QString& forma, qint64 conta) -> qint64 {
        // A cheque payment inserts a Cheques row and returns its id; every other form returns the
        // account id.
        if (forma != QLatin1String("C"))
            return conta;
        return db::insert(db_, QStringLiteral("INSERT INTO Cheques (codStr, idConta, numero) VALUES (?, ?, ?)"),
                          {plan_.code, conta, cheque++});
    };
    const QString formas[] = {QStringLiteral("C"), QStringLiteral("P"), QStringLiteral("T")};
    // Eight documents: i cycles the forms C, P, T and alternates exit receipts (even i) and bills
    // (odd i) of one or two items; i = 3 is a bill paid by cheque with two items.
    for (int i = 0; i < 8; ++i) {
        const QDate dia = randomDay(today_.addMonths(-3), today_);
        const QString forma = formas[i % 3];
        const qint64 conta = accountIds_[i % accountIds_.size()];
        const int items = 1 + i % 2;
        qint64 total = 0;
        QVector<std::tuple<int, qint64, qint64>> lista;
        for (int k = 0; k < items; ++k) {
            const int quantidade = rng_.between(1, 3);
            // 20.00 to 400.99 per unit.
            const qint64 valor = qint64(rng_.between(20, 400)) * 100 + rng_.below(100);
            // Items go only to the sub-accounts, indexes 1 to 4 of ids, never the principal.
            lista.push_back({quantidade, valor, ids[1 + rng_.below(int(ids.size()) - 1)]});
            total += quantidade * valor;
        }
        qint64 doc = 0;
        if (i % 2 == 0) {
            // Exit receipts are numbered from Config.reciboS, read and then incremented.
            const int numero =
                db::scalar(db_, QStringLiteral("SELECT reciboS FROM Config WHERE codstr = ?"), {plan_.code}).toInt();
            db::exec(db_, QStringLiteral("UPDATE Config SET reciboS = reciboS + 1 WHERE codstr = ?"), {plan_.code});
            doc = db::insert(db_,
                             QStringLiteral("INSERT INTO Recibos (status, codStr, tipo, nRecibo, nome, idNome, "
                                            "pagamento, data, valor, idPagamento) VALUES (0, ?, 'S', ?, 'P', ?, ?, ?, ?, ?)"),
                             {plan_.code, numero, people[i % people.size()], forma, dates::toSql(dia), money(total),
                              pagamento(forma, conta)});
        } else {
            doc = db::insert(db_,
                             QStringLiteral("INSERT INTO Notas (status, codStr, tipoNota, idEmpresa, pagamento, "
                                            "idPagamento, data, valor, nDoc, Obs) VALUES (0, ?, ?, ?, ?, ?, ?, ?, ?, '')"),
                             {plan_.code, i % 3, firms[i % firms.size()], forma, pagamento(forma, conta),
                              dates::toSql(dia), money(total), digits(rng_, 6)});
        }
        // Receipt items go to Produtos and bill items to ProdutosN, both keyed by the document's
        // id.
        for (const auto& [quantidade, valor, rubrica] : lista)
            db::exec(db_,
                     i % 2 == 0 ? QStringLiteral("INSERT INTO Produtos (idRec, quantidade, valor, idRubrica) VALUES (?, ?, ?, ?)")
                                : QStringLiteral("INSERT INTO ProdutosN (idNota, quantidade, valor, idRubrica) VALUES (?, ?, ?, ?)"),
                     {doc, quantidade, money(valor), rubrica});
    }
}

void UnionBuilder::writeOrders()
{
    // The season's offers and the members' orders of them: most still open,
    // some partly paid by deposit under an order receipt, some settled by
    // agreement, so every screen of the area has something to show.
    QVector<qint64> socios;
    // Only active members with an assigned id may order.
    for (const Member& m : members_)
        if (m.status == QLatin1Char('A') && m.id > 0)
            socios << m.id;
    if (socios.isEmpty())
        return;
    struct Oferta {
        const char* nome;
        qint64 preco;    // cents
        qint64 estoque;  // hundredths; 0 not given
        const char* especie;
        int medida;
        int safra;
        int dias;        // due in; -1 none
    };
    const Oferta ofertas[] = {
        {"SEMENTE DE MILHO HÍBRIDO", 38900, 20000, "MILHO", 0, 0, 150},
        {"SEMENTE DE FEIJÃO CARIOCA", 1250, 60000, "FEIJÃO", 1, 1, 90},
        {"CALCÁRIO DOLOMÍTICO", 9500, 0, "HORTALIÇAS", 2, 0, -1},
        {"SEMENTE DE SOJA", 21000, 15000, "SOJA", 0, 0, 120},
    };
    QVector<qint64> ids;
    QVector<qint64> precos;
    for (const Oferta& o : ofertas) {
        // An offer without a due period gets orders::kSemVencimento.
        const QDate due = o.dias < 0 ? orders::kSemVencimento : today_.addDays(o.dias);
        // The species is looked up by name, falling back to id 1; rContabil runs 4.1.01 to 4.1.04
        // in list order.
        ids << db::insert(db_,
                          QStringLiteral("INSERT INTO PedidosS (CodStr, Descricao, Valor, Qtde, Especie, Medida, "
                                         "Vencimento, Safra, rContabil, Status) SELECT ?, ?, ?, ?, "
                                         "IFNULL((SELECT Id FROM Especies WHERE Nome = ? LIMIT 1), 1), ?, ?, ?, ?, 0"),
                          {plan_.code, QString::fromUtf8(o.nome), money(o.preco), money(o.estoque),
                           QString::fromUtf8(o.especie), o.medida, dates::toSql(due), o.safra,
                           QStringLiteral("4.1.0%1").arg(ids.size() + 1)});
        precos << o.preco;
    }
    // At most 12 orders, cycling through the four offers.
    const int n = std::min(12, int(socios.size()));
    const QDate venc = today_.addDays(180);
    for (int i = 0; i < n; ++i) {
        const int k = i % int(ids.size());
        const Money qtde = Money::fromCents(qint64(rng_.between(1, 12)) * 100);
        const Money total = orders::orderTotal(qtde, Money::fromCents(precos[k]));
        const QDate data = today_.addDays(-rng_.between(0, 40));
        // Example: i = 4 gives kind 1, a deposit, unless the union has no account, in which case
        // it becomes an agreement.
        const int kind = accountIds_.isEmpty() && i % 3 == 1 ? 2 : i % 3;  // 0 open, 1 part paid, 2 agreement
        const qint64 pedido = db::insert(db_,
                                         QStringLiteral("INSERT INTO Pedidos (codStr, idPedidoS, idSocio, Valor, Qtde, "
                                                        "Data, Status, vencimento) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
                                         {plan_.code, ids[k], socios[(i * 7) % socios.size()], total.toSql(),
                                          qtde.toSql(), dates::toSql(data), kind == 2 ? 1 : 0, dates::toSql(venc)});
        // An agreement sets the order's status to 1 and pays the full total once, ten days after
        // the order but not after today.
        if (kind == 2) {
            db::exec(db_,
                     QStringLiteral("INSERT INTO PagPedidos (idPedidos, valor, data, idRecibo, acordo) "
                                    "VALUES (?, ?, ?, 0, 'QUITADO COM ENTREGA DE PRODUÇÃO')"),
                     {pedido, total.toSql(), dates::toSql(data.addDays(10) > today_ ? today_ : data.addDays(10))});
        } else if (kind == 1) {
            // A deposit: the till is not touched.
            const Money pago = Money::fromCents(total.cents() / 3);
            // A third of a total under 3 cents is zero, and the order stays open.
            if (pago <= Money())
                continue;
            // Deposits take entry receipt numbers through the shared allocator; the receipt's item
            // binds the offer id as its rubrica.
            const int numero = printing::allocateReceiptNumber(db_, plan_.code, printing::ReceiptSide::Entrada);
            const qint64 recibo = db::insert(
                db_,
                QStringLiteral("INSERT INTO Recibos (status, codStr, tipo, nRecibo, nome, idNome, pagamento, data, "
                               "valor, idPagamento) VALUES (0, ?, 'C', ?, 'S', ?, 'C', ?, ?, ?)"),
                {plan_.code, numero, socios[(i * 7) % socios.size()], dates::toSql(data), pago.toSql(),
                 accountIds_.front()});
            db::exec(db_, QStringLiteral("INSERT INTO Produtos (idRec, quantidade, valor, idRubrica) VALUES (?, 1, ?, ?)"),
                     {recibo, pago.toSql(), ids[k]});
            db::exec(db_,
                     QStringLiteral("INSERT INTO PagPedidos (idPedidos, valor, data, idRecibo) VALUES (?, ?, ?, ?)"),
                     {pedido, pago.toSql(), dates::toSql(data), recibo});
        }
    }
}

UnionReport UnionBuilder::build()
{
    QElapsedTimer timer;
    timer.start();
    report_.code = plan_.code;
    makeMembers();
    writePeopleAndFirms();  // first: dues paid by transfer name an account
    // makeDues runs before writeUnionRows, since Config.recibo depends on the receipt count.
    makeDues();
    writeUnionRows();
    report_.name = unionName_;
    // writeMembers assigns the ids every later step binds.
    writeMembers();
    writeRaffle();
    writeDues();
    writeCards();
    writeCash();
    writePayroll();
    writeExpenses();
    writeOrders();
    // writeLog needs the final members and receipts and the masterId_ set by writeUnionRows.
    writeLog();
    writeCollaborators();
    report_.members = int(members_.size());
    report_.seconds = double(timer.elapsed()) / 1000.0;
    return report_;
}

// Every per-union row, children of the union's members included; the
// federation's row of the union stays.
void clearUnion(QSqlDatabase db, const QString& code)
{
    const QVariantList c{code};
    // Grandchildren go first: dependents' card requests and order payments are reached through
    // parents deleted below.
    db::exec(db,
             QStringLiteral("DELETE C FROM CartoesDep C JOIN DEPENDENTES X ON X.id = C.idDep "
                            "JOIN DADOS D ON D.id = X.idSocio WHERE D.cod = ?"),
             c);
    db::exec(db, QStringLiteral("DELETE G FROM PagPedidos G JOIN Pedidos P ON P.id = G.idPedidos WHERE P.codStr = ?"), c);
    // Member children are found by joining DADOS, so they go before DADOS does.
    for (const char* child : {"CONJUGE", "DEPENDENTES", "PROPRIEDADES", "POSSES", "CRIACOES", "ANEXOS", "FINANCEIRO",
                              "Cartoes", "Pedidos", "Servicos"}) {
        db::exec(db,
                 QStringLiteral("DELETE X FROM %1 X JOIN DADOS D ON D.id = X.idSocio WHERE D.cod = ?")
                     .arg(QLatin1String(child)),
                 c);
    }
    // Member raffle rows have tipo below 3; tipo 3 rows point at staff and go through
    // Portal.Funcionarios.
    db::exec(db, QStringLiteral("DELETE I FROM INCSORTEIO I JOIN DADOS D ON D.id = I.idSocio "
                                "WHERE I.tipo < 3 AND D.cod = ?"), c);
    db::exec(db, QStringLiteral("DELETE X FROM Portal.Cartoes X JOIN Portal.Funcionarios F ON F.id = X.idFunc "
                                "WHERE F.CodStr = ?"), c);
    db::exec(db, QStringLiteral("DELETE I FROM INCSORTEIO I JOIN Portal.Funcionarios F ON F.id = I.idSocio "
                                "WHERE I.tipo = 3 AND F.CodStr = ?"), c);
    db::exec(db, QStringLiteral("DELETE FROM Portal.Funcionarios WHERE CodStr = ?"), c);
    db::exec(db, QStringLiteral("DELETE A FROM Atividades A JOIN DADOS D ON D.id = A.id_Socio WHERE D.cod = ?"), c);
    // Removes rows tagged with the code whose idSocio matches none of its members.
    db::exec(db, QStringLiteral("DELETE FROM FINANCEIRO WHERE str = ?"), c);
    db::exec(db, QStringLiteral("DELETE FROM DADOS WHERE cod = ?"), c);
    // Tables keyed by the union code directly.
    for (const char* t : {"Usa", "Log", "LogCadeia", "CONTROLE", "Config", "Diretoria", "vCaixa", "Recibos", "Notas", "Contas",
                          "RubricaE", "RubricaS", "Pessoas", "Empresas", "Folha", "Salarios", "HistoricoDelete",
                          "Movimentacao", "Fluxo", "Fluxo1", "Servicos", "PedidosS", "Adicional", "Cheques"}) {
        db::exec(db, QStringLiteral("DELETE FROM %1 WHERE codStr = ?").arg(QLatin1String(t)), c);
    }
}

bool unionInUse(QSqlDatabase db, const QString& code)
{
    // A code counts as in use when it has any user or any member row.
    return db::scalar(db, QStringLiteral("SELECT 1 FROM Usa WHERE codStr = ? LIMIT 1"), {code}).isValid()
           || db::scalar(db, QStringLiteral("SELECT 1 FROM DADOS WHERE cod = ? LIMIT 1"), {code}).isValid();
}

// 7 becomes 0007.
QString fourDigits(int code) { return QStringLiteral("%1").arg(code, 4, 10, QLatin1Char('0')); }

QVector<UnionPlan> planUnions(QSqlDatabase db, const Options& opt, Rng& rng)
{
    struct Known {
        QString municipio, nome;
        int codReg;
    };
    QHash<QString, Known> known;
    QStringList knownOrder;
    QSet<QString> towns;
    db::Query q = db::exec(db, QStringLiteral("SELECT Cod, Munnome, Nome, CodReg FROM COMUM.dbasico ORDER BY Cod"));
    while (q.next()) {
        const QString code = fourDigits(q.value(0).toInt());
        known.insert(code, {q.value(1).toString(), q.value(2).toString(), q.value(3).toInt()});
        knownOrder << code;
        towns.insert(q.value(1).toString());
    }
    QVector<int> regions;
    db::Query r = db::exec(db, QStringLiteral("SELECT codReg FROM COMUM.Regionais ORDER BY codReg"));
    while (r.next())
        regions << r.value(0).toInt();
    // Without regions every invented union goes to region 1.
    if (regions.isEmpty())
        regions << 1;

    QStringList codes;
    for (const QString& c : opt.codes.isEmpty() ? QStringList{kDemoUnion} : opt.codes) {
        bool ok = false;
        const int n = c.toInt(&ok);
        // 42 and 0042 both give 0042 and are kept once; 10000 or abc are refused.
        if (!ok || n <= 0 || n > 9998 || c.size() > 4)
            throw std::invalid_argument("union codes are numbers from 1 to 9998");
        if (!codes.contains(fourDigits(n)))
            codes << fourDigits(n);
    }
    // opt.unions is a minimum: more explicit codes than that are all built.
    const int wanted = std::max<int>(opt.unions, int(codes.size()));
    // Without explicit codes the federation's own unions come next.
    if (opt.codes.isEmpty())
        for (const QString& c : knownOrder)
            if (codes.size() < wanted && !codes.contains(c))
                codes << c;
    // Remaining codes come from 3001 upward, skipping codes the federation lists or already
    // chosen.
    for (int n = 3001; codes.size() < wanted; ++n) {
        if (n > 9998)
            throw std::invalid_argument("no free union codes left");
        const QString c = fourDigits(n);
        if (!known.contains(c) && !codes.contains(c))
            codes << c;
    }

    QVector<UnionPlan> plans;
    for (const QString& c : codes) {
        UnionPlan p;
        p.code = c;
        // A federation row with a town keeps it, upper-cased; otherwise a town is invented.
        if (known.contains(c) && !known[c].municipio.trimmed().isEmpty()) {
            p.inDbasico = true;
            p.municipio = known[c].municipio.trimmed().toUpper();
        } else {
            p.inDbasico = known.contains(c);
            QString town;
            for (int attempt = 0; attempt < 50 && (town.isEmpty() || towns.contains(town)); ++attempt)
                town = rng.pick(words::townFirst()) + QLatin1Char(' ') + rng.pick(words::townSecond());
            // After 50 clashing attempts the code is appended to keep the town unique.
            if (towns.contains(town))
                town += QStringLiteral(" %1").arg(c);
            towns.insert(town);
            p.municipio = town;
            p.dbasicoNome = QStringLiteral("STR DE %1").arg(town);
            p.codReg = regions[rng.below(int(regions.size()))];
            p.namesTown = p.inDbasico;
        }
        plans.push_back(p);
    }

    // Members: the first union may be the big one; the rest share evenly.
    const int n = int(plans.size());
    int rest = opt.members;
    int from = 0;
    if (opt.bigUnionMembers > 0) {
        // Example: 1000 members, a big union of 400 and four unions give 400 to the first and 200
        // to each other; 1001 members give the spare one to the second.
        plans[0].members = std::min(opt.bigUnionMembers, opt.members);
        rest -= plans[0].members;
        from = 1;
    }
    const int sharing = n - from;
    for (int i = from; i < n; ++i)
        plans[i].members = sharing > 0 ? rest / sharing + (i - from < rest % sharing ? 1 : 0) : 0;
    // Log entries in proportion to the members.
    qint64 assigned = 0;
    // With no members at all, every share is zero and the first union gets all log rows.
    const qint64 totalMembers = std::max(1, opt.members);
    for (int i = 0; i < n; ++i) {
        // Log rows follow the member share, rounded down: 1000 rows over 400, 200, 200 and 200
        // members give 400, 200, 200 and 200; whatever rounding leaves goes to the first union.
        plans[i].logRows = int(qint64(opt.logRows) * plans[i].members / totalMembers);
        assigned += plans[i].logRows;
    }
    plans[0].logRows += int(opt.logRows - assigned);
    return plans;
}

}  // namespace

Report generate(QSqlDatabase db, const Options& opt, const std::function<void(const UnionReport&)>& progress)
{
    // Zero members and zero log rows are allowed; at least one union and one year are required.
    if (opt.unions < 1 || opt.members < 0 || opt.bigUnionMembers < 0 || opt.years < 1 || opt.logRows < 0
        || opt.caixaYears < 0)
        throw std::invalid_argument("sizes must not be negative, and there is at least one union and one year");
    if (opt.bigUnionMembers > opt.members)
        throw std::invalid_argument("the big union cannot have more members than all unions together");
    if (opt.passwordKey.isEmpty())
        throw std::invalid_argument("the password key is missing from the installation settings");

    QElapsedTimer timer;
    timer.start();
    Report report;
    const QString first = opt.codes.isEmpty() ? kDemoUnion : fourDigits(opt.codes.first().toInt());
    // With onlyIfEmpty, a first code that already has users skips the whole run without writing
    // anything.
    if (opt.onlyIfEmpty
        && db::scalar(db, QStringLiteral("SELECT 1 FROM Usa WHERE codStr = ? LIMIT 1"), {first}).isValid()) {
        report.skipped = true;
        return report;
    }

    // The server's clock decides what "this month" is, as it does for the
    // server's own count of the dues a member owes.
    const QDateTime now = db::scalar(db, QStringLiteral("SELECT NOW()")).toDateTime();
    Rng planning(mix(opt.seed));
    // Shared by all unions, so CPF and CNPJ numbers stay distinct across the run.
    DocumentSource docs(opt.seed);
    QVector<UnionPlan> plans = planUnions(db, opt, planning);

    QStringList inUse;
    for (const UnionPlan& p : plans)
        if (unionInUse(db, p.code))
            inUse << p.code;
    // Without replace, any code with users or members stops the run before anything is written.
    if (!inUse.isEmpty() && !opt.replace)
        throw std::invalid_argument(
            QStringLiteral("union(s) %1 already have users or members").arg(inUse.join(QStringLiteral(", "))).toStdString());

    for (const UnionPlan& plan : plans) {
        // Each union has its own transaction, committed before the next begins, so progress
        // reports only committed unions.
        db::Transaction tx(db);
        if (inUse.contains(plan.code))
            clearUnion(db, plan.code);
        // The code in the high 32 bits, xored with the seed, gives each union a stream of its own.
        Rng rng(mix(opt.seed ^ (quint64(plan.code.toInt()) << 32)));
        UnionBuilder builder(db, opt, plan, rng, docs, now);
        UnionReport r = builder.build();
        tx.commit();
        report.unions.push_back(r);
        if (progress)
            progress(r);
    }
    report.seconds = double(timer.elapsed()) / 1000.0;
    return report;
}

}  // namespace qv::demo
