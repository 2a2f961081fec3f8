#pragma once
// The lists of the member record's sub-tabs: whole rows selected, one at a
// time, each row carrying its database id.

#include <QStringList>

class QTableWidget;
class QWidget;

namespace qv::ui {

// A list with these column captions; read-only until told otherwise.
QTableWidget* gridList(const QString& objectName, const QStringList& captions, QWidget* parent);
// Fills row `row` (added when missing) with `cells`; the row carries `id`.
void setGridRow(QTableWidget* grid, int row, int id, const QStringList& cells);
// The id of the row, 0 for none.
int gridId(const QTableWidget* grid, int row);
// The row carrying `id`, or -1.
int gridRowOf(const QTableWidget* grid, int id);
// The id of the row under the cursor, 0 when the list is empty.
int gridCurrentId(const QTableWidget* grid);

}  // namespace qv::ui
