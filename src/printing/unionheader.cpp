#include "printing/unionheader.h"

#include <algorithm>

#include "db/database.h"

namespace qv::printing {

namespace {

const QString kFederacao = QStringLiteral("9999");
constexpr double kLineMm = 5.5;  // each of the three text lines
constexpr double kGapMm = 2;     // between the logo and the texts

}  // namespace

UnionHeader loadUnionHeader(QSqlDatabase db, const QString& codStr)
{
    UnionHeader h;
    h.codStr = codStr;
    // Both logos in the one statement: the federation's row is read where
    // it is needed, never loaded in place of the union's own settings.
    db::Query q = db::exec(db,
                           QStringLiteral("SELECT C.nome, C.endereco, C.cep, C.municipio, C.cnpj, C.impressora, "
                                          "CASE WHEN C.usaFet <> 0 THEN "
                                          "(SELECT F.logo FROM Config F WHERE F.codstr = ?) "
                                          "ELSE C.logo END logo, C.fone, C.pixChave, C.pixNome, C.pixCidade "
                                          "FROM Config C WHERE C.codstr = ?"),
                           {kFederacao, codStr});
    if (!q.next())
        return h;
    h.nome = q.value(0).toString();
    h.endereco = q.value(1).toString();
    h.cep = q.value(2).toString();
    h.municipio = q.value(3).toString();
    h.cnpj = q.value(4).toString();
    h.impressora = q.value(5).toInt();
    h.logo = q.value(6).toByteArray();
    h.fone = q.value(7).toString();
    h.pixChave = q.value(8).toString();
    h.pixNome = q.value(9).toString();
    h.pixCidade = q.value(10).toString();
    return h;
}

double unionHeaderHeight(QSizeF logoMm)
{
    return std::max(logoMm.height(), 3 * kLineMm);
}

QList<report::Element> unionHeaderBlock(double widthMm, QSizeF logoMm, double topMm)
{
    using report::Align;
    using report::Element;
    // The texts are centred on the page, whatever the logo's width: the
    // same room is left on the right as the logo takes on the left.
    const double side = logoMm.width() + kGapMm;
    const double textWidth = widthMm - 2 * side;
    const double textTop = topMm + (unionHeaderHeight(logoMm) - 3 * kLineMm) / 2;
    QList<Element> el;
    el << Element::picture({0, topMm, logoMm.width(), logoMm.height()}, QStringLiteral("logo"));
    el << Element::label({side, textTop, textWidth, kLineMm}, QStringLiteral("{{entidade}}"), 11, true, Align::Center);
    el << Element::label({side, textTop + kLineMm, textWidth, kLineMm},
                         QStringLiteral("{{endereco}} - CEP {{cep}} - {{municipio}}"), 9, true, Align::Center);
    el << Element::label({side, textTop + 2 * kLineMm, textWidth, kLineMm}, QStringLiteral("CNPJ {{cnpj}}"), 9, true,
                         Align::Center);
    return el;
}

void fillUnionHeader(report::Data& d, const UnionHeader& h)
{
    d.fields.insert(QStringLiteral("entidade"), h.nome);
    d.fields.insert(QStringLiteral("endereco"), h.endereco);
    d.fields.insert(QStringLiteral("cep"), h.cep);
    d.fields.insert(QStringLiteral("municipio"), h.municipio);
    d.fields.insert(QStringLiteral("cnpj"), h.cnpj);
    if (!h.logo.isEmpty())
        d.images.insert(QStringLiteral("logo"), h.logo);
}

}  // namespace qv::printing
