/*
 * Runs the registered tests under a QCoreApplication, after moving HOME to a private folder.
 */
#include <QCoreApplication>
#include <gtest/gtest.h>

#include "support/testdb.h"

int main(int argc, char** argv)
{
    qv::test::isolateHome();
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
