/*
 * Runs the registered tests under a QApplication, after moving HOME to a private folder.
 */
#include <QApplication>
#include <gtest/gtest.h>

#include "support/testdb.h"

int main(int argc, char** argv)
{
    qv::test::isolateHome();
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
