#pragma once
// The member's rural situation: properties with their crops per harvest,
// possessions and livestock, and the hectare totals. Every operation
// refuses a session without the members' area and works only on rows of
// the session's union; database failures throw db::DbError.

#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <optional>

#include "app/dialogs.h"
#include "app/session.h"
#include "app/writetoken.h"
#include "db/money.h"

namespace qv::members {

// Areas are exact hundredths of a hectare, held like amounts (DECIMAL(5,2)).
using Hectares = Money;
inline constexpr Hectares kHectaresMax = Money::columnMax(5);  // 999,99
inline constexpr int kQuantityMax = 65535;                     // SMALLINT UNSIGNED
inline const QString kAreaRange = QStringLiteral("A área deve estar entre 0 e 999,99 ha.");
inline const QString kQuantityRange = QStringLiteral("A quantidade deve estar entre 0 e 65535.");
inline const QString kPropertyFirst = QStringLiteral("Primeiro cadastre uma Propriedade!");
inline const QString kRowGone =
    QStringLiteral("Este registro não foi encontrado. Atualize a lista e tente novamente.");

// A typed area: "12", "12,5", "999,99"; empty is 0. nullopt for anything
// else, negatives and more than 999,99 included.
std::optional<Hectares> readHectares(QStringView typed);
// "12,50": two decimals always.
QString hectaresText(Hectares ha);
// A typed quantity, 0 to 65535; empty is 0.
std::optional<int> readQuantity(QStringView typed);

// "Própria", "Arrendada", "Comodato" and what each stores.
const QStringList& tenureNames();
const QStringList& tenureValues();  // "PRÓPRIA", "ARRENDADA", "COMODATO"
// The drop-downs, exactly as stored (four crop items end in a blank).
const QStringList& cropTypes();
const QStringList& possessionTypes();
const QStringList& livestockTypes();
// "Safra" (0), "Safrinha" (1); -1 none.
const QStringList& harvestNames();
QString harvestText(int safra);

struct Property {
    int id = 0;
    QString itr, incra, matricula;
    Hectares ha;
    QString tipo;  // "PRÓPRIA", "ARRENDADA", "COMODATO" (or what was typed in the list)
};
struct Crop {
    int id = 0;
    int idProp = 0;
    QString tipo;
    Hectares ha;
    int safra = -1;  // 0 "Safra", 1 "Safrinha", -1 none
};
struct Possession {
    int id = 0;
    QString tipo, descricao;
    int quantidade = 0;
};
struct Livestock {
    int id = 0;
    QString tipo;
    int quantidade = 0;
};

struct Holdings {
    bool ok = false;
    QString message;
    QList<Property> properties;
    QList<Possession> possessions;
    QList<Livestock> livestock;
};
// The member's properties, possessions and livestock; member 0 is empty.
Holdings loadHoldings(QSqlDatabase db, const Session& s, int idSocio);
// One list of them, read again after a change to it (empty when refused).
QList<Property> loadProperties(QSqlDatabase db, const Session& s, int idSocio);
QList<Possession> loadPossessions(QSqlDatabase db, const Session& s, int idSocio);
QList<Livestock> loadLivestock(QSqlDatabase db, const Session& s, int idSocio);
// The crops of one property; property 0 is empty.
QList<Crop> loadCrops(QSqlDatabase db, const Session& s, int idProp);

// Each nullopt when there is nothing to sum.
struct Totals {
    std::optional<Hectares> area;        // "Total (ha):" of the properties
    std::optional<Hectares> cultivated;  // "Total Geral Cultivado(ha):", every crop of every property
    std::optional<Hectares> safra;       // "Total cultivado Safra(ha):", the property under the cursor
    std::optional<Hectares> safrinha;    // "Total cultivado Safrinha(ha):", the same property
};
Totals loadTotals(QSqlDatabase db, const Session& s, int idSocio, int idProp);

struct HoldingOutcome {
    bool ok = false;
    QString message;  // refusal when not ok; empty when the operator said No
    int id = 0;
};

// Inclusions: the member (or the property of a crop) must be the union's.
HoldingOutcome includeProperty(QSqlDatabase db, const Session& s, int idSocio, const Property& p,
                               const WriteToken& token = WriteToken());
// `idProp` 0 (the member has no property): kPropertyFirst.
HoldingOutcome includeCrop(QSqlDatabase db, const Session& s, int idProp, const Crop& c,
                           const WriteToken& token = WriteToken());
HoldingOutcome includePossession(QSqlDatabase db, const Session& s, int idSocio, const Possession& p,
                                 const WriteToken& token = WriteToken());
HoldingOutcome includeLivestock(QSqlDatabase db, const Session& s, int idSocio, const Livestock& l,
                                const WriteToken& token = WriteToken());

// In-place edits of a list row: the whole row as the list shows it.
HoldingOutcome updateProperty(QSqlDatabase db, const Session& s, const Property& p,
                              const WriteToken& token = WriteToken());
HoldingOutcome updateCrop(QSqlDatabase db, const Session& s, const Crop& c, const WriteToken& token = WriteToken());
HoldingOutcome updatePossession(QSqlDatabase db, const Session& s, const Possession& p,
                                const WriteToken& token = WriteToken());
HoldingOutcome updateLivestock(QSqlDatabase db, const Session& s, const Livestock& l,
                               const WriteToken& token = WriteToken());

// Deletions, each after its question (title "Pergunta!"); a property goes
// with its crops, in one transaction.
QString deletePropertyQuestion(const QString& itr);
QString deleteCropQuestion(const QString& tipo);
QString deletePossessionQuestion(const QString& tipo);
QString deleteLivestockQuestion(const QString& tipo);
HoldingOutcome deleteProperty(QSqlDatabase db, const Session& s, Dialogs& dialogs, int id,
                              const WriteToken& token = WriteToken());
HoldingOutcome deleteCrop(QSqlDatabase db, const Session& s, Dialogs& dialogs, int id,
                          const WriteToken& token = WriteToken());
HoldingOutcome deletePossession(QSqlDatabase db, const Session& s, Dialogs& dialogs, int id,
                                const WriteToken& token = WriteToken());
HoldingOutcome deleteLivestock(QSqlDatabase db, const Session& s, Dialogs& dialogs, int id,
                               const WriteToken& token = WriteToken());

}  // namespace qv::members
