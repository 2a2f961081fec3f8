#pragma once
// "Controle de Usuários": the union's users, new users with their password
// and restrictions, the restrictions of the selected user, and deletion.

#include <QDialog>
#include <QVector>
#include <array>

#include "admin/users.h"

class QCheckBox;
class QLineEdit;
class QTableWidget;

namespace qv {
class Dialogs;
class TDM;
}

class UsersDialog : public QDialog {
    Q_OBJECT
public:
    UsersDialog(qv::TDM& dm, qv::Dialogs& dialogs, QWidget* parent = nullptr);

    // Reads the list again; false when the link was given up or failed.
    bool reload();
    // The user on the row (0 for none).
    int selectedId() const;

private:
    void include();
    void saveRestrictions();
    void remove();
    void showSelected();

    static qv::admin::Restrictions boxes(const std::array<QCheckBox*, 5>& b);

    qv::TDM& dm_;
    qv::Dialogs& dialogs_;
    QVector<qv::admin::UserRow> users_;
    QLineEdit* nome_ = nullptr;
    QLineEdit* senha_ = nullptr;
    QLineEdit* confirma_ = nullptr;
    std::array<QCheckBox*, 5> novo_{};
    std::array<QCheckBox*, 5> lista_{};
    QTableWidget* grid_ = nullptr;
};
