#pragma once
// The pick lists of the cash book: a drop-down of the rows of one register
// (accounts of a chart, bank accounts, directors and employees, people,
// members or companies), each entry carrying its row's id, refilled from
// the server each time the list is entered so that a row added or deleted
// on another workstation shows at once. Typing finds an entry by any part
// of its text. Every screen that books money binds one of these.

#include <QComboBox>
#include <functional>

#include "app/session.h"
#include "cashbook/chart.h"
#include "cashbook/picklist.h"
#include "people/people.h"

namespace qv {
class TDM;
}

namespace qv::ui {

class PickList : public QComboBox {
    Q_OBJECT
public:
    // Reads the entries; runs through the lost-link handler.
    using Loader = std::function<pick::Items(TDM&)>;

    PickList(const QString& objectName, TDM& dm, Loader loader, QWidget* parent = nullptr);

    // The account picker of one chart: live accounts shown as "1.2.3 NAME"
    // (the principal included: the screens that book refuse it).
    static PickList* chart(const QString& objectName, TDM& dm, chart::Chart c, QWidget* parent = nullptr);
    // The union's live bank accounts, shown by number.
    static PickList* bankAccounts(const QString& objectName, TDM& dm, QWidget* parent = nullptr,
                                  Area area = Area::CashBook);
    // The union's live directors and employees, by name.
    static PickList* directors(const QString& objectName, TDM& dm, QWidget* parent = nullptr);

    // The id of the entry chosen; 0 when none is, or when the text typed
    // names no entry ("em branco ou é inválida").
    int currentId() const;
    // Chooses the entry carrying `id` (refilling once when it is not
    // listed); false, with nothing chosen, when the register has no such
    // live row.
    bool setCurrentId(int id);
    void clearChoice();

    // Reads the entries again, keeping the choice when it is still listed.
    // False when the read failed (the user was told) or the link was given up.
    bool refill();
    // Another source for the next refills (e.g. the counterpart's kind changed).
    void setLoader(Loader loader);

signals:
    // The user chose an entry from the list (0 for a text that names none).
    void idChosen(int id);

protected:
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void showPopup() override;

private:
    TDM& dm_;
    Loader loader_;
    bool fresh_ = false;  // refilled since the list was entered
};

// The counterpart of a receipt, bill or advance: the people, members or
// companies of the union, by name or, when asked, by abbreviation or
// nickname; typed in upper case.
class CounterpartList : public PickList {
    Q_OBJECT
public:
    CounterpartList(const QString& objectName, TDM& dm, QWidget* parent = nullptr);
    people::Kind kind() const { return kind_; }
    bool byAbbreviation() const { return byAbbreviation_; }

public slots:
    // Each clears the choice: an id of one register means nothing in another.
    void setKind(qv::people::Kind kind);
    void setByAbbreviation(bool on);

private:
    void rebind();
    people::Kind kind_ = people::Kind::Pessoa;
    bool byAbbreviation_ = false;
};

}  // namespace qv::ui
