#pragma once
// The union's collaborators (its staff), kept in the table the federation's
// portal shares: the list, the save of one collaborator with his photo, the
// deletion and the stored photo. Every statement names its columns, so the
// portal's own log-in password is never read; every one is limited to the
// session's union except the duplicate-CPF look-up of a new collaborator,
// which spans the federation. Database failures throw db::DbError with the
// client's text.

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

namespace qv::cards {

inline const QString kCollaboratorName = QStringLiteral("O Nome é um campo obrigatório!");
inline const QString kCollaboratorCpf = QStringLiteral("Por favor, verifique o CPF!");
inline const QString kCollaboratorRg = QStringLiteral("O RG é um campo obrigatório!");
inline const QString kCollaboratorAdmission = QStringLiteral("A data de Admissão é um campo obrigatório!");
inline const QString kCollaboratorPhotoRequired = QStringLiteral("Você deve escolher a foto do Colaborador!");
inline const QString kCollaboratorCpfTaken = QStringLiteral("Esse CPF já esta cadastrado!");
inline const QString kCollaboratorGone =
    QStringLiteral("Este colaborador não foi encontrado. Atualize a lista e tente novamente.");
inline const QString kCollaboratorModule = QStringLiteral("Colaborador");
inline const QString kCollaboratorQuestionTitle = QStringLiteral("Pergunta!");
// "Deseja excluir o colaborador: JOÃO?"
QString removeCollaboratorQuestion(const QString& nome);

// The schooling drop-down, in its order; anything else may be typed.
const QStringList& escolaridadeNames();
// What the form lets the operator type into "RG:".
inline constexpr int kRgTyped = 11;

struct Collaborator {
    int id = 0;  // Portal.Funcionarios.id; 0 for one not written yet
    QString nome;
    QString cpf;  // as typed through its mask
    QString rg;
    int sexo = 0;  // 0 "Masculino", 1 "Feminino"
    QString endereco;
    QString municipio;
    QString escolaridade;
    QDate nascimento;  // empty: not given
    QDate admissao;
    QString civil;
    QString profissional;
    QString telefone;  // as typed through its mask
    QString funcao;
    QString email;
    bool assessor = false;
    bool temFoto = false;  // read only: the row has a photo
};

// The union's active collaborators by name, every column the form shows
// and whether each has a photo; the photos themselves are read one at a
// time (collaboratorPhoto).
QList<Collaborator> listCollaborators(QSqlDatabase db, const Session& s);

// The collaborator's stored photo (JPEG); empty when there is none.
// nullopt when he is not an active collaborator of the union.
std::optional<QByteArray> collaboratorPhoto(QSqlDatabase db, const Session& s, int idFunc);

struct CollaboratorInput {
    Collaborator data;  // data.id 0 includes ("Incluir"), else updates ("Atualizar")
    QByteArray foto;    // the form's JPEG; empty for none
};
struct CollaboratorOutcome {
    bool ok = false;
    QString message;  // refusal when not ok
    int id = 0;       // the collaborator written or deleted
};

// "Incluir" / "Atualizar": the five checks in the screen's order (name,
// CPF, RG, admission date, photo), the refusal of a CPF that an active
// collaborator of any union holds (new collaborators only), then the row,
// its photo and the audit entry ("Cadastrou", also for an update) as one
// transaction, applied once however often the link drops.
CollaboratorOutcome saveCollaborator(QSqlDatabase db, const Session& s, const CollaboratorInput& in,
                                     const WriteToken& token = WriteToken());

// "Excluir colaborador selecionado": asks, then in one transaction cancels
// his card request and his staff raffle card and marks him deleted
// (Status 1; the row stays). No audit entry.
CollaboratorOutcome removeCollaborator(QSqlDatabase db, const Session& s, Dialogs& dialogs, int idFunc,
                                       const WriteToken& token = WriteToken());

}  // namespace qv::cards
