// Rural holdings against the real server: the four hectare totals on one
// fixture, the crop kinds stored exactly, the deletions with their
// questions, the limits of areas and quantities, and the union's walls.

#include <gtest/gtest.h>
#include <ostream>

#include "app/dialogs.h"
#include "app/session.h"
#include "db/database.h"
#include "members/dependents.h"
#include "members/holdings.h"
#include "members/member.h"
#include "support/testdb.h"

// Runs the rural holdings code against a live database: properties with their crops, possessions
// and livestock. It checks the hectare totals, deletions that ask first, the range limits on areas
// and quantities, and the refusals for another union or a restricted session. Each test adds a
// fresh member to the kU union, and helpers include rows through the session and report a failed
// outcome as a test failure. Direct checks read the tables through the support code's admin
// connection. PrintTo makes gtest show QString values as quoted text.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

using namespace qv;
using namespace qv::members;

namespace {

const QString kU = QStringLiteral("7824");
const QString kOther = QStringLiteral("7825");

// Areas are given in hundredths of a hectare through Money::fromCents, so ha(1050) is 10,50 ha.
Hectares ha(qint64 cents) { return Money::fromCents(cents); }
// A NULL or non-numeric result converts to 0.
int count(const QString& sql, const QVariantList& v = {}) { return test::adminScalar(sql, v).toInt(); }

class Holding : public ::testing::Test {
protected:
    // Runs once, so both unions are shared by every test in the suite.
    static void SetUpTestSuite()
    {
        test::makeUnion(kU);
        test::makeUnion(kOther);
    }

    // Each test adds its own member, so its properties and totals start empty.
    void SetUp() override
    {
        db = test::appDb(QStringLiteral("holdings"));
        s.codStr = kU;
        s.usa = 1;
        member = test::addMember(kU, QStringLiteral("AGRICULTOR"));
    }

    // A failed outcome records a test failure, and the id is still returned to the caller.
    int ok(const HoldingOutcome& r)
    {
        EXPECT_TRUE(r.ok) << r.message.toStdString();
        return r.id;
    }
    // Each property uses the first tenure value and the given ITR, so the ITR is what the delete
    // question names.
    int property(const QString& itr, qint64 cents)
    {
        return ok(includeProperty(db, s, member, {0, itr, QStringLiteral("INCRA"), QStringLiteral("MAT"), ha(cents),
                                                  tenureValues()[0]}));
    }
    // In safra, 0 is "Safra", 1 is "Safrinha" and -1 means no harvest chosen.
    int crop(int idProp, const QString& tipo, qint64 cents, int safra)
    {
        return ok(includeCrop(db, s, idProp, {0, 0, tipo, ha(cents), safra}));
    }
    // The member's totals, with idProp naming the property the per-harvest totals are taken from.
    Totals totals(int idProp) { return loadTotals(db, s, member, idProp); }

    QSqlDatabase db;
    Session s;
    ScriptedDialogs dialogs;
    int member = 0;
};

TEST_F(Holding, TotalsFollowTheCursorAndDeletingAPropertyTakesItsCrops)
{
    // A member without properties: empty totals, and no crop without one.
    const Totals none = totals(0);
    // A member without properties gets every total empty (std::nullopt), not zero.
    EXPECT_FALSE(none.area || none.cultivated || none.safra || none.safrinha);
    // A crop with no property is refused with kPropertyFirst, and nothing is written under idProp
    // 0.
    EXPECT_EQ(includeCrop(db, s, 0, {0, 0, QStringLiteral("MILHO"), ha(100), 0}).message, kPropertyFirst);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM CULTURAS WHERE idProp = 0")), 0);

    // 10,50 plus 20,25 makes the 30,75 area total checked below.
    const int first = property(QStringLiteral("111"), 1050);
    const int second = property(QStringLiteral("222"), 2025);
    crop(first, cropTypes()[15], 325, 0);                   // MILHO, "Safra"
    crop(first, QStringLiteral("SOJA"), 200, 1);            // "Safrinha"
    const int fumo = crop(first, cropTypes()[12], 110, -1);  // no harvest chosen
    const int avi = crop(second, cropTypes()[6], 400, 0);    // "AVIÁRIOS "

    // The -1 of "no harvest chosen" is stored as it is.
    EXPECT_EQ(test::adminScalar(QStringLiteral("SELECT safra FROM CULTURAS WHERE id = ?"), {fumo}).toInt(), -1);
    EXPECT_EQ(test::adminScalar(QStringLiteral("SELECT tipo FROM CULTURAS WHERE id = ?"), {fumo}).toString(),
              QStringLiteral("FUMO"));
    // The brackets make the trailing space of "AVIÁRIOS " visible, so the crop kind is stored
    // exactly as listed.
    EXPECT_EQ(test::adminScalar(QStringLiteral("SELECT CONCAT('[', tipo, ']') FROM CULTURAS WHERE id = ?"), {avi})
                  .toString(),
              QStringLiteral("[AVIÁRIOS ]"));

    struct Expect {
        int idProp;
        std::optional<Hectares> area, cultivated, safra, safrinha;
    };
    // The no-harvest crop counts only in the overall cultivated total.
    for (const Expect& e : {Expect{first, ha(3075), ha(1035), ha(325), ha(200)},
                            Expect{second, ha(3075), ha(1035), ha(400), std::nullopt}}) {
        SCOPED_TRACE(e.idProp);
        const Totals t = totals(e.idProp);
        EXPECT_EQ(t.area, e.area);
        EXPECT_EQ(t.cultivated, e.cultivated);
        EXPECT_EQ(t.safra, e.safra);
        EXPECT_EQ(t.safrinha, e.safrinha);
    }
    // The text uses a decimal comma and two places: 1035 hundredths read "10,35".
    EXPECT_EQ(hectaresText(*totals(first).cultivated), QStringLiteral("10,35"));
    EXPECT_EQ(loadCrops(db, s, first).size(), 3);
    // MILHO, included first, comes first in the list.
    EXPECT_EQ(loadCrops(db, s, first)[0].ha, ha(325));

    // The first "no" must leave the property and all three crops in place. The "yes" that follows
    // deletes both, after the same question, named by ITR "111", has been asked twice.
    dialogs.answers = {false, true};
    EXPECT_FALSE(deleteProperty(db, s, dialogs, first).ok);
    EXPECT_EQ(loadCrops(db, s, first).size(), 3);
    EXPECT_TRUE(deleteProperty(db, s, dialogs, first).ok);
    EXPECT_EQ(dialogs.destructive, QStringList(2, deletePropertyQuestion(QStringLiteral("111"))));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM CULTURAS WHERE idProp = ?"), {first}), 0);
    const Totals after = totals(second);
    // Only the second property and its AVIÁRIOS crop remain: 20,25 ha of area and 4,00 cultivated.
    EXPECT_EQ(after.area, ha(2025));
    EXPECT_EQ(after.cultivated, ha(400));

    // The other lists: delete after their questions.
    const int posse = ok(includePossession(db, s, member, {0, QStringLiteral("AUTOMÓVEL"), QStringLiteral("GOL"), 1}));
    const int gado = ok(includeLivestock(db, s, member, {0, QStringLiteral("BOVINO"), 12}));
    const Holdings h = loadHoldings(db, s, member);
    ASSERT_EQ(h.properties.size(), 1);
    ASSERT_EQ(h.possessions.size(), 1);
    ASSERT_EQ(h.livestock.size(), 1);
    EXPECT_EQ(h.possessions[0].descricao, QStringLiteral("GOL"));
    EXPECT_EQ(h.livestock[0].quantidade, 12);
    dialogs.answers = {true, true, true};
    EXPECT_TRUE(deletePossession(db, s, dialogs, posse).ok);
    EXPECT_TRUE(deleteLivestock(db, s, dialogs, gado).ok);
    EXPECT_TRUE(deleteCrop(db, s, dialogs, avi).ok);
    // The first two questions were the property's, so the rest must be these three, in the order
    // of the deletes.
    EXPECT_EQ(dialogs.destructive.mid(2),
              (QStringList{deletePossessionQuestion(QStringLiteral("AUTOMÓVEL")),
                           deleteLivestockQuestion(QStringLiteral("BOVINO")),
                           deleteCropQuestion(QStringLiteral("AVIÁRIOS "))}));
    const Holdings empty = loadHoldings(db, s, member);
    EXPECT_TRUE(empty.possessions.isEmpty() && empty.livestock.isEmpty());
    // With the last crop gone, the cultivated total is empty again, not zero.
    EXPECT_FALSE(totals(second).cultivated);
}

TEST_F(Holding, AreasAndQuantitiesOutsideTheirColumnsAreRefusedBeforeAnyWrite)
{
    // A zero area is itself a valid value.
    const int prop = property(QStringLiteral("LIM"), 0);
    const int cropId = crop(prop, QStringLiteral("MILHO"), 0, 0);
    const int posse = ok(includePossession(db, s, member, {0, QStringLiteral("GALPÃO"), QString(), 0}));

    struct Area {
        const char* typed;
        qint64 cents;  // the value an input or a cell would hand over
        bool fits;
    };
    // The valid range runs from 0 to 999,99 hectares (99999 hundredths). Both 1000,00 and -0,01
    // must fail to read and must be refused with kAreaRange, whether they come through an include
    // or through an update.
    for (const Area& a : {Area{"0", 0, true}, Area{"999,99", 99999, true}, Area{"1000,00", 100000, false},
                          Area{"-0,01", -1, false}}) {
        SCOPED_TRACE(a.typed);
        const std::optional<Hectares> typed = readHectares(QString::fromUtf8(a.typed));
        EXPECT_EQ(typed.has_value(), a.fits);
        if (typed) {
            EXPECT_EQ(*typed, ha(a.cents));
        }
        // Each fitting case adds a property with ITR "X", which gives the count of 2 checked after
        // the loop.
        const HoldingOutcome input = includeProperty(db, s, member, {0, QStringLiteral("X"), {}, {}, ha(a.cents), {}});
        const HoldingOutcome cell = updateCrop(db, s, {cropId, prop, QStringLiteral("MILHO"), ha(a.cents), 0});
        EXPECT_EQ(input.ok, a.fits);
        EXPECT_EQ(cell.ok, a.fits);
        if (!a.fits) {
            EXPECT_EQ(input.message, kAreaRange);
            EXPECT_EQ(cell.message, kAreaRange);
        } else {
            EXPECT_EQ(loadCrops(db, s, prop)[0].ha, ha(a.cents));
        }
    }
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM PROPRIEDADES WHERE idSocio = ? AND itr = 'X'"), {member}), 2);
    // The last fitting update, 999,99, is what the crop keeps.
    EXPECT_EQ(loadCrops(db, s, prop)[0].ha, ha(99999));

    struct Quantity {
        const char* typed;
        int value;
        bool fits;
    };
    // Quantities run from 0 to 65535; 65536 and -1 must fail to read and must be refused with
    // kQuantityRange on both paths.
    for (const Quantity& q : {Quantity{"0", 0, true}, Quantity{"65535", 65535, true}, Quantity{"65536", 65536, false},
                              Quantity{"-1", -1, false}}) {
        SCOPED_TRACE(q.typed);
        EXPECT_EQ(readQuantity(QString::fromUtf8(q.typed)).has_value(), q.fits);
        const HoldingOutcome input = includeLivestock(db, s, member, {0, QStringLiteral("AVES"), q.value});
        const HoldingOutcome cell = updatePossession(db, s, {posse, QStringLiteral("GALPÃO"), QString(), q.value});
        EXPECT_EQ(input.ok, q.fits);
        EXPECT_EQ(cell.ok, q.fits);
        if (!q.fits) {
            EXPECT_EQ(input.message, kQuantityRange);
            EXPECT_EQ(cell.message, kQuantityRange);
        }
    }
    // Only the 0 and 65535 livestock rows were written, and the possession keeps its last fitting
    // update.
    const Holdings h = loadHoldings(db, s, member);
    ASSERT_EQ(h.livestock.size(), 2);
    EXPECT_EQ(h.livestock[1].quantidade, 65535);
    EXPECT_EQ(h.possessions.value(0).quantidade, 65535);
}

TEST_F(Holding, OtherUnionsAndRestrictedSessionsAreRefusedAndUntouched)
{
    Session other = s;
    other.codStr = kOther;
    const int theirMember = test::addMember(kOther, QStringLiteral("VIZINHO"));
    // The other union's rows are created through a session on kOther, so each kind of holding has
    // a foreign row to aim at.
    const int theirProp =
        ok(includeProperty(db, other, theirMember, {0, QStringLiteral("ALHEIA"), {}, {}, ha(500), tenureValues()[1]}));
    const int theirCrop = ok(includeCrop(db, other, theirProp, {0, 0, QStringLiteral("SOJA"), ha(100), 0}));
    const int theirPosse = ok(includePossession(db, other, theirMember, {0, QStringLiteral("GALPÃO"), {}, 1}));
    const int theirGado = ok(includeLivestock(db, other, theirMember, {0, QStringLiteral("AVES"), 3}));
    // Packs the foreign properties and crops with their areas, plus the counts of possessions and
    // livestock, into one string, so any write to them changes it.
    auto snapshot = [&] {
        return test::adminScalar(
                   QStringLiteral("SELECT CONCAT_WS('|', (SELECT GROUP_CONCAT(CONCAT_WS(',', id, itr, ha)) FROM "
                                  "PROPRIEDADES WHERE idSocio = ?), (SELECT GROUP_CONCAT(CONCAT_WS(',', id, tipo, ha)) "
                                  "FROM CULTURAS WHERE idProp = ?), (SELECT COUNT(*) FROM POSSES WHERE idSocio = ?), "
                                  "(SELECT COUNT(*) FROM CRIACOES WHERE idSocio = ?))"),
                   {theirMember, theirProp, theirMember, theirMember})
            .toString();
    };
    const QString before = snapshot();

    // All answers are "yes", so no refusal below can come from a declined question.
    dialogs.answers = {true, true, true, true};
    // Updates and deletes of foreign rows report kRowGone, as for a row that does not exist, while
    // includes under the foreign member report kMemberGone.
    EXPECT_EQ(updateProperty(db, s, {theirProp, QStringLiteral("MINHA"), {}, {}, ha(1), {}}).message, kRowGone);
    EXPECT_EQ(updateCrop(db, s, {theirCrop, theirProp, QStringLiteral("X"), ha(1), 0}).message, kRowGone);
    EXPECT_EQ(updatePossession(db, s, {theirPosse, QStringLiteral("X"), {}, 1}).message, kRowGone);
    EXPECT_EQ(updateLivestock(db, s, {theirGado, QStringLiteral("X"), 1}).message, kRowGone);
    EXPECT_EQ(includeCrop(db, s, theirProp, {0, 0, QStringLiteral("X"), ha(1), 0}).message, kRowGone);
    EXPECT_EQ(includeProperty(db, s, theirMember, {0, QStringLiteral("X"), {}, {}, ha(1), {}}).message, kMemberGone);
    EXPECT_EQ(includePossession(db, s, theirMember, {0, QStringLiteral("X"), {}, 1}).message, kMemberGone);
    EXPECT_EQ(includeLivestock(db, s, theirMember, {0, QStringLiteral("X"), 1}).message, kMemberGone);
    EXPECT_EQ(deleteProperty(db, s, dialogs, theirProp).message, kRowGone);
    EXPECT_EQ(deleteCrop(db, s, dialogs, theirCrop).message, kRowGone);
    EXPECT_EQ(deletePossession(db, s, dialogs, theirPosse).message, kRowGone);
    EXPECT_EQ(deleteLivestock(db, s, dialogs, theirGado).message, kRowGone);
    // The reads return nothing for foreign rows instead of an error.
    EXPECT_TRUE(loadCrops(db, s, theirProp).isEmpty());
    EXPECT_TRUE(loadHoldings(db, s, theirMember).properties.isEmpty());
    const Totals t = loadTotals(db, s, theirMember, theirProp);
    EXPECT_FALSE(t.area || t.cultivated || t.safra || t.safrinha);

    // A session kept out of the members' area, on its own rows.
    const int mine = property(QStringLiteral("MINHA"), 100);
    Session restricted = s;
    restricted.p1 = true;
    // Each call gives kNoTabPermission for this session, on the test's own rows.
    EXPECT_EQ(includeProperty(db, restricted, member, {0, QStringLiteral("X"), {}, {}, ha(1), {}}).message,
              kNoTabPermission);
    EXPECT_EQ(includeCrop(db, restricted, mine, {0, 0, QStringLiteral("X"), ha(1), 0}).message, kNoTabPermission);
    EXPECT_EQ(updateProperty(db, restricted, {mine, QStringLiteral("X"), {}, {}, ha(1), {}}).message,
              kNoTabPermission);
    EXPECT_EQ(deleteProperty(db, restricted, dialogs, mine).message, kNoTabPermission);
    EXPECT_EQ(loadHoldings(db, restricted, member).message, kNoTabPermission);
    // No question was shown, so every refusal came before any dialog.
    EXPECT_TRUE(dialogs.questions.isEmpty());
    EXPECT_EQ(snapshot(), before);
    // The own property is still the only one: the restricted calls neither added a property nor
    // deleted this one.
    EXPECT_EQ(loadHoldings(db, s, member).properties.size(), 1);
}

}  // namespace
