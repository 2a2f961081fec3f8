/*
 * Builds template elements, fills {{name}} placeholders from document and row fields, decides
 * whether conditional elements and bands are shown and turns a title into a file name.
 */
#include "printing/report.h"

namespace qv::report {

Element Element::label(QRectF mm, QString text, double pt, bool bold, Align align)
{
    Element e;
    e.kind = Kind::Text;
    e.mm = mm;
    e.text = std::move(text);
    e.pt = pt;
    e.bold = bold;
    e.align = align;
    return e;
}

Element Element::frame(QRectF mm, double penMm)
{
    Element e;
    e.kind = Kind::Frame;
    e.mm = mm;
    e.penMm = penMm;
    return e;
}

Element Element::shade(QRectF mm, QString fill)
{
    // A shade is a frame drawn with a 0.1 mm rule, plus a fill colour.
    Element e = frame(mm, 0.1);
    e.fill = std::move(fill);
    return e;
}

Element Element::line(QRectF mm, double penMm)
{
    Element e;
    e.kind = Kind::Line;
    e.mm = mm;
    e.penMm = penMm;
    return e;
}

Element Element::picture(QRectF mm, QString imageKey)
{
    Element e;
    e.kind = Kind::Image;
    e.mm = mm;
    e.image = std::move(imageKey);
    return e;
}

namespace {

QString lookup(const QString& name, const Fields& fields, const Fields& row)
{
    // A name present in the row wins even when its value is empty; only a name the row lacks falls
    // back to the document's fields.
    auto r = row.constFind(name);
    if (r != row.constEnd())
        return *r;
    return fields.value(name);
}

}  // namespace

QString fill(const QString& text, const Fields& fields, const Fields& row)
{
    QString out;
    out.reserve(text.size());
    qsizetype i = 0;
    while (i < text.size()) {
        const qsizetype open = text.indexOf(QLatin1String("{{"), i);
        if (open < 0)
            break;
        const qsizetype close = text.indexOf(QLatin1String("}}"), open + 2);
        // An unclosed placeholder stops the scan, so "a {{b" is copied unchanged by the tail
        // append below.
        if (close < 0)
            break;
        out += QStringView(text).mid(i, open - i);
        // The name is trimmed, so "Olá {{ nome }}!" with nome = "Ana" gives "Olá Ana!".
        out += lookup(text.mid(open + 2, close - open - 2).trimmed(), fields, row);
        i = close + 2;
    }
    out += QStringView(text).mid(i);
    return out;
}

bool shown(const QString& field, const Fields& fields, const Fields& row)
{
    // An empty condition always shows; otherwise the looked-up value, row first, must be
    // non-empty.
    return field.isEmpty() || !lookup(field, fields, row).isEmpty();
}

QString pdfFileName(const QString& title)
{
    QString name = title;
    for (QChar& c : name)
        if (c.unicode() < 0x20 || c.unicode() == 0x7f || QStringLiteral("\\/:*?\"<>|").contains(c))
            c = QLatin1Char('_');
    return name + QStringLiteral(".pdf");
}

}  // namespace qv::report
