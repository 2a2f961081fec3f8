/*
 * Builds the raffle documents: the consent term, the card pages and the card lists. The consent
 * term's text is assembled from fixed sentences around the holder's data and goes in as the
 * `corpo` field. Each card band has a `when` key that doubles as the field holding its number, so
 * a card prints only when its number is set. The list layouts start from listTemplate, which ends
 * with the page footer. group and the staff list insert their bands just before that footer, so
 * the groups print in the order they are added.
 */
#include "printing/raffledocs.h"

#include "printing/receipts.h"

namespace qv::printing {

namespace {

using report::Align;
using report::Band;
using report::Element;
using report::Template;

const QString kLavranaCnpj = QStringLiteral("47.318.205/0001-66");

// Word wrap lets long text flow over several lines inside the rectangle's height.
Element wrapped(QRectF mm, const QString& text, double pt)
{
    Element e = Element::label(mm, text, pt);
    e.wrap = true;
    return e;
}

QString placeAndDate(const QString& municipio, const QDate& hoje)
{
    // The state suffix "-RS" is fixed. Only the municipality and the written-out date vary.
    return municipio + QStringLiteral("-RS, ") + dataPorExtenso(hoje);
}

// The authorisation's common tail, after "... armazenem meus dados
// cadastrais por tempo indeterminado, enquanto eu permanecer ".
QString authorisations(const QString& finalidades)
{
    // `finalidades` goes in mid-sentence. The member term passes "sindicais" and the staff term a
    // longer phrase. The text ends with a space.
    return QStringLiteral("Autorizo que, se necessário, meus dados, sejam compartilhados com a CONVALE. "
                          "Autorizo a divulgação de meu nome, caso seja contemplado em algum sorteio promovido pelo "
                          "SINDICATO, LAVRANA e CONVALE. "
                          "Autorizo ainda, a divulgação de fotos em eventos que eu esteja presente, desde que seja "
                          "para atender as finalidades ")
           + finalidades + QStringLiteral(". Autorizo divulgação da data do aniversário. ");
}

QString lavranaClause(const UnionHeader& h)
{
    // The clause starts with a space and ends with "permanecer ", so the caller must append the
    // role phrase that completes the sentence.
    return QStringLiteral(" AUTORIZO que o ") + h.nome + QStringLiteral(" Inscrito no CNPJ nº ") + h.cnpj
           + QStringLiteral(" e a LAVRANA,  inscrita no CNPJ  n° ") + kLavranaCnpj
           + QStringLiteral(", armazenem meus dados cadastrais por tempo indeterminado, enquanto eu permanecer ");
}

report::Data consentData(const UnionHeader& h, const QString& body, const QString& fechamento, const QString& nome,
                      const QString& municipio, const QDate& hoje)
{
    // Sets the four fields rpTermoConsentimento reads (corpo, fechamento, localData, nome) plus
    // the union header.
    report::Data d;
    fillUnionHeader(d, h);
    d.fields.insert(QStringLiteral("corpo"), body);
    d.fields.insert(QStringLiteral("fechamento"), fechamento);
    d.fields.insert(QStringLiteral("localData"), placeAndDate(municipio, hoje));
    d.fields.insert(QStringLiteral("nome"), nome);
    return d;
}

// One raffle card, `heightMm` tall, drawn when `when` is not empty.
Band cardBand(const QString& when, const QString& campanha, const QString& parabens, bool prizes,
              bool matricula, double heightMm)
{
    // 190 mm is 210 mm minus the 10 mm left and right margins of both card templates.
    constexpr double w = 190;
    Band b;
    b.when = when;
    b.heightMm = heightMm;
    QList<Element>& el = b.elements;
    // The outer frame stops 4 mm short of the band, which leaves a gap below each card. The inner
    // frame is inset 1.5 mm on every side.
    el << Element::frame({0, 0, w, heightMm - 4}, 0.5);
    el << Element::frame({1.5, 1.5, w - 3, heightMm - 7}, 0.2);
    el << Element::label({0, 4, w, 9}, QStringLiteral("LAVRANA"), 20, true, Align::Center);
    el << Element::label({5, 13, w - 10, 6}, QStringLiteral("{{entidade}}"), 11, true, Align::Center);
    el << Element::label({5, 20, w - 10, 8}, campanha, 16, true, Align::Center);
    el << Element::label({8, 31, 45, 6}, QStringLiteral("Nome do Participante:"), 10, true);
    el << Element::label({53, 31, w - 61, 6}, QStringLiteral("{{nome}}"), 11, true);
    el << Element::line({53, 37, w - 61, 0});
    el << Element::label({8, 39, 12, 6}, QStringLiteral("CPF:"), 10, true);
    el << Element::label({20, 39, 60, 6}, QStringLiteral("{{cpf}}"), 11);
    el << Element::line({20, 45, 60, 0});
    // The staff card passes false, so it has no Matrícula box.
    if (matricula) {
        el << Element::label({90, 39, 22, 6}, QStringLiteral("Matrícula:"), 10, true);
        el << Element::label({112, 39, 40, 6}, QStringLiteral("{{matricula}}"), 11);
        el << Element::line({112, 45, 40, 0});
    }
    el << Element::label({8, 48, 80, 8}, QStringLiteral("Número para participação no SORTEIO:"), 11, true);
    el << Element::frame({90, 47, 40, 10}, 0.4);
    // The number's placeholder is built from `when`. For example, "numeroBalcao" both decides
    // whether the card prints and supplies "{{numeroBalcao}}".
    el << Element::label({90, 47, 40, 10}, QStringLiteral("{{") + when + QStringLiteral("}}"), 18, true,
                         Align::Center);
    el << wrapped({8, 61, w - 16, 12}, parabens, 11);
    // The congratulation box ends at 61 + 12 = 73 mm, so the next text starts at 74.
    double y = 74;
    // Six prize lines of 5.5 mm plus 2 mm push the closing paragraph from 74 to 109 mm. It then
    // ends at 121, inside the 139 mm frame of a 143 mm card. Without prizes it ends at 86, inside
    // the 101 mm frame of a 105 mm card.
    if (prizes) {
        for (const char* p : {"1º Prêmio: R$20.000,00 (Vinte mil reais)", "2º Prêmio: R$15.000,00 (Quinze mil reais)",
                              "3º Prêmio: R$12.000,00 (Doze mil reais)", "4º Prêmio: R$8.000,00 (Oito mil reais) ",
                              "5º Prêmio: R$5.000,00 (Cinco mil reais) ",
                              "+ 73 poupanças regionais de R$2.000,00 (Dois mil reais) cada."}) {
            // The literals are narrow UTF-8 strings with accents, so fromUtf8 is needed to keep
            // the accented letters.
            el << Element::label({14, y, w - 28, 5.5}, QString::fromUtf8(p), 11, true);
            y += 5.5;
        }
        y += 2;
    }
    el << wrapped({8, y, w - 16, 12},
                  QStringLiteral("O sorteio será realizado no dia 12 de janeiro de 2024, a partir das 13h, na sede da "
                                 "LAVRANA, com transmissão ao vivo pela página da LAVRANA nas redes sociais."),
                  10);
    return b;
}

const QString kParabensBalcao = QStringLiteral(
    "Parabéns!!! Você que paga sua Mensalidade/Anuidade Social ou é Aposentado do convênio 2%, está concorrendo aos "
    "seguintes prêmios...");
const QString kParabensSindical = QStringLiteral(
    "Parabéns!!! Você que paga sua Contribuição Sindical, está concorrendo aos seguintes prêmios...");
const QString kParabensFuncionario = QStringLiteral(
    "Parabéns!!! Você que é funcionário do Sindicato está concorrendo a 10 poupanças no valor de R$2.000,00 (dois mil "
    "reais)");

Template listTemplate(const char* name, const QString& title)
{
    Template r;
    r.name = QString::fromLatin1(name);
    const QSizeF logo(18, 16);
    const double top = unionHeaderHeight(logo);
    Band b;
    b.heightMm = top + 12;
    b.elements << unionHeaderBlock(r.contentWidthMm(), logo);
    b.elements << Element::label({0, top + 2, r.contentWidthMm(), 7}, title, 13, true, Align::Center);
    r.bands << b;
    Band page;
    page.kind = Band::Kind::PageFooter;
    page.heightMm = 6;
    page.elements << Element::label({0, 1, r.contentWidthMm(), 5}, QStringLiteral("Página: {{pagina}}"), 8, false,
                                    Align::Right);
    // The footer must stay the last band. group and rpListaCartelasFuncionarios insert their bands
    // before it.
    r.bands << page;
    return r;
}

// One list column: the header text, the row field it shows as `{{field}}`, and its width in mm.
// Columns are laid out left to right by adding up the widths.
struct Column {
    const char* title;
    const char* field;
    double mm;
};

// A group of the list: header row, one shaded row per card, "Total:".
void group(Template& t, const QString& rowsKey, const QList<Column>& columns, const QString& header,
           const QString& shade)
{
    const double w = t.contentWidthMm();
    Band head;
    // Both header and total are gated on the field `rowsKey`. memberListData sets that field only
    // when the group has rows, so an empty group prints neither header nor total.
    head.when = rowsKey;
    head.heightMm = 8;
    Band row;
    row.repeatOver = rowsKey;
    row.heightMm = 5.5;
    head.elements << Element::shade({0, 2, w, 6}, header);
    row.elements << Element::shade({0, 0, w, 5.5}, shade);
    double x = 0;
    for (const Column& c : columns) {
        // Labels are inset 1 mm on each side of their column (c.mm − 2), so neighbouring texts
        // never touch.
        head.elements << Element::label({x + 1, 2, c.mm - 2, 6}, QString::fromUtf8(c.title), 9, true);
        row.elements << Element::label({x + 1, 0, c.mm - 2, 5.5},
                                       QStringLiteral("{{%1}}").arg(QLatin1String(c.field)), 8.5);
        x += c.mm;
    }
    Band total;
    total.when = rowsKey;
    total.heightMm = 9;
    // For example, rowsKey "aptos" prints "{{aptosTotal}}".
    total.elements << Element::label({0, 1, 60, 6}, QStringLiteral("Total: {{%1Total}}").arg(rowsKey), 10, true);
    // Inserting at size − 1 keeps the footer last. Each call lands after the earlier groups, so
    // the call order is the print order.
    t.bands.insert(t.bands.size() - 1, head);
    t.bands.insert(t.bands.size() - 1, row);
    t.bands.insert(t.bands.size() - 1, total);
}

}  // namespace

QString termoTitle(const QString& nome)
{
    return QStringLiteral("Termo ") + nome;
}

QString cartelaTitle(const QString& nome)
{
    return QStringLiteral("Cartela ") + nome;
}

const report::Template& rpTermoConsentimento()
{
    static const Template t = [] {
        Template r;
        r.name = QStringLiteral("rpTermoConsentimento");
        r.marginsMm = {20, 15, 20, 15};
        const double w = r.contentWidthMm();
        const QSizeF logo(18, 16);
        const double top = unionHeaderHeight(logo);
        Band b;
        // One 260 mm band holds the whole term. Every position below is measured from the bottom
        // of the union header (`top`).
        b.heightMm = 260;
        QList<Element>& el = b.elements;
        el << unionHeaderBlock(w, logo);
        el << Element::label({0, top + 8, w, 7},
                             QStringLiteral("TERMO DE CONSENTIMENTO PARA TRATAMENTO DE DADOS PESSOAIS"), 12, true,
                             Align::Center);
        el << Element::label({0, top + 15, w, 6},
                             QStringLiteral("LEI GERAL DE PROTEÇÃO DE DADOS PESSOAIS – LGPD (Lei Federal nº "
                                            "13.709/2018)"),
                             10, true, Align::Center);
        el << wrapped({0, top + 28, w, 80}, QStringLiteral("{{corpo}}"), 11);
        el << wrapped({0, top + 110, w, 32},
                      QStringLiteral("A presente autorização tem a finalidade de atender Lei Federal nº 13.709/2018 "
                                     "(Lei Geral de Proteção de Dados Pessoais - LGPD), devendo respeitar os "
                                     "princípios da boa-fé, finalidade, adequação, necessidade, livre acesso, "
                                     "qualidade dos dados, transparência, segurança, prevenção, não discriminação, "
                                     "responsabilização e prestação de contas por parte das entidades "
                                     "autorizadas."),
                      11);
        el << wrapped({0, top + 145, w, 24}, QStringLiteral("{{fechamento}}"), 11);
        el << Element::label({0, top + 175, w, 6}, QStringLiteral("{{localData}}"), 11, false, Align::Right);
        // The 90 mm line is centred: it starts 45 mm left of the middle of the content width.
        el << Element::line({w / 2 - 45, top + 205, 90, 0}, 0.3);
        el << Element::label({0, top + 206, w, 6}, QStringLiteral("{{nome}}"), 11, false, Align::Center);
        r.bands << b;
        return r;
    }();
    return t;
}

QString memberTermBody(const UnionHeader& h, const raffle::MemberHolder& m)
{
    // The holder's fields are joined in as they are, so an empty field leaves only the surrounding
    // words. Street and locality are joined with one space.
    return QStringLiteral("Através do presente instrumento, eu ") + m.nome
           + QStringLiteral(", inscrito(a) no CPF sob n° ") + m.cpf + QStringLiteral(", identidade nº ") + m.ci
           + QStringLiteral(", agricultor(a) familiar, residente em ") + m.endereco + QLatin1Char(' ') + m.localidade
           + QStringLiteral(" município de ") + m.cidade + QStringLiteral("-RS na qualidade de Associado(a) do ")
           + h.nome + QStringLiteral(", mat. Nº ") + m.matricula + lavranaClause(h)
           + QStringLiteral("associado(a), mesmo em caso de inadimplência. ") + authorisations(QStringLiteral("sindicais"));
}

QString staffTermBody(const UnionHeader& h, const raffle::StaffHolder& f)
{
    // Uses the collaborator's rg, funcao and municipio where the member term uses ci, endereco +
    // localidade and cidade. It also has no registration number.
    return QStringLiteral("Através do presente instrumento, eu ") + f.nome
           + QStringLiteral(", inscrito(a) no CPF sob n° ") + f.cpf + QStringLiteral(", identidade nº ") + f.rg
           + QStringLiteral(", profissão: ") + f.funcao + QStringLiteral(", residente em ") + f.endereco
           + QStringLiteral(" município de ") + f.municipio
           + QStringLiteral("-RS na qualidade de funcionário(a) do ") + h.nome + lavranaClause(h)
           + QStringLiteral("como funcionário(a). ")
           + authorisations(QStringLiteral("da tividade profissional e sindical"));
}

report::Data memberTermData(const UnionHeader& h, const raffle::MemberHolder& m, const QString& municipio,
                            const QDate& hoje)
{
    // The closing text ends with the union's name, which has no final full stop.
    return consentData(h, memberTermBody(h, m),
                    QStringLiteral("Esta autorização tem validade por prazo indeterminado e poderá ser cancelada, "
                                   "pelo(a) próprio(a) associado(a), a qualquer momento, através de solicitação por "
                                   "escrito, na sede do ")
                        + h.nome,
                    m.nome, municipio, hoje);
}

report::Data staffTermData(const UnionHeader& h, const raffle::StaffHolder& f, const QString& municipio,
                           const QDate& hoje)
{
    return consentData(h, staffTermBody(h, f),
                    QStringLiteral("Esta autorização tem validade por prazo indeterminado, enquanto permanecer o "
                                   "vínculo empregatício e poderá ser cancelada, pelo(a) próprio(a) funcionário(a), a "
                                   "qualquer momento, através de solicitação por escrito, na sede do ")
                        + h.nome,
                    f.nome, municipio, hoje);
}

const report::Template& rpCartelas()
{
    static const Template t = [] {
        Template r;
        r.name = QStringLiteral("rpCartelas");
        r.marginsMm = {10, 5, 10, 5};
        const QString campanha = QStringLiteral("Campanha ASSOCIADO(A) PREMIADO(A)");
        // With 5 mm top and bottom margins on A4, two 143 mm cards take 286 of the 287 mm
        // available, so both fit on one page.
        r.bands << cardBand(QStringLiteral("numeroBalcao"), campanha, kParabensBalcao, true, true, 143);
        r.bands << cardBand(QStringLiteral("numeroSindical"), campanha, kParabensSindical, true, true, 143);
        return r;
    }();
    return t;
}

report::Data memberCardsData(const UnionHeader& h, const raffle::MemberHolder& m,
                             const QList<raffle::IssuedCard>& cards)
{
    // No fillUnionHeader here: the card shows only the union name, through `entidade`.
    report::Data d;
    d.fields.insert(QStringLiteral("entidade"), h.nome);
    d.fields.insert(QStringLiteral("nome"), m.nome);
    d.fields.insert(QStringLiteral("cpf"), m.cpf);
    d.fields.insert(QStringLiteral("matricula"), m.matricula);
    // Any kind other than raffle::kBalcao fills the Sindical card. A kind with no issued card
    // leaves its field unset, so rpCartelas skips that card.
    for (const raffle::IssuedCard& c : cards)
        d.fields.insert(c.kind == raffle::kBalcao ? QStringLiteral("numeroBalcao") : QStringLiteral("numeroSindical"),
                        raffle::cardNumber(c.numero));
    return d;
}

const report::Template& rpCartelaFuncionario()
{
    static const Template t = [] {
        Template r;
        r.name = QStringLiteral("rpCartelaFuncionario");
        r.marginsMm = {10, 5, 10, 5};
        // 105 mm tall, without prizes or Matrícula. Its band is gated on `numero`, which
        // staffCardData always sets.
        r.bands << cardBand(QStringLiteral("numero"), QStringLiteral("Campanha FUNCIONÁRIO(A) PREMIADO(A)"),
                            kParabensFuncionario, false, false, 105);
        return r;
    }();
    return t;
}

report::Data staffCardData(const UnionHeader& h, const raffle::StaffHolder& f, int numero)
{
    report::Data d;
    d.fields.insert(QStringLiteral("entidade"), h.nome);
    d.fields.insert(QStringLiteral("nome"), f.nome);
    d.fields.insert(QStringLiteral("cpf"), f.cpf);
    d.fields.insert(QStringLiteral("numero"), raffle::cardNumber(numero));
    return d;
}

const report::Template& rpListaCartelas()
{
    static const Template t = [] {
        Template r = listTemplate("rpListaCartelas", QStringLiteral("Relação de Cartelas"));
        // The widths add up to 190 mm.
        const QList<Column> columns{{"Matricula", "matricula", 20}, {"CPF", "cpf", 32},     {"Nome", "nome", 78},
                                    {"Tipo", "tipo", 18},           {"Número", "numero", 16}, {"Termo", "termo", 13},
                                    {"Cartão", "cartao", 13}};
        // naoAptos is added first, so not-eligible cards print before eligible ones.
        group(r, QStringLiteral("naoAptos"), columns, QStringLiteral("#EFAB9A"), QStringLiteral("#F5DBC2"));
        group(r, QStringLiteral("aptos"), columns, QStringLiteral("#7CCD81"), QStringLiteral("#B8E4BA"));
        return r;
    }();
    return t;
}

report::Data memberListData(const UnionHeader& h, const QList<raffle::MemberListRow>& rows)
{
    report::Data d;
    fillUnionHeader(d, h);
    for (const raffle::MemberListRow& m : rows)
        d.rows[m.apto ? QStringLiteral("aptos") : QStringLiteral("naoAptos")].append(
            {{QStringLiteral("matricula"), m.matricula},
             {QStringLiteral("cpf"), m.cpf},
             {QStringLiteral("nome"), m.nome},
             {QStringLiteral("tipo"), m.tipo},
             {QStringLiteral("numero"), QString::number(m.numero)},
             {QStringLiteral("termo"), m.termo},
             {QStringLiteral("cartao"), m.cartao}});
    // Both the gate field and the "Total" field hold the group's row count. They are set only when
    // the group has rows, so an empty group prints no header and no total.
    for (const QString& key : {QStringLiteral("naoAptos"), QStringLiteral("aptos")}) {
        const qsizetype n = d.rows.value(key).size();
        if (n > 0) {
            d.fields.insert(key, QString::number(n));
            d.fields.insert(key + QStringLiteral("Total"), QString::number(n));
        }
    }
    return d;
}

const report::Template& rpListaCartelasFuncionarios()
{
    static const Template t = [] {
        Template r = listTemplate("rpListaCartelasFuncionarios", QStringLiteral("Relação de Cartelas"));
        const double w = r.contentWidthMm();
        Band head;
        head.heightMm = 7;
        Band row;
        row.repeatOver = QStringLiteral("cartelas");
        row.heightMm = 5.5;
        // The name column takes what is left, w − 70, so the three columns exactly fill the
        // content width.
        const QList<Column> columns{{"CPF", "cpf", 40}, {"Nome", "nome", w - 70}, {"Número", "numero", 30}};
        head.elements << Element::frame({0, 1, w, 6}, 0.3);
        double x = 0;
        for (const Column& c : columns) {
            head.elements << Element::label({x + 1, 1, c.mm - 2, 6}, QString::fromUtf8(c.title), 9, true);
            row.elements << Element::label({x + 1, 0, c.mm - 2, 5.5},
                                           QStringLiteral("{{%1}}").arg(QLatin1String(c.field)), 9);
            x += c.mm;
        }
        row.elements << Element::line({0, 5.5, w, 0}, 0.1);
        // This header has no `when`, so it prints even when there are no cards.
        r.bands.insert(r.bands.size() - 1, head);
        r.bands.insert(r.bands.size() - 1, row);
        return r;
    }();
    return t;
}

report::Data staffListData(const UnionHeader& h, const QList<raffle::StaffListRow>& rows)
{
    report::Data d;
    fillUnionHeader(d, h);
    // operator[] creates `cartelas` even when `rows` is empty.
    QList<report::Fields>& out = d.rows[QStringLiteral("cartelas")];
    for (const raffle::StaffListRow& f : rows)
        out.append({{QStringLiteral("cpf"), f.cpf},
                    {QStringLiteral("nome"), f.nome},
                    {QStringLiteral("numero"), QString::number(f.numero)}});
    return d;
}

}  // namespace qv::printing
