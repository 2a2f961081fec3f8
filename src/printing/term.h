#pragma once
// The debt-confession term ("TERMO DE CONFISSÃO DE DÍVIDA") a member signs
// for an order: an A4 page with margins of 10 mm under the union header.

#include "orders/orders.h"
#include "printing/report.h"
#include "printing/unionheader.h"

namespace qv::printing {

const report::Template& rpTermo();

// The member's declaration as printed, its leading blanks included.
QString termDeclaration(const UnionHeader& h, const orders::TermData& t);
report::Data termData(const UnionHeader& h, const orders::TermData& t);

}  // namespace qv::printing
