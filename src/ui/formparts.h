#pragma once
// Small parts the member record's screens are built from: captions, text
// fields with their column's size, masked fields and radio choices whose
// button ids are the codes stored.

#include <QString>
#include <QStringList>

class QButtonGroup;
class QGroupBox;
class QLabel;
class QLineEdit;
class QWidget;

namespace qv::ui {

// A caption right-aligned against its field.
QLabel* caption(const QString& text, QWidget* parent);
// `maxLength`: the column's size in characters.
QLineEdit* textField(const QString& objectName, int maxLength, QWidget* parent);
QLineEdit* upperField(const QString& objectName, int maxLength, QWidget* parent);
// Wide enough for its mask and no wider.
QLineEdit* maskedField(const QString& objectName, const QString& mask, QWidget* parent);
// Room for `chars` digits plus the frame.
int fieldWidth(const QWidget* w, int chars);

// Radio buttons in a titled group, laid out in `columns`; ids are the codes.
QGroupBox* choiceGroup(const QString& title, const QString& objectName, const QStringList& options,
                       const QStringList& names, QButtonGroup* group, int columns, QWidget* parent);
// Chooses the button of `id`; -1 (or any id without a button) leaves none chosen.
void choose(QButtonGroup* group, int id);

inline const QString kCpfMask = QStringLiteral("999.999.999-99");

}  // namespace qv::ui
