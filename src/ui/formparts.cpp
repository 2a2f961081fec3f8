/*
 * Small layout helpers shared by the member record's sub-tabs. fieldWidth sizes a field in pixels
 * for a given number of digits. choiceGroup builds a titled grid of radio buttons in which button
 * i gets id i, so checkedId() gives back the option index. choose checks the button of an id, or
 * clears the whole group.
 */
#include "ui/formparts.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QGridLayout>
#include <QGroupBox>
#include <QRadioButton>


namespace qv::ui {

int fieldWidth(const QWidget* w, int chars)
{
    // Measures a run of `chars` zeros in the widget's own font and adds 14 pixels for the frame.
    // At 7 px a digit, 6 chars give 42 + 14 = 56.
    return w->fontMetrics().horizontalAdvance(QString(chars, QLatin1Char('0'))) + 14;
}

QGroupBox* choiceGroup(const QString& title, const QString& objectName, const QStringList& options,
                       const QStringList& names, QButtonGroup* group, int columns, QWidget* parent)
{
    auto* box = new QGroupBox(title, parent);
    box->setObjectName(objectName);
    auto* grid = new QGridLayout(box);
    grid->setContentsMargins(8, 2, 8, 4);
    grid->setVerticalSpacing(2);
    // Rows per column, rounded up: 5 options in 2 columns give 3 rows. Buttons then fill column 0
    // from top to bottom before moving on (row i % rows, column i / rows).
    const int rows = (int(options.size()) + columns - 1) / columns;
    for (int i = 0; i < options.size(); ++i) {
        auto* b = new QRadioButton(options[i], box);
        b->setObjectName(names.value(i));
        group->addButton(b, i);
        grid->addWidget(b, i % rows, i / rows);
    }
    return box;
}

void choose(QButtonGroup* group, int id)
{
    if (QAbstractButton* b = group->button(id)) {
        b->setChecked(true);
        return;
    }
    // An exclusive group will not leave every button unchecked, so exclusivity is lifted while all
    // are cleared and then put back.
    group->setExclusive(false);
    for (QAbstractButton* b : group->buttons())
        b->setChecked(false);
    group->setExclusive(true);
}

}  // namespace qv::ui
