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
constexpr double kWidth = 210 - 12;

Template a4(const char* name)
{
    Template t;
    t.name = QString::fromLatin1(name);
    t.marginsMm = kMargins;
    return t;
}

// A bold caption and its value after it, on one line.
void field(QList<Element>& el, double x, double y, double captionMm, double valueMm, const QString& caption,
           const QString& value, bool boldValue = false)
{
    el << Element::label({x, y, captionMm, 5}, caption, 9, true);
    el << Element::label({x + captionMm, y, valueMm, 5}, value, 9, boldValue);
}

Band pageNumber()
{
    Band b;
    b.kind = Band::Kind::PageFooter;
    b.heightMm = 6;
    b.elements << Element::label({0, 1, kWidth, 5}, QStringLiteral("Página: {{pagina}}"), 8, false, Align::Right);
    return b;
}

}  // namespace

const report::Template& rpListaExlui()
{
    static const Template t = [] {
        Template r = a4("rpListaExlui");
        const QSizeF logo(21, 23);
        const double top = unionHeaderHeight(logo);
        Band title;
        title.heightMm = top + 12;
        title.elements << unionHeaderBlock(kWidth, logo);
        title.elements << Element::label({0, top + 1, kWidth, 7}, QStringLiteral("Lista de Sócios Excluídos"), 14, true,
                                         Align::Center);
        title.elements << Element::label({kWidth - 50, top + 6, 50, 5}, QStringLiteral("Data: {{hoje}}"), 9, false,
                                         Align::Right);
        r.bands << title;

        Band socio;
        socio.heightMm = 13;
        socio.repeatOver = QStringLiteral("socios");
        QList<Element>& el = socio.elements;
        el << Element::frame({0, 0, kWidth, 12}, 0.2);
        field(el, 2, 1, 12, 96, QStringLiteral("Nome:"), QStringLiteral("{{nome}}"));
        field(el, 112, 1, 9, 30, QStringLiteral("CPF:"), QStringLiteral("{{cpf}}"));
        field(el, 153, 1, 18, 25, QStringLiteral("Matrícula:"), QStringLiteral("{{matricula}}"));
        field(el, 2, 6, 34, 74, QStringLiteral("Motivo da Exclusão:"), QStringLiteral("{{motivo}}"));
        field(el, 112, 6, 31, 30, QStringLiteral("Data da Exclusão:"), QStringLiteral("{{data}}"));
        r.bands << socio;

        Band total;
        total.heightMm = 9;
        field(total.elements, 2, 2, 42, 30, QStringLiteral("Número total de Sócios:"), QStringLiteral("{{total}}"),
              true);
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
    d.fields.insert(QStringLiteral("total"), QString::number(rows.size()));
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
        title.heightMm = top + 17;
        title.elements << unionHeaderBlock(kWidth, logo);
        title.elements << Element::label({0, top + 1, kWidth, 7}, QStringLiteral("Relatório de Serviços Prestados"),
                                         13, true, Align::Center);
        field(title.elements, 2, top + 9, 25, 125, QStringLiteral("Nome do Sócio:"), QStringLiteral("{{nome}}"), true);
        field(title.elements, 155, top + 9, 18, 25, QStringLiteral("Matrícula:"), QStringLiteral("{{matricula}}"),
              true);
        r.bands << title;

        Band servico;
        servico.heightMm = 25;
        servico.repeatOver = QStringLiteral("servicos");
        QList<Element>& el = servico.elements;
        el << Element::frame({0, 0, kWidth, 24}, 0.2);
        field(el, 2, 1, 16, 176, QStringLiteral("Serviço:"), QStringLiteral("{{servico}}"));
        field(el, 2, 6, 16, 176, QStringLiteral("Data:"), QStringLiteral("{{data}}"));
        el << Element::label({2, 11, 16, 5}, QStringLiteral("Obs.:"), 9, true);
        Element obs = Element::label({18, 11.6, kWidth - 20, 12}, QStringLiteral("{{obs}}"), 9);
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
    if (!data.isValid())
        return QString();
    return dataPorExtenso(data.date()) + QStringLiteral(", às ") + data.time().toString(QStringLiteral("hh:mm"))
           + QLatin1Char('h');
}

}  // namespace qv::printing
