/*
 * Prints the cash-flow report for one day or one month. rpFluxo builds one shared template with a
 * page header, a box for the "caixa" lines and another for the "extra" lines, a closing band with
 * balances, totals and signatures, and an optional band for the fiscal council. fluxoData walks
 * the result's lines once, sends each line to the "caixa" or "extra" row list, and keeps per-group
 * subtotals and the separator flag. It then sets the fields that switch on each box, the balances
 * and the council names. The "when" conditions on bands and elements name fields that fluxoData
 * fills, so both sides must use the same names.
 */
#include "printing/fluxoreport.h"

#include "db/dates.h"

namespace qv::printing {

namespace {

using report::Align;
using report::Band;
using report::Element;
using report::Template;

// Printable width: 210 minus the 5 mm left and right margins, so 200 mm.
constexpr double kWidth = 210 - 10;
const QString kVerde = QStringLiteral("#006400");
const QString kVermelho = QStringLiteral("#8B0000");

// Columns of the lines: x and width in millimetres.
struct Coluna {
    double x;
    double w;
};
// The columns abut: each x is the previous x plus its width, and kSaida ends at 200 mm, the full
// width.
constexpr Coluna kData{0, 18}, kRubrica{18, 50}, kDoc{68, 32}, kNome{100, 56}, kEntrada{156, 22}, kSaida{178, 22};

Element texto(Coluna c, double y, double h, const QString& t, double pt, bool bold = false, Align a = Align::Left)
{
    return Element::label({c.x, y, c.w, h}, t, pt, bold, a);
}

// One box: its heading with the column titles, its lines and its subtotal.
void grupo(Template& t, const QString& chave)
{
    Band cabeca;
    cabeca.when = chave;
    cabeca.heightMm = 12;
    cabeca.elements << Element::label({0, 1, kWidth, 5}, QStringLiteral("{{%1Nome}}").arg(chave), 11, true);
    cabeca.elements << texto(kData, 6.5, 4.5, QStringLiteral("Data"), 8, true);
    cabeca.elements << texto(kRubrica, 6.5, 4.5, QStringLiteral("Conta/Rubrica"), 8, true);
    cabeca.elements << texto(kDoc, 6.5, 4.5, QStringLiteral("Recibo/Doc."), 8, true);
    cabeca.elements << texto(kNome, 6.5, 4.5, QStringLiteral("Nome/Empresa"), 8, true);
    cabeca.elements << texto(kEntrada, 6.5, 4.5, QStringLiteral("Entrada R$"), 8, true, Align::Right);
    cabeca.elements << texto(kSaida, 6.5, 4.5, QStringLiteral("Saída R$"), 8, true, Align::Right);
    cabeca.elements << Element::line({0, 11.5, kWidth, 0}, 0.3);
    t.bands << cabeca;

    Band linha;
    linha.repeatOver = chave;
    linha.heightMm = 4.6;
    // The rule above a line sets the groups of lines apart.
    Element regua = Element::line({0, 0, kWidth, 0}, 0.1);
    // Tied to each line's "sep" field, which fluxoData sets to "1" or leaves empty.
    regua.when = QStringLiteral("sep");
    linha.elements << regua;
    linha.elements << texto(kData, 0.3, 4, QStringLiteral("{{data}}"), 7.5);
    linha.elements << texto(kRubrica, 0.3, 4, QStringLiteral("{{rubrica}}"), 7.5);
    linha.elements << texto(kDoc, 0.3, 4, QStringLiteral("{{doc}}"), 7.5);
    linha.elements << texto(kNome, 0.3, 4, QStringLiteral("{{nome}}"), 7.5);
    // Each line fills only one of "entrada" and "saida", and each cell is conditioned on its own
    // field, so a line shows a single amount, in kVerde or kVermelho.
    Element entrada = texto(kEntrada, 0.3, 4, QStringLiteral("{{entrada}}"), 7.5, false, Align::Right);
    entrada.color = kVerde;
    entrada.when = QStringLiteral("entrada");
    Element saida = texto(kSaida, 0.3, 4, QStringLiteral("{{saida}}"), 7.5, false, Align::Right);
    saida.color = kVermelho;
    saida.when = QStringLiteral("saida");
    linha.elements << entrada << saida;
    t.bands << linha;

    Band rodape;
    rodape.when = chave;
    rodape.heightMm = 9;
    rodape.elements << Element::line({0, 0.5, kWidth, 0}, 0.3);
    rodape.elements << Element::label({kNome.x, 1.5, kNome.w, 5}, QStringLiteral("Subtotal:"), 9, true, Align::Right);
    Element e = texto(kEntrada, 1.5, 5, QStringLiteral("{{%1Entradas}}").arg(chave), 8.5, true, Align::Right);
    e.color = kVerde;
    Element s = texto(kSaida, 1.5, 5, QStringLiteral("{{%1Saidas}}").arg(chave), 8.5, true, Align::Right);
    s.color = kVermelho;
    rodape.elements << e << s;
    t.bands << rodape;
}

// A signature line with its caption under it, centred in `x`..`x + w`.
void assinatura(QList<Element>& el, double x, double w, double y, const QString& caption, const QString& when = {})
{
    // The line and its caption share the same condition, so an empty council slot hides both.
    Element l = Element::line({x, y, w, 0}, 0.2);
    l.when = when;
    Element c = Element::label({x, y + 0.8, w, 5}, caption, 9, false, Align::Center);
    c.when = when;
    el << l << c;
}

}  // namespace

const report::Template& rpFluxo()
{
    // Built once, on the first call, and kept for the program's life; every caller gets a
    // reference to the same template.
    static const Template t = [] {
        Template r;
        r.name = QStringLiteral("rpFluxo");
        r.marginsMm = QMarginsF(5, 10, 5, 10);

        Band topo;
        topo.kind = Band::Kind::PageHeader;
        topo.heightMm = 24;
        topo.elements << Element::picture({0, 0, 24, 20}, QStringLiteral("logo"));
        topo.elements << Element::label({kWidth - 40, 0, 40, 4}, QStringLiteral("Página: {{pagina}}"), 8, false,
                                        Align::Right);
        topo.elements << Element::label({28, 1, kWidth - 56, 7}, QStringLiteral("{{titulo}}"), 14, true, Align::Center);
        topo.elements << Element::label({28, 9, kWidth - 56, 6}, QStringLiteral("{{entidade}}"), 11, true,
                                        Align::Center);
        topo.elements << Element::label({28, 15, kWidth - 56, 5}, QStringLiteral("{{periodo}}"), 10, false,
                                        Align::Center);
        topo.elements << Element::line({0, 22, kWidth, 0}, 0.4);
        r.bands << topo;

        grupo(r, QStringLiteral("caixa"));
        grupo(r, QStringLiteral("extra"));

        Band fim;
        fim.heightMm = 44;
        QList<Element>& el = fim.elements;
        // The balance title spans from kDoc.x to the end of kNome, 68 to 156 mm, right-aligned
        // against the two amount columns.
        el << Element::label({kDoc.x, 3, kNome.x + kNome.w - kDoc.x, 5}, QStringLiteral("{{saldoTitulo}}"), 9, true,
                             Align::Right);
        el << texto(kEntrada, 3, 5, QStringLiteral("{{saldoAnterior}}"), 8.5, true, Align::Right);
        el << texto(kSaida, 3, 5, QStringLiteral("{{saldoAtual}}"), 8.5, true, Align::Right);
        el << Element::label({kNome.x, 9, kNome.w, 5}, QStringLiteral("Total:"), 9, true, Align::Right);
        el << texto(kEntrada, 9, 5, QStringLiteral("{{totalEntradas}}"), 8.5, true, Align::Right);
        el << texto(kSaida, 9, 5, QStringLiteral("{{totalSaidas}}"), 8.5, true, Align::Right);
        // These two signatures have no condition and print on every report.
        assinatura(el, 15, 75, 34, QStringLiteral("Responsável Caixa"));
        assinatura(el, 110, 75, 34, QStringLiteral("Tesoureiro Geral"));
        r.bands << fim;

        Band conselho;
        conselho.when = QStringLiteral("conselho");
        conselho.heightMm = 40;
        assinatura(conselho.elements, 15, 75, 14, QStringLiteral("{{fiscal1}}"), QStringLiteral("fiscal1"));
        assinatura(conselho.elements, 110, 75, 14, QStringLiteral("{{fiscal2}}"), QStringLiteral("fiscal2"));
        assinatura(conselho.elements, 15, 75, 32, QStringLiteral("{{fiscal3}}"), QStringLiteral("fiscal3"));
        assinatura(conselho.elements, 110, 75, 32, QStringLiteral("{{fiscal4}}"), QStringLiteral("fiscal4"));
        r.bands << conselho;
        return r;
    }();
    return t;
}

QString fluxoTitulo(const fluxo::Periodo& p)
{
    return p.mensal ? QStringLiteral("Relatório mensal do Fluxo de Caixa")
                    : QStringLiteral("Relatório diário do Fluxo de Caixa");
}

report::Data fluxoData(const UnionHeader& h, const fluxo::Periodo& p, const fluxo::Resultado& r,
                       const std::optional<admin::Board>& conselho)
{
    report::Data d;
    fillUnionHeader(d, h);
    d.fields.insert(QStringLiteral("titulo"), fluxoTitulo(p));
    d.fields.insert(QStringLiteral("periodo"),
                    p.mensal ? QStringLiteral("Mês: %1/%2").arg(p.mes, 2, 10, QLatin1Char('0')).arg(p.ano)
                             : QStringLiteral("Data:") + dates::toScreen(p.dia));

    // The rule above each line: an entry shows it; an exit of the group of
    // the line before hides it; any other exit keeps what the line before had.
    bool regua = true;
    int grupoAnterior = -1;
    // Index 0 holds the "caixa" sums and index 1 the "extra" sums, matching l.extra below and the
    // grupos array.
    Money subEntradas[2], subSaidas[2];
    // Example: an entry of group 5, then exits of group 5, 5 and 7, gives rules "1", "", "", "";
    // the last exit keeps the empty value of the line before it.
    for (const fluxo::Linha& l : r.linhas) {
        if (l.es == fluxo::ES::Entrada)
            regua = true;
        else if (l.id == grupoAnterior)
            regua = false;
        grupoAnterior = l.id;
        const bool entrada = l.es == fluxo::ES::Entrada;
        (entrada ? subEntradas : subSaidas)[l.extra ? 1 : 0] += l.valor;
        // A line goes to "extra" when l.extra is set and to "caixa" otherwise; indexing d.rows
        // here is what lets the contains check below find the group.
        d.rows[l.extra ? QStringLiteral("extra") : QStringLiteral("caixa")].append(
            {{QStringLiteral("data"), dates::toScreen(l.data)},
             {QStringLiteral("rubrica"), l.rubrica},
             {QStringLiteral("doc"), l.chequeDoc},
             {QStringLiteral("nome"), l.nome},
             {QStringLiteral("entrada"), entrada ? l.valor.toPlain() : QString()},
             {QStringLiteral("saida"), entrada ? QString() : l.valor.toPlain()},
             {QStringLiteral("sep"), regua ? QStringLiteral("1") : QString()}});
    }
    const QString grupos[2] = {QStringLiteral("caixa"), QStringLiteral("extra")};
    const QString nomes[2] = {fluxo::kCaixa, fluxo::kExtraCaixa};
    for (int i = 0; i < 2; ++i) {
        // A group with no lines gets none of these fields, so nothing switches on its heading or
        // subtotal.
        if (!d.rows.contains(grupos[i]))
            continue;
        d.fields.insert(grupos[i], QStringLiteral("1"));
        d.fields.insert(grupos[i] + QStringLiteral("Nome"), nomes[i]);
        d.fields.insert(grupos[i] + QStringLiteral("Entradas"), fluxo::subtotal(subEntradas[i]));
        d.fields.insert(grupos[i] + QStringLiteral("Saidas"), fluxo::subtotal(subSaidas[i]));
    }

    const fluxo::Totais& t = r.totais;
    d.fields.insert(QStringLiteral("saldoTitulo"), p.mensal ? QStringLiteral("Caixa mês anterior/atual:")
                                                            : QStringLiteral("Caixa dia anterior/atual:"));
    d.fields.insert(QStringLiteral("saldoAnterior"), r.saldoAnterior.toScreen());
    d.fields.insert(QStringLiteral("saldoAtual"), r.saldoAtual.toScreen());
    // The previous balance plus entries stands on one side and the current balance plus exits on
    // the other. The two agree when saldoAtual is saldoAnterior plus entries minus exits, e.g. 100
    // + 50 against 120 + 30.
    d.fields.insert(QStringLiteral("totalEntradas"),
                    (r.saldoAnterior + t.caixaEntradas + t.extraEntradas).toScreen());
    d.fields.insert(QStringLiteral("totalSaidas"), (r.saldoAtual + t.caixaSaidas + t.extraSaidas).toScreen());

    if (conselho) {
        // Names are trimmed, and a blank name sets neither its own field nor "conselho". The
        // council band's field is set once any of the four has a name.
        const QString fiscais[4] = {conselho->fiscal1, conselho->fiscal2, conselho->fiscal3, conselho->fiscal4};
        for (int i = 0; i < 4; ++i) {
            const QString nome = fiscais[i].trimmed();
            if (nome.isEmpty())
                continue;
            d.fields.insert(QStringLiteral("fiscal%1").arg(i + 1), nome);
            d.fields.insert(QStringLiteral("conselho"), QStringLiteral("1"));
        }
    }
    return d;
}

}  // namespace qv::printing
