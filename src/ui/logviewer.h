#pragma once
// "Log do Sistema": the master's view of the union's audit log.

#include <QAbstractTableModel>
#include <QWidget>
#include <optional>

#include "app/auditlog.h"

class QButtonGroup;
class QTableView;

namespace qv {
class TDM;
}

// Rows arrive a page at a time as the grid scrolls.
class AuditLogModel : public QAbstractTableModel {
    Q_OBJECT
public:
    AuditLogModel(qv::TDM& dm, QObject* parent = nullptr);
    // Loads the first page at once unless `load` is false (viewer hidden).
    void setModulo(const QString& modulo, bool load = true);
    void reload();

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation o, int role) const override;
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;

    static constexpr int kPage = 200;

private:
    qv::TDM& dm_;
    QString modulo_ = QStringLiteral("Sócios");
    QVector<qv::auditlog::Entry> rows_;
    bool exhausted_ = false;
};

class LogViewer : public QWidget {
    Q_OBJECT
public:
    LogViewer(qv::TDM& dm, QWidget* parent = nullptr);
    // Chooses a filter by its caption ("Sócios", ..., "Todos").
    void selectFilter(const QString& caption);
    AuditLogModel* model() const { return model_; }
    // "Verificar integridade": walks the union's chain and says whether it
    // holds or which entry is the first that does not.
    void verifyIntegrity();

protected:
    void showEvent(QShowEvent* e) override;

private:
    qv::TDM& dm_;
    AuditLogModel* model_;
    QTableView* grid_;
    QButtonGroup* group_;
};
