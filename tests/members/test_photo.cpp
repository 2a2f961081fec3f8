// Member photos: the fit into the working canvas, the 3:4 cut-out, the JPEG
// reader's refusals, and the store of a member's photo against the real
// server (one row per member, removal keeps the row, the union's scope).

#include <QBuffer>
#include <QImageWriter>
#include <QThread>
#include <gtest/gtest.h>
#include <ostream>
#include <thread>

#include "app/datamodule.h"
#include "app/dialogs.h"
#include "db/database.h"
#include "members/member.h"
#include "members/photo.h"
#include "members/picture/crop.h"
#include "members/picture/imagefit.h"
#include "support/testdb.h"

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
inline void PrintTo(const QRect& r, std::ostream* os)
{
    *os << '(' << r.x() << ',' << r.y() << ' ' << r.width() << 'x' << r.height() << ')';
}
inline void PrintTo(const QPoint& p, std::ostream* os) { *os << '(' << p.x() << ',' << p.y() << ')'; }

using namespace qv;
using namespace qv::members;

namespace {

const QString kU = QStringLiteral("2301");
const QString kOther = QStringLiteral("2302");

QImage solid(int w, int h, QColor c)
{
    QImage i(w, h, QImage::Format_RGB32);
    i.fill(c);
    return i;
}

// Every pixel tells where it came from.
QImage coordinates(int side)
{
    QImage i(side, side, QImage::Format_RGB32);
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x)
            i.setPixel(x, y, qRgb(x % 256, y % 256, (x / 256) * 16 + y / 256));
    return i;
}

TEST(PhotoFit, PlacementAndPixelsOnTheCanvas)
{
    struct Case {
        QSize source;
        std::optional<QRect> placed;
    };
    const Case cases[] = {
        {{400, 300}, QRect(150, 200, 400, 300)},   // smaller: not scaled, centred
        {{1400, 1000}, QRect(0, 100, 700, 500)},   // wide: one half
        {{1000, 1400}, QRect(100, 0, 500, 700)},   // tall
        {{700, 700}, QRect(0, 0, 700, 700)},
        {{900, 600}, QRect(0, 116, 700, 467)},     // 466.67 rounds up; (700 - 467) div 2
        {{1400, 1001}, QRect(0, 100, 700, 500)},   // 500.5: to the even 500
        {{1400, 1003}, QRect(0, 99, 700, 502)},    // 501.5: to the even 502
        {{300, 650}, QRect(200, 25, 300, 650)},    // a portrait smaller than the canvas
        {{800, 500}, QRect(0, 131, 700, 438)},     // 437.5: to the even 438
        {{1, 5000}, QRect(350, 0, 0, 700)},        // 0.14: a sliver rounds to nothing
        {{0, 300}, std::nullopt},                  // no pixels, no scale
        {{300, 0}, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.source.width() << "x" << c.source.height());
        EXPECT_EQ(fitPlacement(c.source, kCanvasSide), c.placed);
        const QImage source = c.source.isEmpty() ? QImage() : solid(c.source.width(), c.source.height(), Qt::red);
        const std::optional<QImage> fitted = fitToSquare(source, kCanvasSide);
        ASSERT_EQ(fitted.has_value(), c.placed.has_value());
        if (!fitted || c.placed->isEmpty())
            continue;
        ASSERT_EQ(fitted->size(), QSize(700, 700));
        const QRect at = *c.placed;
        // The picture's corners are the picture's; the pixels just outside them the margin's.
        for (QPoint p : {at.topLeft(), at.bottomRight(), at.center()})
            EXPECT_EQ(fitted->pixel(p), qRgb(255, 0, 0)) << p.x() << "," << p.y();
        for (QPoint p : {at.topLeft() - QPoint(1, 1), at.bottomRight() + QPoint(1, 1)})
            if (fitted->rect().contains(p)) {
                EXPECT_EQ(fitted->pixel(p), qRgb(255, 255, 255)) << p.x() << "," << p.y();
            }
    }
    // The logo's own canvas.
    EXPECT_EQ(fitPlacement({1200, 600}, 300), QRect(0, 75, 300, 150));
}

TEST(PhotoCrop, CornerAndCutOut)
{
    struct Case {
        QPoint origin, pointer;
        QPoint corner;
        std::optional<QSize> cut;  // inside the outline
    };
    const Case cases[] = {
        {{100, 100}, {250, 300}, {250, 300}, QSize(149, 199)},
        {{100, 100}, {690, 300}, {250, 300}, QSize(149, 199)},  // far to the right: the same
        {{100, 100}, {0, 300}, {250, 300}, QSize(149, 199)},    // far to the left: the same
        {{10, 3}, {10, 7}, {13, 7}, QSize(2, 3)},               // trunc(5.25) - trunc(2.25)
        {{10, 1}, {10, 4}, {13, 4}, QSize(2, 2)},               // trunc(3) - trunc(0.75), not trunc(2.25)
        {{11, 5}, {11, 6}, {12, 6}, std::nullopt},              // one pixel wide: nothing inside
        {{0, 0}, {0, 3}, {2, 3}, QSize(1, 2)},                  // the smallest cut-out
        {{0, 0}, {0, 2}, {1, 2}, std::nullopt},                 // an outline with nothing inside
        {{200, 200}, {200, 200}, {200, 200}, std::nullopt},     // a click
        {{100, 300}, {400, 100}, {-50, 100}, std::nullopt},     // upward
        {{100, 600}, {100, 900}, {174, 699}, QSize(73, 98)},    // below the canvas: its last row
        {{650, 100}, {650, 400}, {699, 166}, QSize(48, 65)},    // would leave on the right: shortened
        {{300, 200}, {300, -40}, {150, 0}, std::nullopt},       // above the canvas
    };
    const QImage canvas = coordinates(kCanvasSide);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "origin " << c.origin.x() << "," << c.origin.y() << " pointer "
                                        << c.pointer.x() << "," << c.pointer.y());
        const QPoint corner = cropCorner(c.origin, c.pointer);
        EXPECT_EQ(corner, c.corner);
        const std::optional<QImage> piece = cutOut(canvas, c.origin, corner);
        ASSERT_EQ(piece.has_value(), c.cut.has_value());
        if (!piece)
            continue;
        EXPECT_EQ(piece->size(), *c.cut);
        // The outline itself is left out: the piece starts one pixel inside.
        EXPECT_EQ(piece->pixel(0, 0), canvas.pixel(c.origin + QPoint(1, 1)));
        EXPECT_EQ(piece->pixel(piece->width() - 1, piece->height() - 1), canvas.pixel(corner - QPoint(1, 1)));
    }
    // The logo's selection is 1.1 times as wide as high, by the same rule.
    EXPECT_EQ(cropCorner({100, 200}, {100, 301}, kCanvasSide, kLogoRatio), QPoint(211, 301));
    EXPECT_EQ(cropCorner({10, 3}, {10, 7}, kCanvasSide, kLogoRatio), QPoint(14, 7));     // trunc(7.7) - trunc(3.3)
    EXPECT_EQ(cropCorner({650, 100}, {0, 400}, kCanvasSide, kLogoRatio), QPoint(699, 145));  // shortened
}

QByteArray jpegOf(const QImage& image)
{
    const QByteArray bytes = encodeJpeg(image);
    EXPECT_FALSE(bytes.isEmpty());
    return bytes;
}

TEST(PhotoJpeg, WholeJpegsOnly)
{
    const QImage picture = solid(120, 160, QColor(30, 120, 200));
    const QByteArray good = jpegOf(picture);
    QByteArray png;
    {
        QBuffer b(&png);
        b.open(QIODevice::WriteOnly);
        picture.save(&b, "PNG");
    }
    QByteArray trailing = good + QByteArray("\0\0\0 padding", 11);
    struct Case {
        const char* what;
        QByteArray bytes;
        bool decodes;
    };
    const Case cases[] = {
        {"whole", good, true},
        {"bytes after its end, as some cameras write", trailing, true},
        {"cut short in its scan", good.left(good.size() * 2 / 3), false},
        {"only its headers", good.left(good.indexOf(QByteArrayView("\xFF\xDA", 2))), false},
        {"a PNG", png, false},
        {"nothing", QByteArray(), false},
        {"text", QByteArray("not a picture"), false},
    };
    for (const Case& c : cases) {
        const std::optional<QImage> decoded = decodeJpeg(c.bytes);
        EXPECT_EQ(decoded.has_value(), c.decodes) << c.what;
        if (decoded) {
            EXPECT_EQ(decoded->size(), picture.size()) << c.what;
        }
    }
    EXPECT_FALSE(readJpegFile(QStringLiteral("/nonexistent/foto.jpg")));
    EXPECT_TRUE(encodeJpeg(QImage()).isEmpty());
}

// The store against the server.
class PhotoStore : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        test::makeUnion(kU);
        test::makeUnion(kOther);
        usa_ = test::addUser(kU, QStringLiteral("FOTOGRAFO"), QStringLiteral("x"), {.master = true});
    }
    static void TearDownTestSuite()
    {
        test::dropUnion(kU);
        test::dropUnion(kOther);
    }
    void SetUp() override { dm = test::loggedIn(dialogs, QStringLiteral("photo-store"), kU, usa_); }

    static QVariantList photoRows(int idSocio)
    {
        QVariantList rows;
        db::Query q = db::exec(test::adminDb(),
                               QStringLiteral("SELECT anexo FROM SOCIOS2.ANEXOS WHERE idSocio = ? AND foto = 1"),
                               {idSocio});
        while (q.next())
            rows << q.value(0);
        return rows;
    }
    PhotoOutcome store(int idSocio, const QByteArray& jpeg)
    {
        return salvaFoto(dm->db(), dm->session, {idSocio, jpeg});
    }

    static inline int usa_ = 0;
    ScriptedDialogs dialogs;
    std::unique_ptr<TDM> dm;
};

TEST_F(PhotoStore, OneRowPerMemberAndRemovalKeepsIt)
{
    const int id = test::addMember(kU, QStringLiteral("COM FOTO"));
    const QByteArray first = jpegOf(solid(60, 80, Qt::red)), second = jpegOf(solid(60, 80, Qt::blue));
    // Removing a photo that was never stored makes no row.
    ASSERT_TRUE(store(id, QByteArray()).ok);
    EXPECT_TRUE(photoRows(id).isEmpty());

    ASSERT_TRUE(store(id, first).ok);
    ASSERT_TRUE(store(id, second).ok);
    ASSERT_EQ(photoRows(id).size(), 1);
    EXPECT_EQ(photoRows(id)[0].toByteArray(), second);
    // The attachments of the member are no photo and stay as they are.
    test::adminExec(QStringLiteral("INSERT INTO SOCIOS2.ANEXOS SET idSocio = ?, foto = 2, anexo = 'documento'"), {id});

    ASSERT_TRUE(store(id, QByteArray()).ok);
    ASSERT_EQ(photoRows(id).size(), 1);
    EXPECT_TRUE(photoRows(id)[0].isNull());
    EXPECT_EQ(test::adminScalar(QStringLiteral("SELECT anexo FROM SOCIOS2.ANEXOS WHERE idSocio = ? AND foto = 2"),
                                {id})
                  .toByteArray(),
              QByteArray("documento"));

    const LoadResult loaded = loadMember(dm->db(), dm->session, id);
    ASSERT_TRUE(loaded.ok);
    EXPECT_TRUE(loaded.member.foto.isEmpty());
    ASSERT_TRUE(store(id, first).ok);
    EXPECT_EQ(loadMember(dm->db(), dm->session, id).member.foto, first);
}

TEST_F(PhotoStore, RefusedOutsideTheUnionOrTheMembersArea)
{
    const int stranger = test::addMember(kOther, QStringLiteral("DE OUTRO SINDICATO"));
    const PhotoOutcome r = store(stranger, jpegOf(solid(30, 40, Qt::green)));
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.message, kMemberGone);
    EXPECT_TRUE(photoRows(stranger).isEmpty());

    const int own = test::addMember(kU, QStringLiteral("SEM ACESSO"));
    dm->session.master = false;
    dm->session.p1 = true;
    EXPECT_EQ(store(own, jpegOf(solid(30, 40, Qt::green))).message, kNoTabPermission);
    EXPECT_TRUE(photoRows(own).isEmpty());
}

// Two workstations store the photo of a member who has none at the same
// moment: the second waits for the first one's lock and updates its row.
TEST_F(PhotoStore, TwoWorkstationsAtOnceLeaveOneRow)
{
    const int id = test::addMember(kU, QStringLiteral("DUAS ESTACOES"));
    const QByteArray mine = jpegOf(solid(60, 80, Qt::red)), theirs = jpegOf(solid(60, 80, Qt::blue));
    QSqlDatabase first = test::appDb(QStringLiteral("photo-first"));
    db::Transaction tx(first);
    ASSERT_TRUE(db::exec(first, QStringLiteral("SELECT id FROM DADOS WHERE id = ? AND cod = ? FOR UPDATE"), {id, kU})
                    .next());
    PhotoOutcome second;
    std::thread other([&] {
        {
            QSqlDatabase db = test::appDb(QStringLiteral("photo-second"));
            Session s = dm->session;
            second = salvaFoto(db, s, {id, theirs});
        }
        db::disconnect(QStringLiteral("photo-second"));
    });
    // Long enough for the other store to be waiting on the member's lock.
    QThread::msleep(400);
    storeMemberPhoto(first, id, mine);
    tx.commit();
    other.join();
    EXPECT_TRUE(second.ok) << second.message.toStdString();
    const QVariantList rows = photoRows(id);
    ASSERT_EQ(rows.size(), 1);
    EXPECT_TRUE(rows[0].toByteArray() == theirs) << "the later store was lost";
}

// A photo chosen before the member existed is stored by his save; a save
// with no photo of its own leaves the stored one alone.
TEST_F(PhotoStore, TheSaveStoresAPendingPhoto)
{
    MemberData d;
    d.nome = QStringLiteral("NOVO COM FOTO");
    d.cpf = QStringLiteral("529.982.247-25");
    d.nascimento = QDate(1980, 1, 2);
    d.sexo = 0;
    d.conjuge.cpf = QStringLiteral("   .   .   -  ");
    const QByteArray jpeg = jpegOf(solid(60, 80, Qt::darkGreen));
    const SaveResult created = saveMember(dm->db(), dm->session, dialogs, {0, d, jpeg});
    ASSERT_TRUE(created.ok) << created.message.toStdString();
    ASSERT_EQ(photoRows(created.id).size(), 1);
    EXPECT_EQ(photoRows(created.id)[0].toByteArray(), jpeg);

    d.matricula = created.matricula;
    ASSERT_TRUE(saveMember(dm->db(), dm->session, dialogs, {created.id, d, std::nullopt}).ok);
    EXPECT_EQ(photoRows(created.id)[0].toByteArray(), jpeg);
    ASSERT_TRUE(saveMember(dm->db(), dm->session, dialogs, {created.id, d, QByteArray()}).ok);
    ASSERT_EQ(photoRows(created.id).size(), 1);
    EXPECT_TRUE(photoRows(created.id)[0].isNull());
}

}  // namespace
