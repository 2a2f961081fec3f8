#pragma once
// Entry and exit receipts of the cash book: the item list composed in
// memory, the save (one transaction: cheque, number, header, items, extra
// data, till, audit entry), the reprint and the deletion. Advances and
// order payments are receipts of the same tables and go through the same
// save and deletion.

#include <QChar>
#include <QDate>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <functional>
#include <optional>

#include "app/session.h"
#include "db/money.h"
#include "printing/receiptnumbers.h"
#include "people/people.h"
#include "printing/receipts.h"

namespace qv {
class TDM;
struct Session;
}

namespace qv::recibos {

using printing::ReceiptSide;

// Messages, in the order the checks run.
inline const QString kRubricaPrincipal = QStringLiteral(
    "A rúbrica selecionada é a rúbrica principal. Por favor, selecione ou cadastre uma rúbrica para este "
    "lançamento!");
inline const QString kRubricaInvalida = QStringLiteral("A Rubrica escolhida esta em branco ou é inválida!");
inline const QString kValorZero = QStringLiteral("O valor unitário não pode ser 0 (zero)!");
inline const QString kTotalCalculado =
    QStringLiteral("Esse valor é calculado automaticamente. Por favor, inclua as rúbricas.");
inline const QString kNomeInvalido = QStringLiteral("O nome escolhido esta em branco ou é inválido!");
inline const QString kSemItens = QStringLiteral("Você deve cadastrar as rúbricas primeiro!");
inline const QString kContaInvalida = QStringLiteral("A conta escolhida esta em branco ou é inválida!");
inline const QString kContaChequeInvalida =
    QStringLiteral("A conta do cheque escolhida esta em branco ou é inválida!");
inline const QString kChequeSemNumero = QStringLiteral("O numero do cheque deve ser informado!");
inline const QString kErroSalvar = QStringLiteral("Ocorreu um erro ao salvar o Recibo.");
inline const QString kReciboInexistente =
    QStringLiteral("Este recibo não existe mais. Atualize a tela e tente novamente.");
inline const QString kFormaInvalida = QStringLiteral("A forma de pagamento escolhida é inválida!");

// The principal (root) account of both charts: never an item's account.
inline constexpr int kRubricaRaiz = 1;
// Produtos.valor is DECIMAL(9,2), Recibos.valor DECIMAL(10,2).
inline constexpr Money kValorItemMax = Money::columnMax(9);
inline constexpr Money kValorReciboMax = Money::columnMax(10);
// Adicional.dRecibo and Adicional.dContabil hold 50 characters.
inline constexpr int kAdicionalMax = 50;
// A cheque number is a number (Cheques.numero BIGINT): at most 18 digits.
inline constexpr int kChequeDigitsMax = 18;

// Kind of counterpart (Recibos.nome): a person, a member or a company.
using Contraparte = people::Kind;

// Forms of payment (Recibos.pagamento). The exit screen offers D, P, C, T
// and A; the entry screen D, P, C, T and B.
enum class Forma : char {
    Dinheiro = 'D',
    Pix = 'P',
    Cheque = 'C',
    Transferencia = 'T',
    Boleto = 'B',
    Acumula = 'A',
};
bool formaPermitida(ReceiptSide lado, Forma f);
// Whether the form reads the bank-account list, and the cheque number.
bool formaUsaConta(ReceiptSide lado, Forma f);
bool formaUsaCheque(ReceiptSide lado, Forma f);

struct Item {
    int quantidade = 1;
    Money valor;            // unit value
    int idRubrica = 0;
    QString descricao;      // the account's name as the chart holds it
    QString adicional;      // "Informação Adicional", printed after the name
    int idEmpresa = 0;      // "Vincular Empresa:", 0 for none
    QString dContabil;      // "Obs. Contábil:"
    Money total() const { return valor * quantidade; }
    // Whether an Adicional row is written for the item.
    bool temAdicional() const;
};

// The items of the receipt being written, with their total in exact cents.
class ItemList {
public:
    // Checks the item as "Incluir" does and appends it; the refusal's
    // message otherwise (nothing added).
    std::optional<QString> incluir(const Item& item);
    // Removes the item at `index`; nothing happens for an index out of the list.
    void excluir(int index);
    void limpar();
    // Sets the selected item's accounting remark.
    void setContabil(int index, const QString& text);
    void setAdicional(int index, const QString& text);
    const QList<Item>& itens() const { return itens_; }
    Money total() const { return total_; }
    bool isEmpty() const { return itens_.isEmpty(); }
    int size() const { return int(itens_.size()); }

private:
    QList<Item> itens_;
    Money total_;
};

// Checks of one item, as "Incluir" makes them (also run again by the save).
// An order receipt's item names an offer, whose id 1 is no chart's root.
std::optional<QString> checkItem(const Item& item, bool offer = false);
// A cheque number written by a payment: given, digits only, and fitting.
std::optional<QString> checkCheque(const QString& numero);

// What "Imprimir Recibo" hands to the save.
struct ReceiptInput {
    ReceiptSide lado = ReceiptSide::Saida;
    QChar tipo;                 // 'S'/'E' by default; 'Z', 'F' or 'C' for advances and orders
    QDate data;
    Contraparte contraparte = Contraparte::Pessoa;
    int idNome = 0;
    bool porApelido = false;    // the pick list shows abbreviations: the printed name too
    Forma forma = Forma::Dinheiro;
    int idConta = 0;            // Contas.id for the forms that use it
    QString cheque;             // exit cheque number, digits only
    QList<Item> itens;
    bool duasVias = false;
    QString numeroPainel;       // the number panel's text, for the "ERRO" audit entry
    // The area whose restriction gates the save: order payments belong
    // to the agreements, not to the cash book.
    Area area = Area::CashBook;
    // The caller's own checks and writes made first in the transaction,
    // before the receipt's (an order locks its offer and writes itself).
    // Throw cashbook::Refused to refuse with a message.
    std::function<void(QSqlDatabase db)> antes;
    // The caller's own writes (an order's payment row, ...), made in the
    // same transaction after the items and before the audit entry. Throw
    // cashbook::Refused to refuse with a message; anything else fails the save.
    std::function<void(QSqlDatabase db, qint64 idRecibo, int numero)> dentro;
};

struct Saved {
    qint64 id = 0;              // Recibos.id
    int numero = 0;             // nRecibo
    QString contraparte;        // "NAME - CPF:..." as printed
};

struct Outcome {
    bool ok = false;
    bool cancelled = false;     // the user gave the link up or cancelled a question
    QString message;            // the refusal or the failure, when not ok
    QString aviso;              // after a deletion: what the clerk must correct by hand
    Saved saved;
    printing::CashReceipt recibo;  // ready to print, when ok
};

// The next number the receipt would take ("000000" panels): a read only.
printing::ReceiptCounters counters(TDM& dm);

// Saves the receipt: checks in the screen's order, then one transaction
// applied once (write token) with the cheque, the number, the header, the
// items, their Adicional rows, the till for cash and the audit entry.
// A failure rolls everything back, then writes the "ERRO" entry alone and
// returns kErroSalvar. The outcome carries the receipt to print; printing
// is the caller's, after the commit.
Outcome salvar(TDM& dm, const ReceiptInput& in);

// The printable receipt of a stored one (items read from the tables), for
// a reprint: one copy, the screen's template, the receipt's own kind on
// the entry side, 'S' on the exit side. Writes the "Reimprimiu" audit
// entry. nullopt with `message` set when refused or gone.
std::optional<printing::CashReceipt> reimprimir(TDM& dm, ReceiptSide lado, qint64 idRecibo, QString* message);

// Deletes a live receipt of the screen's kinds: asks the reason ("Motivo";
// cancel stops, empty accepted), then one transaction: status, the
// deletion record, the till reversal for cash from the receipt's date, an
// order payment's PagPedidos row and its order reopened, the audit entry.
// A receipt a split settled gives back the split's cash part when it was
// settled alone; otherwise `aviso` names the cash to correct by hand.
// A receipt no longer live changes nothing.
Outcome excluir(TDM& dm, ReceiptSide lado, qint64 idRecibo);

// The texts of the two detail boxes of a receipt.
QString formaTexto(QChar pagamento);
// One line per item: quantity, account, extra text and the unit value.
QStringList detalheItens(QSqlDatabase db, const QString& codStr, qint64 idRecibo);

// The kinds each screen lists (and may reprint or delete).
QString tiposDoLado(ReceiptSide lado);  // "SZ" / "ECF"

}  // namespace qv::recibos
