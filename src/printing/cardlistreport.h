#pragma once
// "Lista Cartões": the union's members with whether each has a card and,
// when asked, a signed consent term. One row a member under a header row
// that every page repeats, and "Total:" with the number of rows.

#include <QList>

#include "cards/cardlists.h"
#include "printing/report.h"
#include "printing/unionheader.h"

namespace qv::printing {

// The columns printed besides "Matricula", "CPF" and "Nome".
struct CardListColumns {
    bool termo = false;   // "Mostrar se possui Termo de Consentimento"
    bool cartao = false;  // only for "Listar todos sócios"
};
CardListColumns cardListColumns(cards::CardListKind kind, bool mostrarTermo);

// A4 with 10 mm margins; the named columns share the width left by the
// optional ones.
report::Template rpListaCartoes(const CardListColumns& columns);
report::Data cardListData(const UnionHeader& h, const QList<cards::CardListRow>& rows);

}  // namespace qv::printing
