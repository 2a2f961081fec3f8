/*
 * Writes a Sheet to an .xlsx workbook through libxlsxwriter, picks a fresh timestamped path in the
 * documents folder and tells the user the outcome. exportSpreadsheet calls saveSpreadsheet, which
 * first reserves a path with newDocumentPath and then has writeSpreadsheet overwrite that empty
 * file. A failed write removes the file.
 */
#include "printing/spreadsheet.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QStandardPaths>
#include <algorithm>
#include <xlsxwriter.h>

#include "app/dialogs.h"

namespace qv::printing {

const QString kSheetOpened =
    QStringLiteral("Relatório gerado com sucesso! A planilha encontra-se aberta atras da janela deste Sistema");

double columnWidth(qsizetype longestText)
{
    // Two characters of room, kept between 4 and 80: a 10-character column gets 12, an empty one 4
    // and a 100-character remark 80.
    return std::clamp(double(longestText) + 2.0, 4.0, 80.0);
}

bool writeSpreadsheet(const QString& path, const Sheet& sheet)
{
    lxw_workbook* book = workbook_new(QFile::encodeName(path).constData());
    if (!book)
        return false;
    lxw_worksheet* ws = workbook_add_worksheet(book, "Planilha1");
    lxw_format* bold = workbook_add_format(book);
    format_set_bold(bold);

    const auto columns = sheet.header.size();
    QList<qsizetype> longest(columns, 0);
    // A missing worksheet starts this flag false, so no cell or width is written and the file is
    // removed after closing.
    bool written = ws != nullptr;
    // Text cells only: worksheet_write_string never reads a formula or a
    // number into what it is given.
    QHash<int, lxw_format*> numberFormat;
    // One format object per numeric column, made before any cell refers to it.
    for (auto it = sheet.numberFormats.cbegin(); it != sheet.numberFormats.cend(); ++it) {
        lxw_format* f = workbook_add_format(book);
        format_set_num_format(f, it.value().toUtf8().constData());
        numberFormat.insert(it.key(), f);
    }
    auto put = [&](lxw_row_t r, qsizetype c, const QString& text, lxw_format* f) {
        // Lengths are recorded before the empty check; empty cells are left unwritten rather than
        // written as empty strings.
        longest[c] = std::max(longest[c], text.size());
        if (text.isEmpty())
            return;
        // The heading row (r = 0) always stays text, even over a numeric column.
        if (r > 0 && numberFormat.contains(int(c))) {
            // Amounts and counts as numbers, so that the sheet adds them up.
            static const QRegularExpression plain(QStringLiteral("^-?[0-9]{1,15}(\\.[0-9]{1,2})?$"));
            if (plain.match(text).hasMatch()) {
                if (worksheet_write_number(ws, r, lxw_col_t(c), text.toDouble(), numberFormat.value(int(c)))
                    != LXW_NO_ERROR)
                    written = false;
                return;
            }
        }
        const QByteArray utf8 = text.toUtf8();
        if (worksheet_write_string(ws, r, lxw_col_t(c), utf8.constData(), f) != LXW_NO_ERROR)
            written = false;
    };
    for (qsizetype c = 0; written && c < columns; ++c)
        put(0, c, sheet.header[c], bold);
    lxw_row_t r = 1;
    for (const QStringList& row : sheet.rows) {
        if (!written)
            break;
        // Short rows leave their trailing cells blank; cells past the header's width are ignored.
        for (qsizetype c = 0; c < std::min(columns, row.size()); ++c)
            put(r, c, row[c], nullptr);
        ++r;
    }
    for (qsizetype c = 0; written && c < columns; ++c)
        worksheet_set_column(ws, lxw_col_t(c), lxw_col_t(c), columnWidth(longest[c]), nullptr);
    // Closing writes the file; it also frees the book when writing failed.
    const lxw_error closed = workbook_close(book);
    if (!written || closed != LXW_NO_ERROR) {
        QFile::remove(path);
        return false;
    }
    return true;
}

static QString documentsFolder()
{
    QString dir = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (dir.isEmpty())
        dir = QDir::homePath();
    return dir;
}

QString newDocumentPath(const QString& base)
{
    const QString dir = documentsFolder();
    if (!QDir().mkpath(dir))
        return {};
    // The base is a caption of this program, never typed by a user; the
    // separators go anyway so that it can only name a file in the folder.
    QString name = base;
    name.replace(QLatin1Char('/'), QLatin1Char('-')).replace(QLatin1Char('\\'), QLatin1Char('-'));
    name += QDateTime::currentDateTime().toString(QStringLiteral(" yyyy-MM-dd hh-mm-ss"));
    // NewOnly makes creation fail when the name already exists, so the loop tries " (2)" up to "
    // (999)" before giving up.
    for (int n = 1; n < 1000; ++n) {
        const QString file = n == 1 ? name : name + QStringLiteral(" (%1)").arg(n);
        const QString path = QDir(dir).filePath(file + QStringLiteral(".xlsx"));
        QFile f(path);
        // The created file stays empty once f closes; writeSpreadsheet later replaces it.
        if (f.open(QIODevice::WriteOnly | QIODevice::NewOnly))
            return path;
        if (!f.exists())
            return {};  // not a clash: the folder refuses new files
    }
    return {};
}

SheetFile saveSpreadsheet(const QString& base, const Sheet& sheet)
{
    const QString path = newDocumentPath(base);
    if (path.isEmpty())
        return {QString(), QStringLiteral("Não foi possível criar a planilha na pasta %1.")
                               .arg(QDir::toNativeSeparators(documentsFolder()))};
    if (!writeSpreadsheet(path, sheet))
        return {QString(), QStringLiteral("Não foi possível gravar a planilha %1.").arg(QDir::toNativeSeparators(path))};
    return {path, QString()};
}

QString exportSpreadsheet(Dialogs& dialogs, const QString& base, const Sheet& sheet, const FileOpener& open)
{
    const SheetFile file = saveSpreadsheet(base, sheet);
    if (!file.ok()) {
        dialogs.message(file.message);
        return {};
    }
    // An empty opener counts as failing to open, so the user is told where the file was saved.
    if (open && open(file.path))
        dialogs.message(kSheetOpened);
    else
        dialogs.message(QStringLiteral("Relatório gerado com sucesso! Nenhum programa abriu a planilha, que está gravada em %1")
                            .arg(QDir::toNativeSeparators(file.path)));
    return file.path;
}

}  // namespace qv::printing
