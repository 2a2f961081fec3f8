/*
 * Defines the debt-confession page as a single 277 mm body band and fills its two fields: the
 * member's declaration, built from the union header and the order's term data, and the place with
 * today's date. The template is built on the first call of rpTermo, and the same object is
 * returned afterwards. termData supplies the header fields plus declaracao and lugar, which the
 * template's {{...}} texts read.
 */
#include "printing/term.h"

#include "db/dates.h"
#include "printing/receipts.h"

namespace qv::printing {

namespace {

using report::Align;
using report::Band;
using report::Element;

// A4 width less the 10 mm left and right margins set in rpTermo, giving 190 mm; every box here
// spans it or is centred in it.
constexpr double kWidth = 210 - 20;
// Twenty spaces opening each paragraph, which print as a first-line indent because texts are drawn
// as typed.
const QString kIndent = QStringLiteral("                    ");

Element paragraph(double y, double h, const QString& text)
{
    Element e = Element::label({0, y, kWidth, h}, text, 11);
    e.wrap = true;
    return e;
}

// A signature line with its caption centred below it.
void signature(QList<Element>& el, double x, double y, double w, const QString& caption)
{
    // A box of zero height makes the line horizontal at y, w millimetres long.
    el << Element::line({x, y, w, 0}, 0.3);
    if (!caption.isEmpty())
        el << Element::label({x, y + 1, w, 5}, caption, 10, false, Align::Center);
}

}  // namespace

const report::Template& rpTermo()
{
    static const report::Template t = [] {
        report::Template r;
        r.name = QStringLiteral("rpTermo");
        r.marginsMm = {10, 10, 10, 10};
        const QSizeF logo(21, 23);
        const double top = unionHeaderHeight(logo);
        Band b;
        // The page height less both margins: 297 − 20.
        b.heightMm = 277;
        QList<Element>& el = b.elements;
        el << unionHeaderBlock(kWidth, logo);
        el << Element::label({0, top + 14, kWidth, 9}, QStringLiteral("TERMO DE CONFISSÃO DE DÍVIDA"), 16, true,
                             Align::Center);
        // Each step below is the previous box's height plus a small gap: the 42 mm declaration box
        // and the 44 mm step leave 2 mm before the next paragraph.
        double y = top + 34;
        el << paragraph(y, 42, QStringLiteral("{{declaracao}}"));
        y += 44;
        el << paragraph(y, 16,
                        kIndent
                            + QStringLiteral("Comprometo-me, ainda, ao pagamento de eventuais cobranças de multa de "
                                             "atraso e juros de mora, definidos pelo Sindicato, para o caso de "
                                             "pagamento feito a partir da data estipulada."));
        y += 18;
        el << paragraph(y, 12,
                        kIndent
                            + QStringLiteral("E por estar ciente e de acordo com o compromisso firmado, assino o "
                                             "presente em duas vias de igual forma e teor."));
        y += 26;
        el << Element::label({0, y, kWidth, 6}, QStringLiteral("{{lugar}}"), 11, false, Align::Right);
        y += 30;
        // An x of 45 with a width of 100 centres the line in the 190 mm width: 45 + 50 = 95.
        signature(el, 45, y, 100, QStringLiteral("Agricultor"));
        y += 22;
        el << Element::label({0, y, kWidth, 6}, QStringLiteral("Testemunhas"), 11, true, Align::Center);
        y += 24;
        // The two witness lines, from 5 to 90 mm and from 100 to 185 mm, sit symmetrically and
        // have no caption.
        signature(el, 5, y, 85, QString());
        signature(el, 100, y, 85, QString());
        r.bands << b;
        return r;
    }();
    return t;
}

QString termDeclaration(const UnionHeader& h, const orders::TermData& t)
{
    QString s = kIndent + QStringLiteral("Eu, ") + t.nome + QStringLiteral(", agricultor, portador da CI.nº: ") + t.ci
                + QStringLiteral(" e CPF:") + t.cpf + QStringLiteral(", residente e domiciliado em ") + t.endereco
                + QLatin1Char(' ') + t.localidade + QStringLiteral(", DECLARO que recebi nesta data do ") + h.nome
                + QStringLiteral(", estabelacido no CNPJ:") + h.cnpj + QStringLiteral(" a quantia de ")
                + valorTexto(t.qtde) + QLatin1Char(' ') + t.unidade + QStringLiteral(" de ") + t.descricao
                + QStringLiteral(", sendo que comprometo-me a restituir o Sindicato dos Trabalhadores Rurais cedente "
                                 "o valor de R$")
                + valorTexto(t.devido) + QStringLiteral(" até o último dia do vencimento");
    // The due-date clause is added only when a date was given; otherwise the sentence ends after
    // "vencimento".
    if (dates::isGiven(t.vencimento))
        s += QStringLiteral(" no dia ") + dataPorExtenso(t.vencimento);
    return s + QLatin1Char('.');
}

report::Data termData(const UnionHeader& h, const orders::TermData& t)
{
    report::Data d;
    fillUnionHeader(d, h);
    d.fields.insert(QStringLiteral("declaracao"), termDeclaration(h, t));
    d.fields.insert(QStringLiteral("lugar"), t.lugar + QStringLiteral(", ") + dataPorExtenso(t.hoje));
    return d;
}

}  // namespace qv::printing
