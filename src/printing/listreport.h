#pragma once
// The printed general member list (rpLista) and its spreadsheet. Each
// member is one framed block of label/value slots, two to a row: "Nome:"
// first, then every other ticked item in checklist order, so the block is
// only as tall as the items asked for.

#include <QDate>
#include <QList>
#include <QString>

#include "members/generallist.h"
#include "printing/report.h"
#include "printing/spreadsheet.h"
#include "printing/unionheader.h"

namespace qv::printing {

// One filled slot of a member's block.
struct ListSlot {
    int slot = 0;      // 1..14: odd on the left, even on the right
    QString label;     // "Nome:", "Matrícula:", ...
    members::ListField field = members::ListField::Nome;
};
QList<ListSlot> listBlockSlots(const members::ListOptions& o);
// ⌈n/2⌉ × 5 mm for n ticked items ("Nome" included).
double listBlockHeightMm(int items);
// The band around it: the block, and 1 mm more once it has two rows.
double listBandHeightMm(int items);

// The three show options of the page.
struct ListShow {
    bool total = true;  // "Número total de Sócios:" at the end
    bool date = true;   // "Data: " with the print date
    bool pages = true;  // the page footer "Página: "
};

// A4, margins 0.6 cm: the union header with the list's title and the
// date, one block per listed line, the total, the page number.
report::Template rpLista(const members::ListOptions& o, const ListShow& show);
report::Data listData(const UnionHeader& h, const members::ListOptions& o, const QList<members::ListRow>& rows,
                      const QDate& hoje);

// The ticked columns in column order ("Assinatura" has none), headed by
// their names (`Nome`, `Matricula`, ...), one row per listed line.
Sheet listSheet(const members::ListOptions& o, const QList<members::ListRow>& rows);

}  // namespace qv::printing
