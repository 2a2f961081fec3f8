#pragma once
// The printed cash flow (rpFluxo): the page header with the union's logo,
// name and period; one group per box ("Caixa", "Extra Caixa") with its
// lines, entries in dark green and exits in dark red, and its subtotal;
// the balances before and after, the totals and the signatures, with the
// fiscal council's names when they are asked for.

#include <QString>
#include <optional>

#include "admin/board.h"
#include "cashbook/fluxo.h"
#include "printing/report.h"
#include "printing/unionheader.h"

namespace qv::printing {

// A4 portrait, margins 5 mm at the sides and 10 mm at top and bottom.
const report::Template& rpFluxo();

// `conselho`: the union's board when "Assinatura do Conselho fiscal" is
// ticked (each non-empty fiscal name then gets its signature line).
report::Data fluxoData(const UnionHeader& h, const fluxo::Periodo& p, const fluxo::Resultado& r,
                       const std::optional<admin::Board>& conselho);

// The title the preview and the saved file take.
QString fluxoTitulo(const fluxo::Periodo& p);

}  // namespace qv::printing
