#pragma once
// Card requests of the three holders: a member, a dependent of a member
// and a collaborator of the union. Each holder has one request row
// (Cartoes, CartoesDep, Portal.Cartoes), reused by every new request. This
// system writes the states 0, 1 and 4; the federation's card service moves
// rows to 2, 3 and 5.
//
// How a screen asks for a card (the same for the three holders):
//
//     cards::RequestInput in{cards::Holder::Collaborator, idFunc};
//     cards::CardRequest request(dm.session, dialogs, in, [&] {
//         // a new request: the dialogs of the screen (type, confirmation,
//         // "print a provisional card?"); nullopt when the user gave up
//         return std::optional<cards::Choice>(...);
//     });
//     if (!dm.run([&] { request.run(dm.db()); }))
//         return;                                  // the link was given up
//     const cards::RequestOutcome& r = request.outcome();
//     if (!r.message.isEmpty()) dialogs.message(r.message);
//     showCaption(button, r.caption);              // text, or the delivered-card picture
//     if (r.printProvisional) ... print the provisional card (cards/provisional.h)
//     if (r.countsChanged) ... refresh the card counts of "Informações"
//
// The checks of the holder come first, in the screen's order; then the
// state machine over the stored state, its questions put through `dialogs`
// once each however often the link drops (the chooser too). A state
// change is written only while the row is still in the state the user was
// asked about: when the card service moved it meanwhile nothing is
// written, the outcome says so and shows the new state. Printing and
// refreshes are the caller's, after the commit.

#include <QDate>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <functional>
#include <optional>

#include "app/dialogs.h"
#include "app/session.h"
#include "app/writetoken.h"

namespace qv::cards {

// The kind of holder, as the confirmation dialog numbers them.
enum class Holder { Member = 0, Dependent = 1, Collaborator = 2 };

// Request states.
enum Status { kCancelado = 0, kSolicitado = 1, kNaGrafica = 2, kDespachado = 3, kEmMaos = 4, kFotoRecusada = 5 };

// What differs between the holders, kept as data.
struct HolderTexts {
    QString table;       // the request table
    QString key;         // its holder column
    QString q1;          // state 1: cancel the request?
    QString q2;          // state 2: print a provisional card?
    QString q3;          // state 3: handed over?
    QString q4;          // state 4: cancel and ask for a second copy?
    QString escolhido;   // the confirmation's text (the member's comes from his card type)
    QString titulo;      // the provisional card's title
    // The caption of states 3 and 4 on this holder's button when shown
    // for a loaded holder; after the union marks the card delivered.
    QString despachadoCaption;
    bool deliveredPicture = false;      // state 4 shows the delivered-card picture
    bool deliveredPictureAfterAnswer = false;
    bool counted = false;               // "Informações" counts its cards
};
const HolderTexts& texts(Holder h);

inline const QString kQuestionTitle = QStringLiteral("Pergunta!");
inline const QString kPrintProvisional =
    QStringLiteral("Deseja imprimir um cartão Provisório até a chegada do cartão oficial?");
inline const QString kCardCancelled =
    QStringLiteral("Cartão cancelado!!! Clique em \"Pedir Cartão\" para solicitar uma segunda via.");
inline const QString kPhotoRefused = QStringLiteral(
    "A foto escolhida foi recusada pela Gráfica. O cartão foi cancelado. Tire uma nova foto e faça o pedido "
    "novamente!");
inline const QString kStateMoved = QStringLiteral(
    "A situação deste cartão mudou enquanto a pergunta estava aberta. Nada foi gravado: confira a nova situação "
    "no botão.");
inline const QString kAgeRefused = QStringLiteral(
    "O sócio ou sócia precisa ter mais que 65 anos completos para requisitar esse tipo de cartão!");

// The checks' messages, in their order.
inline const QString kMemberFirst = QStringLiteral("Primeiro selecione ou salve os dados do sócio!");
inline const QString kMemberInArrears = QStringLiteral("O sócio precisa estar em dia para solicitar o cartão!");
inline const QString kCheckCpfAndSave = QStringLiteral("Por favor, verifique o CPF e salve os dados!");
inline const QString kMatriculaMissing =
    QStringLiteral("Você deve informar o número da Matrícula e salvar os dados!");
inline const QString kAssociacaoMissing =
    QStringLiteral("Você deve preencher o campo \"Dta Associação\" e salvar os dados.");
inline const QString kMemberPhotoMissing =
    QStringLiteral("Você deve selecionar uma foto para o associado e salvar os dados.");
inline const QString kDependentMemberInArrears =
    QStringLiteral("O sócio precisa estar em dia para solicitar o cartão do dependente!");
inline const QString kDependentMemberFirst = QStringLiteral("Primeiro Salve ou selecione o cadastro do Sócio!");
inline const QString kDependentFirst = QStringLiteral("Primeiro você deve cadastrar e selecionar um dependente!");
inline const QString kDependentName = QStringLiteral("Edite o dependente, informe o Nome e salve os dados!");
inline const QString kDependentPhoto =
    QStringLiteral("Edite o dependente, selecione um foto para ele e salve os dados!");
inline const QString kCollaboratorFirst = QStringLiteral("Primeiro cadastre um Colaborador!");
inline const QString kCollaboratorPhoto = QStringLiteral(
    "O colaborador não possui foto. Você deve selecionar uma foto e salvar os dados.");
inline const QString kHolderGone =
    QStringLiteral("Este cadastro não foi encontrado. Atualize a lista e tente novamente.");

// The button of a holder: a caption ("\n" breaks the line) or the picture
// of a delivered card without text.
struct Caption {
    QString text;
    bool deliveredPicture = false;
    bool operator==(const Caption&) const = default;
};
inline const QString kPedirCartao = QStringLiteral("Pedir Cartão");
// The button of a loaded holder for its stored state (nullopt: no row).
Caption stateCaption(Holder h, std::optional<int> status);

// The card types of the type dialog, in its order ("Padrão" first).
struct CardType {
    int tipo = 1;
    QString name;       // the choice's caption
    QString confirmed;  // "O cartão escolhido foi ..."
    int minAge = 0;     // whole years the member must have
};
const QList<CardType>& cardTypes();
inline constexpr int kViagem = 6;
const CardType* cardType(int tipo);

// Whole years from `birth` to `today`: one less while today's month and
// day come before the birthday's (29 February counts from 1 March).
int wholeYears(const QDate& birth, const QDate& today);
// The type dialog's "Confirmar seleção": the age message when the member
// is too young for the type, else nullopt.
std::optional<QString> checkAge(int tipo, const QDate& nascimento, const QDate& today);

// What a new request takes from the screen's dialogs.
struct Choice {
    int tipo = 1;              // the card type; 1 for dependents and collaborators
    bool provisional = false;  // Yes to "imprimir um cartão Provisório"
};
using Chooser = std::function<std::optional<Choice>()>;

struct RequestInput {
    Holder kind = Holder::Member;
    int id = 0;        // the member, the dependent or the collaborator; 0: none
    int idSocio = 0;   // a dependent's: the member loaded (0: none)
    // A member's: what the record shows.
    QString matricula = {};
    QDate associacao = {};
    bool photo = false;
};

struct RequestOutcome {
    bool checked = false;  // the checks passed and the state machine ran
    QString message;       // to show once the action is over
    std::optional<Caption> caption;  // the button now; nullopt: leave it
    std::optional<int> status;       // the state now (nullopt: no row)
    bool printProvisional = false;
    bool countsChanged = false;
    bool requested = false;  // a new request was written
};

class CardRequest {
public:
    CardRequest(const Session& s, Dialogs& dialogs, RequestInput in, Chooser choose);
    // The whole action; run it inside TDM::run, which may run it again
    // after a lost link. Throws db::DbError.
    void run(QSqlDatabase db);
    const RequestOutcome& outcome() const { return outcome_; }

private:
    struct Stored {
        int rowId = 0;                // 0: no row
        std::optional<int> status;
    };
    std::optional<QString> check(QSqlDatabase db, Stored& stored);
    // Writes `to` over `from`; false (nothing written) when the row is no
    // longer in `from`.
    bool change(QSqlDatabase db, const Stored& stored, int from, int to);
    bool request(QSqlDatabase db, int tipo);
    std::optional<int> statusNow(QSqlDatabase db);
    void moved(QSqlDatabase db);

    const Session& s_;
    ActionDialogs asked_;
    RequestInput in_;
    Chooser choose_;
    std::optional<std::optional<Choice>> chosen_;
    std::optional<Stored> seen_;
    WriteToken token_;
    RequestOutcome outcome_;
};

// The member's card state as its button shows it (no checks).
std::optional<int> cardStatus(QSqlDatabase db, const Session& s, Holder h, int id);

// AtualizaInfoCartao: requests by state 1 to 4 of the union's active
// members and collaborators; state 5, cancelled requests and those of
// removed members or deleted collaborators are not counted.
struct CardCounts {
    int members[5] = {0, 0, 0, 0, 0};        // index = state (1..4 used)
    int collaborators[5] = {0, 0, 0, 0, 0};
};
CardCounts cardCounts(QSqlDatabase db, const Session& s);

}  // namespace qv::cards
