/*
 * Builds the member card list. cardListColumns turns the list kind and the term option into the
 * optional columns. rpListaCartoes lays out a page header with the union block, the title and the
 * column captions, then a row band repeated over "socios", a total band and a page-number footer.
 * cardListData fills the same field names. Template and data meet only through the placeholder
 * names, so a column added to one needs the same key in the other.
 */
#include "printing/cardlistreport.h"

namespace qv::printing {

namespace {

using report::Align;
using report::Band;
using report::Element;

// Printable width: 210 minus the 10 mm left and right margins set below, so 190 mm.
constexpr double kWidth = 210 - 20;
constexpr double kRow = 5;

// Renders a flag column as upper-case text without an accent.
QString simNao(bool v)
{
    return v ? QStringLiteral("SIM") : QStringLiteral("NAO");
}

}  // namespace

CardListColumns cardListColumns(cards::CardListKind kind, bool mostrarTermo)
{
    return {mostrarTermo, kind == cards::CardListKind::Todos};
}

report::Template rpListaCartoes(const CardListColumns& columns)
{
    report::Template t;
    t.name = QStringLiteral("rpListaCartoes");
    t.marginsMm = {10, 10, 10, 10};

    // Column boxes from the left: the name takes what the others leave.
    struct Column {
        QString caption;
        QString field;
        double width;
        Align align;
    };
    constexpr double kFlag = 18;
    QList<Column> cols{{QStringLiteral("Matricula"), QStringLiteral("matricula"), 24, Align::Left},
                       {QStringLiteral("CPF"), QStringLiteral("cpf"), 32, Align::Left}};
    // With both flags the name gets 190 − 24 − 32 − 18 − 18 = 98 mm; with neither it gets 134 mm.
    const double nome = kWidth - 24 - 32 - (columns.termo ? kFlag : 0) - (columns.cartao ? kFlag : 0);
    cols << Column{QStringLiteral("Nome"), QStringLiteral("nome"), nome, Align::Left};
    if (columns.termo)
        cols << Column{QStringLiteral("Termo"), QStringLiteral("termo"), kFlag, Align::Center};
    if (columns.cartao)
        cols << Column{QStringLiteral("Cartão"), QStringLiteral("cartao"), kFlag, Align::Center};

    const QSizeF logo(18, 16);
    const double top = unionHeaderHeight(logo);
    Band header;
    header.kind = Band::Kind::PageHeader;
    header.heightMm = top + 16;
    header.elements << unionHeaderBlock(kWidth, logo);
    header.elements << Element::label({0, top + 1, kWidth, 7}, QStringLiteral("Lista de Cartões"), 13, true,
                                      Align::Center);
    Band row;
    row.heightMm = kRow;
    row.repeatOver = QStringLiteral("socios");
    double x = 0;
    // Caption and cell share x and width, each inset 1 mm on both sides, so captions stay above
    // their values; x adds up to 190 mm at the end.
    for (const Column& c : cols) {
        header.elements << Element::label({x + 1, top + 10, c.width - 2, kRow}, c.caption, 9, true, c.align);
        row.elements << Element::label({x + 1, 0, c.width - 2, kRow}, QStringLiteral("{{") + c.field + QStringLiteral("}}"),
                                       9, false, c.align);
        x += c.width;
    }
    header.elements << Element::line({0, top + 15.5, kWidth, 0}, 0.3);
    t.bands << header << row;

    Band total;
    total.heightMm = 9;
    total.elements << Element::line({0, 1, kWidth, 0}, 0.3);
    total.elements << Element::label({1, 2, 60, 6}, QStringLiteral("Total: {{total}}"), 10, true);
    t.bands << total;

    Band footer;
    footer.kind = Band::Kind::PageFooter;
    footer.heightMm = 6;
    footer.elements << Element::label({0, 1, kWidth, 5}, QStringLiteral("Página: {{pagina}}"), 8, false, Align::Right);
    t.bands << footer;
    return t;
}

report::Data cardListData(const UnionHeader& h, const QList<cards::CardListRow>& rows)
{
    report::Data d;
    fillUnionHeader(d, h);
    // This counts the rows passed in, not distinct members.
    d.fields.insert(QStringLiteral("total"), QString::number(rows.size()));
    QList<report::Fields>& out = d.rows[QStringLiteral("socios")];
    for (const cards::CardListRow& r : rows)
        out.append({{QStringLiteral("matricula"), r.matricula},
                    {QStringLiteral("cpf"), r.cpf},
                    {QStringLiteral("nome"), r.nome},
                    {QStringLiteral("termo"), simNao(r.termo)},
                    {QStringLiteral("cartao"), simNao(r.cartao)}});
    return d;
}

}  // namespace qv::printing
