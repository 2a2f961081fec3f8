#pragma once
// The member search block of the members, dues and documents tabs: a key
// choice ("Buscar por..."), a text box that moves the cursor to the first
// member whose name, CPF or registration number begins with what is typed,
// and the grid of the tab's own list of active members.

#include <QAbstractTableModel>
#include <QComboBox>
#include <QWidget>
#include <array>
#include <memory>

#include "members/memberlist.h"

class QButtonGroup;
class QLabel;
class QLineEdit;
class QTableView;

namespace qv {
class Dialogs;
class TDM;
}

// The grid's view of a list: "Matrícula", "Nome", "CPF" in a key's order.
class MemberListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit MemberListModel(QObject* parent = nullptr);
    void setList(std::shared_ptr<const qv::members::MemberList> list);
    void setKey(qv::members::SearchKey key);
    const qv::members::MemberList& list() const { return *list_; }
    qv::members::SearchKey key() const { return key_; }
    // List row shown at a grid row, and back.
    int listRow(int gridRow) const { return list_->rowAt(key_, gridRow); }
    int gridRow(int listRow) const { return list_->positionOf(key_, listRow); }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation o, int role) const override;

private:
    std::shared_ptr<const qv::members::MemberList> list_;
    qv::members::SearchKey key_ = qv::members::SearchKey::Nome;
};

class SearchBlock : public QWidget {
    Q_OBJECT
public:
    // What hands the member under the cursor to the tab.
    enum Trigger { Click = 1, Enter = 2, NavigationKeys = 4 };

    // `dataset`: qryConsulta, qryConsulta2 or qryConsulta3.
    SearchBlock(qv::TDM& dm, const QString& dataset, int triggers, QWidget* parent = nullptr);
    ~SearchBlock() override;

    // Fetches the list again (one query); the cursor stays on the same
    // member while he is listed, else on `positionOnId`, else on the first.
    // Throws db::DbError.
    void reload(int positionOnId = 0);
    // Every search block alive, after members were saved, removed or
    // restored. Throws db::DbError.
    static void reloadAll();
    // Shows the list another block already holds: no read of the server.
    void follow(const SearchBlock& source) { adopt(source.sharedList(), 0); }

    int currentId() const;  // 0 when the list is empty
    bool setCurrentId(int id);
    // The member the tab shows, loaded by another way than this block (a
    // save, the CPF lookup, a new record: 0). The highlight moves to him,
    // or goes away when he is not listed, so the grid never points at
    // another member than the one on the screen.
    void showMember(int id);
    QVariant currentValue(const QString& column) const;
    const qv::members::MemberList& list() const { return model_->list(); }
    std::shared_ptr<const qv::members::MemberList> sharedList() const { return list_; }
    qv::members::SearchKey key() const;
    // What handed over the member of the last memberChosen: the dues tab
    // starts a new entry on a click or a key, not on Enter.
    Trigger lastTrigger() const { return lastTrigger_; }

signals:
    // The member under the cursor, by one of the block's triggers.
    void memberChosen(int id);
    void reloaded();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void keyChosen(int key);
    void textChanged(const QString& text);
    void moveTo(int gridRow);
    void choose(Trigger t);
    // Every column as wide as its longest value; the name takes the room left.
    void fitColumns();

    qv::TDM& dm_;
    void adopt(std::shared_ptr<const qv::members::MemberList> list, int positionOnId);
    QString dataset_;
    int triggers_;
    Trigger lastTrigger_ = Click;
    int shownId_ = 0;  // the member the tab shows, as far as this block knows
    std::array<int, 3> contentWidth_{};
    std::shared_ptr<const qv::members::MemberList> list_;
    MemberListModel* model_;
    QButtonGroup* keys_;
    QLabel* prompt_;
    QLineEdit* text_;
    QTableView* grid_;
};

// A drop-down of the members of a search block's list, by name, that shares
// the block's cursor and warns when the member picked is in arrears.
class MemberPicker : public QComboBox {
    Q_OBJECT
public:
    MemberPicker(SearchBlock& source, qv::Dialogs& dialogs, QWidget* parent = nullptr);
    int pickedId() const;

signals:
    void memberPicked(int id);

private:
    void picked(int index);

    SearchBlock& source_;
    qv::Dialogs& dialogs_;
    MemberListModel* model_;
};
