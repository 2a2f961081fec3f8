#pragma once
// The union's payroll ("Pagamento de Salários"): who is paid and up to two
// fixed amounts each (Folha), and the salaries paid (Salarios), each for a
// competence month and year, charged to an exit account, in cash, by one
// cheque for the whole payment or by deposit. Cash moves the till. No
// receipt is issued and no audit entry written for a salary.

#include <QDate>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QVector>
#include <optional>

#include "cashbook/operation.h"
#include "db/money.h"

namespace qv {
class TDM;
struct Session;
}  // namespace qv

namespace qv::folha {

using cashbook::Outcome;

inline const QString kSemPessoa =
    QStringLiteral("Você deve selecionar uma pessoa ou a pessoa informada não esta cadastrada!");
inline const QString kSemSalario = QStringLiteral("Você deve informar ao menos algum Salário!");
inline const QString kJaNaFolha = QStringLiteral("Esta pessoa ja esta cadastrada na Folha de Pagamento!");
inline const QString kSemRubrica =
    QStringLiteral("A Rubrica escolhida para pagamento de salário em branco ou é inválida!");
inline const QString kContaChequeInvalida =
    QStringLiteral("A conta do cheque escolhida esta em branco ou é inválida!");
inline const QString kContaInvalida = QStringLiteral("A conta escolhida esta em branco ou é inválida!");
inline const QString kCompetenciaInvalida = QStringLiteral("A competência informada é inválida!");
inline const QString kSemData = QStringLiteral("A data de pagamento deve ser informada!");
inline const QString kFolhaGone =
    QStringLiteral("Esta pessoa não está mais na Folha de Pagamento. Atualize a tela e tente novamente.");
inline const QString kPagamentoGone =
    QStringLiteral("Este pagamento não existe mais. Atualize a tela e tente novamente.");

// Folha.salario1/salario2 are DECIMAL(8,2); Salarios.salario DECIMAL(9,2).
inline constexpr Money kSalarioMax = Money::columnMax(8);

// A payroll row: the amounts are empty when they were not given.
struct Row {
    int id = 0;
    int pessoa = 0;
    QString nome;
    std::optional<Money> salario1;
    std::optional<Money> salario2;
};
// The union's payroll, in the order payments go through it.
QVector<Row> load(QSqlDatabase db, const Session& s);

// A line of "Histórico de pagamentos de salário", newest payment first.
struct Payment {
    int id = 0;
    QString nome;
    Money salario;
    QString competencia;  // "3/2024"
    QDate data;
    QString descricao;    // the exit account's name
    QString tipo;         // "Dinheiro", "Depósito", "Cheque"
};
QVector<Payment> history(QSqlDatabase db, const Session& s);

// "Incluir na Folha": a live director or employee of the union, at least
// one amount above 0; an amount of 0 or less stays empty.
struct NewRow {
    int pessoa = 0;
    Money salario1;
    Money salario2;
};
Outcome incluir(TDM& dm, const NewRow& in);

// "Excluir Pessoa Selecionada": asks, then deletes the row for good.
// Salaries already paid stay.
Outcome excluirPessoa(TDM& dm, int idFolha);

// "Tipo do Pagamento".
enum class Forma { Dinheiro, Cheque, Deposito };
QChar letra(Forma f);  // 'D', 'C', 'T'

struct PayInput {
    QList<int> ids;        // the selected payroll rows
    QDate data;            // "Dta Pagamento:"
    Forma forma = Forma::Dinheiro;
    int rubrica = 0;       // RubricaS.id
    int mes = 0;           // competence
    int ano = 0;
    int idConta = 0;       // cheque's account, or the deposit's
    QString cheque;        // "Nº do Cheque Inicial", digits
    bool salario2 = false; // "Usar salário": "Salário 2"
};

// "Pagar salários selecionados": the checks first (nothing written on a
// refusal, no row selected included), then one transaction: the cheque,
// one Salarios row per selected payroll row in the payroll's order (a
// missing amount pays 0,00), and the till lowered by the sum for cash.
// `id` of the outcome is the number of salaries written.
Outcome pagar(TDM& dm, const PayInput& in);

// "Excluir Pagamento Selecionado": asks, then deletes the row and, for a
// cash payment, puts its amount back into the till from its date, in one
// transaction; the till moves only when this run deleted the row. A
// cheque written for the payment stays.
Outcome excluirPagamento(TDM& dm, int idSalario);

}  // namespace qv::folha
