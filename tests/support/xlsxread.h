/*
 * Rebuilds a worksheet from a written .xlsx by extracting three archive members with unzip and
 * parsing each with QXmlStreamReader. readSheet reads the shared strings and the style tables
 * first, because cells of sheet1 point at them only by index. It then walks the sheet once,
 * filling SheetXml row by row. Problems are reported through non-fatal gtest expectations, so a
 * broken file still returns whatever was read.
 */
#pragma once
// A written .xlsx read back as a spreadsheet program would read it: the
// first sheet's XML (through unzip), its shared strings and the fonts of
// its cell styles. Header only, QtCore only.

#include <QList>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QXmlStreamReader>
#include <gtest/gtest.h>

namespace qv::test {

struct SheetXml {
    // Row r of the sheet is rows[r - 1]. Rows the sheet skips stay empty lists, and cells missing
    // inside a row are empty strings.
    QList<QStringList> rows;      // the cells' texts, by row and column
    QList<QList<bool>> bold;      // the same shape: cell drawn in bold
    // Types are kept in reading order, with an empty string for a cell that has no `t` (a plain
    // number).
    QStringList types;            // the `t` of every non-empty cell
    int formulas = 0;             // cells holding a formula
    QList<double> widths;         // column widths, by column
};

// Streams one archive member to stdout with unzip -p. On a timeout or a non-zero exit the failure
// is recorded, but the output, possibly empty, is still returned.
inline QByteArray unzipped(const QString& xlsx, const QString& member)
{
    QProcess p;
    p.start(QStringLiteral("unzip"), {QStringLiteral("-p"), xlsx, member});
    EXPECT_TRUE(p.waitForFinished(30000));
    EXPECT_EQ(p.exitCode(), 0) << qPrintable(member) << ": " << p.readAllStandardError().constData();
    return p.readAllStandardOutput();
}

// "AB12" -> column 27 (0-based)
inline int xlsxColumn(const QString& ref)
{
    int c = 0;
    for (QChar ch : ref) {
        if (!ch.isLetter())
            break;
        // Letters count in base 26 with A as 1: "AB12" gives 1, then 1 * 26 + 2 = 28, stops at
        // '1', and the final -1 makes it 27.
        c = c * 26 + (ch.unicode() - 'A' + 1);
    }
    return c - 1;
}

inline SheetXml readSheet(const QString& xlsx)
{
    SheetXml out;

    QStringList shared;
    {
        QXmlStreamReader x(unzipped(xlsx, QStringLiteral("xl/sharedStrings.xml")));
        QString cur;
        while (!x.atEnd()) {
            x.readNext();
            // A string item may be split into several runs, each with its own `t`, so the runs are
            // joined until the item closes. The list index is the number that a cell of type "s"
            // stores.
            if (x.isStartElement() && x.name() == QLatin1String("si"))
                cur.clear();
            else if (x.isStartElement() && x.name() == QLatin1String("t"))
                cur += x.readElementText();
            else if (x.isEndElement() && x.name() == QLatin1String("si"))
                shared << cur;
        }
    }

    QList<bool> boldFont;  // by font index
    QList<int> xfFont;     // cell style index -> font index
    {
        QXmlStreamReader x(unzipped(xlsx, QStringLiteral("xl/styles.xml")));
        QString section;
        while (!x.atEnd()) {
            x.readNext();
            if (x.isStartElement()) {
                const auto n = x.name();
                // Tracking cellStyleXfs as a section of its own keeps its `xf` entries out of
                // xfFont. xfFont's positions must match the cells' `s` numbers, which point into
                // cellXfs.
                if (n == QLatin1String("fonts") || n == QLatin1String("cellXfs") || n == QLatin1String("cellStyleXfs"))
                    section = n.toString();
                else if (section == QLatin1String("fonts") && n == QLatin1String("font"))
                    boldFont << false;
                else if (section == QLatin1String("fonts") && n == QLatin1String("b"))
                    boldFont.last() = true;
                else if (section == QLatin1String("cellXfs") && n == QLatin1String("xf"))
                    xfFont << x.attributes().value(QLatin1String("fontId")).toInt();
            } else if (x.isEndElement() && x.name().toString() == section) {
                section.clear();
            }
        }
    }

    QXmlStreamReader x(unzipped(xlsx, QStringLiteral("xl/worksheets/sheet1.xml")));
    // col, type and cellBold come from the latest `c` element and are used by the value child that
    // follows it.
    int col = -1;
    QString type;
    bool cellBold = false;
    while (!x.atEnd()) {
        x.readNext();
        if (x.isStartElement()) {
            const auto n = x.name();
            const auto a = x.attributes();
            if (n == QLatin1String("col")) {
                const int from = a.value(QLatin1String("min")).toInt(), to = a.value(QLatin1String("max")).toInt();
                // min and max are 1-based and inclusive, and columns without a `col` entry get
                // width 0: min 2, max 3, width 12 gives {0, 12, 12}.
                for (int c = from; c <= to; ++c) {
                    while (out.widths.size() < c)
                        out.widths << 0.0;
                    out.widths[c - 1] = a.value(QLatin1String("width")).toDouble();
                }
            } else if (n == QLatin1String("row")) {
                const int r = a.value(QLatin1String("r")).toInt();
                while (out.rows.size() < r) {
                    out.rows << QStringList();
                    out.bold << QList<bool>();
                }
            } else if (n == QLatin1String("c")) {
                col = xlsxColumn(a.value(QLatin1String("r")).toString());
                type = a.value(QLatin1String("t")).toString();
                const int xf = a.value(QLatin1String("s")).toInt();
                // A missing `s` reads as 0, the default style. An index outside either table
                // counts as not bold instead of being read past the end.
                cellBold = xf < xfFont.size() && xfFont[xf] < boldFont.size() && boldFont[xfFont[xf]];
            } else if (n == QLatin1String("f")) {
                ++out.formulas;
            } else if (n == QLatin1String("v") || (n == QLatin1String("t") && type == QLatin1String("inlineStr"))) {
                QString text = x.readElementText();
                if (type == QLatin1String("s"))
                    text = shared.value(text.toInt());
                QStringList& row = out.rows.last();
                QList<bool>& b = out.bold.last();
                while (row.size() <= col) {
                    row << QString();
                    b << false;
                }
                row[col] = text;
                b[col] = cellBold;
                out.types << type;
            }
        }
    }
    // A parse error in the sheet fails the test, but the rows read before the error are still
    // returned.
    EXPECT_FALSE(x.hasError()) << qPrintable(x.errorString());
    return out;
}

}  // namespace qv::test
