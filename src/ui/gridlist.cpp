/*
 * Makes read-only tables with single whole-row selection, and keeps a database id on each row.
 * setGridRow stores the id in column 0's item under Qt::UserRole; gridId, gridRowOf and
 * gridCurrentId read it back. An id of 0 means "no row" throughout, so only rows with non-zero ids
 * can be found by id.
 */
#include "ui/gridlist.h"

#include <QHeaderView>
#include <QTableWidget>

namespace qv::ui {

QTableWidget* gridList(const QString& objectName, const QStringList& captions, QWidget* parent)
{
    auto* g = new QTableWidget(0, int(captions.size()), parent);
    g->setObjectName(objectName);
    g->setHorizontalHeaderLabels(captions);
    g->verticalHeader()->hide();
    // Rows a little taller than one text line: the font height plus 6 pixels.
    g->verticalHeader()->setDefaultSectionSize(g->fontMetrics().height() + 6);
    g->horizontalHeader()->setStretchLastSection(true);
    g->horizontalHeader()->setHighlightSections(false);
    g->setSelectionBehavior(QAbstractItemView::SelectRows);
    g->setSelectionMode(QAbstractItemView::SingleSelection);
    g->setEditTriggers(QAbstractItemView::NoEditTriggers);
    g->setAlternatingRowColors(true);
    g->setWordWrap(false);
    return g;
}

void setGridRow(QTableWidget* grid, int row, int id, const QStringList& cells)
{
    // Grows the table only as far as `row`. Writing row 5 into a 2-row table leaves rows 2 to 4
    // without items, and gridId gives 0 for them.
    if (row >= grid->rowCount())
        grid->setRowCount(row + 1);
    for (int c = 0; c < grid->columnCount(); ++c) {
        // Missing cells become empty text; cells beyond the column count are ignored.
        auto* item = new QTableWidgetItem(cells.value(c));
        if (c == 0)
            item->setData(Qt::UserRole, id);
        grid->setItem(row, c, item);
    }
}

int gridId(const QTableWidget* grid, int row)
{
    // Row -1 (no current row) and rows without an item in column 0 both give 0.
    const QTableWidgetItem* item = row >= 0 ? grid->item(row, 0) : nullptr;
    return item ? item->data(Qt::UserRole).toInt() : 0;
}

int gridRowOf(const QTableWidget* grid, int id)
{
    for (int r = 0; r < grid->rowCount(); ++r)
        if (gridId(grid, r) == id)
            return r;
    return -1;
}

int gridCurrentId(const QTableWidget* grid)
{
    // An empty table gives 0 before currentRow is consulted.
    return grid->rowCount() == 0 ? 0 : gridId(grid, grid->currentRow());
}

}  // namespace qv::ui
