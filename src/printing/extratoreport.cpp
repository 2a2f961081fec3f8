/*
 * Produces the account statement for one account and period. rpRelRubrica lays out a title band
 * with the union block, the account and the period, a two-row block repeated over "linhas", a band
 * with the document count and total, and a page-number footer. extratoData fills those
 * placeholders from an extrato::Extrato, and extratoSheet gives the same lines as spreadsheet
 * rows. The placeholder names in the template must match the keys extratoData inserts.
 */
#include "printing/extratoreport.h"

#include "db/dates.h"

namespace qv::printing {

using report::Align;
using report::Band;
using report::Element;

namespace {

// Printable width: 210 minus the 6 mm left and right margins, so 198 mm.
constexpr double kWidth = 210 - 12;
constexpr double kRowMm = 5;

}  // namespace

report::Template rpRelRubrica()
{
    report::Template r;
    r.name = QStringLiteral("rpRelRubrica");
    r.marginsMm = QMarginsF(6, 6, 6, 6);

    const QSizeF logo(21, 23);
    const double top = unionHeaderHeight(logo);
    Band title;
    // The title stack ends with the rule at top + 21, so the band reaches 22 mm below the union
    // block.
    title.heightMm = top + 22;
    title.elements << unionHeaderBlock(kWidth, logo);
    title.elements << Element::label({0, top + 2, kWidth, 7}, QStringLiteral("Relatório de Plano de Contas"), 14, true,
                                     Align::Center);
    title.elements << Element::label({kWidth - 60, top + 9, 60, 5}, QStringLiteral("Data do relatório: {{hoje}}"), 9,
                                     false, Align::Right);
    title.elements << Element::label({0, top + 10, 28, 5}, QStringLiteral("Rúbrica/Conta:"), 9, true);
    title.elements << Element::label({28, top + 10, 110, 5}, QStringLiteral("{{conta}}"), 9);
    title.elements << Element::label({0, top + 15, 28, 5}, QStringLiteral("Período:"), 9, true);
    title.elements << Element::label({28, top + 15, 110, 5}, QStringLiteral("{{periodo}}"), 9);
    title.elements << Element::line({0, top + 21, kWidth, 0}, 0.3);
    r.bands << title;

    // Two rows a line: who and which document; when, how many, how much
    // and on which account.
    Band linha;
    // Two 5 mm rows plus 2 mm, with the separating rule at 11.5 mm near the band's bottom.
    linha.heightMm = 2 * kRowMm + 2;
    linha.repeatOver = QStringLiteral("linhas");
    // Each pair takes labelMm + valueMm: the value starts 1 mm after its label and is 1 mm
    // narrower. The first row spans 0–122 and 124–198; the second spans 0–30, 32–56, 58–106 and
    // 108–198, so each row ends at kWidth.
    auto pair = [&](double x, double y, double labelMm, const QString& label, double valueMm, const QString& value) {
        linha.elements << Element::label({x, y, labelMm, kRowMm}, label, 8, true);
        linha.elements << Element::label({x + labelMm + 1, y, valueMm - 1, kRowMm}, value, 8);
    };
    pair(0, 0.5, 27, QStringLiteral("Pessoa/Empresa:"), 95, QStringLiteral("{{nome}}"));
    pair(124, 0.5, 40, QStringLiteral("Número do Recibo/Nota:"), 34, QStringLiteral("{{recibo}}"));
    pair(0, 0.5 + kRowMm, 10, QStringLiteral("Data:"), 20, QStringLiteral("{{data}}"));
    pair(32, 0.5 + kRowMm, 12, QStringLiteral("Quant.:"), 12, QStringLiteral("{{quantidade}}"));
    pair(58, 0.5 + kRowMm, 20, QStringLiteral("Valor total:"), 28, QStringLiteral("{{valor}}"));
    pair(108, 0.5 + kRowMm, 15, QStringLiteral("Rubrica:"), 75, QStringLiteral("{{descricao}}"));
    linha.elements << Element::line({0, 2 * kRowMm + 1.5, kWidth, 0}, 0.1);
    r.bands << linha;

    Band total;
    total.heightMm = 14;
    total.elements << Element::label({0, 2, 60, 5}, QStringLiteral("Número total de Documetos:"), 9, true);
    total.elements << Element::label({60, 2, 30, 5}, QStringLiteral("{{documentos}}"), 9, true);
    total.elements << Element::label({0, 7, 60, 5}, QStringLiteral("Valor total acumulado no período:"), 9, true);
    total.elements << Element::label({60, 7, 40, 5}, QStringLiteral("{{total}}"), 9, true);
    r.bands << total;

    Band footer;
    footer.kind = Band::Kind::PageFooter;
    footer.heightMm = 6;
    footer.elements << Element::label({0, 1, kWidth, 5}, QStringLiteral("Página: {{pagina}}"), 8, false, Align::Right);
    r.bands << footer;
    return r;
}

report::Data extratoData(const UnionHeader& h, const QString& conta, const QString& periodo,
                         const extrato::Extrato& e, const QDate& hoje)
{
    report::Data d;
    fillUnionHeader(d, h);
    d.fields.insert(QStringLiteral("hoje"), dates::toScreen(hoje));
    d.fields.insert(QStringLiteral("conta"), conta);
    d.fields.insert(QStringLiteral("periodo"), periodo);
    // The document count is the number of lines, so lines sharing a recibo number each count.
    d.fields.insert(QStringLiteral("documentos"), QString::number(e.linhas.size()));
    d.fields.insert(QStringLiteral("total"), e.total.toScreen());
    QList<report::Fields>& rows = d.rows[QStringLiteral("linhas")];
    // The rows list is taken by reference from d.rows, so the appends below land in the returned
    // data.
    rows.reserve(e.linhas.size());
    for (const extrato::Linha& l : e.linhas)
        rows.append({{QStringLiteral("nome"), l.nome},
                     {QStringLiteral("recibo"), l.recibo},
                     {QStringLiteral("data"), dates::toScreen(l.data)},
                     {QStringLiteral("quantidade"), QString::number(l.quantidade)},
                     {QStringLiteral("valor"), l.valor.toScreen()},
                     {QStringLiteral("descricao"), l.descricao}});
    return d;
}

Sheet extratoSheet(const extrato::Extrato& e)
{
    Sheet sheet;
    sheet.header = {QStringLiteral("Pessoa/Empresa"), QStringLiteral("Recibo/Nota"), QStringLiteral("Data"),
                    QStringLiteral("Quant."), QStringLiteral("Valor total"), QStringLiteral("Rubrica")};
    // Column indices count from 0: 3 is Quant. and 4 is Valor total; the other columns stay text.
    sheet.numberFormats = {{3, QStringLiteral("0")}, {4, QStringLiteral("#,##0.00")}};
    sheet.rows.reserve(e.linhas.size());
    for (const extrato::Linha& l : e.linhas)
        sheet.rows << QStringList{l.nome,          l.recibo,        dates::toScreen(l.data), QString::number(l.quantidade),
                                  l.valor.toSql(), l.descricao};
    return sheet;
}

}  // namespace qv::printing
