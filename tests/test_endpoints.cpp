// The list of database servers in the installation settings: how it is
// read, written back, and what a single server's settings keep meaning.

#include <QFile>
#include <QSettings>
#include <gtest/gtest.h>

#include "db/database.h"
#include "db/settings.h"

using namespace qv;

namespace {

TEST(Endpoints, ListsAreReadInOrderWithTheDefaultPortAndMalformedOnesRefused)
{
    struct Case {
        const char* text;
        const char* parsed;  // formatEndpoints of the result; "" when refused
    };
    const Case cases[] = {
        {"db1:3307,db2:3308,db3", "db1:3307,db2:3308,db3:3306"},
        {" 10.0.0.1:4000 , 10.0.0.2 ", "10.0.0.1:4000,10.0.0.2:3306"},
        {"[::1]:3310,[fe80::2]", "[::1]:3310,[fe80::2]:3306"},
        {"db1", "db1:3306"},
        {"db1:0", ""},
        {"db1:70000", ""},
        {"db1:x", ""},
        {":3306", ""},
        {"[::1", ""},
        {"[::1]x", ""},
        {",,", ""},
    };
    for (const Case& c : cases) {
        QString why;
        const QVector<db::Endpoint> list = db::parseEndpoints(QString::fromUtf8(c.text), 3306, &why);
        EXPECT_EQ(db::formatEndpoints(list).toStdString(), std::string(c.parsed)) << c.text;
        EXPECT_EQ(list.isEmpty(), !why.isEmpty()) << c.text;
    }
}

TEST(Endpoints, TheSettingsKeepTheListAndTheFirstNodeIsTheHost)
{
    InstallationSettings saved;
    ASSERT_TRUE(InstallationSettings::read(saved));
    const InstallationSettings original = saved;

    InstallationSettings s = saved;
    s.dbHosts = db::parseEndpoints(QStringLiteral("127.0.0.1:4001,127.0.0.1:4002,127.0.0.1:4003"), 3306);
    ASSERT_TRUE(s.save(nullptr));
    InstallationSettings r;
    QString why;
    ASSERT_TRUE(InstallationSettings::load(r, &why)) << why.toStdString();
    EXPECT_EQ(r.dbHost, QStringLiteral("127.0.0.1"));
    EXPECT_EQ(r.dbPort, 4001);
    EXPECT_EQ(db::formatEndpoints(r.dbHosts), QStringLiteral("127.0.0.1:4001,127.0.0.1:4002,127.0.0.1:4003"));
    const db::ConnParams p = r.connParams();
    EXPECT_EQ(p.port, 4001);
    EXPECT_EQ(db::formatEndpoints(p.others), QStringLiteral("127.0.0.1:4002,127.0.0.1:4003"));

    // A list that cannot be read is refused, not half used.
    {
        QSettings f(InstallationSettings::path(), QSettings::IniFormat);
        f.setValue(QStringLiteral("database/hosts"), QStringLiteral("127.0.0.1:4001,127.0.0.1:nope"));
    }
    EXPECT_FALSE(InstallationSettings::load(r, &why));
    EXPECT_TRUE(why.contains(QStringLiteral("database/hosts"))) << why.toStdString();

    // Back to one server: no list, no other nodes.
    ASSERT_TRUE(original.save(nullptr));
    ASSERT_TRUE(InstallationSettings::load(r, &why)) << why.toStdString();
    EXPECT_TRUE(r.dbHosts.isEmpty());
    EXPECT_TRUE(r.connParams().others.isEmpty());
    EXPECT_EQ(r.dbPort, original.dbPort);
}

}  // namespace
