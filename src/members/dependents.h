#pragma once
// The member's dependents: the list, the write of one dependent with its
// photo, the removal, and the photo store that the photo dialog also uses.
// Every operation refuses a session without the members' area and works
// only on members and dependents of the session's union; database failures
// throw db::DbError with the client's text.

#include <QByteArray>
#include <QDate>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <optional>

#include "app/dialogs.h"
#include "app/session.h"
#include "app/writetoken.h"

namespace qv::members {

inline const QString kSaveMemberFirst = QStringLiteral("Primeiro Salve ou selecione o cadastro do Sócio!");
inline const QString kDependentSex = QStringLiteral("Informe o sexo do dependente!");
inline const QString kDependentName = QStringLiteral("Informe o nome do dependente!");
inline const QString kDependentBirth = QStringLiteral("Informe a data de nascimento!");
inline const QString kDependentGone =
    QStringLiteral("Este dependente não foi encontrado. Atualize a lista e tente novamente.");
inline const QString kDependentsModule = QStringLiteral("Dependentes");
inline const QString kQuestion = QStringLiteral("Pergunta!");
// "Você deseja excluir o dependente JOÃO?"
QString removeDependentQuestion(const QString& nome);

// The relationship drop-down, in its order; anything else may be typed.
const QStringList& parentescoNames();
// What DEPENDENTES.parentesco keeps of a typed relationship.
inline constexpr int kParentescoMax = 11;

struct Dependent {
    int id = 0;  // DEPENDENTES.id; 0 for one not written yet
    QString nome;
    QString parentesco;
    QString ci;
    QString cpf;          // as typed, mask included; never checked
    int sexo = -1;        // 0 masculine, 1 feminine, -1 unchosen
    QDate nascimento;     // empty: not given
};
// The grid's "Sexo": "MASCULINO", "FEMININO" or nothing.
QString sexoText(int sexo);

struct DependentList {
    bool ok = false;
    QString message;  // refusal when not ok
    QList<Dependent> rows;
};
// The current (status 0) dependents of the member, in the list's order.
// Member 0 is an empty list, read from nowhere.
DependentList listDependents(QSqlDatabase db, const Session& s, int idSocio);

struct DependentInput {
    int idSocio = 0;     // the member loaded; 0 for none
    Dependent data;      // data.id 0 includes, else updates that dependent
    QByteArray foto;     // the input frame's JPEG; empty for none
};
struct DependentOutcome {
    bool ok = false;
    QString message;  // refusal when not ok
    int id = 0;       // the dependent written or removed
};
// "Incluir" / "Atualizar": the four checks in the screen's order, then the
// row, its photo and the audit entry ("Cadastrou", also for an update) as
// one transaction, applied once however often the link drops.
DependentOutcome saveDependent(QSqlDatabase db, const Session& s, const DependentInput& in,
                               const WriteToken& token = WriteToken());

// "Excluir": asks, then marks the dependent removed (status 1, the row and
// its photo stay) with its audit entry, which names the dependent removed.
DependentOutcome removeDependent(QSqlDatabase db, const Session& s, Dialogs& dialogs, int idDependente,
                                 const WriteToken& token = WriteToken());

// The dependent's stored photo (JPEG); empty when there is none. nullopt
// when the dependent is not one of the union's.
std::optional<QByteArray> dependentPhoto(QSqlDatabase db, const Session& s, int idDependente);

// The one photo row of a dependent, inside the caller's transaction and
// without any check: `jpeg` replaces the stored photo (insert or update of
// the single AnexosG row); an empty `jpeg` empties the photo of an existing
// row and adds no row.
void storeDependentPhoto(QSqlDatabase db, int idDependente, const QByteArray& jpeg);

// The photo dialog's "Selecionar" for a dependent already written: checks
// the dependent like every operation here and stores the photo in a
// transaction of its own.
DependentOutcome saveDependentPhoto(QSqlDatabase db, const Session& s, int idDependente, const QByteArray& jpeg,
                                    const WriteToken& token = WriteToken());

}  // namespace qv::members
