#pragma once
// The cash-flow report ("Fluxo de Caixa") of one day or one month: every
// movement of money of the period from every source (receipts of every
// kind, bills, bank movements, dues, salaries) as lines of the work table
// Fluxo, split into the till ("Caixa") and the bank ("Extra Caixa"), with
// the totals and the till balance of the period stored in vCaixa.
//
// The rebuild is set based: one read per source with everything a line
// names joined in, the lines worked out here in the report's order, and
// Fluxo written with a few multi-row inserts, so a busy year costs about
// as many round trips as a quiet day. Rebuild, balance and the lines the
// report shows are one transaction under the union's Config row lock.

#include <QDate>
#include <QSqlDatabase>
#include <QString>
#include <QVector>
#include <optional>

#include "db/money.h"

namespace qv {
class TDM;
struct Session;
}  // namespace qv

namespace qv::fluxo {

inline const QString kMesInvalido =
    QStringLiteral("Você escolheu relatório mensal... por favor informe um mês válido!");
inline const QString kAnoInvalido = QStringLiteral("Informe um ano válido referente ao mês do relatorio mensal!");
inline const QString kDiaInvalido = QStringLiteral("Informe o dia do Fluxo de Caixa!");
inline const QString kSemLancamentosMes = QStringLiteral("Não há lançamentos neste mês!");
inline const QString kSemLancamentosDia = QStringLiteral("Não há lançamentos neste dia!");

inline const QString kCaixa = QStringLiteral("Caixa");
inline const QString kExtraCaixa = QStringLiteral("Extra Caixa");

// The first year a monthly report may ask for.
inline constexpr int kPrimeiroAno = 2017;

struct Periodo {
    bool mensal = false;
    QDate dia;     // daily report
    QDate ate;     // not monthly: the last day, when the period runs past `dia`
    int mes = 0;   // monthly report, 1 to 12
    int ano = 0;
};

// The period's checks in the screen's order; nullopt when it can be run.
std::optional<QString> checkPeriodo(const Periodo& p);
// First and last day of a period that passed its checks.
QDate primeiroDia(const Periodo& p);
QDate ultimoDia(const Periodo& p);

enum class ES { Entrada = 0, Saida = 1 };

struct Linha {
    bool extra = false;  // "Extra Caixa" (bank) rather than "Caixa" (till)
    ES es = ES::Entrada;
    QDate data;
    int id = 0;          // line-group number
    QString rubrica;
    QString chequeDoc;
    QString nome;
    Money valor;
    bool operator==(const Linha&) const = default;
};

struct Totais {
    Money caixaEntradas;
    Money caixaSaidas;
    Money extraEntradas;
    Money extraSaidas;
};

// Sums the lines into the four totals, then makes entries equal to exits
// where the two differ by less than 0,05, for the till and the bank apart.
Totais totais(const QVector<Linha>& linhas);

struct Resultado {
    bool ok = false;
    QString message;           // the refusal, or the "no lines" message with ok still true
    QVector<Linha> linhas;     // in the report's order: Caixa, Data, ID, ES, Nome
    Totais totais;
    Money dinheiroDividido;    // cash parts of split settlements: they leave the till
    Money saldoAnterior;       // balance before the period (0 when it has no row)
    Money saldoAtual;          // balance after the period
    QDate diaGravado;          // the vCaixa row written; invalid when none was
};

// Rebuilds the union's Fluxo lines for the period and stores its balance,
// as one transaction (run again whole on a deadlock). Refused for a
// session without the cash book and for a period that fails its checks.
// Throws db::DbError for a database failure; nothing is then changed.
Resultado gerar(QSqlDatabase db, const Session& s, const Periodo& p, const QDate& today = QDate::currentDate());

// The same through the lost-link handler, with the user's message for a
// failure. A run that the user gave up ends neither ok nor with a message.
Resultado gerar(TDM& dm, const Periodo& p);

// The form the report writes subtotals in: "R$ " + the amount with a
// decimal comma and two decimals, no thousands points ("R$ 1234,50").
QString subtotal(Money m);

}  // namespace qv::fluxo
