#pragma once
// "Plano de Contas": the entry and exit charts as trees, "+" to add a
// sub-account, the selected account's name and accounting reference edited
// in place, and "Excluir".

#include <QTabWidget>
#include <QWidget>

#include "cashbook/chart.h"

class QLineEdit;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace qv {
class Dialogs;
class TDM;
}  // namespace qv

class ChartPage : public QWidget {
    Q_OBJECT
public:
    ChartPage(qv::TDM& dm, qv::chart::Chart chart, QWidget* parent = nullptr);

    // Reads the chart again and rebuilds the tree, keeping the expanded
    // branches; selects `id` (or the account selected before).
    void reload(int id = 0);
    int selectedId() const;
    QTreeWidget* tree() const { return tree_; }

    // "+" on the selected account.
    void addChild();
    // "Excluir" on the selected account.
    void deleteSelected();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    // Read again whenever the operator comes to it.
    void showEvent(QShowEvent* event) override;

private:
    void showSelected();
    void save(qv::chart::Field field);
    const qv::chart::Account* selected() const;
    // The refusal a key typed into a field of the selected account meets.
    QString lockedMessage(qv::chart::Field field) const;

    qv::TDM& dm_;
    qv::chart::Chart chart_;
    QVector<qv::chart::Account> rows_;
    QTreeWidget* tree_;
    QLineEdit* nome_;
    QLineEdit* contabil_;
    QPushButton* incluir_;
    QPushButton* excluir_;
    int editing_ = 0;  // the account whose fields are shown
    bool loading_ = false;
};

// The two pages "Entrada" and "Saída".
class PlanoDeContas : public QTabWidget {
    Q_OBJECT
public:
    PlanoDeContas(qv::TDM& dm, QWidget* parent = nullptr);
    ChartPage* page(qv::chart::Chart c) const { return c == qv::chart::Chart::Entrada ? entrada_ : saida_; }

private:
    ChartPage* entrada_;
    ChartPage* saida_;
};
