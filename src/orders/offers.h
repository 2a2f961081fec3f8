#pragma once
// Products the union passes on to its members under agreements
// ("Convênios"): registering an offer, the list of active offers with how
// much of each is already ordered, and deleting one.
//
// Quantities carry two decimals like amounts, and are kept exact in the
// same hundredths (a Money value); they are shown with toPlain().

#include <QDate>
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

namespace qv::orders {

using cashbook::Outcome;
using cashbook::Refused;

inline const QString kNeedDescricao = QStringLiteral("Você deve informar uma descrição!");
inline const QString kOfferPastDue = QStringLiteral("A data de vencimento tem que ser superior ao dia de hoje!");
inline const QString kBadEspecie = QStringLiteral("A espécie escolhida esta em branco ou é inválida!");
inline const QString kNeedMedida = QStringLiteral("Você deve escolher uma medida!");
inline const QString kOfferHasOrders = QStringLiteral(
    "Existe(m) sócio(s) que realizaram pedidos deste ítem. Esse pedido não pode ser excluído. Primeiro exclua ou "
    "regularize o pedido do(s) sócio(s).");
inline const QString kOfferGone = QStringLiteral("Este convênio não existe mais. Atualize a tela e tente novamente.");
inline const QString kStockUnknown = QStringLiteral("Estoque não informado");
inline const QString kSemVencimentoText = QStringLiteral("SEM VENCIMENTO");

// The due date that stands for "no due date".
inline const QDate kSemVencimento{2100, 12, 30};

// PedidosS.Valor DECIMAL(9,2), PedidosS.Qtde DECIMAL(7,2); Descricao 150
// and rContabil 10 characters.
inline constexpr Money kValorMax = Money::columnMax(9);
inline constexpr Money kQtdeMax = Money::columnMax(7);
inline constexpr int kDescricaoMax = 150;
inline constexpr int kRubricaMax = 10;

// "Medida:" and "Tipo" as stored.
enum class Medida { Sacas = 0, Kilos = 1, Unidades = 2 };
// What "Medida:" writes beside the stock: "Sacas", "Kg", "Unidades".
QString medidaCurta(int medida);

struct OfferInput {
    QString descricao;       // upper case
    Money valor;             // unit price
    Money qtde;              // stock, hundredths; 0 when not given
    QDate vencimento;        // kSemVencimento for none
    int especie = 0;         // Especies.Id, 0 for none
    int medida = -1;         // Medida, -1 when none is chosen
    int safra = 0;           // 0 "Safra", 1 "Safrinha"
    QString rContabil;
};

// "Cadastrar": the four checks in order, then the offer (`id` of the outcome).
Outcome registerOffer(TDM& dm, const OfferInput& in, const QDate& today = QDate::currentDate());

// One row of "Convênios ativos" (and of the order screen's product grid).
struct Offer {
    int id = 0;
    QString descricao;
    QString vencimento;      // "dd/mm/yyyy" or "SEM VENCIMENTO"
    QString especie;
    QString tipo;            // "SAFRA" / "SAFRINHA"
    Money valor;
    Money qtde;
    QString medida;          // "SACAS" / "KG" / "Unidades"
    QString rContabil;
    // The due date itself; null for an offer without one.
    QDate dueDate() const;
};

// The union's active offers due today or later, by description. Throws db::DbError.
QVector<Offer> loadOffers(QSqlDatabase db, const QString& codStr);

// Columns of the offers list, in their order on screen.
enum class OfferColumn { Descricao, Vencimento, Especie, Tipo, Valor, Qtde, Medida };
inline constexpr int kOfferColumns = 7;
// Sorts in memory by the column, numbers as numbers and every other
// column (the due date too) as its text; ties keep their order.
void sortOffers(QVector<Offer>& offers, OfferColumn column, bool descending);

// A click on a column title: the first click on a title sorts ascending,
// each further click on the same title turns the order round.
struct ColumnSort {
    int column = -1;         // -1: the list's own order
    bool descending = false;
    void click(int c)
    {
        descending = c == column ? !descending : false;
        column = c;
    }
};

// "Informações do Convênio Selecionado".
struct Availability {
    Money usada;             // quantity of the orders not cancelled
    int socios = 0;          // those orders, a member with two counts twice
    Money disponivel;        // stock - used; negative past an unknown stock
    // "Quantidade disponível:": the quantity, or "Estoque não informado".
    QString disponivelText() const;
};
// nullopt for an offer that is not the union's. Throws db::DbError.
std::optional<Availability> availability(QSqlDatabase db, const QString& codStr, int idOferta);

// "Excluir Convênio": refused while an order of the offer is open; closed
// and cancelled orders do not block it. Asks nothing.
Outcome deleteOffer(TDM& dm, int idOferta);

struct Especie {
    int id = 0;
    QString nome;
};
// Every species, by name. Throws db::DbError.
QVector<Especie> loadSpecies(QSqlDatabase db);

}  // namespace qv::orders
