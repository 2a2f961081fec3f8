/*
 * Application-wide look helpers: the Fusion style, window sizing and centring, a splitter with the
 * search beside the work area, and the Portuguese translations. applyBaseLook records the
 * platform's own style before replacing it, and platformStyleName reports that recorded name
 * afterwards.
 */
#include "ui/look.h"

#include <QApplication>
#include <algorithm>
#include <QLibraryInfo>
#include <QLocale>
#include <QScreen>
#include <QSplitter>
#include <QWidget>
#include <QTranslator>
#include <QStyle>
#include <QStyleFactory>

namespace qv::ui {

namespace {
// A function-local static, so the name exists whenever it is first used; applyBaseLook fills it
// once.
QString& platformStyle()
{
    static QString name;
    return name;
}
}  // namespace

QString platformStyleName()
{
    // Until applyBaseLook records a name, Fusion is reported.
    return platformStyle().isEmpty() ? QStringLiteral("Fusion") : platformStyle();
}

void applyBaseLook()
{
    // Recorded only while still empty, so calling this again after Fusion is set does not
    // overwrite the platform's name with Fusion.
    if (platformStyle().isEmpty() && QApplication::style())
        platformStyle() = QApplication::style()->name();
    // Fusion draws alike on every platform, so what the staff see matches
    // the manuals and the pictures the federation sends out.
    if (QStyle* fusion = QStyleFactory::create(QStringLiteral("Fusion")))
        QApplication::setStyle(fusion);
}

void markBuilt(QWidget* w, bool built)
{
    w->setEnabled(built);
    w->setToolTip(built ? QString() : kNotYet);
}

void fitToScreen(QWidget* window, QSize wanted)
{
    const QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    if (!screen) {
        window->resize(wanted);
        return;
    }
    const QRect free = screen->availableGeometry();
    // The frame the window manager adds around the window: borders and a
    // title bar of about 30 pixels.
    const QSize frame(16, 40);
    // Worked example: wanted 1000x700 on free 1366x728 at (0,0) is bounded to 1000x688 and moved
    // to (175, 0). A minimum size larger than the screen still wins, and the max(0, …) then pins
    // the window to the top-left corner.
    const QSize size = wanted.boundedTo(free.size() - frame).expandedTo(window->minimumSize());
    window->resize(size);
    window->move(free.x() + std::max(0, (free.width() - size.width() - frame.width()) / 2),
                 free.y() + std::max(0, (free.height() - size.height() - frame.height()) / 2));
}

QSplitter* searchBeside(QWidget* search, QWidget* work, const QString& objectName, int searchWidth, int total)
{
    auto* split = new QSplitter(Qt::Horizontal);
    split->setObjectName(objectName);
    split->setChildrenCollapsible(false);
    split->addWidget(search);
    split->addWidget(work);
    split->setStretchFactor(0, 1);
    // Extra width is shared in the starting proportion: searchWidth 300 and total 1200 give
    // factors 1 and 3. The inner max avoids dividing by zero.
    split->setStretchFactor(1, std::max(1, qRound(double(total - searchWidth) / std::max(1, searchWidth))));
    split->setSizes({searchWidth, total - searchWidth});
    return split;
}

bool loadPortuguese()
{
    const QLocale br(QLocale::Portuguese, QLocale::Brazil);
    QLocale::setDefault(br);
    const QString dir = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    bool loaded = false;
    for (const char* name : {"qtbase", "qtmultimedia"}) {
        auto* t = new QTranslator(qApp);
        if (t->load(br, QLatin1String(name), QStringLiteral("_"), dir)) {
            QApplication::installTranslator(t);
            // Only qtbase decides the result; when qtmultimedia's file is missing, its translator
            // is deleted without notice.
            loaded = loaded || QLatin1String(name) == QLatin1String("qtbase");
        } else {
            delete t;
        }
    }
    return loaded;
}

}  // namespace qv::ui
