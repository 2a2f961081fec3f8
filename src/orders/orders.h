#pragma once
// Members' orders of the union's offers: the order with its down payment,
// the later payments (in money under an order receipt, or by agreement),
// the deletion of an order without payments and the data of the printed
// debt-confession term.
//
// Each is one transaction. An order locks its offer's row, so two
// workstations cannot sell more than the stock; a payment locks its
// order's row and re-reads what was paid, so they cannot pay more than
// the total. Money in an order goes through the cash book's receipt save
// (kind 'C'), whose deletion takes the payment back and reopens the order.

#include <QDate>
#include <QSqlDatabase>
#include <QString>
#include <QVector>
#include <optional>

#include "db/money.h"
#include "orders/offers.h"
#include "printing/receipts.h"

namespace qv {
class TDM;
struct Session;
}  // namespace qv

namespace qv::orders {

// "Solicitar", in the order the checks run.
inline const QString kStockExceeded =
    QStringLiteral("A quantidade desse pedido ultrapassa a quantidade disponível desse produto!");
inline const QString kDownPaymentTooLarge =
    QStringLiteral("O valor de pagamento não pode ser maior que o valor total do pedido.");
inline const QString kNeedSocio = QStringLiteral("Você deve selecionar um Sócio!");
inline const QString kBadTotal = QStringLiteral("O valor do pedido esta incorreto.");
inline const QString kBadQtde = QStringLiteral("A quantidade do pedido esta incorreta.");
inline const QString kNeedData = QStringLiteral("A data do pedido não pode estar em branco.");
inline const QString kContractPastDue =
    QStringLiteral("A data de vencimento do contrato tem que ser superior ao dia de hoje!");
inline const QString kBadConta = QStringLiteral("A conta escolhida esta em branco ou é inválida!");
inline const QString kNeedOferta = QStringLiteral("O produto escolhido esta em branco ou é inválido!");
inline const QString kSocioInvalido = QStringLiteral("O sócio escolhido esta em branco ou é inválido!");

// "Realizar pagamento", "Excluir Pedido".
inline const QString kBadPayment = QStringLiteral("O valor a ser pago esta incorreto.");
inline const QString kOverpayment = QStringLiteral("Esse valor ultrapassa o valor devido pelo Sócio.");
inline const QString kAgreementNotWhole =
    QStringLiteral("Para utilizar essa forma de quitação, o pagmento deve ser do valor total!");
inline const QString kReasonTitle = QStringLiteral("Informe o motivo");
inline const QString kReasonPrompt = QStringLiteral("descricao");
inline const QString kOrderHasPayments = QStringLiteral("Esse pedido já tem pagamentos efetuados e não pode ser excluído!");
inline const QString kOrderGone = QStringLiteral("Este pedido não existe mais. Atualize a tela e tente novamente.");
inline const QString kNoReason = QStringLiteral("Sem informação!");

// Pedidos.Valor DECIMAL(9,2); PagPedidos.acordo 200 characters.
inline constexpr Money kTotalMax = Money::columnMax(9);
inline constexpr int kAcordoMax = 200;

// "Tipo do Pagamento".
enum class Forma { Dinheiro = 0, Deposito = 1, Acordo = 2 };

// Quantity × unit price, in cents rounded half up; 0 for no quantity.
Money orderTotal(Money qtde, Money valorUnitario);

struct OrderInput {
    int idOferta = 0;
    int idSocio = 0;
    Money qtde;             // hundredths
    Money total;
    Money entrada;          // "Pagamento antecipado:"
    Forma forma = Forma::Dinheiro;  // Dinheiro or Deposito
    int idConta = 0;        // Contas.id for a deposit
    QDate data;             // "Data do Pedido:"
    QDate vencimento;       // "Data de Vencimento do Contrato:"
};

struct OrderOutcome {
    bool ok = false;
    bool cancelled = false;
    QString message;
    int idPedido = 0;
    // The order receipt when a down payment was made (kind 'C', two copies).
    std::optional<printing::CashReceipt> recibo;
};

// The checks that need no server, 2 to 8 of "Solicitar" in their order;
// nullopt when they pass.
std::optional<QString> checkOrder(const OrderInput& in, const QDate& today = QDate::currentDate());

// "Solicitar": the stock check under the offer's lock, then the order, and
// for a down payment above 0 its receipt, payment row and (cash) till, all
// in one transaction. A down payment equal to the total closes the order.
OrderOutcome placeOrder(TDM& dm, const OrderInput& in, const QDate& today = QDate::currentDate());

// One row of the orders list.
struct Order {
    int idPedido = 0;
    int idSocio = 0;
    int idOferta = 0;
    QString nome;
    QDate data;
    Money qtde;
    Money valor;
    Money pago;
    QString descricao;
    QString acordo;
};
// The union's orders of one status (0 open, 1 closed), by member name.
// Throws db::DbError.
QVector<Order> loadOrders(QSqlDatabase db, const QString& codStr, int status);

// The agreement reason shown on a double click, or "Sem informação!".
QString agreementText(const Order& o);

struct PaymentInput {
    int idPedido = 0;
    Money valor;
    Forma forma = Forma::Dinheiro;
    int idConta = 0;
    QDate data;             // "Data Pagamento:"
};

// "Realizar pagamento": checks in order; an agreement asks its reason
// (cancel stops). The payment that completes the total closes the order.
OrderOutcome payOrder(TDM& dm, const PaymentInput& in);

// "Excluir Pedido": cancels an order that has no payment. Asks nothing.
Outcome deleteOrder(TDM& dm, int idPedido);

// What the debt-confession term prints besides the union's name and CNPJ.
struct TermData {
    QString nome, ci, cpf, endereco, localidade;
    QString lugar;           // the union's municipality
    Money qtde;
    QString unidade;
    QString descricao;
    Money devido;            // the total less everything paid
    QDate vencimento;        // null when the order has none
    QDate hoje;
};

// The term of an order: the amount owed is its total less all its
// payments. `reprint` spells the unit as the reprint does ("Sacas", "Kg",
// "Unidades"), otherwise as the offers list does ("SACAS", "KG").
// nullopt for an order that is not the union's. Throws db::DbError.
std::optional<TermData> loadTerm(QSqlDatabase db, const Session& s, int idPedido, bool reprint,
                                 const QDate& hoje = QDate::currentDate());

}  // namespace qv::orders
