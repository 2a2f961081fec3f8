#pragma once
// A small banded report description shared by every printed document: a
// page of bands laid out in millimetres, each holding texts, frames, lines
// and pictures. Texts carry named fields ("{{nome}}") filled from plain
// data; a band may repeat once per item row. The description has no
// drawing in it: printing/render turns a template and its data into one
// PDF, which the preview, the printer and the export all use.
//
// Texts are drawn as plain text, never interpreted as markup, so names
// holding < & " print as typed.

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QMarginsF>
#include <QRectF>
#include <QSizeF>
#include <QString>

namespace qv::report {

using Fields = QHash<QString, QString>;

enum class Align { Left, Center, Right };

struct Element {
    enum class Kind { Text, Frame, Line, Image };
    Kind kind = Kind::Text;
    QRectF mm;             // inside the band: x from the left margin, y from the band's top
    QString text;          // Text: with {{field}} placeholders
    double pt = 9;         // font size in points
    bool bold = false;
    bool fixedPitch = false;
    Align align = Align::Left;
    bool wrap = false;     // break long texts into lines inside the box
    double penMm = 0.3;    // Frame and Line
    QString fill;          // Frame: its inside painted in this colour ("#F5DBC2"); empty: not painted
    QString color;         // Text: drawn in this colour ("#006400"); empty: black
    QString image;         // Image: key of Data::images, may hold {{field}} (one picture per row)
    QString when;          // drawn only when this field is not empty
    QString unless;        // drawn only when this field is empty

    static Element label(QRectF mm, QString text, double pt = 9, bool bold = false, Align align = Align::Left);
    static Element frame(QRectF mm, double penMm = 0.3);
    // A shaded box: painted in `fill`, drawn with a thin rule.
    static Element shade(QRectF mm, QString fill);
    // A straight line from the box's top-left to its bottom-right corner.
    static Element line(QRectF mm, double penMm = 0.2);
    static Element picture(QRectF mm, QString imageKey);
};

struct Band {
    enum class Kind { PageHeader, Body, PageFooter };
    Kind kind = Kind::Body;
    double heightMm = 0;
    QList<Element> elements;
    QString repeatOver;    // Body: once per row of Data::rows[repeatOver]
    QString when;          // Body: laid out only when this field is not empty
    // Body with repeatOver: a row whose value of this field differs from
    // the previous row's starts a new page (one letter, one receipt a page).
    QString breakOn;
};

struct Template {
    QString name;
    QSizeF pageMm{210, 297};
    QMarginsF marginsMm{10, 10, 10, 10};
    QList<Band> bands;
    double contentWidthMm() const { return pageMm.width() - marginsMm.left() - marginsMm.right(); }
};

struct Data {
    Fields fields;
    QHash<QString, QByteArray> images;       // encoded pictures (JPEG, PNG)
    QHash<QString, QList<Fields>> rows;
};

// Replaces every {{name}} by its value: the row's first, then the
// document's; unknown names become empty. Values are inserted as they are
// and never searched for fields again.
QString fill(const QString& text, const Fields& fields, const Fields& row = {});

// Whether an element or band conditioned on `field` is shown.
bool shown(const QString& field, const Fields& fields, const Fields& row = {});

// The file name offered when a document is saved: its title with every
// character a file name cannot hold (\ / : * ? " < > | and control
// characters) replaced by "_", then ".pdf".
QString pdfFileName(const QString& title);

}  // namespace qv::report
