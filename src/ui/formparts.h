#pragma once
// Parts the member record's sub-tabs add to those of formfields.h: field
// widths and radio choices whose button ids are the codes stored.

#include <QString>
#include <QStringList>

class QButtonGroup;
class QGroupBox;
class QWidget;

namespace qv::ui {

// Room for `chars` digits plus the frame.
int fieldWidth(const QWidget* w, int chars);

// Radio buttons in a titled group, laid out in `columns`; ids are the codes.
QGroupBox* choiceGroup(const QString& title, const QString& objectName, const QStringList& options,
                       const QStringList& names, QButtonGroup* group, int columns, QWidget* parent);
// Chooses the button of `id`; -1 (or any id without a button) leaves none chosen.
void choose(QButtonGroup* group, int id);

}  // namespace qv::ui
