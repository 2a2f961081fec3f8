/*
 * Reads one card holder into CardData and lays out the provisional card page that shows it.
 * cardData picks one of three statements by holder kind, each selecting the same ten columns in
 * the same order, so a single reader fills the struct. provisionalTemplate builds two bands from
 * card(): one with the title and union lines, one without. provisionalFields fills the
 * placeholders and sets the key that matches one band's `when`. Sizes are millimetres, as the
 * template's margin and band fields name them.
 */
#include "cards/provisional.h"

#include <QLocale>

#include "db/database.h"
#include "db/dates.h"

namespace qv::cards {

namespace {

using report::Align;
using report::Band;
using report::Element;

// A card side is 94 by 61 mm. The back starts at 96, which leaves a 2 mm gap after the front.
constexpr double kSideW = 94;
constexpr double kSideH = 61;
constexpr double kBackX = 96;

// The union's and the regional office's names, in the statement that reads the holder.
const QString kNames = QStringLiteral(
    "(SELECT C.nome FROM Config C WHERE C.codstr = ?), "
    "(SELECT R.nome FROM COMUM.dbasico B JOIN COMUM.Regionais R ON R.codReg = B.CodReg WHERE B.Cod = ? LIMIT 1)");

// Puts a small 5.5 pt caption above its value, which starts 2.6 mm lower, in bold, at `pt` points.
// Rows built with it are 7.5 mm apart, so each caption and value pair fits its row.
void caption(QList<Element>& el, double x, double y, double w, const QString& text, const QString& value,
             double pt = 8)
{
    el << Element::label({x, y, w, 3}, text, 5.5);
    el << Element::label({x, y + 2.6, w, 4.2}, value, pt, true);
}

// One card: the front with the holder, the back with the QR symbol.
QList<Element> card(bool viagem)
{
    QList<Element> el;
    el << Element::picture({0, 0, kSideW, kSideH}, QStringLiteral("frente"));
    el << Element::frame({0, 0, kSideW, kSideH}, 0.2);
    // The travel card's artwork names it: no title or union name of its own.
    const double top = 13;
    if (!viagem) {
        el << Element::label({4, 2.5, kSideW - 8, 5}, QStringLiteral("{{titulo}}"), 9.5, true, Align::Center);
        el << Element::label({4, 7.5, kSideW - 8, 4}, QStringLiteral("{{sindicato}}"), 7, false, Align::Center);
    }
    el << Element::picture({4, top, 24, 32}, QStringLiteral("foto"));
    el << Element::frame({4, top, 24, 32}, 0.2);
    // The text column runs from 31 mm to 3 mm short of the right edge: w = 94 - 31 - 3 = 60. The
    // paired captions split it into two 30 mm halves.
    const double x = 31;
    const double w = kSideW - x - 3;
    caption(el, x, top, w, QStringLiteral("Nome"), QStringLiteral("{{nome}}"));
    caption(el, x, top + 7.5, w / 2, QStringLiteral("CPF"), QStringLiteral("{{cpf}}"));
    caption(el, x + w / 2, top + 7.5, w / 2, QStringLiteral("RG"), QStringLiteral("{{rg}}"));
    caption(el, x, top + 15, w / 2, QStringLiteral("Matrícula"), QStringLiteral("{{matricula}}"));
    caption(el, x + w / 2, top + 15, w / 2, QStringLiteral("data associação"), QStringLiteral("{{data}}"));
    caption(el, x, top + 22.5, w, QStringLiteral("Válido até"), QStringLiteral("{{mes}}"));

    el << Element::picture({kBackX, 0, kSideW, kSideH}, QStringLiteral("verso"));
    el << Element::frame({kBackX, 0, kSideW, kSideH}, 0.2);
    // The 36 mm QR picture is centred on the back: 96 + (94 - 36) / 2 = 125 mm from the left.
    el << Element::picture({kBackX + (kSideW - 36) / 2, 6, 36, 36}, QStringLiteral("qr"));
    el << Element::label({kBackX + 4, 44, kSideW - 8, 4}, QStringLiteral("Verifique a autenticidade deste cartão"), 6.5,
                         false, Align::Center);
    el << Element::label({kBackX + 4, 49, kSideW - 8, 5}, QStringLiteral("{{mes}}"), 8, true, Align::Center);
    return el;
}

}  // namespace

std::optional<CardData> cardData(QSqlDatabase db, const Session& s, Holder kind, int id, const QDate& today)
{
    // An id of 0 means no holder, so no statement runs.
    if (id == 0)
        return std::nullopt;
    CardData c;
    c.kind = kind;
    // Every branch binds the two union code parameters of kNames first, since those subselects
    // come before the FROM clause's placeholders, then the rest in text order.
    db::Query q = [&] {
        switch (kind) {
        case Holder::Dependent:
            // A dependent's column 7 is the member's D.id, so his link carries the member's id.
            // His matricula is the member's too, and both date columns are NULL.
            return db::exec(db,
                            QStringLiteral("SELECT X.nome, X.cpf, X.ci, D.matricula, NULL, NULL, G.anexo, D.id, ")
                                + kNames
                                + QStringLiteral(" FROM DEPENDENTES X JOIN DADOS D ON D.id = X.idSocio AND D.cod = ? "
                                                 "LEFT JOIN AnexosG G ON G.tipo = 0 AND G.idG = X.id "
                                                 "WHERE X.id = ? AND X.status = 0"),
                            {s.codStr, s.codStr, s.codStr, id});
        case Holder::Collaborator:
            // A collaborator has no matricula ('') and no joining date; his photo is the Foto
            // column itself.
            return db::exec(db,
                            QStringLiteral("SELECT F.Nome, F.CPF, F.RG, '', NULL, F.Nascimento, F.Foto, F.id, ")
                                + kNames
                                + QStringLiteral(" FROM Portal.Funcionarios F WHERE F.id = ? AND F.CodStr = ? "
                                                 "AND F.Status = 0"),
                            {s.codStr, s.codStr, id, s.codStr});
        // The member's statement is the one after the switch. His photo is the newest ANEXOS row
        // flagged as a photo, and he is found by id and union alone.
        case Holder::Member:
            break;
        }
        return db::exec(db,
                        QStringLiteral("SELECT D.nome, D.cpf, D.ci, D.matricula, D.associacao, D.nascimento, "
                                       "(SELECT A.anexo FROM ANEXOS A WHERE A.idSocio = D.id AND A.foto = 1 "
                                       "ORDER BY A.id DESC LIMIT 1), D.id, ")
                            + kNames + QStringLiteral(" FROM DADOS D WHERE D.id = ? AND D.cod = ?"),
                        {s.codStr, s.codStr, id, s.codStr});
    }();
    if (!q.next())
        return std::nullopt;
    c.nome = q.value(0).toString();
    c.cpf = q.value(1).toString();
    c.ci = q.value(2).toString();
    c.matricula = q.value(3).toString();
    // Only a member has a joining date; the others' cards are dated `today`.
    c.data = kind == Holder::Member ? dates::fromSql(q.value(4)) : today;
    c.nascimento = dates::fromSql(q.value(5));
    c.foto = q.value(6).toByteArray();
    c.linkId = q.value(7).toLongLong();
    // A dependent's link uses the member kind, matching the member's id already stored in linkId.
    c.linkKind = kind == Holder::Collaborator ? LinkKind::Collaborator : LinkKind::Member;
    c.sindicato = q.value(8).toString();
    c.regional = q.value(9).toString();
    return c;
}

QString monthLine(const QDate& today)
{
    // Two months ahead: 15 March 2025 gives May 2025. addMonths clamps the day, so 31 December
    // 2024 gives 28 February 2025, a February line.
    const QDate d = today.addMonths(2);
    return QLocale(QLocale::Portuguese, QLocale::Brazil).monthName(d.month()) + QLatin1Char(' ')
           + QString::number(d.year());
}

report::Template provisionalTemplate()
{
    report::Template t;
    t.name = QStringLiteral("Provisorio");
    t.marginsMm = {10, 10, 10, 10};
    Band padrao;
    // Each band is a card's height plus 12 mm, 73 mm in all, so the two layouts take the same
    // room.
    padrao.heightMm = kSideH + 12;
    padrao.when = QStringLiteral("padrao");
    padrao.elements = card(false);
    Band viagem;
    viagem.heightMm = kSideH + 12;
    viagem.when = QStringLiteral("viagem");
    viagem.elements = card(true);
    t.bands << padrao << viagem;
    return t;
}

report::Fields provisionalFields(const CardData& c, bool viagem, const QDate& today)
{
    // The travel layout applies to members only: a dependent or collaborator asked with `viagem`
    // still gets the standard band.
    const bool travel = viagem && c.kind == Holder::Member;
    report::Fields f;
    // Only one of the two band keys is set. It names the `when` of the band this card prints in.
    f.insert(travel ? QStringLiteral("viagem") : QStringLiteral("padrao"), QStringLiteral("1"));
    f.insert(QStringLiteral("titulo"), texts(c.kind).titulo);
    f.insert(QStringLiteral("sindicato"), c.sindicato);
    f.insert(QStringLiteral("nome"), c.nome);
    f.insert(QStringLiteral("cpf"), c.cpf);
    f.insert(QStringLiteral("rg"), c.ci);
    f.insert(QStringLiteral("matricula"), c.matricula);
    f.insert(QStringLiteral("data"), dates::toScreen(c.data));
    f.insert(QStringLiteral("mes"), monthLine(today));
    return f;
}

}  // namespace qv::cards
