#pragma once
// The printed documents about one member of the documents tab: the paper
// membership card ("Imprimir Carteirinha", two 9.0 x 5.5 cm panels) and
// the member sheet ("Imprimir Ficha") with the sections the clerk ticks.
// Both read only the member of the session's union; report::renderPdf
// draws them. Dates and months print in Portuguese whatever the machine's
// language.

#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <optional>

#include "app/session.h"
#include "printing/report.h"
#include "printing/unionheader.h"

namespace qv::printing {

inline constexpr int kCardDependents = 9;
inline const QString kCarteirinhaTitle = QStringLiteral("Carteirinha");
inline const QString kFichaTitle = QStringLiteral("Ficha do Sócio");

// The civil-state text of the stored code: "Casado(a)" ... "Outros" for 0
// to 6, "Não Informado" for 9, nothing otherwise.
QString civilText(const QVariant& code);

// The card's values: Memo10 to Memo17, D1 to D9 and the photo.
const report::Template& rpCarteirinha();
// nullopt when the member is not of the session's union (or the session
// has no access to the members' area).
std::optional<report::Data> membershipCardData(QSqlDatabase db, const Session& s, int idSocio);

// "Opções de impressão da Ficha do Sócio" ("Dados Principais" is always
// printed) and "Rodapé com Assinaturas".
struct SheetOptions {
    bool adicionais = false;  // "Dados Adicionais": also the spouse
    bool posses = false;
    bool criacoes = false;
    bool propriedades = false;
    bool culturas = false;
    bool dependentes = false;
    bool financeiro = false;
    bool rodape = true;
};

// A year's paid months as the sheet writes them: "01, 02, 11".
QString paidMonthsText(const QList<int>& months);

const report::Template& rpFicha();
// Sections not ticked, or without rows, are left out with their heading.
std::optional<report::Data> memberSheetData(QSqlDatabase db, const Session& s, int idSocio, const SheetOptions& o,
                                            const UnionHeader& h);

}  // namespace qv::printing
