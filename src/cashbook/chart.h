#pragma once
// The two charts of accounts ("Plano de Contas"): entry accounts
// (RubricaE) and exit accounts (RubricaS), each a tree of at most three
// levels under the principal account (id 1). The federation's accounts
// (codstr 9999) are shared by every union and only read here; each union
// adds its own accounts, under its own or under shared ones.

#include <QSqlDatabase>
#include <QString>
#include <QVector>

#include "cashbook/operation.h"
#include "cashbook/picklist.h"

namespace qv {
class TDM;
struct Session;
}  // namespace qv

namespace qv::chart {

using cashbook::Outcome;
using cashbook::Refused;

enum class Chart { Entrada, Saida };

inline constexpr int kPrincipal = 1;
inline const QString kShared = QStringLiteral("9999");
inline constexpr int kNameMax = 30;       // descricao
inline constexpr int kReferenceMax = 10;  // contabil

inline const QString kLevelLimit = QStringLiteral("O limite do Plano de Contas é 3 níveis!");
inline const QString kSiblingLimit = QStringLiteral("O limite de 999 contas neste nível foi atingido!");
inline const QString kPrincipalReference =
    QStringLiteral("Esta é a conta principal, você não pode alterar essa informação!");
inline const QString kSharedLocked =
    QStringLiteral("Esta rúbrica é padrão da federação e não pode ser alterada nem excluída!");
inline const QString kAccountGone =
    QStringLiteral("Esta rúbrica não existe mais. Atualize a tela e tente novamente.");
// Both charts show the entry chart's name: the text as the offices know it.
inline const QString kPrincipalName =
    QStringLiteral("Esta é a conta principal, você não pode alterar o nome CONTAS DE ENTRADA!");

QString tableName(Chart c);  // "RubricaE" / "RubricaS"

struct Account {
    int id = 0;
    int pai = 0;
    QString codstr;
    QString rubrica;    // "001.002.003"
    QString descricao;
    QString contabil;
    QString conta;      // "1.2.3 ALUGUEL"

    bool principal() const { return id == kPrincipal; }
    bool shared() const { return codstr == kShared; }
    // The principal and the federation's accounts: read-only for a union.
    bool locked() const { return principal() || shared(); }
};

// How lists show an account: the code's groups without their leading
// zeros, a blank and the name ("001.002.003" + "ALUGUEL" → "1.2.3 ALUGUEL").
QString accountText(const QString& rubrica, const QString& descricao);
// The name alone of an account shown that way ("1.2.3 ALUGUEL" →
// "ALUGUEL"): what receipts print.
QString accountName(const QString& shown);

// The union's chart: its own live accounts and the shared ones, by code,
// keeping only those whose every ancestor up to the principal is live too
// (an account under a deleted one is never offered, whatever older
// versions left behind). Empty for a session without the cash book.
QVector<Account> loadChart(QSqlDatabase db, const Session& s, Chart c);

// The account picker's entries: the chart above, shown as `conta`, the
// principal included (the screens that book an amount refuse it).
pick::Items pickItems(QSqlDatabase db, const Session& s, Chart c);

// The code of a new child under `parentCode` (the parent's id decides
// whether it is the principal) given the highest code among its live
// children (empty when it has none). `refusal` is set instead when the
// parent is at the third level or its children already reach 999.
struct NewCode {
    QString code;
    QString refusal;
};
NewCode childCode(int parentId, const QString& parentCode, const QString& highestChild);

// "+": adds an account of the union under `parentId` with the next code
// and an empty name. The parent row is locked while the code is taken, so
// two workstations never write the same code. `id` is the new account.
Outcome addAccount(TDM& dm, Chart c, int parentId);

enum class Field { Nome, Referencia };
// Saves one of the two fields edited in place. The principal and the
// shared accounts are refused; so are texts longer than the column.
Outcome editAccount(TDM& dm, Chart c, int id, Field field, const QString& value);

// "Excluir": asks, then marks the account and all its descendants deleted.
// The principal does nothing; a shared account is refused.
Outcome deleteAccount(TDM& dm, Chart c, int id);

}  // namespace qv::chart
