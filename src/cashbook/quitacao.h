#pragma once
// Settlement of the pending ("Acumula") exit receipts and bills: several
// documents paid together in cash, by one cheque, by one deposit or split
// among the three, all marked with the same form and reference; and the
// deletion of a pending document, which moved no money.

#include <QDate>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <optional>

#include "cashbook/operation.h"
#include "db/money.h"

namespace qv {
class TDM;
struct Session;
}  // namespace qv

namespace qv::quitacao {

using cashbook::Outcome;

inline const QString kSemSelecao = QStringLiteral("Selecione ao menos um documento para quitar!");
inline const QString kSemData = QStringLiteral("A data de pagamento deve ser informada!");
inline const QString kValorZero = QStringLiteral("O valor para pagamento não pode ser zero!");
inline const QString kRestante = QStringLiteral("Ainda possui valor a ser dividido!");

// Which pending list: exit receipts (Recibos) or bills (Notas).
enum class Lista { Recibos, Notas };

// "Tipo do Pagamento" of a settlement and the letter it stores.
enum class Forma { Dinheiro, Cheque, Deposito, Dividir };
QChar letra(Forma f);  // 'D', 'C', 'M', 'V'

// "Dividir Pagamento": the three parts.
struct Divisao {
    Money dinheiro;
    Money cheque;
    Money deposito;
    int idContaDeposito = 0;
};
// "Total a Dividir:": what is left of the amount once the parts are taken.
inline Money restante(Money valor, const Divisao& d)
{
    return valor - d.dinheiro - d.cheque - d.deposito;
}

struct Entrada {
    Lista lista = Lista::Recibos;
    QList<qint64> ids;  // the selected documents
    QDate data;         // payment date: the till's date only
    Money valor;        // "Valor Total:"
    Forma forma = Forma::Dinheiro;
    int idConta = 0;    // the cheque's account (cheque, cheque part) or the deposit's
    QString cheque;     // cheque number, digits
    Divisao divisao;
};

struct Resultado {
    Outcome outcome;
    // The refusal came from the documents themselves (settled or deleted
    // meanwhile): the list must be read again.
    bool releia = false;
};

// "Quitar Recibo(s)" / "Quitar Nota(s)": the checks in the screen's order
// (nothing written on a refusal), then one transaction: each document read
// again under lock, the cheque, deposit or split row, every document
// marked with its audit entry, and the till for the cash paid. `id` of the
// outcome is the payment reference stored in idPagamento.
Resultado quitar(TDM& dm, const Entrada& in);

// "Excluir recibo selecionado" / "Excluir nota selecionada": asks, then
// marks the pending document deleted. No deletion record, audit entry or
// till change: a pending document moved no money.
Outcome excluirPendente(TDM& dm, Lista lista, qint64 id);

// Inside the deletion of a settled document paid by the split `idDivide`:
// when the split paid this document alone, its cash part goes back into
// the till from `data` and nullopt is returned; when it paid several, the
// till is left alone and the cash part is returned, for the clerk to
// correct by hand. Zero cash moves nothing.
std::optional<Money> devolveDinheiroDividido(QSqlDatabase db, const QString& codStr, qint64 idDivide, QDate data);
// What the deletion then tells the clerk.
QString avisoDinheiroDividido(Money dinheiro);

}  // namespace qv::quitacao
