/*
 * Backs the dues tab, and each call first checks that the session may use the dues area. Accounts
 * and deleted receipts come from named datasets filtered by the session's union code, and the
 * standing comes from DADOS. The cash-balance choice is written both to Config and to the
 * session's in-memory config.
 */
#include "dues/duesform.h"

#include <algorithm>

#include "app/datamodule.h"
#include "db/database.h"
#include "db/datasets.h"

namespace qv::dues {

QVector<Account> activeAccounts(TDM& dm)
{
    QVector<Account> accounts;
    if (!allowed(dm.session, Area::Dues))
        return accounts;
    db::Query q = db::openDataset(dm.db(), QStringLiteral("qryConta"), {{QStringLiteral("codstr"), dm.session.codStr}});
    while (q.next())
        accounts.push_back({q.value(QStringLiteral("id")).toInt(), q.value(QStringLiteral("conta")).toString(),
                            q.value(QStringLiteral("banco")).toString()});
    return accounts;
}

QVector<DeletedReceipt> deletedReceipts(TDM& dm, std::optional<int> idSocio)
{
    QVector<DeletedReceipt> rows;
    if (!allowed(dm.session, Area::Dues))
        return rows;
    db::Query q = db::openDataset(dm.db(), QStringLiteral("qryHistoricoDeleteMensa"),
                                  {{QStringLiteral("codStr"), dm.session.codStr},
                                   {QStringLiteral("tipo"), QStringLiteral("0")},
                                   {QStringLiteral("socio"), idSocio ? QString::number(*idSocio) : QStringLiteral("%")}});
    while (q.next())
        rows.push_back({q.value(QStringLiteral("nome")).toString(), q.value(QStringLiteral("recibo")).toInt(),
                        q.value(QStringLiteral("data")).toDateTime(), q.value(QStringLiteral("motivo")).toString()});
    // Sorts newest first. Receipts deleted at the same instant come highest number first: receipts
    // 40 and 41 list as 41, then 40.
    std::stable_sort(rows.begin(), rows.end(), [](const DeletedReceipt& a, const DeletedReceipt& b) {
        return a.data != b.data ? a.data > b.data : a.recibo > b.recibo;
    });
    return rows;
}

std::optional<int> storedStanding(TDM& dm, int idSocio)
{
    if (!allowed(dm.session, Area::Dues))
        return std::nullopt;
    const QVariant v = db::scalar(dm.db(), QStringLiteral("SELECT inadimplente FROM DADOS WHERE id = ? AND cod = ?"),
                                  {idSocio, dm.session.codStr});
    // An invalid QVariant means no row matched both the id and this union's code.
    if (!v.isValid())
        return std::nullopt;
    return v.toInt();
}

std::optional<QString> setAtualizaSaldoCaixa(TDM& dm, bool on)
{
    if (!allowed(dm.session, Area::Dues))
        return kNoTabPermission;
    db::exec(dm.db(), QStringLiteral("UPDATE Config SET atualizaSaldoCaixa = ? WHERE codstr = ?"),
             {on ? 1 : 0, dm.session.codStr});
    // The session's config copy changes only if it holds the column. Otherwise only the database
    // is updated.
    const int at = dm.config.indexOf(QStringLiteral("atualizaSaldoCaixa"));
    if (at >= 0)
        dm.config.setValue(at, on ? 1 : 0);
    return std::nullopt;
}

}  // namespace qv::dues
