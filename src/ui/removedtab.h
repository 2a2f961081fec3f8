#pragma once
// The "Excluídos" page of the reports tab: the union's removed members,
// found by name, restored one at a time, and printed as a list by reason.

#include <QList>
#include <QWidget>

#include "members/removal.h"

class QButtonGroup;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace qv {
class TDM;
}

class RemovedTab : public QWidget {
    Q_OBJECT
public:
    explicit RemovedTab(qv::TDM& dm, QWidget* parent = nullptr);

    // Reads the list again, the cursor kept on the same member while he
    // is listed. The list stays empty for a user kept out of the members'
    // area.
    void reload();
    // The printed list for the reason chosen, as PDF; empty when it could
    // not be read (the user was told why).
    QByteArray listPdf();
    const QList<qv::members::RemovedMember>& rows() const { return rows_; }

signals:
    // A member is active again: the member lists are to be refreshed.
    void restored(int id);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void locate(const QString& text);
    void restore();
    void print();

    qv::TDM& dm_;
    QList<qv::members::RemovedMember> rows_;
    QLineEdit* localizar_;
    QTableWidget* grid_;
    QButtonGroup* motivo_;
};
