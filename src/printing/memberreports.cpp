/*
 * Builds the A4 layouts of the removed-members list and the member services report, and the data
 * that fills them. Each template is built once, on the first call, and shared afterwards. The
 * `{{key}}` placeholders in its bands are filled from the `fields` and `rows` that removedListData
 * and servicesData produce. A band with `repeatOver` prints once per row listed under that key.
 * Both layouts share the margins, the caption-and-value helpers and the page-number footer below.
 */
#include "printing/memberreports.h"

#include "db/dates.h"
#include "printing/receipts.h"

namespace qv::printing {

namespace {

using report::Align;
using report::Band;
using report::Element;
using report::Template;

const QMarginsF kMargins{6, 6, 6, 6};
// 210 mm of A4 width minus the 6 mm left and right margins of kMargins leaves 198 mm of content
// width. Change it together with kMargins.
constexpr double kWidth = 210 - 12;

// Sets only the name and the shared margins. Everything else keeps the defaults of Template.
Template a4(const char* name)
{
    Template t;
    t.name = QString::fromLatin1(name);
    t.marginsMm = kMargins;
    return t;
}

// A bold caption that ends just before `valueX`, where its value begins:
// the gap between them stays the same whatever the caption's width.
void caption(QList<Element>& el, double valueX, double y, const QString& text)
{
    // The caption box is 40 mm wide and right-aligned, so its text ends 1.5 mm before the value.
    // For example, valueX 118 puts the box at 76.5 to 116.5 mm.
    constexpr double kCaptionMm = 40;
    el << Element::label({valueX - kCaptionMm - 1.5, y, kCaptionMm, 5}, text, 9, true, Align::Right);
}

// Puts the caption on the left and a 5 mm tall, 9 pt value box of width `valueMm` starting at
// `valueX`. `boldValue` makes only the value bold.
void field(QList<Element>& el, double valueX, double y, double valueMm, const QString& text, const QString& value,
           bool boldValue = false)
{
    caption(el, valueX, y, text);
    el << Element::label({valueX, y, valueMm, 5}, value, 9, boldValue);
}

Band pageNumber()
{
    Band b;
    b.kind = Band::Kind::PageFooter;
    b.heightMm = 6;
    // `{{pagina}}` is not set by removedListData or servicesData.
    b.elements << Element::label({0, 1, kWidth, 5}, QStringLiteral("Página: {{pagina}}"), 8, false, Align::Right);
    return b;
}

}  // namespace

const report::Template& rpListaExlui()
{
    // The static local is built once, on the first call, and every later call returns the same
    // Template by reference.
    static const Template t = [] {
        Template r = a4("rpListaExlui");
        const QSizeF logo(21, 23);
        const double top = unionHeaderHeight(logo);
        Band title;
        // The title (top+1, 7 mm tall) and the date (top+6, 5 mm tall) end at top+11, which leaves
        // 1 mm before the member blocks.
        title.heightMm = top + 12;
        title.elements << unionHeaderBlock(kWidth, logo);
        title.elements << Element::label({0, top + 1, kWidth, 7}, QStringLiteral("Lista de Sócios Excluídos"), 14, true,
                                         Align::Center);
        title.elements << Element::label({kWidth - 50, top + 6, 50, 5}, QStringLiteral("Data: {{hoje}}"), 9, false,
                                         Align::Right);
        r.bands << title;

        Band socio;
        socio.heightMm = 13;
        // Must match the `socios` key that removedListData fills. Each row supplies nome, cpf,
        // matricula, motivo and data.
        socio.repeatOver = QStringLiteral("socios");
        QList<Element>& el = socio.elements;
        // The 12 mm frame sits in a 13 mm band, which leaves a 1 mm gap between consecutive
        // members.
        el << Element::frame({0, 0, kWidth, 12}, 0.2);
        field(el, 15, 1, 90, QStringLiteral("Nome:"), QStringLiteral("{{nome}}"));
        field(el, 118, 1, 30, QStringLiteral("CPF:"), QStringLiteral("{{cpf}}"));
        field(el, 169, 1, 27, QStringLiteral("Matrícula:"), QStringLiteral("{{matricula}}"));
        field(el, 40, 6, 65, QStringLiteral("Motivo da Exclusão:"), QStringLiteral("{{motivo}}"));
        field(el, 144, 6, 30, QStringLiteral("Data da Exclusão:"), QStringLiteral("{{data}}"));
        r.bands << socio;

        Band total;
        total.heightMm = 9;
        // valueX 46 places the 40 mm caption box at 4.5 to 44.5 mm, wide enough for the long
        // caption.
        field(total.elements, 46, 2, 30, QStringLiteral("Número total de Sócios:"), QStringLiteral("{{total}}"), true);
        r.bands << total;
        r.bands << pageNumber();
        return r;
    }();
    return t;
}

report::Data removedListData(const UnionHeader& h, const QList<members::RemovedMember>& rows, const QDate& hoje)
{
    report::Data d;
    fillUnionHeader(d, h);
    d.fields.insert(QStringLiteral("hoje"), dates::toScreen(hoje));
    // This is the count of rows passed in. An empty list prints "0".
    d.fields.insert(QStringLiteral("total"), QString::number(rows.size()));
    // operator[] creates the `socios` entry even when `rows` is empty.
    QList<report::Fields>& out = d.rows[QStringLiteral("socios")];
    for (const members::RemovedMember& m : rows)
        out.append({{QStringLiteral("nome"), m.nome},
                    {QStringLiteral("cpf"), m.cpf},
                    {QStringLiteral("matricula"), m.matricula},
                    {QStringLiteral("motivo"), m.motivo},
                    {QStringLiteral("data"), dates::toScreen(m.modificacao)}});
    return d;
}

const report::Template& rpServicos()
{
    static const Template t = [] {
        Template r = a4("rpServicos");
        const QSizeF logo(16, 14);
        const double top = unionHeaderHeight(logo);
        Band title;
        // The title runs from top+1 to top+8 and the member line from top+9 to top+14. With room
        // below, this gives a height of top+17.
        title.heightMm = top + 17;
        title.elements << unionHeaderBlock(kWidth, logo);
        title.elements << Element::label({0, top + 1, kWidth, 7}, QStringLiteral("Relatório de Serviços Prestados"),
                                         13, true, Align::Center);
        field(title.elements, 30, top + 9, 120, QStringLiteral("Nome do Sócio:"), QStringLiteral("{{nome}}"), true);
        field(title.elements, 171, top + 9, 25, QStringLiteral("Matrícula:"), QStringLiteral("{{matricula}}"), true);
        r.bands << title;

        Band servico;
        servico.heightMm = 23;
        servico.repeatOver = QStringLiteral("servicos");
        QList<Element>& el = servico.elements;
        el << Element::frame({0, 0, kWidth, 22}, 0.2);
        field(el, 19, 1, 177, QStringLiteral("Serviço:"), QStringLiteral("{{servico}}"));
        field(el, 19, 6, 177, QStringLiteral("Data:"), QStringLiteral("{{data}}"));
        caption(el, 19, 11, QStringLiteral("Obs.:"));
        // Up to 200 characters: three lines.
        Element obs = Element::label({19, 11.6, kWidth - 21, 10}, QStringLiteral("{{obs}}"), 9);
        obs.wrap = true;
        el << obs;
        r.bands << servico;
        r.bands << pageNumber();
        return r;
    }();
    return t;
}

report::Data servicesData(const UnionHeader& h, const QString& nome, const QString& matricula,
                          const QList<members::Service>& services)
{
    report::Data d;
    fillUnionHeader(d, h);
    d.fields.insert(QStringLiteral("nome"), nome);
    d.fields.insert(QStringLiteral("matricula"), matricula);
    QList<report::Fields>& out = d.rows[QStringLiteral("servicos")];
    for (const members::Service& s : services)
        out.append({{QStringLiteral("servico"), s.servico},
                    {QStringLiteral("data"), serviceMoment(s.data)},
                    {QStringLiteral("obs"), s.obs}});
    return d;
}

QString serviceMoment(const QDateTime& data)
{
    // An invalid QDateTime gives an empty string instead of a date.
    if (!data.isValid())
        return QString();
    // The time uses the fixed pattern "hh:mm", so 14:30 gives "…, às 14:30h" whatever the locale.
    return dataPorExtenso(data.date()) + QStringLiteral(", às ") + data.time().toString(QStringLiteral("hh:mm"))
           + QLatin1Char('h');
}

}  // namespace qv::printing
