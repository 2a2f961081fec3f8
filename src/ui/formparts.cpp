#include "ui/formparts.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>

#include "ui/fieldrules.h"

namespace qv::ui {

QLabel* caption(const QString& text, QWidget* parent)
{
    auto* l = new QLabel(text, parent);
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return l;
}

QLineEdit* textField(const QString& objectName, int maxLength, QWidget* parent)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(objectName);
    limitChars(e, maxLength);
    return e;
}

QLineEdit* upperField(const QString& objectName, int maxLength, QWidget* parent)
{
    QLineEdit* e = textField(objectName, maxLength, parent);
    upperCase(e, maxLength);
    return e;
}

QLineEdit* maskedField(const QString& objectName, const QString& mask, QWidget* parent)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(objectName);
    e->setInputMask(mask);
    QString sample = mask;
    sample.replace(QLatin1Char('9'), QLatin1Char('0'));
    e->setFixedWidth(e->fontMetrics().horizontalAdvance(sample) + 18);
    return e;
}

int fieldWidth(const QWidget* w, int chars)
{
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
    group->setExclusive(false);
    for (QAbstractButton* b : group->buttons())
        b->setChecked(false);
    group->setExclusive(true);
}

}  // namespace qv::ui
