#include "ui/operation.h"

#include <QHeaderView>
#include <QStringList>
#include <QTableWidget>

#include "app/datamodule.h"

namespace qv::ui {

bool runReported(qv::TDM& dm, const std::function<void()>& work)
{
    try {
        return dm.run(work);
    } catch (const qv::db::DbError& e) {
        dm.dialogs().message(qv::failureMessage(e));
        return false;
    }
}

QTableWidget* listGrid(const QString& objectName, const QStringList& headers, QWidget* parent)
{
    auto* grid = new QTableWidget(0, int(headers.size()), parent);
    grid->setObjectName(objectName);
    grid->setHorizontalHeaderLabels(headers);
    grid->verticalHeader()->hide();
    grid->verticalHeader()->setDefaultSectionSize(grid->fontMetrics().height() + 8);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->setAlternatingRowColors(true);
    grid->setTabKeyNavigation(false);
    grid->horizontalHeader()->setHighlightSections(false);
    return grid;
}

void setListRow(QTableWidget* grid, int row, const QStringList& texts, int id)
{
    for (int c = 0; c < texts.size() && c < grid->columnCount(); ++c) {
        auto* item = new QTableWidgetItem(texts[c]);
        if (c == 0)
            item->setData(Qt::UserRole, id);
        grid->setItem(row, c, item);
    }
}

int listGridId(const QTableWidget* grid)
{
    const int row = grid->currentRow();
    const QTableWidgetItem* item = row >= 0 ? grid->item(row, 0) : nullptr;
    return item ? item->data(Qt::UserRole).toInt() : 0;
}

}  // namespace qv::ui
