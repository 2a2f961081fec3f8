#pragma once
// Lists handed to the user as .xlsx files: a bold heading row, then one row
// per record, every cell written as text so that a value starting with
// "=", "+", "-" or "@" is shown as typed and never runs as a formula
// (save the columns a sheet declares numeric: amounts and counts, written
// as numbers), and every column as wide as its longest text. The file is written directly;
// the desktop's spreadsheet program opens it (ui/desktopopen.h).

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

namespace qv {
class Dialogs;
}

namespace qv::printing {

struct Sheet {
    QStringList header;
    QList<QStringList> rows;  // cells past the header's width are dropped
    // Columns written as numbers, with their display format ("0",
    // "#,##0.00"); their cells hold the number with a decimal point
    // ("1234.56"). A cell that is not such a number stays text.
    QHash<int, QString> numberFormats;
};

struct SheetFile {
    QString path;     // where the file was written, empty on failure
    QString message;  // what to tell the user when it could not be written
    bool ok() const { return !path.isEmpty(); }
};

// Column width in the spreadsheet's character units for the longest text
// of a column: a little room beyond the text, bounded so that one long
// remark cannot make a column wider than a screen.
double columnWidth(qsizetype longestText);

// Writes `sheet` to `path` (replacing a file there); false when it could
// not be written.
bool writeSpreadsheet(const QString& path, const Sheet& sheet);

// A path in the user's documents folder that no file holds yet: "<base>
// <yyyy-MM-dd hh-mm-ss>.xlsx", with " (2)", " (3)" ... on a clash. The file
// is created empty so that a second export in the same second gets another
// name. Empty when the folder cannot be written.
QString newDocumentPath(const QString& base);

// newDocumentPath + writeSpreadsheet; the message names the folder that
// failed.
SheetFile saveSpreadsheet(const QString& base, const Sheet& sheet);

// Opens a file with the desktop's default program for its kind; false when
// nothing could open it. The screens pass ui::openWithDesktop.
using FileOpener = std::function<bool(const QString& path)>;

// Saves `sheet`, opens it with `open` and tells the user how it went:
// "Relatório gerado com sucesso! ..." when it opened, where the file is
// when nothing could open it, or why it could not be written. Returns the
// file's path, empty when it was not written.
QString exportSpreadsheet(Dialogs& dialogs, const QString& base, const Sheet& sheet, const FileOpener& open);

extern const QString kSheetOpened;

}  // namespace qv::printing
