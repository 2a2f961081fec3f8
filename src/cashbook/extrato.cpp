#include "cashbook/extrato.h"

#include "app/datamodule.h"
#include "app/session.h"
#include "cashbook/historico.h"
#include "cashbook/operation.h"
#include "db/database.h"
#include "db/dates.h"

namespace qv::extrato {

namespace {

// The item's account `RS` lies in the branch of the chosen account: it is
// that account, its child, its grandchild or (from the principal) its
// great-grandchild. Charts have three levels, so two parent joins reach
// every depth in the same statement. The accounts are the union's own or
// the federation's.
QString ramo(const QString& chartTable)
{
    return QStringLiteral(" JOIN %1 RS ON RS.id = P.idRubrica AND (RS.codstr = '9999' OR RS.codstr = ?) "
                          "LEFT JOIN %1 P1 ON P1.id = RS.pai LEFT JOIN %1 P2 ON P2.id = P1.pai ")
        .arg(chartTable);
}
const QString kNoRamo = QStringLiteral(" AND (RS.id = ? OR RS.pai = ? OR P1.pai = ? OR P2.pai = ?) ");

// The values of ramo() and, after the statement's own, of kNoRamo.
QVariantList noRamoValues(int conta)
{
    return {conta, conta, conta, conta};
}

// The period's condition on a date or date-time column, both days included.
QString noPeriodo(const QString& column)
{
    return QStringLiteral(" AND %1 >= ? AND %1 < ? ").arg(column);
}

}  // namespace

QString periodo(const QDate& de, const QDate& ate)
{
    return QStringLiteral("De ") + dates::toScreen(de) + QStringLiteral(" até ") + dates::toScreen(ate);
}

Extrato gerar(TDM& dm, const Input& in)
{
    Extrato out;
    const Session& s = dm.session;
    if (!allowed(s, Area::CashBook)) {
        out.message = kNoTabPermission;
        return out;
    }
    if (!in.tipo) {
        out.message = kSemTipo;
        return out;
    }
    if (!dates::isGiven(in.de) || !dates::isGiven(in.ate)) {
        out.message = kSemDatas;
        return out;
    }
    if (in.conta <= 0) {
        out.message = kSemRubrica;
        return out;
    }
    const QVariant de = dates::toSql(in.de);
    const QVariant depois = dates::toSql(in.ate.addDays(1));
    const bool entrada = *in.tipo == chart::Chart::Entrada;
    const int mensalidades = dm.config.value(QStringLiteral("rubricaMensa")).toInt();

    QString sql;
    QVariantList values;
    if (entrada && mensalidades > 0 && in.conta == mensalidades) {
        // One line per dues receipt and member, at the receipt's total;
        // rectifying entries moved no money and stay out. A dues row
        // carries its member's union in `str` too, which its index reads.
        sql = QStringLiteral(
                  "SELECT 1, MAX(F.Total), CAST(F.agrupador AS CHAR), MIN(F.data), MAX(D.nome), ?, "
                  "F.agrupador, F.idSocio FROM FINANCEIRO F JOIN DADOS D ON D.id = F.idSocio "
                  "WHERE F.str = ? AND D.cod = ? AND F.deletado = 0 AND F.retificador <> 1")
              + noPeriodo(QStringLiteral("F.data"))
              + QStringLiteral("GROUP BY F.agrupador, F.idSocio ORDER BY 4, 3, 7, 8");
        values = {kPagSocial, s.codStr, s.codStr, de, depois};
    } else {
        const QString recibos =
            QStringLiteral("SELECT P.quantidade, P.valor * P.quantidade, CAST(R.nRecibo AS CHAR), R.data, ")
            + recibos::nomeContraparteSql()
            + QStringLiteral(", RS.descricao, R.id, P.id FROM Recibos R JOIN Produtos P ON P.idRec = R.id")
            + ramo(entrada ? QStringLiteral("RubricaE") : QStringLiteral("RubricaS"))
            + QStringLiteral("WHERE R.codStr = ? AND R.tipo = ? AND R.status = 0") + noPeriodo(QStringLiteral("R.data"))
            + kNoRamo;
        sql = recibos;
        values = {s.codStr, s.codStr, entrada ? QStringLiteral("E") : QStringLiteral("S"), de, depois};
        values << noRamoValues(in.conta);
        if (!entrada) {
            sql += QStringLiteral(
                       "UNION ALL SELECT P.quantidade, P.valor * P.quantidade, N.nDoc, N.data, E.nome, RS.descricao, "
                       "N.id, P.id FROM Notas N JOIN ProdutosN P ON P.idNota = N.id")
                   + ramo(QStringLiteral("RubricaS"))
                   + QStringLiteral("LEFT JOIN Empresas E ON E.id = N.idEmpresa AND E.codStr = N.codStr "
                                    "WHERE N.codStr = ? AND N.status = 0")
                   + noPeriodo(QStringLiteral("N.data")) + kNoRamo;
            values << s.codStr << s.codStr << de << depois << noRamoValues(in.conta);
        }
        sql += QStringLiteral("ORDER BY 4, 3, 7, 8");
    }

    QVector<Linha> linhas;
    if (!cashbook::read(dm, [&] {
            linhas.clear();
            db::Query q = db::exec(dm.db(), sql, values);
            while (q.next())
                linhas.push_back({q.value(0).toInt(), Money::fromSql(q.value(1)), q.value(2).toString(),
                                  dates::fromSql(q.value(3)), q.value(4).toString(), q.value(5).toString()});
        }))
        return out;
    out.ok = true;
    out.linhas = linhas;
    for (const Linha& l : out.linhas)
        out.total += l.valor;
    return out;
}

}  // namespace qv::extrato
