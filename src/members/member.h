#pragma once
// The member record ("Cadastro de Sócios"): loading a member with his
// spouse and activities, the registration-number proposal, the duplicate-CPF
// lookup, the save of the whole record and the removal of the spouse.
// Operations refuse a session without access to the members' area and
// throw db::DbError with the database client's text when the server fails.

#include <QByteArray>
#include <QDate>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <array>
#include <optional>

#include "app/dialogs.h"
#include "app/session.h"
#include "app/writetoken.h"
#include "db/money.h"

namespace qv::members {

inline const QString kCheckCpf = QStringLiteral("Por favor, verifique o CPF!");
inline const QString kNameBlank = QStringLiteral("O Nome não pode estar em branco!");
inline const QString kBirthDate = QStringLiteral("Data de nascimento incorreta! Por favor, corrija a data.");
inline const QString kCheckSpouseCpf = QStringLiteral("Por favor, verifique o CPF do(a) Conjuge!");
inline const QString kChooseSex = QStringLiteral("Por favor, informe o sexo do Sócio(a).");
inline const QString kCpfRegistered =
    QStringLiteral("Este CPF já esta cadastrado, deseja buscar as informações do cadastro?");
inline const QString kQuestionTitle = QStringLiteral("Pergunta do Sistema");
inline const QString kMemberGone = QStringLiteral("Este sócio não foi encontrado. Atualize a lista e tente novamente.");
inline const QString kMemberRemoved = QStringLiteral(
    "Este sócio foi excluído em outra estação de trabalho. Nenhuma informação foi gravada.");
inline const QString kNothingSaved = QStringLiteral("Nenhuma informação foi gravada.");
// What DADOS.renda (DECIMAL(8,2)) holds.
inline constexpr Money kRendaMax = Money::columnMax(8);
inline const QString kDiscountRange = QStringLiteral("O desconto da mensalidade deve estar entre 0 e 100%.");
// "Deseja excluir o Conjuge MARIA?"
QString removeSpouseQuestion(const QString& nome);
inline const QString kRemoveSpouseTitle = QStringLiteral("Pergunta!");
// The operator typed another CPF over a valid stored one, which the save keeps.
QString cpfKeptNotice(const QString& stored, const QString& typed);
// The registration number was taken by another member meanwhile.
QString matriculaTakenQuestion(const QString& taken, const QString& proposed);

// Captions of the choices, in code order.
const QStringList& tipoSocioNames();    // "Balcão", "Convênio", "Assalariado"
const QStringList& sexoNames();         // "Masculino", "Feminino"
const QStringList& civilNames();        // "Casado(a)" ... "Outros" (0..6)
const QStringList& atividadeNames();    // "Assalariado(a)" ... "Outros" (0..5)
inline constexpr int kAtividadeOutros = 5;
inline constexpr int kAtividades = 6;

// True for a masked field with nothing typed: only blanks and the mask's
// own punctuation ("   .   .   -  ", "     -   ", or nothing at all).
bool blankMask(const QString& text);

struct Spouse {
    int id = 0;  // CONJUGE.id when loaded; 0 for none
    QString nome;
    QString ci;
    QString cpf;           // as typed, possibly the empty mask
    QDate nascimento;      // null or 1899-12-30: not given
    QString atividade;     // profession, free text
    bool dependente = false;
};

// Everything the screen holds, as typed.
struct MemberData {
    QString matricula, nome, endereco, localidade, cidade, cep, cpf, ci;
    QDate nascimento;      // required
    QDate associacao;      // optional
    int tipoSocio = 0;     // 0 Balcão, 1 Convênio, 2 Assalariado
    int sexo = -1;         // 0, 1; -1 unchosen
    QString apelido, fone, previdencia, cei, email, ct, tp, titulo;
    Money renda;
    int civil = -1;        // 0..6; -1 unchosen
    QDate dtaEstCivil;     // optional
    Money perdesc;         // percent, 0 to 100
    QString pai, mae, obs;
    int atividade = kAtividadeOutros;             // main activity
    std::array<bool, kAtividades> atividades{};   // the checklist
    Spouse conjuge;
};

// A date is "set" when it was really given (dates::isGiven).
bool dateSet(const QDate& d);

struct LoadedMember {
    int id = 0;
    int inadimplente = 0;  // 1 shows "Adimplente", anything else "Inadimplente"
    MemberData data;
    QByteArray foto;  // the stored photo (JPEG); empty: none
};

struct LoadResult {
    bool ok = false;
    QString message;  // refusal when not ok
    LoadedMember member;
};
// editaSocio: the member with his spouse and activities, only from the
// session's union.
LoadResult loadMember(QSqlDatabase db, const Session& s, int idSocio);

struct Proposal {
    bool ok = false;
    QString message;
    QString matricula;
};
// The next registration number of the union. Each call reserves a number
// on the server, so call it only when a new member is started.
Proposal proposeMatricula(QSqlDatabase db, const Session& s);

struct CpfLookup {
    enum Action { Nothing, Refused, LoadOther, ClearCpf };
    Action action = Nothing;
    QString message;  // with Refused
    int id = 0;       // with LoadOther
};
// Leaving "CPF:": another active member of the union with the same CPF is
// offered for loading (Yes) or the typed CPF is to be cleared (No).
CpfLookup lookupCpf(QSqlDatabase db, const Session& s, Dialogs& dialogs, const QString& cpf, int idSocio);

struct SaveInput {
    int idSocio = 0;  // 0 for a new member
    MemberData data;
    // The photo chosen on the screen and not stored yet, as JPEG: stored
    // with the member (empty removes the stored one). nullopt leaves it.
    std::optional<QByteArray> foto = std::nullopt;
};
struct SaveResult {
    bool ok = false;
    QString message;      // refusal when not ok (empty: the operator declined)
    int id = 0;
    int inadimplente = 0;
    QString matricula;    // as stored
    QStringList notices;  // to show after a successful save
};
// The texts of a record against their columns, in the screen's order:
// the first one too long, as a message, or nullopt.
std::optional<QString> checkTextLimits(const MemberData& d);

// "Salvar Dados": validates in the screen's order, then writes the member,
// his activities, the spouse, the spouse's dependent row and the audit
// entry as one transaction. Run again with the same token after a lost
// link, it returns the save that committed instead of saving twice.
SaveResult saveMember(QSqlDatabase db, const Session& s, Dialogs& dialogs, const SaveInput& in,
                      const WriteToken& token = WriteToken());

struct SpouseRemoval {
    bool removed = false;
    QString message;  // refusal
};
// "Remover Conjuge": asks, then deletes the spouse row (the spouse's
// dependent row, if any, stays). Run again with the same token after a
// lost link, it reports the removal that committed without asking again.
SpouseRemoval removeSpouse(QSqlDatabase db, const Session& s, Dialogs& dialogs, int idSocio,
                           const WriteToken& token = WriteToken());

// The municipality names of the "Cidade" drop-downs, upper case, in
// order, from the federation's list.
QStringList municipios(QSqlDatabase db);

}  // namespace qv::members
