/*
 * Builds the page-form receipt templates out of bands of elements placed in millimetres, and the
 * report::Data that fills their {{placeholders}}. Each dues receipt is one framed block, drawn
 * once per row of "vias". rpRecibos adds a page break whenever the receipt number changes. Each
 * cash template has two blocks, and the second is drawn only when the field "segundaVia" is
 * present. The data functions set fields whose names must match the placeholders used in the
 * bands, so renaming one means renaming both. Each template is built on its first call and kept in
 * a function-local static.
 */
#include "printing/receiptpages.h"

#include <algorithm>

#include "printing/extenso.h"
#include "printing/receiptnumbers.h"

namespace qv::printing {

namespace {

using report::Align;
using report::Band;
using report::Element;
using report::Template;

constexpr double kWidth = 190;  // A4 less the two 10 mm margins
constexpr double kPixLeft = 152;  // the Pix charge's column on a dues receipt

// Zero-pads on the left to `width` and never truncates: digits(42, 5) gives "00042", while
// digits(1234567, 5) keeps all seven digits.
QString digits(qint64 n, int width)
{
    return QStringLiteral("%1").arg(n, width, 10, QLatin1Char('0'));
}

// Logo, union name, address and CNPJ: the top of every receipt block.
void heading(QList<Element>& el, const QString& cnpjLine)
{
    // The picture is looked up by the key "logo" among the data's images. All texts start at 23
    // mm, to the right of the 19 mm logo.
    el << Element::picture({2, 2, 19, 19}, QStringLiteral("logo"));
    el << Element::label({23, 3, 144, 6}, QStringLiteral("{{entidade}}"), 11, true, Align::Center);
    el << Element::label({23, 10, 144, 5}, QStringLiteral("{{endereco}} - CEP {{cep}} - {{municipio}}"), 8, false,
                         Align::Center);
    el << Element::label({23, 15, 144, 5}, cnpjLine, 8, false, Align::Center);
}

// In the renderer, wrap makes the text word-wrap from the top of its box instead of being centred
// vertically on one line.
Element wrapped(QRectF mm, const QString& text, double pt, bool bold)
{
    Element e = Element::label(mm, text, pt, bold);
    e.wrap = true;
    return e;
}

// Texts of the dues block that reach the right edge: with the union's
// Pix set they end before the Pix charge's column.
Element wide(Element e, bool pix)
{
    // Each text is added in two versions: one that needs the "pix" field and one that is hidden by
    // it. For example, {34, 39, 153, 5} ends at 187 mm, and the Pix version is cut to end at 150
    // mm so it clears the Pix column that starts at 152.
    if (pix) {
        e.mm.setRight(std::min(e.mm.right(), kPixLeft - 2));
        e.when = QStringLiteral("pix");
    } else {
        e.unless = QStringLiteral("pix");
    }
    return e;
}

// The block is 92 mm tall but its frame is 88 mm, which leaves a 4 mm gap between copies. Because
// of repeatOver it is placed once per "vias" row.
Band duesBlock()
{
    Band b;
    b.heightMm = 92;
    b.repeatOver = QStringLiteral("vias");
    QList<Element>& el = b.elements;
    el << Element::frame({0, 0, kWidth, 88});
    heading(el, QStringLiteral("CNPJ {{cnpj}}"));
    el << Element::label({4, 23, 90, 7}, QStringLiteral("RECIBO Nº {{recibo}}"), 12, true);
    el << Element::label({96, 23, 90, 7}, QStringLiteral("Valor R$ {{total}}"), 12, true, Align::Right);
    el << Element::line({2, 31, kWidth - 4, 0}, 0.2);
    el << Element::label({4, 33, 30, 5}, QStringLiteral("Recebemos de"));
    // Without Pix, the member, the "Matrícula:" label and its value sit in three boxes reaching
    // 187 mm. With Pix they share one box cut to 150 mm, since the matrícula label at 147 mm would
    // run into the Pix column.
    el << wide(Element::label({34, 33, 112, 5}, QStringLiteral("{{socio}} - CPF:{{cpf}}"), 9, true), false);
    el << wide(Element::label({147, 33, 18, 5}, QStringLiteral("Matrícula:")), false);
    el << wide(Element::label({165, 33, 22, 5}, QStringLiteral("{{matricula}}"), 9, true), false);
    el << wide(Element::label({34, 33, 153, 5}, QStringLiteral("{{socio}} - CPF:{{cpf}} - Matrícula: {{matricula}}"),
                              9, true),
               true);
    el << Element::label({4, 39, 30, 5}, QStringLiteral("endereço"));
    el << Element::label({4, 45, 30, 5}, QStringLiteral("a importância de"));
    // Each of these texts goes in twice, once cut for Pix and once full width. Exactly one of each
    // pair is drawn.
    for (bool pix : {false, true}) {
        el << wide(Element::label({34, 39, 153, 5}, QStringLiteral("{{enderecoSocio}} - {{localidade}}")), pix);
        el << wide(wrapped({34, 45, 153, 10}, QStringLiteral("{{extenso}}"), 9, true), pix);
        el << wide(Element::label({4, 56, 183, 5},
                                  QStringLiteral("Referente ao pagamento da(s) mensalidades(s) social com referência "
                                                 "a(s) competência(s):")),
                   pix);
        el << wide(wrapped({4, 61, 183, 5}, QStringLiteral("{{referencia}}"), 9, true), pix);
        el << wide(Element::label({4, 67, 183, 5}, QStringLiteral("{{municipio}}, {{data}}"), 9, false, Align::Right),
                   pix);
    }
    el << Element::label({4, 78, 100, 4}, QStringLiteral("Usuário: {{usuario}}"), 7, true);
    el << Element::label({4, 82, 100, 4}, QStringLiteral("Autencicação: {{autent}}"), 7, true);
    el << Element::line({110, 80, 74, 0}, 0.2);
    el << Element::label({105, 81, 84, 4}, QStringLiteral("Assinatura e/ou carimbo do Sindicato"), 7, false,
                         Align::Center);
    // The Pix charge of the next months: the symbol, then its text to copy.
    Element caption = Element::label({kPixLeft, 32, kWidth - kPixLeft - 2, 4},
                                     QStringLiteral("Pague por Pix: R$ {{pixValor}}"), 7, true, Align::Center);
    // The caption, symbol and text of the Pix charge exist only while the "pix" field is set.
    caption.when = QStringLiteral("pix");
    el << caption;
    // The image key is filled first. duesReceiptData sets pixImagem to "pix" followed by the
    // receipt number, so the symbol's bytes have to be in the data's images under that name.
    Element qr = Element::picture({kPixLeft + 3, 36, 28, 28}, QStringLiteral("{{pixImagem}}"));
    qr.when = QStringLiteral("pix");
    el << qr;
    // A 4.5 pt fixed-pitch font in a 36 mm column holds the 38-character lines that
    // duesReceiptData asks pixLines for.
    Element text = wrapped({kPixLeft, 64.5, kWidth - kPixLeft - 2, 13}, QStringLiteral("{{pixTexto}}"), 4.5, false);
    text.fixedPitch = true;
    text.when = QStringLiteral("pix");
    el << text;
    return b;
}

// One cash receipt block; the signature and authentication keep to the
// bottom of the frame whatever its height.
Band cashBlock(double heightMm, const QString& recebiDe, const QString& itemsHeading)
{
    Band b;
    b.heightMm = heightMm;
    // Bottom elements are placed relative to the frame. At height 127 the frame is 123 mm, so the
    // signature line is at 109 mm and the authentication at 117 mm. At 140 these become 122 mm and
    // 130 mm.
    const double frame = heightMm - 4;
    QList<Element>& el = b.elements;
    el << Element::frame({0, 0, kWidth, frame});
    heading(el, QStringLiteral(" CNPJ {{cnpj}}"));
    el << Element::label({4, 24, 90, 7}, QStringLiteral("RECIBO Nº: {{numero}}"), 12, true);
    el << Element::label({96, 24, 90, 7}, QStringLiteral("Valor R$ {{total}}"), 12, true, Align::Right);
    el << Element::line({2, 32, kWidth - 4, 0}, 0.2);
    el << Element::label({4, 34, 28, 5}, recebiDe);
    el << Element::label({32, 34, 155, 5}, QStringLiteral("{{recebidoDe}}"), 9, true);
    el << Element::label({4, 40, 50, 5}, QStringLiteral("a importância líquida supra de"));
    el << Element::label({54, 40, 60, 5}, QStringLiteral("R$ {{total}}"), 9, true);
    el << wrapped({4, 46, 183, 10}, QStringLiteral("{{extenso}}"), 9, true);
    el << Element::label({4, 58, 183, 5}, itemsHeading);
    // Six item rows are placed at 64, 69, … 89 mm. cashReceiptData always sets item1 to item6,
    // leaving unused ones empty.
    for (int i = 0; i < 6; ++i)
        el << Element::label({8, 64.0 + 5 * i, 179, 5}, QStringLiteral("{{item%1}}").arg(i + 1));
    el << Element::label({4, 97, 183, 5}, QStringLiteral("{{municipio}}, {{data}}"), 9, false, Align::Right);
    el << Element::line({110, frame - 14, 74, 0}, 0.2);
    el << Element::label({102, frame - 13, 90, 4}, QStringLiteral("{{assinatura}}"), 7, false, Align::Center);
    el << Element::label({4, frame - 10, 100, 4}, QStringLiteral("Usuário: {{usuario}}"), 7, true);
    el << Element::label({4, frame - 6, 100, 4}, QStringLiteral("Autencicação: {{autent}}"), 7, true);
    return b;
}

// The first block is always drawn. The taller second block carries when = "segundaVia", so it
// appears only when cashReceiptData set that field.
Template cashTemplateOf(const QString& name, const QString& recebiDe, const QString& itemsHeading)
{
    Template t;
    t.name = name;
    t.bands << cashBlock(127, recebiDe, itemsHeading);
    Band second = cashBlock(140, recebiDe, itemsHeading);
    second.when = QStringLiteral("segundaVia");
    t.bands << second;
    return t;
}

}  // namespace

const report::Template& rpRecibo()
{
    // The lambda runs once, on the first call, and every later call gets the same template.
    static const Template t = [] {
        Template r;
        r.name = QStringLiteral("rpRecibo");
        r.bands << duesBlock();
        return r;
    }();
    return t;
}

const report::Template& rpRecibos()
{
    static const Template t = [] {
        Template r;
        // The name is the same as rpRecibo's. breakOn "recibo" makes the renderer fill {{recibo}}
        // for each row and start a new page when the value changes. duesReceiptsData puts each
        // receipt's fields into its rows, so every receipt begins on a page of its own.
        r.name = QStringLiteral("rpRecibo");
        Band b = duesBlock();
        b.breakOn = QStringLiteral("recibo");
        r.bands << b;
        return r;
    }();
    return t;
}

const report::Template& rpSaida()
{
    static const Template t =
        cashTemplateOf(QStringLiteral("rpSaida"), QStringLiteral("Recebi de "),
                       QStringLiteral("Pagos pela Entidade na quitação correspondente a especificação abaixo:"));
    return t;
}

const report::Template& rpEntrada()
{
    static const Template t = cashTemplateOf(QStringLiteral("rpEntrada"), QStringLiteral("Recebemos de"),
                                             QStringLiteral("em pagamento por conta da especificação abaixo:"));
    return t;
}

const report::Template& cashTemplate(CashTemplate t)
{
    // Any value other than Saida gives rpEntrada.
    return t == CashTemplate::Saida ? rpSaida() : rpEntrada();
}

// Sets the receipt's fields once at top level, with the number padded to five digits. The "vias"
// rows carry only each copy's authentication.
report::Data duesReceiptData(const UnionHeader& h, const DuesReceipt& r, QString* message)
{
    report::Data d;
    fillUnionHeader(d, h);
    d.fields.insert(QStringLiteral("recibo"), digits(r.recibo, 5));
    d.fields.insert(QStringLiteral("total"), valorTexto(r.total));
    d.fields.insert(QStringLiteral("socio"), r.nome);
    d.fields.insert(QStringLiteral("cpf"), r.cpf);
    d.fields.insert(QStringLiteral("matricula"), r.matricula);
    d.fields.insert(QStringLiteral("enderecoSocio"), r.endereco);
    d.fields.insert(QStringLiteral("localidade"), r.localidade);
    d.fields.insert(QStringLiteral("extenso"), maiusculas(extenso(r.total, message)));
    d.fields.insert(QStringLiteral("referencia"), r.referenciaLonga);
    d.fields.insert(QStringLiteral("data"), dataPorExtenso(r.data));
    d.fields.insert(QStringLiteral("usuario"), r.usuario);
    // The four Pix fields are set only when the union has a Pix key. Without the "pix" field, the
    // block draws its full-width texts and no Pix column.
    const QString pix = pixPayload(h, r.matricula, r.mensalidade);
    if (!pix.isEmpty()) {
        d.fields.insert(QStringLiteral("pix"), pix);
        d.fields.insert(QStringLiteral("pixTexto"), pixLines(pix, 38));
        d.fields.insert(QStringLiteral("pixValor"), valorTexto(r.mensalidade));
        d.fields.insert(QStringLiteral("pixImagem"), QStringLiteral("pix%1").arg(r.recibo));
    }
    QList<report::Fields>& vias = d.rows[QStringLiteral("vias")];
    // The authentication is the member id in 7 digits, the receipt in 6, and the last dues row id
    // in 9 (10 on copy 2). For idSocio 12, recibo 345 and row 678, copy 1 reads
    // 0000012000345000000678. The copy count is clamped, so 0 prints one copy and 5 prints three.
    const QString head = digits(r.idSocio, 7) + digits(r.recibo, 6);
    for (int via = 1; via <= qBound(1, r.vias, 3); ++via) {
        // The second copy carries the dues row id with one digit more.
        const QString tail = digits(r.idUltimaMensalidade, via == 2 ? 10 : 9);
        vias.append({{QStringLiteral("autent"), head + tail}});
    }
    return d;
}

// Top-level fields hold only the union header. Every copy row gets its receipt's fields merged
// with that copy's "autent", so one repeated block can show many receipts.
report::Data duesReceiptsData(const UnionHeader& h, const QList<DuesReceipt>& receipts, QString* message)
{
    report::Data d;
    fillUnionHeader(d, h);
    QList<report::Fields>& vias = d.rows[QStringLiteral("vias")];
    for (const DuesReceipt& r : receipts) {
        QString why;
        const report::Data one = duesReceiptData(h, r, &why);
        // Keeps the first non-empty message from any receipt. Later messages are dropped once one
        // is set.
        if (message && message->isEmpty())
            *message = why;
        for (const report::Fields& via : one.rows.value(QStringLiteral("vias"))) {
            report::Fields f = one.fields;
            f.insert(via);
            vias.append(f);
        }
    }
    return d;
}

report::Data cashReceiptData(const UnionHeader& h, const CashReceipt& r, QString* message)
{
    report::Data d;
    fillUnionHeader(d, h);
    // On an exit receipt ('S') the union is the payee and the person signs. Every other type names
    // the person as payer and prints the union's stamp line.
    const bool saida = r.tipo == QLatin1Char('S');
    d.fields.insert(QStringLiteral("numero"), r.numero);
    d.fields.insert(QStringLiteral("total"), valorTexto(r.total));
    d.fields.insert(QStringLiteral("recebidoDe"), saida ? h.nome : r.nome);
    d.fields.insert(QStringLiteral("extenso"), maiusculas(extenso(r.total, message)));
    for (int i = 0; i < 6; ++i) {
        QString line;
        // An order payment ('C') prints only its first item and leaves out the additional text.
        // Other types print up to six items as description, space and additional text: "Aluguel
        // março R$1500,00".
        if (i < r.itens.size() && !(r.tipo == QLatin1Char('C') && i > 0)) {
            const CashItem& it = r.itens[i];
            const QString desc = r.tipo == QLatin1Char('C') ? it.descricao
                                                            : it.descricao + QLatin1Char(' ') + it.adicional;
            line = desc + QStringLiteral(" R$") + valorTexto(it.valor);
        }
        d.fields.insert(QStringLiteral("item%1").arg(i + 1), line);
    }
    d.fields.insert(QStringLiteral("data"), dataPorExtenso(r.data));
    d.fields.insert(QStringLiteral("assinatura"),
                    saida ? r.nome : QStringLiteral("Assinatura e/ou carimbo do Sindicato"));
    d.fields.insert(QStringLiteral("usuario"), r.usuario);
    // The authentication is the person id in 7 digits, then the number as given (not padded), then
    // the Recibos id in 9 digits.
    d.fields.insert(QStringLiteral("autent"), digits(r.idPessoa, 7) + r.numero + digits(r.idRecibo, 9));
    // Only the presence of "segundaVia" matters to the second band's condition. Its value does
    // not.
    if (pageSecondCopy(r))
        d.fields.insert(QStringLiteral("segundaVia"), QStringLiteral("1"));
    return d;
}

}  // namespace qv::printing
