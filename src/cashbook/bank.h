#pragma once
// The union's bank accounts ("Contas Bancárias") and the money moved
// between the till and an account or between two accounts
// ("Movimentações": Movimentacao).

#include <QDate>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVector>
#include <optional>

#include "cashbook/caixa.h"
#include "cashbook/operation.h"
#include "cashbook/picklist.h"
#include "db/money.h"

namespace qv {
class TDM;
struct Session;
}  // namespace qv

namespace qv::bank {

using cashbook::Outcome;
using cashbook::Refused;

// ---- Register -------------------------------------------------------------

inline constexpr int kContaMax = 12;
inline constexpr int kAgenciaMax = 6;
inline constexpr int kBancoMax = 20;
// Contas.rubrica is an INT: nine digits always fit.
inline constexpr int kReferenceDigits = 9;

inline const QString kNeedConta = QStringLiteral("Você deve informar uma Conta!");
inline const QString kNeedAgencia = QStringLiteral("Você deve informar uma Agência!");
inline const QString kNeedBanco = QStringLiteral("Você deve informar um Banco!");
inline const QString kBadReference = QStringLiteral("A Referência Contábil deve conter apenas números!");
inline const QString kAccountGone = QStringLiteral("Esta conta não existe mais. Atualize a tela e tente novamente.");

struct Account {
    int id = 0;
    QString conta;
    QString ag;
    QString banco;
    QString rubrica;  // the accounting reference as text, empty when none
};

// The register's list: the union's live accounts by number (qryConta).
// Empty for a session without the cash book.
QVector<Account> loadAccounts(QSqlDatabase db, const Session& s);

// The list every payment screen binds: live accounts shown by number,
// carrying their id (the refill skips status "1"). Empty for a session
// kept out of `area` (the order screens take deposits in the agreements).
pick::Items pickItems(QSqlDatabase db, const Session& s, Area area = Area::CashBook);

struct NewAccount {
    QString conta;
    QString ag;
    QString banco;
    QString rubrica;  // digits, or empty for none
};
// "Incluir": `id` is the new account.
Outcome addAccount(TDM& dm, const NewAccount& in);
// "Excluir Conta Selecionada": asks, then marks it deleted. Documents that
// name it keep its id; no list offers it again.
Outcome deleteAccount(TDM& dm, int id);

// ---- Movements ------------------------------------------------------------

enum class Tipo { Saque = 0, Cheque = 1, Deposito = 2, Transferencia = 5 };

// What a movement does to the till when it is made and when it is
// deleted; nullopt where the till is left alone (transfers).
std::optional<caixa::Kind> tillOnCreation(Tipo t);
std::optional<caixa::Kind> tillOnDeletion(Tipo t);

// Movimentacao.valor is DECIMAL(9,2).
inline constexpr Money kValorMax = Money::columnMax(9);
inline constexpr Money kValorMin = Money::fromCents(100);
// Movimentacao.cheque is an INT.
inline constexpr int kChequeDigits = 9;

inline const QString kNeedOrigem = QStringLiteral("A conta de origem escolhida esta em branco ou é inválida!");
inline const QString kNeedDestino = QStringLiteral("A conta de destino escolhida esta em branco ou é inválida!");
inline const QString kNeedDeposito =
    QStringLiteral("A conta escolhida para depósito esta em branco ou é inválida!");
inline const QString kNeedSaque = QStringLiteral("A conta escolhida esta em branco ou é inválida!");
inline const QString kBadValor = QStringLiteral("O valor da transação esta incorreto!");
inline const QString kNeedData = QStringLiteral("A data de pagamento deve ser informada!");
inline const QString kNeedCheque = QStringLiteral("O número do cheque deve ser informado!");
inline const QString kBadCheque = QStringLiteral("O número do cheque deve conter apenas números!");
inline const QString kMovementGone =
    QStringLiteral("Esta movimentação não existe mais. Atualize a tela e tente novamente.");

struct Movement {
    int id = 0;
    Tipo tipo = Tipo::Saque;
    QDate data;
    Money valor;
    QString contaO;  // account numbers as the lists show them
    QString contaD;
    qint64 cheque = 0;
};
// "Transferência entre contas": the union's transfers, by date
// (qryMovimentaT).
QVector<Movement> loadTransfers(QSqlDatabase db, const Session& s);
// "Entradas/Saídas no Caixa": withdrawals, cheques and deposits, newest
// first (qryMovimentaE). A deposit names no origin account.
QVector<Movement> loadTillMovements(QSqlDatabase db, const Session& s);
// "Saque", "Cheque", "Depósito"; transfers have no name of their own.
QString tipoName(Tipo t);

struct TransferInput {
    int origem = 0;   // Contas.id
    int destino = 0;  // Contas.id; may be the origin
    Money valor;
    QDate data;
};
Outcome registerTransfer(TDM& dm, const TransferInput& in);
Outcome deleteTransfer(TDM& dm, int id);

struct TillInput {
    Tipo tipo = Tipo::Saque;  // Saque, Cheque or Deposito
    int conta = 0;            // origin for Saque and Cheque, destination for Deposito
    QString cheque;           // digits, Cheque only
    Money valor;
    QDate data;
};
// "Cadastrar Entrada": the row and its till adjustment in one transaction.
Outcome registerTillMovement(TDM& dm, const TillInput& in);
// "Excluir Entrada Selecionada": asks, deletes and reverses the till in
// one transaction; the till is only reversed by the run that deleted the
// row, so a second click or workstation never reverses it twice.
Outcome deleteTillMovement(TDM& dm, int id);

// ---- Cheque look-up ("Consulta Cheques") ------------------------------------

inline const QString kChequeNaoEncontrado = QStringLiteral("Cheque não encontrado!");
// Cheques.numero is a BIGINT: eighteen digits always fit.
inline constexpr int kNumeroChequeDigits = 18;

struct ChequeConsulta {
    bool ok = false;       // the cheque was found (it may have paid nothing listed)
    QString message;       // the refusal, when not ok
    QStringList linhas;    // "Pago o recibo Nº: 12", "Pago a Nota Nº: NF-3"
};

// "Nº do Cheque:" (digits) on the union's account `conta`: the live
// documents the cheque paid, exit receipts and advances first, then
// bills. A cheque of a split settlement is found but pays no document
// with the cheque form, so it gives no line; an order receipt's 'C' is a
// deposit, not a cheque, and is never followed.
ChequeConsulta consultaCheque(TDM& dm, int conta, const QString& numero);

}  // namespace qv::bank
