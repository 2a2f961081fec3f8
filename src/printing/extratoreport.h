#pragma once
// The printed account statement (rpRelRubrica) and its spreadsheet.

#include <QDate>
#include <QString>

#include "cashbook/extrato.h"
#include "printing/report.h"
#include "printing/spreadsheet.h"
#include "printing/unionheader.h"

namespace qv::printing {

// A4 portrait, margins 6 mm: the union header, the title with the day of
// printing, the account and the period; one block per line; the number of
// documents and the period's total; the page number.
report::Template rpRelRubrica();
// `conta` is the account as its picker shows it; `periodo` the text of
// extrato::periodo().
report::Data extratoData(const UnionHeader& h, const QString& conta, const QString& periodo,
                         const extrato::Extrato& e, const QDate& hoje);

// One row per line: texts as text, the quantity and the amount as numbers.
Sheet extratoSheet(const extrato::Extrato& e);

}  // namespace qv::printing
