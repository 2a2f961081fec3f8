/*
 * Reads the service catalogue and a member's services, and writes or deletes one service row; each
 * entry point first checks the session's access to the members' area. Reads go through named
 * datasets. loadServices copies the qryServicos definition and appends date conditions to its SQL
 * before opening it. Writes run inside applyOnce with the caller's WriteToken, and each lambda
 * returns the id it touched as text. deleteService checks the token before asking, so a repeated
 * call neither asks again nor deletes twice.
 */
#include "members/services.h"

#include "db/database.h"
#include "db/datasets.h"
#include "db/dates.h"
#include "db/text.h"
#include "members/member.h"

namespace qv::members {

namespace {

// Thrown from inside the write to abandon it with a message, and caught again in registerService.
struct Refused {
    QString message;
};

// Builds a not-ok outcome carrying the message shown to the user.
ServiceOutcome refused(const QString& message)
{
    return ServiceOutcome{false, message};
}

}  // namespace

QString deleteServiceQuestion(const QString& servico)
{
    return QStringLiteral("Você deseja excluir o Serviço ") + servico + QStringLiteral("?");
}

QList<ServiceType> serviceTypes(QSqlDatabase db, const Session& s)
{
    QList<ServiceType> types;
    // Without access the caller gets an empty catalogue, not a refusal message.
    if (!allowed(s, Area::Members))
        return types;
    db::Query q = db::openDataset(db, QStringLiteral("qryTipoServicos"), {});
    while (q.next())
        types.append({q.value(QStringLiteral("id")).toInt(), q.value(QStringLiteral("servico")).toString()});
    return types;
}

QList<Service> loadServices(QSqlDatabase db, const Session& s, int idSocio, const ServiceFilter& filter)
{
    QList<Service> services;
    if (!allowed(s, Area::Members))
        return services;
    // A copy of the registered definition, so the conditions appended below never change the
    // shared dataset.
    db::DatasetDef def = *db::dataset(QStringLiteral("qryServicos"));
    QVariantMap params{{QStringLiteral("idSocio"), idSocio}, {QStringLiteral("codStr"), s.codStr}};
    // A day set only in "até dia:" filters nothing: the list shows all.
    if (dates::isGiven(filter.de)) {
        params.insert(QStringLiteral("de"), dates::toSql(filter.de));
        if (dates::isGiven(filter.ate)) {
            // date() drops the time, so both ends are whole days: a service at 23:50 on the `ate`
            // day is included.
            def.sql += QStringLiteral(" and date(S.data)>=:de and date(S.data)<=:ate");
            def.params << QStringLiteral("de") << QStringLiteral("ate");
            params.insert(QStringLiteral("ate"), dates::toSql(filter.ate));
        } else {
            def.sql += QStringLiteral(" and date(S.data)=:de");
            def.params << QStringLiteral("de");
        }
    }
    db::Query q = db::openDataset(db, def, params);
    while (q.next()) {
        Service v;
        v.id = q.value(QStringLiteral("id")).toInt();
        v.idServico = q.value(QStringLiteral("idServico")).toInt();
        v.servico = q.value(QStringLiteral("Servico")).toString();
        const QVariant data = q.value(QStringLiteral("data"));
        // A null column leaves v.data as a default null QDateTime.
        if (!data.isNull())
            v.data = data.toDateTime();
        v.obs = q.value(QStringLiteral("obs")).toString();
        services.append(v);
    }
    return services;
}

ServiceOutcome registerService(QSqlDatabase db, const Session& s, const ServiceInput& in, const WriteToken& token)
{
    if (!allowed(s, Area::Members))
        return refused(kNoTabPermission);
    // Checked before the length of obs, so an unchosen service is reported first.
    if (in.idServico == 0)
        return refused(kChooseService);
    if (auto tooLong = text::checkLength(in.obs, kServiceObsMax, QStringLiteral("Outros/Observações")))
        return refused(*tooLong);
    // A date without a valid time is stored at 00:00, and no date stores SQL NULL; for example, a
    // date with hora 14:30 is stored as that day at 14:30:00.
    const QVariant data = dates::isGiven(in.data)
        ? dates::toSql(QDateTime(in.data, in.hora.isValid() ? in.hora : QTime(0, 0)))
        : QVariant();
    try {
        applyOnce(db, s.codStr, token, [&] {
            // The member must be the union's, the service one of the catalogue.
            db::Query q = db::exec(db,
                                   QStringLiteral("INSERT INTO Servicos (idSocio, idServico, data, obs, codStr) "
                                                  "SELECT D.id, T.id, ?, ?, D.cod FROM DADOS D "
                                                  "JOIN TipoServicos T ON T.id = ? WHERE D.id = ? AND D.cod = ?"),
                                   {data, in.obs.isNull() ? QStringLiteral("") : in.obs, in.idServico, in.idSocio, s.codStr});
            // Zero rows means the member is not of this union, or the type id is not in
            // TipoServicos; both show kMemberGone.
            if (q.rowsAffected() != 1)
                throw Refused{kMemberGone};
            // The new row's id, returned to applyOnce as text.
            return QString::number(q.lastInsertId());
        });
    } catch (const Refused& r) {
        return refused(r.message);
    }
    return ServiceOutcome{true, {}};
}

ServiceOutcome deleteService(QSqlDatabase db, const Session& s, Dialogs& dialogs, const Service& service,
                             const WriteToken& token)
{
    if (!allowed(s, Area::Members))
        return refused(kNoTabPermission);
    // A token whose write already committed reports success at once, with no question and no
    // second DELETE.
    if (token.committed(db))
        return ServiceOutcome{true, {}};
    // Cancelling the question returns ok false with an empty message, which the caller reads as
    // "No".
    if (!token.started() && !dialogs.askDestructive(kDeleteServiceTitle, deleteServiceQuestion(service.servico)))
        return {};
    applyOnce(db, s.codStr, token, [&] {
        // The codStr condition leaves another union's row untouched; a row already gone deletes
        // nothing and still reports ok.
        db::exec(db, QStringLiteral("DELETE FROM Servicos WHERE id = ? AND codStr = ?"), {service.id, s.codStr});
        return QString::number(service.id);
    });
    return ServiceOutcome{true, {}};
}

}  // namespace qv::members
