/*
 * Renders a Template filled from Data into a PDF at 300 dpi. A Painter places page headers at the
 * top of each page. It keeps room for footers at the bottom and stacks body bands downward,
 * repeating some over data rows, with a new page when a band no longer fits or its break key
 * changes. printPdf rasterises each PDF page through QPdfDocument and draws it on a QPrinter.
 */
#include "printing/render/pdfrender.h"

#include <QBuffer>
#include <QFile>
#include <QFont>
#include <QImage>
#include <QPageSize>
#include <QPainter>
#include <QPdfDocument>
#include <QPdfWriter>
#include <QPrinter>
#include <QTemporaryFile>

namespace qv::report {

namespace {

constexpr int kDpi = 300;

double px(double mm)
{
    // At 300 dpi, 25.4 mm is 300 px and 10 mm is about 118 px.
    return mm * kDpi / 25.4;
}

QRectF pxRect(const QRectF& mm, double top)
{
    // The band's top is added to the element's y. The left margin is added later, in draw.
    return QRectF(px(mm.x()), px(mm.y() + top), px(mm.width()), px(mm.height()));
}

QFont fontOf(const Element& e)
{
    QFont f(e.fixedPitch ? QStringLiteral("Courier New") : QStringLiteral("Arial"));
    f.setStyleHint(e.fixedPitch ? QFont::TypeWriter : QFont::SansSerif);
    f.setFixedPitch(e.fixedPitch);
    f.setPointSizeF(e.pt);
    f.setBold(e.bold);
    return f;
}

int flagsOf(const Element& e)
{
    int f = e.align == Align::Center ? Qt::AlignHCenter : e.align == Align::Right ? Qt::AlignRight : Qt::AlignLeft;
    // Wrapped text starts at the top of its box, while other text is centred vertically on one
    // line.
    f |= e.wrap ? (Qt::AlignTop | Qt::TextWordWrap) : Qt::AlignVCenter;
    return f;
}

class Painter {
public:
    Painter(QPdfWriter& w, const Template& t, const Data& d) : w_(w), t_(t), d_(d) {}

    bool run()
    {
        // If the painter cannot begin, renderPdf returns an empty result.
        if (!p_.begin(&w_))
            return false;
        left_ = t_.marginsMm.left();
        // The total height of all footer bands is kept free at the bottom of every page.
        for (const Band& b : t_.bands)
            if (b.kind == Band::Kind::PageFooter)
                footerMm_ += b.heightMm;
        startPage();
        for (const Band& b : t_.bands) {
            // Headers and footers are drawn by startPage and endPage. A body band's own condition
            // reads only the top-level fields.
            if (b.kind != Band::Kind::Body || !shown(b.when, d_.fields))
                continue;
            if (b.repeatOver.isEmpty()) {
                place(b, {});
            } else {
                bool first = true;
                QString last;
                // A band with no rows under its name draws nothing.
                for (const Fields& row : d_.rows.value(b.repeatOver)) {
                    if (!b.breakOn.isEmpty()) {
                        // The break key is filled from the row over the top-level fields. The
                        // first row never breaks the page.
                        const QString key = fill(QStringLiteral("{{") + b.breakOn + QStringLiteral("}}"), d_.fields, row);
                        if (!first && key != last)
                            newPage();
                        last = key;
                    }
                    first = false;
                    place(b, row);
                }
            }
        }
        endPage();
        return p_.end();
    }

private:
    double bodyBottom() const { return t_.pageMm.height() - t_.marginsMm.bottom() - footerMm_; }

    void newPage()
    {
        endPage();
        w_.newPage();
        ++page_;
        startPage();
    }

    void place(const Band& b, const Fields& row)
    {
        // A band goes to a new page only if it would cross the footer area and something is
        // already on the page. A band taller than the whole body is therefore still drawn on a
        // fresh page. The 0.01 mm slack absorbs rounding.
        if (y_ + b.heightMm > bodyBottom() + 0.01 && y_ > bodyTop_ + 0.01)
            newPage();
        draw(b, y_, row);
        y_ += b.heightMm;
    }

    void startPage()
    {
        y_ = t_.marginsMm.top();
        for (const Band& b : t_.bands) {
            if (b.kind == Band::Kind::PageHeader) {
                draw(b, y_, pageFields());
                y_ += b.heightMm;
            }
        }
        // bodyTop_ marks where body bands begin, and place uses it to tell an empty page.
        bodyTop_ = y_;
    }

    void endPage()
    {
        // Footers begin at the top of the space kept for them, not at the last band drawn.
        double y = bodyBottom();
        for (const Band& b : t_.bands) {
            if (b.kind == Band::Kind::PageFooter) {
                draw(b, y, pageFields());
                y += b.heightMm;
            }
        }
    }

    // Header and footer bands read "pagina" from this row, which counts from 1.
    Fields pageFields() const { return {{QStringLiteral("pagina"), QString::number(page_)}}; }

    void draw(const Band& b, double top, const Fields& row)
    {
        for (const Element& e : b.elements) {
            // An element is skipped when its "when" fails or its "unless" holds. An empty "unless"
            // hides nothing.
            if (!shown(e.when, d_.fields, row) || (!e.unless.isEmpty() && shown(e.unless, d_.fields, row)))
                continue;
            QRectF r = pxRect(e.mm, top);
            r.translate(px(left_), 0);
            switch (e.kind) {
            case Element::Kind::Text:
                drawText(e, r, fill(e.text, d_.fields, row));
                break;
            case Element::Kind::Frame:
                p_.setPen(QPen(Qt::black, px(e.penMm)));
                p_.setBrush(e.fill.isEmpty() ? QBrush(Qt::NoBrush) : QBrush(QColor::fromString(e.fill)));
                p_.drawRect(r);
                p_.setBrush(Qt::NoBrush);
                break;
            case Element::Kind::Line:
                p_.setPen(QPen(Qt::black, px(e.penMm)));
                p_.drawLine(r.topLeft(), r.bottomRight());
                break;
            case Element::Kind::Image:
                // The image key may itself hold placeholders. A key with no bytes in the data
                // draws nothing.
                drawImage(r, d_.images.value(fill(e.image, d_.fields, row)));
                break;
            }
        }
    }

    // A text larger than its box is drawn smaller rather than cut off:
    // union names run up to 150 characters.
    void drawText(const Element& e, const QRectF& box, const QString& text)
    {
        QFont f = fontOf(e);
        const int flags = flagsOf(e);
        p_.setFont(f);
        // Each step shrinks the font by 8%, for at most 16 steps, and stops below 4 pt. A 12 pt
        // text that never fits ends at about 3.7 pt after 14 steps and is then drawn as it is.
        for (int i = 0; i < 16 && f.pointSizeF() > 4; ++i) {
            const QRectF need = p_.boundingRect(box, flags, text);
            if (need.width() <= box.width() + 0.5 && need.height() <= box.height() + 0.5)
                break;
            f.setPointSizeF(f.pointSizeF() * 0.92);
            p_.setFont(f);
        }
        p_.setPen(e.color.isEmpty() ? QColor(Qt::black) : QColor::fromString(e.color));
        p_.drawText(box, flags, text);
    }

    void drawImage(const QRectF& box, const QByteArray& bytes)
    {
        if (bytes.isEmpty())
            return;
        QImage img = QImage::fromData(bytes);
        if (img.isNull())
            return;
        // A logo straight from a camera would make every page megabytes.
        const QSize most = box.size().toSize();
        // Images are only ever scaled down to the box in pixels, never up. Each is then drawn
        // centred at the largest size that keeps its aspect.
        if (img.width() > most.width() || img.height() > most.height())
            img = img.scaled(most, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        QSizeF s = img.size();
        s.scale(box.size(), Qt::KeepAspectRatio);
        const QRectF target(box.x() + (box.width() - s.width()) / 2, box.y() + (box.height() - s.height()) / 2,
                            s.width(), s.height());
        p_.drawImage(target, img);
    }

    QPdfWriter& w_;
    const Template& t_;
    const Data& d_;
    QPainter p_;
    double left_ = 0;
    double y_ = 0;
    double bodyTop_ = 0;
    double footerMm_ = 0;
    int page_ = 1;
};

}  // namespace

QByteArray renderPdf(const Template& t, const Data& d)
{
    QByteArray out;
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    bool ok = false;
    {
        QPdfWriter w(&buffer);
        w.setResolution(kDpi);
        w.setPageSize(QPageSize(t.pageMm, QPageSize::Millimeter));
        // The page has no margins of its own because the Painter applies the template's margins
        // itself.
        w.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
        w.setTitle(t.name);
        w.setCreator(QStringLiteral("Quorvo"));
        Painter painter(w, t, d);
        ok = painter.run();
    }
    buffer.close();
    return ok ? out : QByteArray();
}

bool savePdf(const QByteArray& pdf, const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    // Fails on a short write or a failed flush, as well as on a failed open.
    return f.write(pdf) == pdf.size() && f.flush();
}

bool printPdf(const QByteArray& pdf, QPrinter& printer)
{
    // Loading from a file is synchronous; loading from a device is not.
    QTemporaryFile file;
    if (!file.open() || file.write(pdf) != pdf.size() || !file.flush())
        return false;
    QPdfDocument doc;
    // An unreadable PDF or one with no pages prints nothing and returns false.
    if (doc.load(file.fileName()) != QPdfDocument::Error::None || doc.pageCount() == 0)
        return false;
    printer.setFullPage(true);
    QPainter p;
    if (!p.begin(&printer))
        return false;
    const double res = printer.resolution();
    // Pages are rendered at no more than 300 dpi and then stretched to the printer's full
    // resolution. An A4 page (595 × 842 pt) on a 600 dpi printer is rendered at 2480 × 3508 px and
    // drawn over 4958 × 7017 printer pixels.
    const double dpi = qMin(res, 300.0);
    for (int i = 0; i < doc.pageCount(); ++i) {
        // Every page after the first needs a new printer page, and a failure there stops printing.
        if (i > 0 && !printer.newPage())
            return false;
        const QSizeF pt = doc.pagePointSize(i);
        const QImage img = doc.render(i, QSize(qRound(pt.width() / 72 * dpi), qRound(pt.height() / 72 * dpi)));
        p.drawImage(QRectF(0, 0, pt.width() / 72 * res, pt.height() / 72 * res), img);
    }
    return p.end();
}

}  // namespace qv::report
