#pragma once
// The program's base look, the same on every workstation.

#include <QSize>

class QSplitter;
class QWidget;

#include <QString>

namespace qv::ui {

// The tip of a tab or button whose area is not built yet (it is disabled).
inline const QString kNotYet =
    QStringLiteral("Em construção: esta área ainda não está disponível nesta versão.");

// A button of an area that may not be built yet: enabled when it is,
// otherwise disabled with the kNotYet tip.
void markBuilt(QWidget* w, bool built);

// Call once, right after the application object exists.
void applyBaseLook();
// The style the platform gave the program before the base look replaced
// it (the look "Original", ui/looks.h).
QString platformStyleName();

// Gives a window the size it asks for, or less where the screen's free
// area (taskbar and title bar left out) is smaller, centred on that area.
// The window stays resizable.
void fitToScreen(QWidget* window, QSize wanted);

// A member search beside the area it serves, with a divider the clerk can
// drag: the search opens `searchWidth` pixels wide (of `total`), keeps its
// minimum width and widens with the window, so long names read whole.
QSplitter* searchBeside(QWidget* search, QWidget* work, const QString& objectName, int searchWidth, int total);

// Qt's own texts (calendar, file and print dialogs, context menus) in
// Brazilian Portuguese, and numbers and dates in the Brazilian form. False
// when Qt's translations are not installed (the texts stay in English).
bool loadPortuguese();

}  // namespace qv::ui
