/*
 * Builds two report templates together with the data that fills their {{...}} placeholders: the
 * list of members behind on their dues, and one charge letter per member. It also builds a
 * spreadsheet export of the same list. rpInadimplencia has a title band (union header, filter line
 * and column headings), a row band repeated over the "socios" list, and a total band. arrearsData
 * fills those names, so field and list names must agree on both sides. rpCartaCobranca is a single
 * band repeated over "cartas" and broken on "n", which chargeLettersData fills; the Pix elements
 * show only when the letter's row carries a "pix" field. Sizes are in millimetres.
 */
#include "printing/arrearsreport.h"

#include "db/dates.h"
#include "printing/receipts.h"

namespace qv::printing {

using report::Align;
using report::Band;
using report::Element;

namespace {

// The width of the list report's rows. The column widths below add up to it: 18+60+36+24+12+19+21
// = 190.
constexpr double kWidth = 190;

// heading is the text of the column's title cell. field names both the row band's placeholder and
// the key that arrearsData writes for each row.
struct Column {
    const char* heading;
    const char* field;
    double width;
    Align align;
};
// Columns run from left to right in this order, in both the heading row and the data rows.
const Column kColumns[] = {
    {"Matrícula", "matricula", 18, Align::Left},  {"Nome", "nome", 60, Align::Left},
    {"Localidade", "localidade", 36, Align::Left}, {"Fone", "fone", 24, Align::Left},
    {"Meses", "meses", 12, Align::Right},         {"Mensal (R$)", "mensal", 19, Align::Right},
    {"Devido (R$)", "devido", 21, Align::Right},
};

// A label with wrap set, for text longer than one line of its box: the letter's paragraph, month
// list and Pix text.
Element wrapped(QRectF mm, const QString& text, double pt, bool bold = false)
{
    Element e = Element::label(mm, text, pt, bold);
    e.wrap = true;
    return e;
}

}  // namespace

QString arrearsSubtitle(const dues::ArrearsFilter& f)
{
    // A minimum below 1 still reads as 1. For example, minMonths 0 gives "Devendo 1 mês ou mais",
    // and 3 with localidade "Centro" gives "Devendo 3 meses ou mais - Localidade: Centro".
    const int n = std::max(1, f.minMonths);
    QString s = n == 1 ? QStringLiteral("Devendo 1 mês ou mais") : QStringLiteral("Devendo %1 meses ou mais").arg(n);
    if (!f.localidade.isEmpty())
        s += QStringLiteral(" - Localidade: ") + f.localidade;
    // A negative tipoSocio means no type filter, and the type part is left out.
    if (f.tipoSocio >= 0)
        s += QStringLiteral(" - Tipo: ") + dues::memberTypeName(f.tipoSocio);
    return s;
}

report::Template rpInadimplencia()
{
    report::Template r;
    r.name = QStringLiteral("rpInadimplencia");
    const QSizeF logo(21, 23);
    // Everything in the title band is placed below the union header, whose height depends on the
    // logo's size.
    const double top = unionHeaderHeight(logo);
    Band title;
    // Title at top+2, filter line at top+9, headings from top+15 for 6 mm: the band ends 1 mm
    // below the headings.
    title.heightMm = top + 22;
    title.elements << unionHeaderBlock(kWidth, logo);
    title.elements << Element::label({0, top + 2, kWidth, 7}, QStringLiteral("Sócios em Atraso com as Mensalidades"),
                                     14, true, Align::Center);
    // The filter line stops 45 mm short of the right edge, which leaves room for the right-aligned
    // date.
    title.elements << Element::label({0, top + 9, kWidth - 45, 5}, QStringLiteral("{{filtro}}"), 9);
    title.elements << Element::label({kWidth - 45, top + 9, 45, 5}, QStringLiteral("Data: {{hoje}}"), 9, false,
                                     Align::Right);
    // x adds up the column widths, so each heading's shade and label sit exactly above the
    // matching cell of the row band. Labels are inset 0.8 mm on each side.
    double x = 0;
    for (const Column& c : kColumns) {
        title.elements << Element::shade({x, top + 15, c.width, 6}, QStringLiteral("#E4ECE4"));
        title.elements << Element::label({x + 0.8, top + 15, c.width - 1.6, 6}, QString::fromUtf8(c.heading), 8, true,
                                         c.align);
        x += c.width;
    }
    r.bands << title;

    Band row;
    row.heightMm = 5;
    // Must match the d.rows key that arrearsData fills.
    row.repeatOver = QStringLiteral("socios");
    x = 0;
    for (const Column& c : kColumns) {
        row.elements << Element::label({x + 0.8, 0, c.width - 1.6, 5},
                                       QStringLiteral("{{%1}}").arg(QLatin1String(c.field)), 8, false, c.align);
        x += c.width;
    }
    // A thin rule along the bottom edge of each 5 mm row.
    row.elements << Element::line({0, 5, kWidth, 0}, 0.1);
    r.bands << row;

    Band total;
    total.heightMm = 10;
    total.elements << Element::label({0, 2, 100, 5}, QStringLiteral("Número de sócios em atraso: {{total}}"), 9, true);
    // The total label starts at 90 mm, inside the 100 mm count label, and is right-aligned across
    // the remaining 100 mm.
    total.elements << Element::label({90, 2, kWidth - 90, 5}, QStringLiteral("Total devido: R$ {{somaDevido}}"), 9,
                                     true, Align::Right);
    r.bands << total;

    Band footer;
    footer.kind = Band::Kind::PageFooter;
    footer.heightMm = 6;
    footer.elements << Element::label({0, 1, kWidth, 5}, QStringLiteral("Página: {{pagina}}"), 8, false, Align::Right);
    r.bands << footer;
    return r;
}

report::Data arrearsData(const UnionHeader& h, const dues::ArrearsFilter& f, const QVector<dues::ArrearsRow>& rows,
                         const QDate& hoje)
{
    report::Data d;
    fillUnionHeader(d, h);
    d.fields.insert(QStringLiteral("filtro"), arrearsSubtitle(f));
    d.fields.insert(QStringLiteral("hoje"), dates::toScreen(hoje));
    // The count of members listed, taken from the number of rows passed in.
    d.fields.insert(QStringLiteral("total"), QString::number(rows.size()));
    Money sum;
    QList<report::Fields>& out = d.rows[QStringLiteral("socios")];
    out.reserve(rows.size());
    for (const dues::ArrearsRow& m : rows) {
        out.append({{QStringLiteral("matricula"), m.matricula},
                    {QStringLiteral("nome"), m.nome},
                    {QStringLiteral("localidade"), m.localidade},
                    {QStringLiteral("fone"), m.fone},
                    {QStringLiteral("meses"), QString::number(m.owed)},
                    {QStringLiteral("mensal"), valorTexto(m.mensal)},
                    {QStringLiteral("devido"), valorTexto(m.total())}});
        // somaDevido sums each row's total(), the same amounts shown in the Devido column.
        sum += m.total();
    }
    d.fields.insert(QStringLiteral("somaDevido"), valorTexto(sum));
    return d;
}

Sheet arrearsSheet(const QVector<dues::ArrearsRow>& rows)
{
    Sheet s;
    // This export has more columns than the printed list: CPF, address, municipality and member
    // type.
    s.header = QStringList{QStringLiteral("Matricula"), QStringLiteral("Nome"),       QStringLiteral("CPF"),
                           QStringLiteral("Endereco"),  QStringLiteral("Localidade"), QStringLiteral("Municipio"),
                           QStringLiteral("Fone"),      QStringLiteral("Tipo"),       QStringLiteral("Meses"),
                           QStringLiteral("Mensal"),    QStringLiteral("Devido")};
    // Keys are column indexes counted from 0: 8 is Meses as a whole number, 9 and 10 are Mensal
    // and Devido with two decimals. The amounts are written with toSql rather than valorTexto, so
    // the sheet gets the plain number.
    s.numberFormats = {{8, QStringLiteral("0")}, {9, QStringLiteral("#,##0.00")}, {10, QStringLiteral("#,##0.00")}};
    s.rows.reserve(rows.size());
    for (const dues::ArrearsRow& m : rows)
        s.rows << QStringList{m.matricula, m.nome, m.cpf, m.endereco, m.localidade, m.cidade, m.fone,
                              dues::memberTypeName(m.tipoSocio), QString::number(m.owed), m.mensal.toSql(),
                              m.total().toSql()};
    return s;
}

report::Template rpCartaCobranca()
{
    report::Template r;
    r.name = QStringLiteral("rpCartaCobranca");
    r.marginsMm = QMarginsF(15, 12, 15, 12);
    // The text width: the 15 mm side margins set above are taken off the page.
    const double w = 180;
    const QSizeF logo(24, 26);
    const double top = unionHeaderHeight(logo);

    Band b;
    // One letter fills a band 270 mm tall. The contact lines at foot are placed from this same
    // height.
    b.heightMm = 270;
    b.repeatOver = QStringLiteral("cartas");
    // Each letter carries a distinct "n", its row index, which is the key this band breaks on.
    b.breakOn = QStringLiteral("n");
    QList<Element>& el = b.elements;
    el << unionHeaderBlock(w, logo);
    el << Element::line({0, top + 2, w, 0}, 0.3);
    el << Element::label({0, top + 6, w, 8}, QStringLiteral("AVISO DE COBRANÇA DE MENSALIDADES"), 14, true,
                         Align::Center);
    // y carries the running vertical position down the letter; each block is placed from it and
    // then moves it on.
    double y = top + 18;
    el << Element::label({0, y, w, 6}, QStringLiteral("Ao(À) Sr(a). {{nome}}"), 11, true);
    el << Element::label({0, y + 6, w, 5}, QStringLiteral("Matrícula: {{matricula}}    CPF: {{cpf}}"), 10);
    el << Element::label({0, y + 11, w, 5}, QStringLiteral("{{enderecoSocio}}"), 10);
    y += 22;
    // {{pixConvite}} is given a value by chargeLettersData only for a letter that has a Pix
    // payload.
    el << wrapped({0, y, w, 16},
                  QStringLiteral("Prezado(a) associado(a), consta em nossos registros que as mensalidades sociais "
                                 "abaixo ainda não foram pagas. Pedimos que compareça à sede do sindicato para "
                                 "regularizar sua situação{{pixConvite}}. Caso já tenha efetuado o pagamento, "
                                 "desconsidere este aviso."),
                  11);
    y += 20;
    el << Element::label({0, y, w, 6}, QStringLiteral("Mensalidades em aberto ({{meses}}):"), 11, true);
    el << wrapped({0, y + 7, w, 22}, QStringLiteral("{{competencias}}"), 10);
    y += 31;
    el << Element::shade({0, y, w, 9}, QStringLiteral("#EEF3EE"));
    el << Element::label({3, y, 85, 9}, QStringLiteral("Valor mensal: R$ {{mensal}}"), 11);
    el << Element::label({90, y, w - 93, 9}, QStringLiteral("Total devido: R$ {{devido}}"), 12, true, Align::Right);
    y += 14;

    // The Pix charge of the amount owed.
    Element pixTitle = Element::label({0, y, w, 6}, QStringLiteral("Pague com Pix: aponte a câmera do aplicativo do seu "
                                                                  "banco para o QR Code"),
                                      10, true);
    // Every Pix element below carries the same condition, tied to the letter's "pix" field.
    pixTitle.when = QStringLiteral("pix");
    el << pixTitle;
    Element qr = Element::picture({0, y + 7, 45, 45}, QStringLiteral("{{pixImagem}}"));
    qr.when = QStringLiteral("pix");
    el << qr;
    Element key = Element::label({50, y + 8, w - 50, 5}, QStringLiteral("Chave Pix: {{pixChave}}"), 9);
    key.when = QStringLiteral("pix");
    el << key;
    Element who = Element::label({50, y + 13, w - 50, 5}, QStringLiteral("Recebedor: {{pixNome}}"), 9);
    who.when = QStringLiteral("pix");
    el << who;
    Element copy = Element::label({50, y + 20, w - 50, 5}, QStringLiteral("Pix Copia e Cola:"), 9, true);
    copy.when = QStringLiteral("pix");
    el << copy;
    Element text = wrapped({50, y + 25, w - 50, 26}, QStringLiteral("{{pixTexto}}"), 7.5);
    // Fixed pitch for the copy-and-paste text, which chargeLettersData splits into lines of 56
    // characters.
    text.fixedPitch = true;
    text.when = QStringLiteral("pix");
    el << text;
    // Moves past the 45 mm QR code, which starts at y+7.
    y += 58;

    el << Element::label({0, y, w, 6}, QStringLiteral("______________________________, ______ de "
                                                      "______________________ de __________"),
                         10, false, Align::Right);
    el << Element::line({50, y + 24, 80, 0}, 0.2);
    el << Element::label({30, y + 25, 120, 5}, QStringLiteral("Assinatura e/ou carimbo do Sindicato"), 9, false,
                         Align::Center);

    // The union's contact lines at the foot of the letter.
    const double foot = 270 - 16;
    el << Element::line({0, foot, w, 0}, 0.2);
    el << Element::label({0, foot + 1, w, 5}, QStringLiteral("{{entidade}}"), 8, true, Align::Center);
    el << Element::label({0, foot + 6, w, 5}, QStringLiteral("{{endereco}} - CEP {{cep}} - {{municipio}}"), 8, false,
                         Align::Center);
    el << Element::label({0, foot + 11, w, 5}, QStringLiteral("{{contato}}"), 8, false, Align::Center);
    r.bands << b;
    return r;
}

report::Data chargeLettersData(const UnionHeader& h, const QVector<dues::ArrearsRow>& rows,
                               const QVector<QVector<dues::YearMonth>>& months)
{
    report::Data d;
    fillUnionHeader(d, h);
    QStringList contato;
    // Only the parts given are joined. For example, a phone "3333" with a blank CNPJ gives "Fone:
    // 3333"; if both are blank, the line is empty.
    if (!h.fone.trimmed().isEmpty())
        contato << QStringLiteral("Fone: ") + h.fone.trimmed();
    if (!h.cnpj.trimmed().isEmpty())
        contato << QStringLiteral("CNPJ: ") + h.cnpj.trimmed();
    d.fields.insert(QStringLiteral("contato"), contato.join(QStringLiteral(" - ")));
    QList<report::Fields>& out = d.rows[QStringLiteral("cartas")];
    for (int i = 0; i < rows.size(); ++i) {
        const dues::ArrearsRow& m = rows[i];
        // months runs parallel to rows by index. A row without a matching entry gets no months, so
        // its devido is 0 and meses reads "0 meses".
        const QVector<dues::YearMonth> owed = i < months.size() ? months[i] : QVector<dues::YearMonth>();
        // The amount owed is recomputed from the months listed rather than taken from total(). For
        // example, a monthly 30,00 for 3 months gives 90,00.
        const Money devido = m.mensal * owed.size();
        QString endereco = m.endereco;
        // The address goes street first, then locality and city, joined by " - " with blanks
        // skipped. For example, "Rua A", "Centro" and "" give "Rua A - Centro".
        for (const QString& part : {m.localidade, m.cidade})
            if (!part.trimmed().isEmpty())
                endereco += (endereco.isEmpty() ? QString() : QStringLiteral(" - ")) + part.trimmed();
        report::Fields f{{QStringLiteral("n"), QString::number(i)},
                         {QStringLiteral("nome"), m.nome},
                         {QStringLiteral("matricula"), m.matricula},
                         {QStringLiteral("cpf"), m.cpf},
                         {QStringLiteral("enderecoSocio"), endereco},
                         {QStringLiteral("meses"),
                          owed.size() == 1 ? QStringLiteral("1 mês") : QStringLiteral("%1 meses").arg(owed.size())},
                         {QStringLiteral("competencias"), dues::monthRanges(owed)},
                         {QStringLiteral("mensal"), valorTexto(m.mensal)},
                         {QStringLiteral("devido"), valorTexto(devido)}};
        // The payload is built for the member's matricula and this letter's devido. The code
        // treats an empty result as no Pix, and none of the Pix fields is set.
        const QString pix = pixPayload(h, m.matricula, devido);
        if (!pix.isEmpty()) {
            f.insert(QStringLiteral("pix"), pix);
            f.insert(QStringLiteral("pixTexto"), pixLines(pix, 56));
            // Names the image by the letter's index (pix0, pix1, ...), which the picture element
            // looks up through {{pixImagem}}.
            f.insert(QStringLiteral("pixImagem"), QStringLiteral("pix%1").arg(i));
            f.insert(QStringLiteral("pixChave"), h.pixChave);
            // The recipient's name falls back to the union's own name when no Pix name is set.
            f.insert(QStringLiteral("pixNome"), h.pixNome.isEmpty() ? h.nome : h.pixNome);
            f.insert(QStringLiteral("pixConvite"), QStringLiteral(" ou efetue o pagamento por Pix pelo QR Code abaixo"));
        }
        out.append(f);
    }
    return d;
}

}  // namespace qv::printing
