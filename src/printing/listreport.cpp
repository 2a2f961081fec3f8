/*
 * Builds the general member list report and its spreadsheet from the checklist options.
 * listBlockSlots turns the ticked fields into numbered slots. rpLista lays those slots out two to
 * a row inside each member's framed band, and listData fills one field map per member under
 * "socios", using the same "c<n>" keys that key() gives the placeholders. Template and data must
 * therefore come from the same options. listSheet reads the options separately and uses the ticked
 * fields below kListColumns as spreadsheet columns.
 */
#include "printing/listreport.h"

#include "db/dates.h"

namespace qv::printing {

using members::ListField;
using report::Align;
using report::Band;
using report::Element;

namespace {

// Page width 210 mm less the 6 mm left and right margins that rpLista sets.
constexpr double kWidth = 210 - 12;
constexpr double kRowMm = 5;
constexpr double kLabelMm = 18.7;
constexpr double kValueMm = 80;
// Left edge of the right-hand column: label 18.7 mm plus value 80 mm ends at 99.2 mm from the left
// column's 0.5 mm start, so the right column begins just past it.
constexpr double kRightMm = 99;

// Looked up by the field's enum number, so the order must follow ListField.
const char* const kLabels[members::kListFields] = {
    "Nome:", "Matrícula:", "CPF:", "Endereço:", "Localidade:", "Fone:", "Dta.Nasc.:", "Dta.Assoc.:", "Sexo:",
    "Atividade:", "Ult. Men.:", "Email:", "Assinatura:"};

// Field 2 gives "c2"; rpLista's placeholders and listData's keys both come from here, which keeps
// them matched.
QString key(ListField f)
{
    return QStringLiteral("c%1").arg(int(f));
}

}  // namespace

// Slots are numbered from 1 among ticked fields only, so gaps in the ticks leave no holes: ticking
// fields 0, 2 and 5 gives slots 1, 2 and 3.
QList<ListSlot> listBlockSlots(const members::ListOptions& o)
{
    QList<ListSlot> out;
    for (int f = 0; f < members::kListFields; ++f)
        if (o.ticked(ListField(f)))
            out.append({int(out.size()) + 1, QString::fromUtf8(kLabels[f]), ListField(f)});
    return out;
}

double listBlockHeightMm(int items)
{
    // Integer division rounds the row count up: 3 items give (3 + 1) / 2 = 2 rows, so 10 mm; 0
    // items give 0.
    return ((items + 1) / 2) * kRowMm;
}

double listBandHeightMm(int items)
{
    // Three or more items mean two or more rows and get the extra millimetre, so 3 items give 11
    // mm while 2 give 5 mm.
    return listBlockHeightMm(items) + (items > 2 ? 1 : 0);
}

report::Template rpLista(const members::ListOptions& o, const ListShow& show)
{
    report::Template r;
    r.name = QStringLiteral("rpLista");
    r.marginsMm = QMarginsF(6, 6, 6, 6);

    const QSizeF logo(21, 23);
    const double top = unionHeaderHeight(logo);
    Band title;
    title.heightMm = top + 14;
    title.elements << unionHeaderBlock(kWidth, logo);
    title.elements << Element::label({0, top + 2, kWidth, 7}, QStringLiteral("{{titulo}}"), 14, true, Align::Center);
    if (show.date)
        title.elements << Element::label({kWidth - 50, top + 8, 50, 5}, QStringLiteral("Data: {{hoje}}"), 9, false,
                                         Align::Right);
    r.bands << title;

    const QList<ListSlot> cells = listBlockSlots(o);
    Band socio;
    socio.heightMm = listBandHeightMm(int(cells.size()));
    socio.repeatOver = QStringLiteral("socios");
    // The frame uses the block height, not the band height, so the extra millimetre stays as a gap
    // below the frame.
    socio.elements << Element::frame({0, 0, kWidth, listBlockHeightMm(int(cells.size()))}, 0.2);
    for (const ListSlot& s : cells) {
        // Odd slots go left and even slots right; (slot - 1) / 2 is the row, so slot 4 lands on
        // row 1 at y = 5 mm.
        const double x = s.slot % 2 ? 0.5 : kRightMm;
        const double y = ((s.slot - 1) / 2) * kRowMm;
        socio.elements << Element::label({x, y, kLabelMm - 0.5, kRowMm}, s.label, 8, true);
        if (s.field == ListField::Assinatura)  // room to sign on
            socio.elements << Element::line({x + kLabelMm, y + kRowMm - 0.8, kValueMm - 3, 0}, 0.15);
        else
            socio.elements << Element::label({x + kLabelMm, y, kValueMm - 1, kRowMm},
                                             QStringLiteral("{{%1}}").arg(key(s.field)), 8);
    }
    r.bands << socio;

    if (show.total) {
        Band total;
        total.heightMm = 9;
        total.elements << Element::label({0, 2, 45, 5}, QStringLiteral("Número total de Sócios:"), 9, true);
        total.elements << Element::label({46, 2, 30, 5}, QStringLiteral("{{total}}"), 9, true);
        r.bands << total;
    }
    if (show.pages) {
        Band b;
        b.kind = Band::Kind::PageFooter;
        b.heightMm = 6;
        b.elements << Element::label({0, 1, kWidth, 5}, QStringLiteral("Página: {{pagina}}"), 8, false, Align::Right);
        r.bands << b;
    }
    return r;
}

report::Data listData(const UnionHeader& h, const members::ListOptions& o, const QList<members::ListRow>& rows,
                      const QDate& hoje)
{
    report::Data d;
    fillUnionHeader(d, h);
    d.fields.insert(QStringLiteral("titulo"), members::listTitle(o.option));
    d.fields.insert(QStringLiteral("hoje"), dates::toScreen(hoje));
    // Counts every row passed in.
    d.fields.insert(QStringLiteral("total"), QString::number(rows.size()));
    const QList<ListSlot> cells = listBlockSlots(o);
    // Creates the "socios" list, whose name must match the band's repeatOver.
    QList<report::Fields>& out = d.rows[QStringLiteral("socios")];
    out.reserve(rows.size());
    for (const members::ListRow& m : rows) {
        report::Fields f;
        for (const ListSlot& s : cells)
            f.insert(key(s.field), m.text(s.field));
        out.append(f);
    }
    return d;
}

Sheet listSheet(const members::ListOptions& o, const QList<members::ListRow>& rows)
{
    Sheet sheet;
    QList<ListField> columns;
    // Only fields below kListColumns can become columns; each one ticked adds both a header and a
    // cell per row, in enum order.
    for (int c = 0; c < members::kListColumns; ++c)
        if (o.ticked(ListField(c))) {
            columns << ListField(c);
            sheet.header << members::columnName(ListField(c));
        }
    sheet.rows.reserve(rows.size());
    for (const members::ListRow& m : rows) {
        QStringList line;
        for (ListField f : columns)
            line << m.text(f);
        sheet.rows << line;
    }
    return sheet;
}

}  // namespace qv::printing
