#pragma once
// Advances ("Adiantamentos") of money to a person, a member or a company,
// and their settlements ("Quitação"), in full or in parts. Both are
// receipts of the cash book, saved, printed, reprinted and deleted as
// receipts are: an advance an exit receipt of kind 'Z', a settlement an
// entry receipt of kind 'F', one item each. What a counterpart still owes
// is the sum of its live advances less the sum of its live settlements.

#include <QDate>
#include <QSqlDatabase>
#include <QString>
#include <QVector>

#include "cashbook/recibos.h"
#include "db/money.h"
#include "people/people.h"

namespace qv {
class TDM;
struct Session;
}  // namespace qv

namespace qv::adiantamentos {

inline const QString kNomeInvalido = recibos::kNomeInvalido;
inline const QString kRubricaAdiantamento =
    QStringLiteral("A rubrica de adiantamento escolhida esta em branco ou é inválida!");
inline const QString kRubricaQuitacao =
    QStringLiteral("A rubrica de quitação de adiantamento escolhida esta em branco ou é inválida!");
inline const QString kValorZero = QStringLiteral("O valor deve ser maior que Zero!");
inline const QString kExcluirNaAbaRecibos =
    QStringLiteral("Por favor, exclua o recibo correspondente na aba RECIBOS!");

// The item's value is a Produtos.valor: DECIMAL(9,2).
inline constexpr Money kValorMax = recibos::kValorItemMax;

// "Tipo do Pagamento" of both groups.
enum class Forma { Dinheiro, Cheque, Deposito };  // Deposito: "Depósito/Transferência/Pix"

struct Entrada {
    people::Kind kind = people::Kind::Pessoa;
    int idNome = 0;
    bool porApelido = false;  // the name list shows abbreviations: the printed name too
    QDate data;
    Money valor;
    Forma forma = Forma::Dinheiro;
    int idConta = 0;          // cheque's account (advance) or the deposit's
    QString cheque;           // advance by cheque: its number
    int rubrica = 0;          // exit chart (advance), entry chart (settlement)
    QString descricao;        // the account's name, as printed
    bool duasVias = false;    // this group's own "Duas Vias"
    QString numeroPainel;     // the number panel's text, for the "ERRO" entry
};

// "Recibo adiantamento": the checks in the screen's order, then the exit
// receipt of kind 'Z' saved as every receipt is (one transaction with the
// cheque, the number, the row, the item, the till for cash and the audit
// entry). The outcome carries the receipt to print after the commit.
recibos::Outcome registrar(TDM& dm, const Entrada& in);

// "Recibo Quitação" for the counterpart of the selected balance line
// (none selected: kNomeInvalido): the entry receipt of kind 'F'. A
// cheque needs no account; an amount above the balance is accepted. A
// counterpart deleted since its advance can still pay it back.
recibos::Outcome quitar(TDM& dm, const Entrada& in);

// A line of "Controle/Quitações de Adiantamentos".
struct Saldo {
    people::Kind kind = people::Kind::Pessoa;
    int idNome = 0;
    QString nome;
    Money total;  // "Total Devido"
};
// Every counterpart with a live advance of the union, by name, in one
// grouped read; a person and a member of the same id are two lines.
QVector<Saldo> saldos(QSqlDatabase db, const Session& s);

// A line of the detail window "Adiantamentos".
struct Lancamento {
    qint64 id = 0;      // Recibos.id
    QString nome;
    qint64 nRecibo = 0;
    QDate data;
    Money valor;
    QString tipo;       // "RECEBIDO" (an advance), "PAGO" (a settlement)
};
// The live advances and settlements of one counterpart, by date.
QVector<Lancamento> detalhe(QSqlDatabase db, const Session& s, people::Kind kind, int idNome);

}  // namespace qv::adiantamentos
