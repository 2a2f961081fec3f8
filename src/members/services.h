#pragma once
// Services rendered to a member ("Controle de Gestão do Sócio"): the
// catalogue of service types shared by every union, and the member's
// services in his union: registered, listed by date and deleted. Every
// operation refuses a session without access to the members' area and
// throws db::DbError when the server fails.

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QTime>

#include "app/dialogs.h"
#include "app/session.h"
#include "app/writetoken.h"

namespace qv::members {

inline const QString kChooseService = QStringLiteral("Você deve selecionar um Serviço!");
inline const QString kNoMemberForServices = QStringLiteral("Selecione um Sócio ou salve os dados primeiro!");
inline const QString kServicesTitle = QStringLiteral("Controle de Gestão do Sócio");
inline const QString kDatesNote = QStringLiteral("* Deixe as datas em branco para consultar todas");
inline const QString kDeleteServiceTitle = QStringLiteral("Pergunta!");
// "Você deseja excluir o Serviço CONSULTA JURÍDICA?"
QString deleteServiceQuestion(const QString& servico);
// What Servicos.obs holds, in characters.
inline constexpr int kServiceObsMax = 200;

struct ServiceType {
    int id = 0;
    QString servico;
};
// The catalogue's offered services (status 0), by name.
QList<ServiceType> serviceTypes(QSqlDatabase db, const Session& s);

struct Service {
    int id = 0;
    int idServico = 0;
    QString servico;   // the catalogue's name; empty when the type is gone
    QDateTime data;    // null for a service registered without a date
    QString obs;
};

// "Mostrar dia:" and "até dia:"; a null date is a field left empty.
struct ServiceFilter {
    QDate de;
    QDate ate;
};
// The member's services in the union. Both dates: the days from `de` to
// `ate`; only `de`: that day; `de` empty: all of them, whatever `ate`.
// Services without a date show only without a filter.
QList<Service> loadServices(QSqlDatabase db, const Session& s, int idSocio, const ServiceFilter& filter = {});

struct ServiceInput {
    int idSocio = 0;
    int idServico = 0;  // 0: none chosen
    QDate data;         // empty: the service is registered without a date
    QTime hora;         // with `data`
    QString obs;
};
struct ServiceOutcome {
    bool ok = false;
    QString message;  // refusal when not ok (empty: the user said No)
};

// "Cadastrar": one Servicos row of the member in the union.
ServiceOutcome registerService(QSqlDatabase db, const Session& s, const ServiceInput& in,
                               const WriteToken& token = WriteToken());

// "Excluir item selecionado": asks, then deletes the service row for good.
// Run again with the same token after a lost link, it reports the deletion
// that committed without asking again.
ServiceOutcome deleteService(QSqlDatabase db, const Session& s, Dialogs& dialogs, const Service& service,
                             const WriteToken& token = WriteToken());

}  // namespace qv::members
