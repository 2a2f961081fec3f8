/*
 * Holds the fixed list of video lessons and builds the web address of a lesson's video. lessons()
 * returns a reference to a function-local static, so the table is built once on first use and
 * every caller shares it. lessonUrl depends only on the site text and the lesson, and returns an
 * empty string whenever there is nothing to open.
 */
#include "admin/videos.h"

#include <QUrl>

namespace qv::admin {

const QVector<Lesson>& lessons()
{
    // The order here is the order shown. An empty group puts the lesson under the last heading
    // above it, and a file of kLessonUpdating marks a lesson that has no video yet.
    static const QVector<Lesson> list{
        {QStringLiteral("Instalação"), QStringLiteral("Parte 01  - Como instalar, acessar e atualizar o sistema"),
         QStringLiteral("Parte 1 - Instalação e Atualização do Sistema.mp4")},
        {QStringLiteral("Sócios"), QStringLiteral("Parte 02  - Cadastros, exclusões e consultas"), kLessonUpdating},
        {QString(), QStringLiteral("Parte 03  - Cadastro de Informações adicionais"), kLessonUpdating},
        {QString(), QStringLiteral("Parte 04  - Cartão do Associado"), kLessonUpdating},
        {QStringLiteral("Mensalidades"), QStringLiteral("Parte 05  - Configurações"),
         QStringLiteral("Parte 5 - Configurações e variáreis do módulo de mensalidades.mp4")},
        {QString(), QStringLiteral("Parte 06  - Cadastros e consultas "),
         QStringLiteral("Parte 6 - Cadastro e Consultas de mensalidades.mp4")},
        {QStringLiteral("Relatórios"), QStringLiteral("Parte 07  - Carteirinha, ficha de sócio e gráficos"),
         QStringLiteral("Parte 07 - Carteirinha, ficha de sócio e gráficos.mp4")},
        {QString(), QStringLiteral("Parte 08  - Listagem geral, excluídos e Log do sistema"), kLessonUpdating},
        {QStringLiteral("Fluxo de Caixa"),
         QStringLiteral("Parte 09  - Cadastros (Plano de contas, Pessoas, Empresas e Contas bancárias)"),
         QStringLiteral("Parte 09 - Cadastros Plano de contas, Pessoas, Empresas e Contas bancárias.mp4")},
        {QString(), QStringLiteral("Parte 10  - Recibos (Entrada, Saída)"),
         QStringLiteral("Parte 10 - Recibos Entrada, Saída.mp4")},
        {QString(), QStringLiteral("Parte 11  - Recibos (Acumulados)"), QStringLiteral("Parte 11 - Recibos Acumulados.mp4")},
        {QString(), QStringLiteral("Parte 12  - Contas a Pagar"), QStringLiteral("Parte 12 - Contas a pagar.mp4")},
        {QString(), QStringLiteral("Parte 13  - Pagamento de Salários"),
         QStringLiteral("Parte 13 - Pagamentos de Salários.mp4")},
        {QString(), QStringLiteral("Parte 14  - Movimentações"), QStringLiteral("Parte 14 - Movimentações.mp4")},
        {QString(), QStringLiteral("Parte 15  - Adiantamentos"), QStringLiteral("Parte 15 - Adiantamentos.mp4")},
        {QString(), QStringLiteral("Parte 16  - Relatórios e Consultas"), QStringLiteral("Parte 16 - Relatórios.mp4")},
        {QStringLiteral("Convênios"), QStringLiteral("Parte 17  - Cadastros e solicitação de pedidos "),
         QStringLiteral("Parte 17 - Cadastros e solicitação de pedidos.mp4")},
        {QString(), QStringLiteral("Parte 18  - Controle de Pedidos"), QStringLiteral("Parte 18 - Controle de Pedidos.mp4")},
        {QStringLiteral("Configurações "), QStringLiteral("Parte 19  - Configurações gerais"),
         QStringLiteral("Parte 19 - Configurações gerais.mp4")},
    };
    return list;
}

QString lessonUrl(const QString& site, const Lesson& lesson)
{
    QString base = site.trimmed();
    // Three cases give an empty address: the lesson has no video yet, its file name is empty, or
    // the site is blank once trimmed.
    if (lesson.file == kLessonUpdating || lesson.file.isEmpty() || base.isEmpty())
        return QString();
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    // Only unreserved characters stay as they are, so "Parte 12 - Contas a pagar.mp4" becomes
    // "Parte%2012%20-%20Contas%20a%20pagar.mp4", and accented letters become their percent-encoded
    // UTF-8 bytes.
    return base + QStringLiteral("/Videos/") + QString::fromLatin1(QUrl::toPercentEncoding(lesson.file));
}

}  // namespace qv::admin
