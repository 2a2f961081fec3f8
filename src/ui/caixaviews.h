#pragma once
// The till as the cash-book pages show it: the manual correction dialog
// "Valor do Caixa.." and the editable history "Histórico de valores do Caixa".

#include <QAbstractTableModel>
#include <QDate>
#include <QDialog>
#include <QWidget>

#include "db/money.h"

class QLabel;
class QLineEdit;
class QTableView;

namespace qv {
class TDM;
}

class TfVCaixa : public QDialog {
    Q_OBJECT
public:
    TfVCaixa(qv::TDM& dm, QWidget* parent = nullptr);
    // The day whose balance "Salvar" writes: today unless another was chosen.
    void setDay(const QDate& day);
    QDate day() const { return day_; }
    // "Salvar": writes the typed value into the day's row; later days stay.
    bool save();

signals:
    void saved(qv::Money value);

private:
    qv::TDM& dm_;
    QDate day_ = QDate::currentDate();
    QLabel* dia_;
    QLineEdit* valor_;
};

class CaixaHistoryModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit CaixaHistoryModel(qv::TDM& dm, QObject* parent = nullptr);
    void reload();
    QDate dayAt(int row) const { return rows_.value(row).first; }
    qv::Money lastBalance() const { return rows_.isEmpty() ? qv::Money() : rows_.back().second; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation o, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;

private:
    qv::TDM& dm_;
    QVector<QPair<QDate, qv::Money>> rows_;
};

class CaixaHistory : public QWidget {
    Q_OBJECT
public:
    explicit CaixaHistory(qv::TDM& dm, QWidget* parent = nullptr);
    CaixaHistoryModel* model() const { return model_; }
    QTableView* view() const { return view_; }
    // Reads the rows again and shows the last balance in the panel.
    void reread();

signals:
    // A row was chosen: the manual correction then writes that day.
    void dayChosen(const QDate& day);
    // Enter: the rows were re-read; the panel shows the last row's balance.
    void balanceShown(qv::Money value);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    CaixaHistoryModel* model_;
    QTableView* view_;
};

// Reports double clicks on a widget that has no signal of its own for them
// (the balance panel).
class DoubleClickWatcher : public QObject {
    Q_OBJECT
public:
    explicit DoubleClickWatcher(QWidget* target);

signals:
    void doubleClicked();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};
