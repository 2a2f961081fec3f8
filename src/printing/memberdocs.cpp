/*
 * Builds two member documents: a two-panel membership card and a boxed member sheet. Each has a
 * template built once in a static local and a data function. The data function looks the member up
 * by id and the session's cod, and returns nullopt if the session lacks the Members area or no row
 * matches. The sheet's optional bands hang on flag fields ("adicionais", "conjuge", "tem…",
 * "rodape") that memberSheetData sets to "1" only when the option is on and there is content. Its
 * repeating bands read row lists stored under their repeatOver keys. The helpers pair, ruled, box,
 * heading and rowsBand place elements in millimetres.
 */
#include "printing/memberdocs.h"

#include <QMap>

#include "admin/board.h"
#include "db/database.h"
#include "db/dates.h"
#include "db/money.h"
#include "members/dependents.h"
#include "members/holdings.h"
#include "members/member.h"
#include "printing/receipts.h"

namespace qv::printing {

namespace {

using report::Align;
using report::Band;
using report::Element;
using report::Fields;
using report::Template;

// Reads the SQL value into a date with dates::fromSql and formats it for the screen.
QString date(const QVariant& v)
{
    return dates::toScreen(dates::fromSql(v));
}

// A bold caption `captionMm` wide at (x, y) and its value right after it.
void pair(QList<Element>& el, double x, double y, double captionMm, const QString& caption, const QString& value,
          double valueMm, double pt = 8.5, bool boldValue = false)
{
    // The value starts 1 mm after the caption's width; both share one 4.5 mm row.
    el << Element::label({x, y, captionMm, 4.5}, caption, pt, true);
    el << Element::label({x + captionMm + 1, y, valueMm, 4.5}, value, pt, boldValue);
}

// A ruled value of the card: caption, value and the rule under the value.
void ruled(QList<Element>& el, double x, double y, double captionMm, const QString& caption, const QString& value,
           double endX)
{
    // The value runs from just after the caption up to endX. With x = 26 and caption 18, valueX is
    // 45 and the width is 87 − 45 = 42 mm, and the rule sits at the label's 4 mm bottom.
    const double valueX = x + captionMm + 1;
    el << Element::label({x, y, captionMm, 4}, caption, 6.5, true);
    el << Element::label({valueX, y, endX - valueX, 4}, value, 7);
    el << Element::line({valueX, y + 4, endX - valueX, 0}, 0.1);
}

// Width of the sheet's boxes; the side rules of box() and the closing rule sit at 0 and at this
// width.
constexpr double kSheetWidth = 190;

// The sheet's sections are boxed: rules at both edges, and one at the top
// of a section's first band.
void box(Band& b, bool top)
{
    // The side rules take the band's height, so stacked bands join into continuous sides. Call
    // this only after heightMm is final.
    b.elements << Element::line({0, 0, 0, b.heightMm}, 0.3);
    b.elements << Element::line({kSheetWidth, 0, 0, b.heightMm}, 0.3);
    if (top)
        b.elements << Element::line({0, 0, kSheetWidth, 0}, 0.3);
}

// The band is tied to the flag field `when`, which memberSheetData sets only for a section that
// has rows. It also gets a top rule, so each section opens a new box.
Band heading(const QString& when, const QString& text)
{
    Band b;
    b.when = when;
    b.heightMm = 6;
    b.elements << Element::label({2, 0.8, 80, 5}, text, 9.5, true);
    box(b, true);
    return b;
}

// One caption/value pair of a repeating row: the caption text, the row field it shows, and the two
// widths in millimetres.
struct RowField {
    const char* caption;
    const char* field;
    double captionMm, valueMm;
};

// One line per row of `key`, each a run of captions and values.
Band rowsBand(const QString& key, const QList<RowField>& fields)
{
    Band b;
    b.repeatOver = key;
    b.heightMm = 5;
    // Pairs are placed left to right, each advancing by caption + value + 2 mm. For dependents: 4,
    // then 4 + 10 + 95 + 2 = 111, then 111 + 18 + 25 + 2 = 156.
    double x = 4;
    for (const RowField& f : fields) {
        pair(b.elements, x, 0.3, f.captionMm, QString::fromUtf8(f.caption),
             QStringLiteral("{{%1}}").arg(QLatin1String(f.field)), f.valueMm);
        x += f.captionMm + f.valueMm + 2;
    }
    // No top rule, so the rows continue the box opened by their heading.
    box(b, false);
    return b;
}

}  // namespace

// A null or non-numeric code gives an empty text. Code 9 has its own text. Other codes index
// civilNames, and a code outside that list gives an empty text.
QString civilText(const QVariant& code)
{
    if (code.isNull())
        return QString();
    bool ok = false;
    const int c = code.toInt(&ok);
    if (!ok)
        return QString();
    if (c == 9)
        return QStringLiteral("Não Informado");
    const QStringList& names = members::civilNames();
    return c >= 0 && c < names.size() ? names[c] : QString();
}

// Each month is padded to two digits and joined with ", ": {1, 3, 12} gives "01, 03, 12"; an empty
// list gives an empty string.
QString paidMonthsText(const QList<int>& months)
{
    QStringList parts;
    for (int m : months)
        parts << QStringLiteral("%1").arg(m, 2, 10, QLatin1Char('0'));
    return parts.join(QStringLiteral(", "));
}

const report::Template& rpCarteirinha()
{
    // Built on the first call and reused afterwards; the card is one 56 mm band holding two 90 ×
    // 55 mm double-framed panels side by side.
    static const Template t = [] {
        Template r;
        r.name = QStringLiteral("rpCarteirinha");
        Band b;
        b.heightMm = 56;
        QList<Element>& el = b.elements;
        // Left panel: the member.
        el << Element::frame({0, 0, 90, 55}, 0.3) << Element::frame({1, 1, 88, 53}, 0.15);
        // The photo sits 1 mm inside its frame, filled from the "foto" image if the data has one.
        el << Element::frame({3, 3, 21, 27}, 0.2) << Element::picture({4, 4, 19, 25}, QStringLiteral("foto"));
        el << Element::label({26, 3, 10, 4}, QStringLiteral("Nome:"), 6.5, true);
        // The name label is 8 mm tall and wraps over the two rules drawn at 7 and 11 mm; the
        // address below it works the same way.
        Element nome = Element::label({36, 3, 51, 8}, QStringLiteral("{{Memo10}}"), 7);
        nome.wrap = true;
        el << nome << Element::line({36, 7, 51, 0}, 0.1) << Element::line({36, 11, 51, 0}, 0.1);
        ruled(el, 26, 13, 18, QStringLiteral("Matrícula Nº:"), QStringLiteral("{{Memo11}}"), 87);
        ruled(el, 26, 19, 8, QStringLiteral("CPF:"), QStringLiteral("{{Memo12}}"), 87);
        ruled(el, 26, 25, 15, QStringLiteral("Data Nasc.:"), QStringLiteral("{{Memo13}}"), 87);
        el << Element::label({3, 31.5, 10, 4}, QStringLiteral("Resid.:"), 6.5, true);
        Element resid = Element::label({13, 31.5, 74, 8}, QStringLiteral("{{Memo14}}"), 7);
        resid.wrap = true;
        el << resid << Element::line({13, 35.5, 74, 0}, 0.1) << Element::line({13, 39.5, 74, 0}, 0.1);
        ruled(el, 3, 40.5, 17, QStringLiteral("Estado Civil:"), QStringLiteral("{{Memo15}}"), 87);
        ruled(el, 3, 45, 16, QStringLiteral("Associação:"), QStringLiteral("{{Memo16}}"), 87);
        ruled(el, 3, 49.5, 16, QStringLiteral("Presidente:"), QStringLiteral("{{Memo17}}"), 87);
        // Right panel: the dependents.
        el << Element::frame({90, 0, 90, 55}, 0.3) << Element::frame({91, 1, 88, 53}, 0.15);
        el << Element::label({94, 3, 40, 4.5}, QStringLiteral("Dependentes:"), 7.5, true);
        // One slot per card dependent, 5 mm apart from y = 12. Each name sits in the 4 mm above
        // its rule, and slots with no "D<n>" field stay as empty rules.
        for (int i = 1; i <= kCardDependents; ++i) {
            const double y = 12 + 5 * (i - 1);
            el << Element::label({95, y - 4, 82, 4}, QStringLiteral("{{D%1}}").arg(i), 7);
            el << Element::line({95, y, 82, 0}, 0.1);
        }
        r.bands << b;
        return r;
    }();
    return t;
}

std::optional<report::Data> membershipCardData(QSqlDatabase db, const Session& s, int idSocio)
{
    if (!allowed(s, Area::Members))
        return std::nullopt;
    // The subquery takes the lowest-id photo attachment. The cod filter makes a member of another
    // cod return no row, and so nullopt.
    db::Query q = db::exec(db,
                           QStringLiteral("SELECT D.nome, D.matricula, D.cpf, D.nascimento, D.endereco, D.localidade, "
                                          "D.civil, D.associacao, (SELECT A.anexo FROM ANEXOS A WHERE A.idSocio = D.id "
                                          "AND A.foto = 1 ORDER BY A.id LIMIT 1) foto "
                                          "FROM DADOS D WHERE D.id = ? AND D.cod = ?"),
                           {idSocio, s.codStr});
    if (!q.next())
        return std::nullopt;
    report::Data d;
    d.fields.insert(QStringLiteral("Memo10"), q.value(0).toString());
    d.fields.insert(QStringLiteral("Memo11"), q.value(1).toString());
    d.fields.insert(QStringLiteral("Memo12"), q.value(2).toString());
    d.fields.insert(QStringLiteral("Memo13"), date(q.value(3)));
    // The address and locality are joined with " - " even when either is empty, so two empty
    // values give " - ".
    d.fields.insert(QStringLiteral("Memo14"), q.value(4).toString() + QStringLiteral(" - ") + q.value(5).toString());
    d.fields.insert(QStringLiteral("Memo15"), civilText(q.value(6)));
    d.fields.insert(QStringLiteral("Memo16"), date(q.value(7)));
    const QByteArray foto = q.value(8).toByteArray();
    // With no photo or an empty one, no image is inserted and the picture element has nothing to
    // draw.
    if (!foto.isEmpty())
        d.images.insert(QStringLiteral("foto"), foto);
    const std::optional<admin::Board> board = admin::loadBoard(db, s.codStr);
    // If no board is loaded, the president's line stays empty.
    d.fields.insert(QStringLiteral("Memo17"), board ? board->presidente : QString());
    const members::DependentList deps = members::listDependents(db, s, idSocio);
    // Only the first kCardDependents dependents are printed; any more are left off the card.
    for (int i = 0; i < deps.rows.size() && i < kCardDependents; ++i)
        d.fields.insert(QStringLiteral("D%1").arg(i + 1), deps.rows[i].nome);
    return d;
}

const report::Template& rpFicha()
{
    static const Template t = [] {
        Template r;
        r.name = QStringLiteral("rpFicha");
        const QSizeF logo(18, 16);
        Band title;
        title.heightMm = unionHeaderHeight(logo) + 4;
        // The header is built 4 mm narrower and shifted 2 mm right, so it sits inside the box's
        // side rules at 0 and 190.
        title.elements << unionHeaderBlock(kSheetWidth - 4, logo, 2);
        for (Element& e : title.elements)
            e.mm.translate(2, 0);
        box(title, true);
        r.bands << title;

        Band main;
        main.heightMm = 36;
        QList<Element>& m = main.elements;
        // The main band has no `when`, so the photo, identity, address, dates and sex always
        // print; the photo frame takes the left 24 mm.
        m << Element::frame({3, 2.5, 24, 31}, 0.2) << Element::picture({3.5, 3, 23, 30}, QStringLiteral("foto"));
        pair(m, 30, 3, 12, QStringLiteral("Nome:"), QStringLiteral("{{nome}}"), 145, 9, true);
        pair(m, 30, 8.5, 17, QStringLiteral("Matrícula:"), QStringLiteral("{{matricula}}"), 40);
        pair(m, 100, 8.5, 9, QStringLiteral("CPF:"), QStringLiteral("{{cpf}}"), 60);
        pair(m, 30, 14, 42, QStringLiteral("Nº Carteira de Identidade:"), QStringLiteral("{{ci}}"), 60);
        // The member's address uses "enderecoSocio", because "endereco" is already taken by the
        // union header.
        pair(m, 30, 19.5, 16, QStringLiteral("Endereço:"), QStringLiteral("{{enderecoSocio}} {{localidade}}"), 140);
        pair(m, 30, 25, 28, QStringLiteral("Data Nascimento:"), QStringLiteral("{{nascimento}}"), 30);
        pair(m, 100, 25, 28, QStringLiteral("Data Associação:"), QStringLiteral("{{associacao}}"), 30);
        pair(m, 30, 30.5, 10, QStringLiteral("Sexo:"), QStringLiteral("{{sexo}}"), 40);
        box(main, true);
        r.bands << main;

        Band extra;
        extra.when = QStringLiteral("adicionais");
        extra.heightMm = 32;
        QList<Element>& a = extra.elements;
        pair(a, 4, 2, 14, QStringLiteral("Apelido:"), QStringLiteral("{{apelido}}"), 45);
        pair(a, 65, 2, 15, QStringLiteral("Telefone:"), QStringLiteral("{{fone}}"), 32);
        pair(a, 114, 2, 35, QStringLiteral("Inscrição Previdência:"), QStringLiteral("{{previdencia}}"), 38);
        pair(a, 4, 7, 9, QStringLiteral("CEI:"), QStringLiteral("{{cei}}"), 35);
        pair(a, 50, 7, 11, QStringLiteral("Renda:"), QStringLiteral("{{renda}}"), 22);
        pair(a, 85, 7, 30, QStringLiteral("Talão de Produtor:"), QStringLiteral("{{tp}}"), 30);
        // "perdesc" is formatted as money text and followed by a literal percent sign.
        pair(a, 147, 7, 17, QStringLiteral("Desconto:"), QStringLiteral("{{perdesc}} %"), 20);
        pair(a, 4, 12, 8, QStringLiteral("Pai:"), QStringLiteral("{{pai}}"), 80);
        pair(a, 95, 12, 9, QStringLiteral("Mãe:"), QStringLiteral("{{mae}}"), 82);
        pair(a, 4, 17, 20, QStringLiteral("Estado Civil:"), QStringLiteral("{{civil}}"), 28);
        pair(a, 53, 17, 11, QStringLiteral("desde:"), QStringLiteral("{{dtaEstCivil}}"), 20);
        pair(a, 90, 17, 32, QStringLiteral("Principal Atividade:"), QStringLiteral("{{atividade}}"), 64);
        a << Element::label({4, 22, 10, 4.5}, QStringLiteral("Obs.:"), 8.5, true);
        // Observations wrap inside a 9 mm box, two text lines at this size, beside the voter
        // title.
        Element obs = Element::label({14, 22.3, 110, 9}, QStringLiteral("{{obs}}"), 8.5);
        obs.wrap = true;
        a << obs;
        pair(a, 128, 22, 24, QStringLiteral("Título Eleitor:"), QStringLiteral("{{titulo}}"), 36);
        box(extra, true);
        r.bands << extra;

        // Printed only when memberSheetData finds a spouse, which happens only with the additional
        // data option on.
        Band conjuge;
        conjuge.when = QStringLiteral("conjuge");
        conjuge.heightMm = 18;
        QList<Element>& c = conjuge.elements;
        c << Element::label({2, 0.8, 40, 5}, QStringLiteral("CONJUGE:"), 9.5, true);
        pair(c, 4, 6.5, 10, QStringLiteral("Nome:"), QStringLiteral("{{conjNome}}"), 110);
        pair(c, 130, 6.5, 9, QStringLiteral("CPF:"), QStringLiteral("{{conjCpf}}"), 45);
        pair(c, 4, 12, 30, QStringLiteral("Carteira Identidade:"), QStringLiteral("{{conjCi}}"), 35);
        pair(c, 72, 12, 19, QStringLiteral("Nascimento:"), QStringLiteral("{{conjNascimento}}"), 20);
        pair(c, 115, 12, 16, QStringLiteral("Atividade:"), QStringLiteral("{{conjAtividade}}"), 55);
        box(conjuge, true);
        r.bands << conjuge;

        // Each section is a heading band followed by its repeating rows; the heading's flag and
        // the rows' key both come from the same section name in memberSheetData.
        r.bands << heading(QStringLiteral("temDependentes"), QStringLiteral("DEPENDENTES:"));
        r.bands << rowsBand(QStringLiteral("dependentes"), {{"Nome:", "nome", 10, 95},
                                                             {"Parentesco:", "parentesco", 18, 25},
                                                             {"Nascimento:", "nascimento", 19, 18}});
        r.bands << heading(QStringLiteral("temPosses"), QStringLiteral("POSSES:"));
        r.bands << rowsBand(QStringLiteral("posses"), {{"Tipo:", "tipo", 9, 45},
                                                        {"Descrição:", "descricao", 17, 70},
                                                        {"Quantidade:", "quantidade", 19, 20}});
        r.bands << heading(QStringLiteral("temCriacoes"), QStringLiteral("CRIAÇÕES:"));
        r.bands << rowsBand(QStringLiteral("criacoes"), {{"Tipo:", "tipo", 9, 80}, {"Quantidade:", "quantidade", 19, 30}});
        r.bands << heading(QStringLiteral("temPropriedades"), QStringLiteral("PROPRIEDADES:"));
        r.bands << rowsBand(QStringLiteral("propriedades"), {{"ITR:", "itr", 8, 40},
                                                              {"INCRA:", "incra", 12, 40},
                                                              {"HA:", "ha", 7, 20},
                                                              {"Tipo:", "tipo", 9, 35}});
        r.bands << heading(QStringLiteral("temCulturas"), QStringLiteral("CULTURAS:"));
        r.bands << rowsBand(QStringLiteral("culturas"), {{"Tipo:", "tipo", 9, 80}, {"HA:", "ha", 7, 25}});

        // heading() supplies the "temFinanceiro" condition. Its elements, including a top rule 6
        // mm tall, are cleared and rebuilt for 11 mm with column captions, then boxed again at the
        // new height.
        Band mensalidades = heading(QStringLiteral("temFinanceiro"), QStringLiteral("MENSALIDADES"));
        mensalidades.heightMm = 11;
        mensalidades.elements.clear();
        mensalidades.elements << Element::label({2, 0.8, 80, 5}, QStringLiteral("MENSALIDADES"), 9.5, true);
        mensalidades.elements << Element::label({4, 6, 15, 4.5}, QStringLiteral("Ano"), 8.5, true);
        mensalidades.elements << Element::label({22, 6, 60, 4.5}, QStringLiteral("Meses pagos"), 8.5, true);
        box(mensalidades, true);
        r.bands << mensalidades;
        Band ano;
        ano.repeatOver = QStringLiteral("financeiro");
        ano.heightMm = 5;
        ano.elements << Element::label({4, 0.3, 15, 4.5}, QStringLiteral("{{ano}}"), 8.5);
        ano.elements << Element::label({22, 0.3, 165, 4.5}, QStringLiteral("{{meses}}"), 8.5);
        box(ano, false);
        r.bands << ano;

        Band rodape;
        rodape.when = QStringLiteral("rodape");
        rodape.heightMm = 24;
        rodape.elements << Element::line({20, 16, 65, 0}, 0.3) << Element::line({105, 16, 65, 0}, 0.3);
        rodape.elements << Element::label({20, 17, 65, 5}, QStringLiteral("Assinatura do Sócio"), 8.5, false,
                                          Align::Center);
        rodape.elements << Element::label({105, 17, 65, 5}, QStringLiteral("Assinatura do Presidente"), 8.5, false,
                                          Align::Center);
        box(rodape, true);
        r.bands << rodape;

        Band fim;
        fim.heightMm = 1;
        // A plain rule that closes the bottom of the last box, whichever sections printed above
        // it.
        fim.elements << Element::line({0, 0, kSheetWidth, 0}, 0.3);
        r.bands << fim;
        return r;
    }();
    return t;
}

std::optional<report::Data> memberSheetData(QSqlDatabase db, const Session& s, int idSocio, const SheetOptions& o,
                                            const UnionHeader& h)
{
    if (!allowed(s, Area::Members))
        return std::nullopt;
    // Only the photo row joins the member: other attachments never repeat him.
    db::Query q = db::exec(
        db,
        QStringLiteral("SELECT D.nome, D.matricula, D.cpf, D.ci, D.endereco, D.localidade, D.sexo, D.nascimento, "
                       "D.associacao, D.apelido, D.fone, D.cei, D.tp, D.titulo, D.previdencia, D.renda, D.pai, D.mae, "
                       "D.perdesc, D.obs, D.civil, D.dtaEstCivil, D.atividade, A.anexo "
                       "FROM DADOS D LEFT JOIN ANEXOS A ON A.id = (SELECT MIN(X.id) FROM ANEXOS X "
                       "WHERE X.idSocio = D.id AND X.foto = 1) "
                       "WHERE D.id = ? AND D.cod = ?"),
        {idSocio, s.codStr});
    if (!q.next())
        return std::nullopt;
    report::Data d;
    fillUnionHeader(d, h);
    const auto text = [&](int i) { return q.value(i).toString(); };
    // "endereco" is the union's, in the header.
    const char* const names[] = {"nome", "matricula", "cpf", "ci", "enderecoSocio", "localidade"};
    for (int i = 0; i < 6; ++i)
        d.fields.insert(QLatin1String(names[i]), text(i));
    // Code 0 prints as masculine, any other non-null code as feminine, and null leaves the field
    // empty.
    d.fields.insert(QStringLiteral("sexo"), q.value(6).isNull()     ? QString()
                                            : q.value(6).toInt() == 0 ? QStringLiteral("MASCULINO")
                                                                      : QStringLiteral("FEMININO"));
    d.fields.insert(QStringLiteral("nascimento"), date(q.value(7)));
    d.fields.insert(QStringLiteral("associacao"), date(q.value(8)));
    // Column 23 is A.anexo, the photo.
    const QByteArray foto = q.value(23).toByteArray();
    if (!foto.isEmpty())
        d.images.insert(QStringLiteral("foto"), foto);

    if (o.adicionais) {
        d.fields.insert(QStringLiteral("adicionais"), QStringLiteral("1"));
        const char* const extra[] = {"apelido", "fone", "cei", "tp", "titulo", "previdencia"};
        // These six fields are select columns 9 to 14, in the order of the extra array.
        for (int i = 0; i < 6; ++i)
            d.fields.insert(QLatin1String(extra[i]), text(9 + i));
        // Income and discount go through Money::fromSql and valorTexto, so they print in the money
        // format, not as raw column values.
        d.fields.insert(QStringLiteral("renda"), valorTexto(Money::fromSql(q.value(15))));
        d.fields.insert(QStringLiteral("pai"), text(16));
        d.fields.insert(QStringLiteral("mae"), text(17));
        d.fields.insert(QStringLiteral("perdesc"), valorTexto(Money::fromSql(q.value(18))));
        d.fields.insert(QStringLiteral("obs"), text(19));
        d.fields.insert(QStringLiteral("civil"), civilText(q.value(20)));
        d.fields.insert(QStringLiteral("dtaEstCivil"), date(q.value(21)));
        // A null activity becomes -1 and, like any index outside atividadeNames, prints empty.
        const int atividade = q.value(22).isNull() ? -1 : q.value(22).toInt();
        const QStringList& atividades = members::atividadeNames();
        d.fields.insert(QStringLiteral("atividade"),
                        atividade >= 0 && atividade < atividades.size() ? atividades[atividade] : QString());

        // Only the lowest-id spouse is used. The join on DADOS and cod means a member outside the
        // session's cod gets no spouse.
        db::Query c = db::exec(db,
                               QStringLiteral("SELECT C.nome, C.ci, C.cpf, C.nascimento, C.atividade FROM CONJUGE C "
                                              "JOIN DADOS D ON D.id = C.idSocio AND D.cod = ? "
                                              "WHERE C.idSocio = ? ORDER BY C.id LIMIT 1"),
                               {s.codStr, idSocio});
        if (c.next()) {
            d.fields.insert(QStringLiteral("conjuge"), QStringLiteral("1"));
            d.fields.insert(QStringLiteral("conjNome"), c.value(0).toString());
            d.fields.insert(QStringLiteral("conjCi"), c.value(1).toString());
            d.fields.insert(QStringLiteral("conjCpf"), c.value(2).toString());
            d.fields.insert(QStringLiteral("conjNascimento"), date(c.value(3)));
            d.fields.insert(QStringLiteral("conjAtividade"), c.value(4).toString());
        }
    }

    // An empty list stores neither rows nor flag, so the heading and its rows both stay out. The
    // flag is "tem" plus the key with its first letter capitalised, so "dependentes" gives
    // "temDependentes", matching the heading's `when`.
    const auto section = [&](const QString& key, const QList<Fields>& rows) {
        if (rows.isEmpty())
            return;
        d.rows.insert(key, rows);
        d.fields.insert(QStringLiteral("tem") + key.left(1).toUpper() + key.mid(1), QStringLiteral("1"));
    };
    if (o.dependentes) {
        QList<Fields> rows;
        for (const members::Dependent& x : members::listDependents(db, s, idSocio).rows)
            rows.append({{QStringLiteral("nome"), x.nome},
                         {QStringLiteral("parentesco"), x.parentesco},
                         {QStringLiteral("nascimento"), dates::toScreen(x.nascimento)}});
        section(QStringLiteral("dependentes"), rows);
    }
    if (o.posses) {
        QList<Fields> rows;
        for (const members::Possession& x : members::loadPossessions(db, s, idSocio))
            rows.append({{QStringLiteral("tipo"), x.tipo},
                         {QStringLiteral("descricao"), x.descricao},
                         {QStringLiteral("quantidade"), QString::number(x.quantidade)}});
        section(QStringLiteral("posses"), rows);
    }
    if (o.criacoes) {
        QList<Fields> rows;
        for (const members::Livestock& x : members::loadLivestock(db, s, idSocio))
            rows.append({{QStringLiteral("tipo"), x.tipo}, {QStringLiteral("quantidade"), QString::number(x.quantidade)}});
        section(QStringLiteral("criacoes"), rows);
    }
    if (o.propriedades || o.culturas) {
        // Properties are loaded once and shared by the property and crop sections.
        const QList<members::Property> props = members::loadProperties(db, s, idSocio);
        if (o.propriedades) {
            QList<Fields> rows;
            for (const members::Property& x : props)
                rows.append({{QStringLiteral("itr"), x.itr},
                             {QStringLiteral("incra"), x.incra},
                             {QStringLiteral("ha"), members::hectaresText(x.ha)},
                             {QStringLiteral("tipo"), x.tipo}});
            section(QStringLiteral("propriedades"), rows);
        }
        if (o.culturas) {
            // A property without crops still gives its one (empty) line.
            QList<Fields> rows;
            for (const members::Property& p : props) {
                // Crops are queried per property, one query each.
                const QList<members::Crop> crops = members::loadCrops(db, s, p.id);
                if (crops.isEmpty())
                    rows.append({{QStringLiteral("tipo"), QString()}, {QStringLiteral("ha"), QString()}});
                for (const members::Crop& x : crops)
                    rows.append({{QStringLiteral("tipo"), x.tipo}, {QStringLiteral("ha"), members::hectaresText(x.ha)}});
            }
            section(QStringLiteral("culturas"), rows);
        }
    }
    if (o.financeiro) {
        db::Query f = db::exec(db,
                               QStringLiteral("SELECT DISTINCT F.ano, F.mes FROM FINANCEIRO F JOIN DADOS D "
                                              "ON D.id = F.idSocio AND D.cod = ? "
                                              "WHERE F.deletado = 0 AND F.idSocio = ? ORDER BY F.ano, F.mes"),
                               {s.codStr, idSocio});
        // QMap keeps the years ascending, and DISTINCT with ORDER BY gives each year's months once
        // and in order. Rows (2023, 1), (2023, 3), (2024, 2) become "2023" with "01, 03" and
        // "2024" with "02".
        QMap<int, QList<int>> years;
        while (f.next())
            years[f.value(0).toInt()] << f.value(1).toInt();
        QList<Fields> rows;
        for (auto it = years.cbegin(); it != years.cend(); ++it)
            rows.append({{QStringLiteral("ano"), QString::number(it.key())},
                         {QStringLiteral("meses"), paidMonthsText(it.value())}});
        section(QStringLiteral("financeiro"), rows);
    }
    // Turns on the signature band for the member and the president.
    if (o.rodape)
        d.fields.insert(QStringLiteral("rodape"), QStringLiteral("1"));
    return d;
}

}  // namespace qv::printing
