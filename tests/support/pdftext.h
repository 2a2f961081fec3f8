#pragma once
// Printed documents read back as a person would see them: PDFs kept in a
// scratch folder (QUORVO_KEEP_PDF=<folder> keeps a copy for looking at),
// their text through poppler's pdftotext, their page and picture counts.
// Header only: for test programs that draw (they link QtGui).

#include <QBuffer>
#include <QByteArray>
#include <QDir>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "printing/render/pdfrender.h"

namespace qv::test {

inline QTemporaryDir& scratch()
{
    static QTemporaryDir dir;
    return dir;
}

inline QString store(const QByteArray& pdf, const QString& name)
{
    const QString path = scratch().filePath(name + QStringLiteral(".pdf"));
    EXPECT_TRUE(report::savePdf(pdf, path));
    const QString keep = qEnvironmentVariable("QUORVO_KEEP_PDF");
    if (!keep.isEmpty()) {
        QDir().mkpath(keep);
        report::savePdf(pdf, keep + QLatin1Char('/') + name + QStringLiteral(".pdf"));
    }
    return path;
}

// Where a PDF printed straight to a file goes.
inline QString printedPath(const QString& name)
{
    const QString keep = qEnvironmentVariable("QUORVO_KEEP_PDF");
    if (keep.isEmpty())
        return scratch().filePath(name + QStringLiteral(".pdf"));
    QDir().mkpath(keep);
    return keep + QLatin1Char('/') + name + QStringLiteral(".pdf");
}

inline QString run(const QString& program, const QStringList& args)
{
    QProcess p;
    p.start(program, args);
    EXPECT_TRUE(p.waitForFinished(60000)) << qPrintable(program);
    EXPECT_EQ(p.exitCode(), 0) << qPrintable(program) << ": " << p.readAllStandardError().constData();
    return QString::fromUtf8(p.readAllStandardOutput());
}

inline QString collapsed(QString s)
{
    return s.replace(QRegularExpression(QStringLiteral("\\s+")), QStringLiteral(" "));
}

// The page text as laid out, with every run of blanks and line breaks made
// one blank and typographic ligatures ("ﬁ") split into their letters.
inline QString pdfText(const QString& path)
{
    const QString t = run(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")});
    return collapsed(t).replace(QChar(0xFB01), QStringLiteral("fi")).replace(QChar(0xFB02), QStringLiteral("fl"));
}

inline int pdfPages(const QString& path)
{
    const QString info = run(QStringLiteral("pdfinfo"), {path});
    const auto m = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(info);
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

// The pictures drawn on the pages, as "widthxheight" each, in page order.
inline QStringList pdfImages(const QString& path)
{
    QStringList out;
    const QStringList lines = run(QStringLiteral("pdfimages"), {QStringLiteral("-list"), path})
                                  .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // Two heading lines, then: page num type width height ...
    for (qsizetype i = 2; i < lines.size(); ++i) {
        const QStringList f = lines[i].split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (f.size() > 4 && f[2] == QLatin1String("image"))
            out << f[3] + QLatin1Char('x') + f[4];
    }
    return out;
}

inline int count(const QString& text, const QString& what)
{
    return int(text.count(what));
}

// A small JPEG picture of `size`: a green disc on white.
inline QByteArray jpegLogo(QSize size = QSize(240, 240))
{
    QImage img(size, QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    p.setBrush(QColor(30, 110, 50));
    p.drawEllipse(QRect(QPoint(0, 0), size).adjusted(20, 20, -20, -20));
    p.end();
    QByteArray bytes;
    QBuffer b(&bytes);
    b.open(QIODevice::WriteOnly);
    img.save(&b, "JPEG");
    return bytes;
}

}  // namespace qv::test
