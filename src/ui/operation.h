#pragma once
// Screens run their database work through the data module's lost-link
// handler and tell the user, in plain Portuguese, when it fails.

#include <QString>
#include <QStringList>
#include <functional>

class QTableWidget;
class QWidget;

namespace qv {
class TDM;
}

namespace qv::ui {

// dm.run(work); a failed statement is told with failureMessage. False when
// the work did not complete (failed, or the link was given up).
bool runReported(qv::TDM& dm, const std::function<void()>& work);

// A read-only grid of whole rows under `headers`, one row chosen at a time.
QTableWidget* listGrid(const QString& objectName, const QStringList& headers, QWidget* parent);
// Puts a row of texts at `row`, with `id` kept on its first cell (listGridId).
void setListRow(QTableWidget* grid, int row, const QStringList& texts, int id);
// The id kept on the current row; 0 when no row is current.
int listGridId(const QTableWidget* grid);

}  // namespace qv::ui
