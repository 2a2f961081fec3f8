#pragma once
// Monthly dues: the member's ledger, the payment under one receipt number,
// the edit of a receipt and its deletion. Every write is one transaction;
// the questions of an operation are asked before anything is written.

#include <QDate>
#include <QSqlDatabase>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QVector>
#include <array>
#include <optional>

#include "db/money.h"

namespace qv {
class TDM;
struct Session;
}

namespace qv::dues {

// One list of month names serves the check boxes, messages and receipts.
const QStringList& monthNames();

inline const QString kSelectMember = QStringLiteral("Selecione um sócio primeiro!");
inline const QString kTotalZero = QStringLiteral("O valor total do recibo não pode ser 0 (zero)!");
inline const QString kNeedAccount = QStringLiteral(
    "Você deve especificar uma Conta quando a opção é Transferência/Depósito! (As contas são cadastradas no menu "
    "FLUXO DE CAIXA)");
inline const QString kIntervalPaid = QStringLiteral("Existem meses pagos nesse intervalo!");
inline const QString kWriteFailed = QStringLiteral(
    "Falha ao gravar informações. Verifique sua internet e tente novamente, se o problema persistir entre em "
    "contato com a LAVRANA");
inline const QString kYearHasPayments = QStringLiteral(
    "Ja existem pagamentos realizados no ano selecionado! Não é possivel utilizar o marcador de todos os meses.");
inline const QString kSocialZero = QStringLiteral(
    "O valor da social especificado nas configurações esta como 0 (zero). Especifique o valor mensal da social "
    "para o sistema preencher automaticamente.");
inline const QString kIntervalBackwards =
    QStringLiteral("O mês final do intervalo não pode ser anterior ao mês inicial!");
inline const QString kNoMonthChosen = QStringLiteral("Selecione pelo menos um mês para o pagamento!");
inline const QString kNotEditableByMonth = QStringLiteral(
    "Este recibo foi lançado por intervalo ou abrange mais de um ano e não pode ser editado mês a mês.");
inline const QString kReceiptGone = QStringLiteral("Este recibo não existe mais. Atualize a tela e tente novamente.");
inline const QString kReasonEmpty = QStringLiteral("Informe o motivo da exclusão!");
// HistoricoDelete.motivo holds 100 characters.
inline constexpr int kReasonMax = 100;
// A payment saved whose receipt could not be read back for printing.
QString receiptUnread(int recibo);
QString reasonTooLong();  // "O motivo da exclusão pode ter no máximo 100 caracteres."
QString monthAlreadyPaid(int mes);  // "O mês de Março já foi pago no ano informado!"

// "select * from FINANCEIRO where deletado=0 and idSocio=? order by ano, mes"
struct PaidMonth {
    qint64 id = 0;
    int ano = 0;
    int mes = 0;
    Money valor;
    int agrupador = 0;
};
struct Ledger {
    // Years with at least one live month, in increasing order.
    QMap<int, std::array<std::optional<PaidMonth>, 12>> years;
};
// Empty for a member of another union and for a session without the dues area.
Ledger loadLedger(TDM& dm, int idSocio);

// The monthly value after the member's discount (percent, e.g. "20.00").
Money monthlyValue(Money social, const QString& perdesc);

// What FINANCEIRO.valor and FINANCEIRO.Total (DECIMAL(12,2)) hold; a cash
// payment is also bounded by the till's column (caixa::kBalanceMax).
inline constexpr Money kAmountMax = Money::columnMax(12);

// Checks made as the months are ticked (they read the database, not the
// grid); a session without the dues area is refused. `editing` is the
// receipt open on the form, whose own months are not "already paid": its
// months may be ticked again.
std::optional<QString> checkMonth(TDM& dm, int idSocio, int ano, int mes, int editing = 0);
std::optional<QString> checkWholeYear(TDM& dm, int idSocio, int ano, int editing = 0);

// What the form holds when "Cadastrar Pagamento" is pressed.
struct PaymentInput {
    int idSocio = 0;
    bool interval = false;  // Config.PagManual: paid by interval, total typed
    int ano = 0;
    QVector<int> months;    // ticked months 1..12 (month-by-month mode)
    int anoIni = 0, mesIni = 1, anoFim = 0, mesFim = 12;  // interval mode
    Money monthly;
    Money total;
    QDate date;
    int tipoPag = 0;   // 0 "Dinheiro", 1 "Transferência/Depósito"
    int conta = 0;     // Contas.id with tipoPag 1
    int copies = 1;    // 1..3; 0 for "Não imprimir"
    bool atualizaSaldoCaixa = true;
    int editing = 0;   // receipt number being edited, 0 for a new payment
};

// The months a payment writes: one (year, month) per row in order, the
// value of each row in cents (an interval total split exactly, the last
// month taking the remainder) and the receipt's two references.
struct MonthPlan {
    QVector<QPair<int, int>> months;  // (ano, mes)
    QVector<Money> values;
    QString longRef;   // "Janeiro Fevereiro de 2024" / "De 11/2024 até 2/2025"
    QString shortRef;  // "De 01 ate 03/2024" / "05/2024"
    QString refusal;   // set when there is nothing to plan
};
MonthPlan planMonths(const PaymentInput& in);

// What the printed receipt needs, gathered after the commit.
struct ReceiptData {
    int recibo = 0;
    QString nome, cpf, matricula, endereco, localidade;
    Money total;
    QDate date;
    QString longRef;   // "Janeiro Fevereiro de 2024" / "De 11/2024 até 2/2025"
    QString shortRef;  // "De 01 ate 03/2024" / "05/2024"
    int idSocio = 0;
    qint64 lastRowId = 0;  // the member's last dues row in year and month order
    int copies = 0;        // 0: not printed
    Money mensal;          // the member's monthly value now (the page form's Pix charge)
    QString perdesc;       // his discount, as stored
};

struct Outcome {
    bool ok = false;
    bool cancelled = false;  // the user answered No; nothing to show
    QString message;         // refusal, when not ok and not cancelled
    ReceiptData receipt;
};

// Registers a new payment or saves the receipt being edited.
Outcome registerPayment(TDM& dm, const PaymentInput& in);

// Opening a receipt for editing from a paid month.
struct OpenedReceipt {
    int recibo = 0;
    int ano = 0;
    QVector<int> months;
    Money monthly;
    QDate date;
    int tipoPag = 0;
    int conta = 0;
};
// nullopt with `message` set when the receipt cannot be edited by months.
std::optional<OpenedReceipt> openReceipt(TDM& dm, int idSocio, int ano, int mes, QString* message);

// Deletes the receipt of a paid month (the whole receipt), asking for the
// reason and, for a receipt of several months, for confirmation.
Outcome deleteMonth(TDM& dm, int idSocio, int ano, int mes);

// The per-member rule lives with the member record (members/standing.h).

}  // namespace qv::dues
