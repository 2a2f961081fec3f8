// Spreadsheets as the user opens them: the file's own XML read back.

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "app/dialogs.h"
#include "printing/spreadsheet.h"
#include "support/xlsxread.h"

using namespace qv;
using printing::Sheet;

TEST(Spreadsheet, CellsAreTextAndColumnsFitTheirText)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("lista.xlsx"));
    const QString longName = QStringLiteral("MARIA DA CONCEIÇÃO APARECIDA DOS SANTOS");
    Sheet s;
    s.header = {QStringLiteral("Nome"), QStringLiteral("CPF"), QStringLiteral("Fone")};
    // The first row's cells start with =, + and -, and the second row has a cell starting with @:
    // marks a spreadsheet reads as formulas. The second row also has an empty cell, and the third
    // has a fourth cell past the three header columns.
    s.rows = {
        {QStringLiteral("=HYPERLINK(\"x\")"), QStringLiteral("+55"), QStringLiteral("-1")},
        {longName, QStringLiteral("@SUM(A1)"), QString()},
        {QStringLiteral("JOÃO"), QStringLiteral("012.345.678-90"), QStringLiteral("(51) 99999-0000"),
         QStringLiteral("beyond the header")},
    };
    ASSERT_TRUE(printing::writeSpreadsheet(path, s));

    const test::SheetXml x = test::readSheet(path);
    // One header row plus the three data rows.
    ASSERT_EQ(x.rows.size(), 4);
    EXPECT_EQ(x.rows[0], s.header);
    // Only the header row is bold.
    EXPECT_EQ(x.bold[0], (QList<bool>{true, true, true}));
    EXPECT_EQ(x.rows[1], (QStringList{QStringLiteral("=HYPERLINK(\"x\")"), QStringLiteral("+55"), QStringLiteral("-1")}));
    EXPECT_EQ(x.bold[1], (QList<bool>{false, false, false}));
    EXPECT_EQ(x.rows[2], (QStringList{longName, QStringLiteral("@SUM(A1)")}));  // the empty cell is left out
    // Cells past the header's width are dropped, so the fourth value never reaches the file.
    EXPECT_EQ(x.rows[3], s.rows[2].mid(0, 3));
    // No cell is written as a formula and every cell has type "s", so =, +, - and @ stay text.
    EXPECT_EQ(x.formulas, 0);
    EXPECT_EQ(x.types.count(QStringLiteral("s")), x.types.size()) << qPrintable(x.types.join(u','));

    // There is one width per header column, each at least as wide as the longest text in that
    // column: the long name, the CPF and the phone.
    ASSERT_EQ(x.widths.size(), 3);
    EXPECT_GE(x.widths[0], longName.size());
    EXPECT_GE(x.widths[1], QStringLiteral("012.345.678-90").size());
    EXPECT_GE(x.widths[2], QStringLiteral("(51) 99999-0000").size());
    EXPECT_LT(x.widths[1], x.widths[0]);
    EXPECT_EQ(printing::columnWidth(5000), printing::columnWidth(80));  // one long remark cannot widen past a screen
}

TEST(Spreadsheet, ExportsUnderNewNamesInTheDocumentsFolderAndSaysWhereWhenNothingOpensIt)
{
    const QString docs = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    Sheet s;
    s.header = {QStringLiteral("Nome")};
    s.rows = {{QStringLiteral("ANA")}};

    // ScriptedDialogs records each message shown. The opener records each path it is asked to open
    // and reports success.
    ScriptedDialogs d;
    QStringList opened;
    const printing::FileOpener open = [&](const QString& path) {
        opened << path;
        return true;
    };
    // Two exports under the same base name must get different files, both in the documents folder
    // and both named from the base name followed by a blank.
    const QString first = printing::exportSpreadsheet(d, QStringLiteral("Lista Geral"), s, open);
    const QString second = printing::exportSpreadsheet(d, QStringLiteral("Lista Geral"), s, open);
    ASSERT_FALSE(first.isEmpty());
    EXPECT_NE(first, second);
    EXPECT_EQ(QFileInfo(first).absolutePath(), QDir(docs).absolutePath());
    EXPECT_TRUE(QFileInfo(first).fileName().startsWith(QStringLiteral("Lista Geral "))) << qPrintable(first);
    EXPECT_EQ(opened, (QStringList{first, second}));
    // Each successful open is followed by kSheetOpened.
    EXPECT_EQ(d.messages, (QStringList{printing::kSheetOpened, printing::kSheetOpened}));
    EXPECT_EQ(test::readSheet(second).rows, (QList<QStringList>{{QStringLiteral("Nome")}, {QStringLiteral("ANA")}}));

    // A base name cannot lead out of the folder.
    const QString odd = printing::newDocumentPath(QStringLiteral("../fora/Lista"));
    EXPECT_EQ(QFileInfo(odd).absolutePath(), QDir(docs).absolutePath()) << qPrintable(odd);

    ScriptedDialogs nothing;
    // When the opener fails, the export still reports success, gives the file's path in native
    // separators and leaves the file in place.
    const QString kept =
        printing::exportSpreadsheet(nothing, QStringLiteral("Lista Geral"), s, [](const QString&) { return false; });
    ASSERT_EQ(nothing.messages.size(), 1);
    EXPECT_TRUE(nothing.messages[0].startsWith(QStringLiteral("Relatório gerado com sucesso!")));
    EXPECT_TRUE(nothing.messages[0].contains(QDir::toNativeSeparators(kept))) << qPrintable(nothing.messages[0]);
    EXPECT_TRUE(QFile::exists(kept));
}

TEST(Spreadsheet, AFolderThatCannotBeWrittenIsSaidAndNothingIsOpened)
{
    // The documents folder named by the desktop's user-dirs file lies under
    // a plain file, so it can never be made.
    QTemporaryDir cfg;
    QFile blocker(cfg.filePath(QStringLiteral("blocked")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    QFile dirs(cfg.filePath(QStringLiteral("user-dirs.dirs")));
    ASSERT_TRUE(dirs.open(QIODevice::WriteOnly));
    // QStandardPaths on Linux reads the documents folder from user-dirs.dirs under
    // XDG_CONFIG_HOME, so this line points that folder below the plain file "blocked".
    dirs.write("XDG_DOCUMENTS_DIR=\"" + cfg.filePath(QStringLiteral("blocked/Docs")).toUtf8() + "\"\n");
    dirs.close();
    // The old value is kept so it can be put back, or unset if it was not set.
    const QByteArray before = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", cfg.path().toUtf8());

    Sheet s;
    s.header = {QStringLiteral("Nome")};
    ScriptedDialogs d;
    bool opened = false;
    const QString path = printing::exportSpreadsheet(d, QStringLiteral("Lista Geral"), s, [&](const QString&) {
        opened = true;
        return true;
    });

    // The environment is restored before any ASSERT below can end the test early and leave it
    // changed.
    if (before.isNull())
        qunsetenv("XDG_CONFIG_HOME");
    else
        qputenv("XDG_CONFIG_HOME", before);
    // A failed export returns an empty path, never calls the opener and shows exactly one message.
    EXPECT_TRUE(path.isEmpty());
    EXPECT_FALSE(opened);
    ASSERT_EQ(d.messages.size(), 1);
    EXPECT_TRUE(d.messages[0].startsWith(QStringLiteral("Não foi possível criar a planilha"))) << qPrintable(d.messages[0]);
}
