#pragma once
// Numbered raffle cards ("cartelas") of members and collaborators: who may
// hold one, issuing, reprinting and cancelling a card, and the lists of the
// valid cards. The card's number is its INCSORTEIO id, one sequence for
// every union; a holder has at most one row of each kind, which cancelling
// and issuing again reuse. INCSORTEIO has no union column: every statement
// reaches the union through the holder (DADOS.cod, Funcionarios.CodStr).
// No operation here writes an audit entry. Database failures throw
// db::DbError with the client's text.

#include <QDate>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <optional>

#include "app/dialogs.h"
#include "app/session.h"
#include "app/writetoken.h"

namespace qv::raffle {

// INCSORTEIO.tipo; 2 is not used.
enum Kind : int { kBalcao = 0, kSindical = 1, kFuncionario = 3 };

inline const QString kWindowTitle = QStringLiteral("Impressão de Cartelas");
inline const QString kChooseKind = QStringLiteral("Você deve escolher um tipo de cartela!");
inline const QString kQuestionTitle = QStringLiteral("Confirmação");
inline const QString kHolderGone =
    QStringLiteral("Este cadastro não foi encontrado. Atualize a lista e tente novamente.");
inline const QString kChangedElsewhere = QStringLiteral(
    "Esta cartela foi cancelada em outra estação de trabalho. Nenhuma cartela foi impressa.");
// The staff window opens from this day on.
inline const QDate kStaffFrom{2023, 1, 1};
inline const QString kStaffNotYet = QStringLiteral("Disponível a partir de 01/01/2023!");
inline const QString kStaffNome = QStringLiteral("Você deve informar o nome!");
inline const QString kStaffFuncao = QStringLiteral("Você deve informar a função no STR!");
inline const QString kStaffEndereco = QStringLiteral("Você deve informar o endereço!");
inline const QString kStaffRg = QStringLiteral("Você deve informar o RG no campo \"Outro Doc\"!");
inline const QString kStaffMunicipio = QStringLiteral("Você deve informar o Municípo!");

// "Imprimir Termo" of the member record, around the member save.
inline const QString kSelectMember = QStringLiteral("Você deve selecionar um sócio primeiro!");
inline const QString kInformMatricula = QStringLiteral("Você deve informar a matrícula!");
// Before the save: a member loaded, and the CPF typed passes the check.
std::optional<QString> termoBeforeSave(int idSocio, const QString& cpf);
// After the save, in this order: name, registration number, address, municipality.
std::optional<QString> termoAfterSave(const QString& nome, const QString& matricula, const QString& endereco,
                                      const QString& cidade);

// "Esse associado ja possui cartela para sócio balcão. Você deseja excluir essa cartela?"
QString existingCardQuestion(Kind kind);
// "Cartela Sócio Balcão excluída!", "Cartela Sindical excluída!", "Cartela excluída!"
QString cancelledMessage(Kind kind);
// The printed number: six digits, "000042".
QString cardNumber(int numero);

// The member as the term and the cards print him.
struct MemberHolder {
    int id = 0;
    QString nome, cpf, ci, endereco, localidade, cidade, matricula;
};
// The member, only from the session's union; nullopt otherwise.
std::optional<MemberHolder> loadMemberHolder(QSqlDatabase db, const Session& s, int idSocio);

// A live collaborator of the union (Portal.Funcionarios).
struct StaffHolder {
    int id = 0;
    QString nome, cpf, rg, funcao, endereco, municipio;
};
std::optional<StaffHolder> loadStaffHolder(QSqlDatabase db, const Session& s, int idFunc);

// "Sorteio" of the collaborators' window: the date gate, then the data the
// term needs, in this order. nullopt: the staff window opens.
std::optional<QString> staffRefusal(const StaffHolder& f, const QDate& today);

struct IssueInput {
    int holder = 0;      // DADOS.id, or Funcionarios.id for a staff card
    bool staff = false;  // the one kind 3 card of a collaborator
    bool balcao = false; // "Sócio Balcão" (members only)
    bool sindical = false;
    bool termo = true;   // "Termo": the consent term printed first (always for staff)
};
struct IssuedCard {
    Kind kind = kBalcao;
    int numero = 0;
};
struct IssueResult {
    bool ok = false;      // false: refused with `message`, nothing written, the window stays
    QString message;
    QStringList notices;  // the cancellations, in order, shown after the write
    QList<IssuedCard> cards;  // to print on the card page, "Sócio Balcão" first
    bool termo = false;   // print the consent term before the cards
};
// "Imprimir/Cancelar Cartela(s)" / "Imprimir Cartela": for each ticked kind
// a card that does not exist is created, a cancelled one made valid again
// with its old number, and a valid one reprinted (No) or cancelled (Yes) as
// the question answers. The questions come first; the writes then run as
// one transaction, once for the token, each card applied only in the state
// it was asked about. One statement creates or revalidates a card and
// yields its number, so two workstations never give a holder two numbers
// of one kind.
IssueResult issueCards(QSqlDatabase db, const Session& s, Dialogs& dialogs, const IssueInput& in,
                       const WriteToken& token = WriteToken());

// "Relação cartelas": the union's valid member cards of active members.
struct MemberListRow {
    QString matricula, cpf, nome;
    QString tipo;    // "Balcao" or "Sindical"
    int numero = 0;
    QString termo;   // "SIM" when a signed consent term is on file
    QString cartao;  // "SIM" when a card request is not cancelled
    bool apto = false;  // both
};
// Not eligible first, then by term, card, name and kind.
QList<MemberListRow> memberList(QSqlDatabase db, const Session& s);

// The staff window's list: valid staff cards of live collaborators, by name.
struct StaffListRow {
    QString cpf, nome;
    int numero = 0;
};
QList<StaffListRow> staffList(QSqlDatabase db, const Session& s);

}  // namespace qv::raffle
