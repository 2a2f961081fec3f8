// Card requests against the real server: the checks in their order, the
// state machine of members and dependents, the one row per holder, a row
// moved by the card service while a question is open, the counts; the
// check value, the link and its QR symbol read back by zbarimg and
// accepted by the verification stand-in.

#include <QDate>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QFile>
#include <gtest/gtest.h>
#include <ostream>

#include "app/dialogs.h"
#include "app/session.h"
#include "cards/link.h"
#include "cards/requests.h"
#include "db/database.h"
#include "printing/render/qrimage.h"
#include "support/testdb.h"

// Exercises the card request logic against a real database. monta and checkNumbers turn the
// installation's factor and offset into the check value and link, and checkAge gates the travel
// card on whole years. The Cards fixture drives CardRequest through ScriptedDialogs, whose queued
// answers reply to each question in order, and a chooser lambda that counts its calls. Each
// fixture test starts with the card rows of both unions emptied and a fresh member with a
// dependent, then checks the row written, the questions asked, the outcome fields and how often
// the chooser ran. PrintTo lets gtest print QStrings as quoted text in failure messages.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

using namespace qv;
using namespace qv::cards;

namespace {

// kU is the fixture's union. kOther is a second union, so the check that a holder belongs to the
// session's union can fail, and the counts can be shown to leave other unions out.
const QString kU = QStringLiteral("7826");
const QString kOther = QStringLiteral("7827");
// Check numbers shared by the monta cases. A link built from factor 7 and offset 3 carries the
// same eave as monta(1, kNumbers), so these numbers match those settings.
const CheckNumbers kNumbers{7, 3};

TEST(CardLink, MontaByHand)
{
    // 316227² has 11 digits and is multiplied once; 316228² has 12 and is not.
    const struct {
        qint64 id;
        const char* eave;
    } cases[] = {{1, "91011556310511712"},
                 {316227, "912121212993111036"},
                 {316228, "433333471012117"},
                 {2147483647, "794491193474657539312"}};
    // Each id's check value is compared as a whole string. The pair 316227 and 316228 straddles
    // the digit count named above, and the largest qint32 value covers the top of the range.
    for (const auto& c : cases)
        EXPECT_EQ(monta(c.id, kNumbers), QString::fromLatin1(c.eave)) << c.id;
    // Zero and a negative id both give an empty result rather than a check value.
    EXPECT_FALSE(monta(0, kNumbers));
    EXPECT_FALSE(monta(-5, kNumbers));
}

TEST(CardLink, NumbersFromTheInstallation)
{
    // The settings are built by hand so that factor and offset can be swept without the
    // installation's stored values.
    CardSettings install;
    install.verificationHost = QStringLiteral("verifica.example.org");
    const struct {
        qint64 factor, offset;
        bool ok;
    } cases[] = {{1, 3, false}, {2, 3, true}, {90'000'000, 0, true}, {90'000'001, 0, false},
                 {7, -1, false}, {7, 100, false}, {0, 3, false}};
    // Factors 2 and 90,000,000 pass, while 0, 1 and 90,000,001 are refused. Offsets 0 and 3 pass,
    // while -1 and 100 are refused. link must fail in exactly the cases where checkNumbers does,
    // since it is built from them.
    for (const auto& c : cases) {
        install.factor = c.factor;
        install.offset = c.offset;
        EXPECT_EQ(checkNumbers(install).has_value(), c.ok) << c.factor << " " << c.offset;
        EXPECT_EQ(link(install, 10, LinkKind::Member).has_value(), c.ok);
    }
    install.factor = 7;
    install.offset = 3;
    // With factor 7 and offset 3, the member link for id 1 has the host, then the member page,
    // then the check value, then ogico set to the id, then ipo 010. A collaborator link differs
    // only in ipo 020.
    const QString member = *link(install, 1, LinkKind::Member);
    EXPECT_EQ(member, QStringLiteral("verifica.example.org/ConsultaQRSocio.dll?eave=91011556310511712&ogico=1&ipo=010"));
    EXPECT_TRUE(link(install, 1, LinkKind::Collaborator)->endsWith(QStringLiteral("&ogico=1&ipo=020")));
    // With an empty verification host, the link fails even though the check numbers are valid.
    install.verificationHost.clear();
    EXPECT_FALSE(link(install, 1, LinkKind::Member));
}

// The symbol read back by a reader of its own, and the verification stand-in's answers.
TEST(CardLink, QrReadsBackAndVerifies)
{
    // Reads the installation's stored settings. ASSERT stops the test here because nothing below
    // can run without valid check numbers.
    const CardSettings install = CardSettings::read();
    ASSERT_TRUE(checkNumbers(install)) << "the test installation has no card check numbers";

    QProcess verify;
    verify.start(QStringLiteral(QUORVO_CARD_VERIFY), {});
    ASSERT_TRUE(verify.waitForStarted(5000) && verify.waitForReadyRead(5000));
    const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("^listening on (\\d+)"))
                                          .match(QString::fromLatin1(verify.readLine()));
    ASSERT_TRUE(m.hasMatch());
    const QString host = QStringLiteral("127.0.0.1:") + m.captured(1);
    // Takes the id with the 12-digit square from the boundary above. This overload takes the host
    // and the numbers directly instead of reading them from the settings.
    const QString l = *link(host, 316228, LinkKind::Member, *checkNumbers(install));

    // The payload must be the UTF-8 byte order mark (EF BB BF) followed by the link's UTF-8 bytes,
    // checked byte for byte.
    const QByteArray payload = qrPayload(l);
    EXPECT_TRUE(payload.startsWith(QByteArray("\xEF\xBB\xBF", 3)));
    EXPECT_EQ(payload.mid(3), l.toUtf8());

    QTemporaryDir dir;
    const QString png = dir.filePath(QStringLiteral("qr.png"));
    {
        QFile f(png);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(qrPng(l));
    }
    QProcess zbar;
    // With --raw and -q, zbarimg prints only the decoded text. Because the payload carries a byte
    // order mark, a leading one is stripped before comparing.
    zbar.start(QStringLiteral("zbarimg"), {QStringLiteral("--raw"), QStringLiteral("-q"), png});
    ASSERT_TRUE(zbar.waitForFinished(10000));
    QByteArray read = zbar.readAllStandardOutput().trimmed();
    if (read.startsWith("\xEF\xBB\xBF"))
        read = read.mid(3);
    EXPECT_EQ(QString::fromUtf8(read), l);

    // Fetches the URL over plain HTTP and blocks in a local event loop until the reply finishes.
    // It returns the status code, which is 0 if no HTTP status came back.
    auto status = [](const QString& url) {
        QNetworkAccessManager net;
        QNetworkReply* reply = net.get(QNetworkRequest(QUrl(QStringLiteral("http://") + url)));
        QEventLoop loop;
        QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        loop.exec();
        const int code = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        reply->deleteLater();
        return code;
    };
    EXPECT_EQ(status(l), 200);
    // One digit of the check value changed.
    QString forged = l;
    // at is the first digit of the check value, just past the five characters of "eave=".
    const qsizetype at = forged.indexOf(QStringLiteral("eave=")) + 5;
    // The digit is always changed to a different one: 9 becomes 8, and any other digit goes up by
    // one, so 4 becomes 5. The verifier must then answer 404.
    forged[at] = forged[at] == QLatin1Char('9') ? QLatin1Char('8') : QChar(forged[at].unicode() + 1);
    EXPECT_EQ(status(forged), 404);
    // The verification process is killed and reaped so it does not outlive the test.
    verify.kill();
    verify.waitForFinished(5000);
}

TEST(CardAge, WholeYearsForTheTravelCard)
{
    const struct {
        QDate birth, today;
        bool accepted;
    } cases[] = {
        {QDate(1960, 6, 15), QDate(2025, 6, 14), false},  // 64 years and 364 days
        {QDate(1960, 6, 15), QDate(2025, 6, 15), true},   // the 65th birthday
        {QDate(1960, 2, 29), QDate(2025, 2, 28), false},  // no 29 February this year
        {QDate(1960, 2, 29), QDate(2025, 3, 1), true},
        {QDate(), QDate(2025, 3, 1), false},              // no birth date given
    };
    // checkAge returns nothing when the age is accepted and a refusal message otherwise, so
    // accepted is compared with the absence of a value. A leap-day birthday is reached only on the
    // day after 28 February in a common year.
    for (const auto& c : cases) {
        EXPECT_EQ(!checkAge(kViagem, c.birth, c.today).has_value(), c.accepted)
            << c.birth.toString().toStdString() << " " << c.today.toString().toStdString();
        // Type 1 has no age rule, so every case passes, including the one with no birth date.
        EXPECT_FALSE(checkAge(1, c.birth, c.today));  // other types have no age
    }
    // The refusal is kAgeRefused, here for a 35-year-old against the 65 years the cases above
    // require.
    EXPECT_EQ(*checkAge(kViagem, QDate(1990, 1, 1), QDate(2025, 1, 1)), kAgeRefused);
}

class Cards : public ::testing::Test {
protected:
    // Runs once for the suite. It creates both unions and one operator user in kU, and keeps the
    // user's id in usa_ for each test's session.
    static void SetUpTestSuite()
    {
        test::makeUnion(kU);
        test::makeUnion(kOther);
        usa_ = test::addUser(kU, QStringLiteral("OPERADOR"), QStringLiteral("x"));
    }

    void SetUp() override
    {
        // Each test gets its own app connection and a session in kU. It deletes the card rows of
        // both unions from all three card tables, so every state starts from no row, and adds a
        // member with a valid CPF and a dependent with a photo.
        db = test::appDb(QStringLiteral("cards"));
        s.codStr = kU;
        s.usa = usa_;
        for (const char* t : {"Cartoes", "CartoesDep", "Portal.Cartoes"})
            test::adminExec(QStringLiteral("DELETE FROM %1 WHERE codStr IN (?, ?)").arg(QLatin1String(t)),
                            {kU, kOther});
        member = test::addMember(kU, QStringLiteral("ANA DE SOUZA"), QStringLiteral("529.982.247-25"));
        dependent = addDependent(member, QStringLiteral("PEDRO DE SOUZA"), QStringLiteral("390.533.447-05"), true);
    }
    // Collaborators' CPFs are checked across unions: the collaborator
    // suites must not find these ones left behind.
    void TearDown() override
    {
        test::adminExec(QStringLiteral("DELETE FROM Portal.Cartoes WHERE codStr IN (?, ?)"), {kU, kOther});
        test::adminExec(QStringLiteral("DELETE FROM Portal.Funcionarios WHERE CodStr IN (?, ?)"), {kU, kOther});
    }

    // Inserts a dependent of idSocio with status 0 and takes the highest id under that member as
    // the new one. With photo set, it adds an AnexosG row of tipo 0 pointing at the dependent.
    // Without that row, the dependent check refuses with kDependentPhoto.
    static int addDependent(int idSocio, const QString& nome, const QString& cpf, bool photo)
    {
        test::adminExec(QStringLiteral("INSERT INTO DEPENDENTES (idSocio, nome, cpf, status, sexo) VALUES (?, ?, ?, 0, 0)"),
                        {idSocio, nome, cpf});
        const int id = test::adminScalar(QStringLiteral("SELECT MAX(id) FROM DEPENDENTES WHERE idSocio = ?"), {idSocio}).toInt();
        if (photo)
            test::adminExec(QStringLiteral("INSERT INTO AnexosG (tipo, idG, anexo) VALUES (0, ?, 'jpeg')"), {id});
        return id;
    }
    // Adds a collaborator with a fixed name and CPF, leaving Foto NULL when there is no photo. The
    // counts test passes status 1 for a collaborator it expects to be left out. The id returned is
    // the table's highest across all unions.
    static int addCollaborator(const QString& codStr, bool photo, int status = 0)
    {
        test::adminExec(QStringLiteral("INSERT INTO Portal.Funcionarios (CodStr, Nome, CPF, Status, Foto) "
                                       "VALUES (?, 'JOANA', '111.444.777-35', ?, ?)"),
                        {codStr, status, photo ? QVariant(QByteArray("jpeg")) : QVariant()});
        return test::adminScalar(QStringLiteral("SELECT MAX(id) FROM Portal.Funcionarios")).toInt();
    }
    // Writes a card row for the holder straight into the table and key column that texts(h) names,
    // stamped with the current time. On a duplicate key only the status changes, so the tipo and
    // union stay as first written.
    static void setState(Holder h, int id, int status, int tipo = 1, const QString& codStr = kU)
    {
        const HolderTexts& t = texts(h);
        test::adminExec(QStringLiteral("INSERT INTO %1 (codStr, %2, data, status, tipo) VALUES (?, ?, NOW(), ?, ?) "
                                       "ON DUPLICATE KEY UPDATE status = VALUES(status)")
                            .arg(t.table, t.key),
                        {codStr, id, status, tipo});
    }
    // Returns the holder's card status, or nullopt when no row matches and the scalar comes back
    // invalid.
    static std::optional<int> stateOf(Holder h, int id)
    {
        const HolderTexts& t = texts(h);
        const QVariant v =
            test::adminScalar(QStringLiteral("SELECT status FROM %1 WHERE %2 = ?").arg(t.table, t.key), {id});
        return v.isValid() ? std::optional<int>(v.toInt()) : std::nullopt;
    }
    // Counts the holder's card rows. The tests use it to show that a request reuses the one row
    // per holder and that a refused check writes none.
    static int rows(Holder h, int id)
    {
        const HolderTexts& t = texts(h);
        return test::adminScalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 = ?").arg(t.table, t.key), {id}).toInt();
    }

    // A member input that passes every member check: a matricula, an association date and a photo
    // flag.
    RequestInput memberInput() const
    {
        RequestInput in;
        in.kind = Holder::Member;
        in.id = member;
        in.matricula = QStringLiteral("1");
        in.associacao = QDate(2001, 5, 2);
        in.photo = true;
        return in;
    }
    // The dependent checks read name, CPF and photo from the database rows, so the input carries
    // only the two ids.
    RequestInput dependentInput() const
    {
        RequestInput in;
        in.kind = Holder::Dependent;
        in.id = dependent;
        in.idSocio = member;
        return in;
    }

    // Gathers what one run produced: the outcome, the questions asked, the messages shown and how
    // many times the chooser ran.
    struct Run {
        RequestOutcome outcome;
        QStringList questions;
        QStringList messages;
        int chooserCalls = 0;
    };
    // The answers are consumed in order. choice is what the chooser returns; std::nullopt acts as
    // a closed type dialog. The default Choice{4, false} picks type 4 with no provisional print,
    // since the second field turns the print on.
    Run request(const RequestInput& in, std::deque<bool> answers = {},
                std::optional<Choice> choice = Choice{4, false})
    {
        ScriptedDialogs d;
        d.answers = std::move(answers);
        Run r;
        CardRequest action(s, d, in, [&] {
            ++r.chooserCalls;
            return choice;
        });
        action.run(db);
        r.outcome = action.outcome();
        r.questions = d.questions;
        r.messages = d.messages;
        return r;
    }

    // Static because SetUpTestSuite, which fills it, is static. It holds the same user id for
    // every test.
    static inline int usa_ = 0;
    QSqlDatabase db;
    Session s;
    int member = 0;
    int dependent = 0;
};

// State (none, 0 to 5) × answer, for a member and a dependent: the state
// written, the questions, the message, the print and the button.
TEST_F(Cards, StateMachine)
{
    const QString pedir = kPedirCartao;
    const QString entregue = QStringLiteral("Cartão\nENTREGUE");
    const QString solicitado = QStringLiteral("Cartão Solicitado");
    // Q1 to Q4 are the holder's questions for states 1 to 4, taken from texts(h), and Print is
    // kPrintProvisional.
    enum Q { Q1, Q2, Q3, Q4, Print };
    const struct {
        int start;  // -1: no row
        std::deque<bool> answers;
        std::optional<Choice> choice;
        int end;    // -1: no row
        std::vector<Q> asked;
        QString message;
        bool print;
        std::optional<QString> caption;
        bool chooser;
    } cases[] = {
        {-1, {}, Choice{4, false}, 1, {}, {}, false, solicitado, true},
        {-1, {}, std::nullopt, -1, {}, {}, false, std::nullopt, true},  // a dialog closed: no request
        {0, {}, Choice{4, true}, 1, {}, {}, true, solicitado, true},
        {1, {true}, {}, 0, {Q1}, {}, false, pedir, false},
        {1, {false, true}, {}, 1, {Q1, Print}, {}, true, std::nullopt, false},
        {1, {false, false}, {}, 1, {Q1, Print}, {}, false, std::nullopt, false},
        {2, {true}, {}, 2, {Q2}, {}, true, std::nullopt, false},
        {2, {false}, {}, 2, {Q2}, {}, false, std::nullopt, false},
        {3, {true}, {}, 4, {Q3}, {}, false, entregue, false},
        {3, {false}, {}, 3, {Q3}, {}, false, std::nullopt, false},
        {4, {true}, {}, 0, {Q4}, kCardCancelled, false, pedir, false},
        {4, {false}, {}, 4, {Q4}, {}, false, std::nullopt, false},
        {5, {}, {}, 0, {}, kPhotoRefused, false, pedir, false},
    };
    for (Holder h : {Holder::Member, Holder::Dependent}) {
        const HolderTexts& t = texts(h);
        const int id = h == Holder::Member ? member : dependent;
        // From no row or state 0, the chooser writes state 1. In state 1, yes cancels to 0 and no
        // offers the print. State 2 asks only whether to print. In state 3, yes delivers to 4. In
        // state 4, yes cancels. State 5 resets to 0 with kPhotoRefused and asks nothing.
        for (const auto& c : cases) {
            SCOPED_TRACE(testing::Message() << "holder " << int(h) << " state " << c.start << " answers "
                                            << c.answers.size());
            // The holder's row is removed before each case, so each case starts only from its own
            // state.
            test::adminExec(QStringLiteral("DELETE FROM %1 WHERE %2 = ?").arg(t.table, t.key), {id});
            if (c.start >= 0)
                setState(h, id, c.start);
            const Run r = request(h == Holder::Member ? memberInput() : dependentInput(), c.answers, c.choice);
            // Every state case passes the checks, so checked is true even when nothing is written.
            EXPECT_TRUE(r.outcome.checked);
            EXPECT_EQ(stateOf(h, id).value_or(-1), c.end);
            QStringList asked;
            for (Q q : c.asked)
                asked << (q == Q1 ? t.q1 : q == Q2 ? t.q2 : q == Q3 ? t.q3 : q == Q4 ? t.q4 : kPrintProvisional);
            EXPECT_EQ(r.questions, asked);
            EXPECT_EQ(r.outcome.message, c.message);
            EXPECT_TRUE(r.messages.isEmpty());  // messages are the screen's, after the action
            EXPECT_EQ(r.outcome.printProvisional, c.print);
            EXPECT_EQ(r.outcome.caption ? std::optional<QString>(r.outcome.caption->text) : std::nullopt, c.caption);
            EXPECT_EQ(r.chooserCalls, c.chooser ? 1 : 0);
            // Members' requests change the counts of "Informações", dependents' are not counted.
            EXPECT_EQ(r.outcome.countsChanged, h == Holder::Member && c.end >= 0);
            // A new request, from no row or from state 0, writes tipo 4 from the chooser for a
            // member. A dependent gets tipo 1 although the chooser was called and offered 4.
            if (c.end == 1 && c.start <= 0) {
                EXPECT_EQ(test::adminScalar(QStringLiteral("SELECT tipo FROM %1 WHERE %2 = ?").arg(t.table, t.key), {id})
                              .toInt(),
                          h == Holder::Member ? 4 : 1);
            }
        }
    }
}

TEST_F(Cards, NewRequestReusesTheRowAndStoresTheUnion)
{
    // Starts delivered with tipo 2, so the final check proves that the new request overwrites the
    // tipo.
    setState(Holder::Member, member, kEmMaos, 2);
    request(memberInput(), {true});  // cancelled for a second copy
    EXPECT_EQ(stateOf(Holder::Member, member), kCancelado);
    // The cancelled row is reused: there is still one row, now in state 1, with tipo 5 from the
    // choice and kU as its union.
    const Run r = request(memberInput(), {}, Choice{5, false});
    EXPECT_TRUE(r.outcome.requested);
    EXPECT_EQ(rows(Holder::Member, member), 1);
    EXPECT_EQ(test::adminScalar(QStringLiteral("SELECT CONCAT(codStr, '/', status, '/', tipo) FROM Cartoes WHERE idSocio = ?"),
                                {member})
                  .toString(),
              kU + QStringLiteral("/1/5"));
}

// The checks in their order: each refuses with its message, asks nothing
// and writes nothing.
TEST_F(Cards, MemberChecksInOrder)
{
    // This member's CPF is not a valid one, but inadimplente 0 makes the arrears check refuse
    // first, so the CPF check is never reached.
    const int arrears = test::addMember(kU, QStringLiteral("BETO"), QStringLiteral("123"));
    test::adminExec(QStringLiteral("UPDATE DADOS SET inadimplente = 0 WHERE id = ?"), {arrears});
    const int badCpf = test::addMember(kU, QStringLiteral("CARLA"), QStringLiteral("111.111.111-11"));
    // This member has a valid CPF, a matricula, a date and a photo in the case below. It fails
    // only because it belongs to kOther, not the session's union.
    const int elsewhere = test::addMember(kOther, QStringLiteral("DORA"), QStringLiteral("529.982.247-25"));
    struct Case {
        int id;
        QString matricula;
        QDate associacao;
        bool photo;
        QString message;
    };
    const QDate assoc(2001, 5, 2);
    // Each case passes the checks before it, so the next check in order is the one that refuses. A
    // matricula of only spaces counts as missing, and the oldest date here counts as no
    // association date.
    const Case cases[] = {
        {0, {}, {}, false, kMemberFirst},
        {arrears, {}, {}, false, kMemberInArrears},
        {badCpf, {}, {}, false, kCheckCpfAndSave},
        {member, QStringLiteral("  "), {}, false, kMatriculaMissing},
        {member, QStringLiteral("1"), QDate(1899, 12, 30), false, kAssociacaoMissing},
        {member, QStringLiteral("1"), assoc, false, kMemberPhotoMissing},
        {elsewhere, QStringLiteral("1"), assoc, true, kHolderGone},
    };
    for (const Case& c : cases) {
        // Aggregate order: kind, id, idSocio, matricula, associacao, photo.
        RequestInput in{Holder::Member, c.id, 0, c.matricula, c.associacao, c.photo};
        const Run r = request(in);
        EXPECT_EQ(r.outcome.message, c.message);
        EXPECT_FALSE(r.outcome.checked);
        EXPECT_TRUE(r.questions.isEmpty());
        EXPECT_EQ(r.chooserCalls, 0);
        EXPECT_EQ(rows(Holder::Member, c.id), 0);
    }
}

TEST_F(Cards, DependentChecksInOrder)
{
    // This member's CPF is valid, so only its arrears flag refuses its dependent.
    const int arrears = test::addMember(kU, QStringLiteral("BETO"), QStringLiteral("529.982.247-25"));
    test::adminExec(QStringLiteral("UPDATE DADOS SET inadimplente = 0 WHERE id = ?"), {arrears});
    const int ofArrears = addDependent(arrears, QStringLiteral("BIA"), QStringLiteral("390.533.447-05"), true);
    // The CPF differs from the valid one only in its last check digit.
    const int badCpf = addDependent(member, QStringLiteral("CAIO"), QStringLiteral("390.533.447-00"), true);
    const int noName = addDependent(member, QStringLiteral(" "), QStringLiteral("390.533.447-05"), true);
    const int noPhoto = addDependent(member, QStringLiteral("DANI"), QStringLiteral("390.533.447-05"), false);
    const struct {
        int idSocio, id;
        QString message;
    } cases[] = {
        {0, 0, kDependentMemberInArrears},  // standing comes before a member loaded
        {arrears, ofArrears, kDependentMemberInArrears},
        {member, 0, kDependentFirst},
        {member, badCpf, kCheckCpfAndSave},
        {member, noName, kDependentName},
        {member, noPhoto, kDependentPhoto},
        {member, ofArrears, kHolderGone},  // another member's dependent
    };
    // The member's standing is checked first. Then come the chosen dependent, its CPF, its name
    // and its photo. Last comes whether it belongs to idSocio, which is the only check the other
    // member's dependent fails here.
    for (const auto& c : cases) {
        RequestInput in;
        in.kind = Holder::Dependent;
        in.id = c.id;
        in.idSocio = c.idSocio;
        const Run r = request(in);
        EXPECT_EQ(r.outcome.message, c.message) << c.idSocio << " " << c.id;
        EXPECT_TRUE(r.questions.isEmpty());
        EXPECT_EQ(rows(Holder::Dependent, c.id), 0);
    }
}

TEST_F(Cards, CollaboratorRequest)
{
    const int without = addCollaborator(kU, false);
    const int with = addCollaborator(kU, true);
    const int elsewhere = addCollaborator(kOther, true);
    // Id 0 means no collaborator chosen.
    EXPECT_EQ(request({Holder::Collaborator, 0}).outcome.message, kCollaboratorFirst);
    EXPECT_EQ(request({Holder::Collaborator, without}).outcome.message, kCollaboratorPhoto);
    EXPECT_EQ(request({Holder::Collaborator, elsewhere}).outcome.message, kHolderGone);
    // A collaborator's request changes the counts, unlike a dependent's. It writes state 1 with
    // tipo 1 although the choice offered 4.
    const Run r = request({Holder::Collaborator, with}, {}, Choice{4, false});
    EXPECT_TRUE(r.outcome.requested);
    EXPECT_TRUE(r.outcome.countsChanged);
    EXPECT_EQ(test::adminScalar(QStringLiteral("SELECT CONCAT(codStr, '/', status, '/', tipo) FROM Portal.Cartoes WHERE idFunc = ?"),
                                {with})
                  .toString(),
              kU + QStringLiteral("/1/1"));
    // Delivered: the collaborator's button shows the picture.
    test::adminExec(QStringLiteral("UPDATE Portal.Cartoes SET status = 3 WHERE idFunc = ?"), {with});
    // From state 3 a yes delivers, and the collaborator's caption has no text, only the picture
    // flag.
    EXPECT_EQ(request({Holder::Collaborator, with}, {true}).outcome.caption, (Caption{QString(), true}));
    // Member captions break over two lines and the dependent's does not, while the collaborator's
    // is the picture.
    EXPECT_EQ(stateCaption(Holder::Collaborator, kEmMaos), (Caption{QString(), true}));
    EXPECT_EQ(stateCaption(Holder::Member, kEmMaos), (Caption{QStringLiteral("Cartão\nENTREGUE")}));
    EXPECT_EQ(stateCaption(Holder::Dependent, kDespachado).text, QStringLiteral("Cartão Despachado"));
    EXPECT_EQ(stateCaption(Holder::Member, kDespachado).text, QStringLiteral("Cartão\nDespachado"));
}

// The card service moves the row while the question is on screen: the
// answer writes nothing and the button shows where the card is now.
TEST_F(Cards, CardServiceMovesTheRowMeanwhile)
{
    // Starting at kSolicitado, the question asked is the one for state 1, where a yes would
    // cancel.
    setState(Holder::Member, member, kSolicitado);
    ScriptedDialogs d;
    d.answers = {true};
    // onAsk runs while the question is open. The card service program moves this member's row to
    // state 2 and must report one row moved, so the yes that follows meets a row no longer in the
    // state it asked about.
    d.onAsk = [&](const QString&) {
        QProcess service;
        service.start(QStringLiteral(QUORVO_CARD_SERVICE),
                      {QStringLiteral("--union"), kU, QStringLiteral("--to"), QStringLiteral("2"), QStringLiteral("--kind"),
                       QStringLiteral("socio"), QStringLiteral("--id"), QString::number(member)});
        ASSERT_TRUE(service.waitForFinished(20000));
        EXPECT_EQ(service.readAllStandardOutput().trimmed(), QByteArray("moved 1")) << service.readAllStandardError().constData();
    };
    // The chooser returns nothing and is never needed, because the row exists.
    CardRequest action(s, d, memberInput(), [] { return std::optional<Choice>(); });
    action.run(db);
    // The yes is dropped. The row stays at kNaGrafica, the outcome reports kStateMoved, and the
    // caption follows the new state.
    EXPECT_EQ(stateOf(Holder::Member, member), kNaGrafica);
    EXPECT_EQ(action.outcome().message, kStateMoved);
    EXPECT_EQ(action.outcome().caption->text, QStringLiteral("Cartão\nem confecção"));
}

// Run again after a lost reply, the action reports the change that
// committed: nothing asked twice, no new request taken for the cancelled row.
TEST_F(Cards, RunAgainAfterTheCommit)
{
    setState(Holder::Member, member, kSolicitado);
    ScriptedDialogs d;
    d.answers = {true};
    int chooser = 0;
    CardRequest action(s, d, memberInput(), [&] {
        ++chooser;
        return std::optional<Choice>(Choice{});
    });
    // The second run finds the cancellation already committed. It asks nothing and does not call
    // the chooser, even though state 0 would otherwise start a new request.
    action.run(db);
    action.run(db);
    EXPECT_EQ(d.questions.size(), 1);
    EXPECT_EQ(chooser, 0);
    EXPECT_EQ(stateOf(Holder::Member, member), kCancelado);
    EXPECT_EQ(action.outcome().caption->text, kPedirCartao);
}

TEST_F(Cards, CountsLeaveOutRemovedHoldersAndRefusedPhotos)
{
    const int removed = test::addMember(kU, QStringLiteral("REMOVIDO"));
    // A member whose DADOS status is E is left out of the counts although its card row is at
    // kSolicitado.
    test::adminExec(QStringLiteral("UPDATE DADOS SET status = 'E' WHERE id = ?"), {removed});
    const int second = test::addMember(kU, QStringLiteral("SEGUNDO"));
    const int refused = test::addMember(kU, QStringLiteral("RECUSADO"));
    const int delivered = test::addMember(kU, QStringLiteral("ENTREGUE"));
    const int otherUnion = test::addMember(kOther, QStringLiteral("OUTRO"));
    setState(Holder::Member, member, kSolicitado);
    setState(Holder::Member, removed, kSolicitado);
    setState(Holder::Member, second, kNaGrafica);
    setState(Holder::Member, refused, kFotoRecusada);
    setState(Holder::Member, delivered, kEmMaos);
    setState(Holder::Member, otherUnion, kSolicitado, 1, kOther);
    setState(Holder::Dependent, dependent, kSolicitado);  // dependents are not counted
    setState(Holder::Collaborator, addCollaborator(kU, true), kDespachado);
    setState(Holder::Collaborator, addCollaborator(kU, true, 1), kDespachado);  // deleted
    const CardCounts c = cardCounts(db, s);
    // Elements 1 to 4 of each array are compared, indexed by state. For members, state 1 counts
    // only the fixture's member, leaving out the removed one, the other union's and the dependent.
    // State 2 counts 1, state 4 counts 1, and kFotoRecusada falls outside the compared range. For
    // collaborators, only the active one at kDespachado counts.
    EXPECT_EQ((std::vector<int>(c.members + 1, c.members + 5)), (std::vector<int>{1, 1, 0, 1}));
    EXPECT_EQ((std::vector<int>(c.collaborators + 1, c.collaborators + 5)), (std::vector<int>{0, 0, 1, 0}));
}

}  // namespace
