/*
 * Defines the eight looks a user can pick: each look pairs a Qt style with a palette, and
 * applyLook installs both for the whole program. Index 0 keeps the platform's own style and its
 * standard palette. Every other index uses Fusion with a light palette built in lookPalette from
 * one row of kSchemes. lookCaptions, kSchemes and kLooks share one index, so a caption, its
 * colours and the count must stay in the same order and length.
 */
#include "ui/looks.h"

#include <QApplication>
#include <QStyle>
#include <QStyleFactory>

#include "ui/look.h"

namespace qv::ui {

namespace {

// The five colours a scheme picks; lookPalette derives every other palette role from them.
struct Scheme {
    QColor window;     // window and group backgrounds
    QColor button;     // buttons and frames
    QColor highlight;  // selection, focus, checked marks
    QColor base;       // text fields and grids
    QColor alternate;  // every other grid row
};

// Light schemes only: printed texts, grid colours and the main row of tabs
// stay readable in every look.
const Scheme kSchemes[] = {
    {},  // "Original": the style's own palette
    {QColor(0xee, 0xe8, 0xf3), QColor(0xcf, 0xbd, 0xe0), QColor(0x7b, 0x4f, 0xa0), QColor(0xfd, 0xfb, 0xff),
     QColor(0xf4, 0xee, 0xf8)},  // "Ametista"
    {QColor(0xe3, 0xe8, 0xec), QColor(0xc4, 0xd3, 0xdc), QColor(0x2f, 0x8f, 0xa8), QColor(0xff, 0xff, 0xff),
     QColor(0xee, 0xf2, 0xf5)},  // "Acizentado"
    {QColor(0xd9, 0xec, 0xf2), QColor(0x9f, 0xd0, 0xde), QColor(0x12, 0x74, 0x94), QColor(0xf8, 0xfd, 0xff),
     QColor(0xe6, 0xf3, 0xf7)},  // "Oceano"
    {QColor(0xe4, 0xe8, 0xe9), QColor(0xc6, 0xd4, 0xcf), QColor(0x2b, 0x93, 0x64), QColor(0xff, 0xff, 0xff),
     QColor(0xed, 0xf3, 0xf0)},  // "Acizentado 2"
    {QColor(0xec, 0xf4, 0xfb), QColor(0xc8, 0xdf, 0xf3), QColor(0x4a, 0x8c, 0xcc), QColor(0xff, 0xff, 0xff),
     QColor(0xf1, 0xf7, 0xfc)},  // "Azul bebê"
    {QColor(0xec, 0xe9, 0xf6), QColor(0xd3, 0xcb, 0xeb), QColor(0x3e, 0x4f, 0xb0), QColor(0xfd, 0xfc, 0xff),
     QColor(0xf2, 0xf0, 0xfa)},  // "Lavanda"
    {QColor(0xd4, 0xd8, 0xda), QColor(0xb6, 0xbe, 0xc2), QColor(0x16, 0x9c, 0x90), QColor(0xf7, 0xf8, 0xf8),
     QColor(0xe7, 0xea, 0xeb)},  // "Fumegado"
};
// The number of looks, taken from the table itself (8 here). lookPalette and applyLook treat any
// index outside 0..kLooks-1 as "Original".
constexpr int kLooks = int(sizeof kSchemes / sizeof kSchemes[0]);

// Creates a new style object that the caller owns. If the factory does not know the platform
// style's name it returns null, and Fusion is created instead.
QStyle* styleFor(int index)
{
    const QString name = index == 0 ? platformStyleName() : QStringLiteral("Fusion");
    QStyle* s = QStyleFactory::create(name);
    return s ? s : QStyleFactory::create(QStringLiteral("Fusion"));
}

}  // namespace

// Built once and kept for the life of the program; position k is the caption of look k.
const QStringList& lookCaptions()
{
    static const QStringList captions{QStringLiteral("Original"), QStringLiteral("Ametista"),
                                      QStringLiteral("Acizentado"), QStringLiteral("Oceano"),
                                      QStringLiteral("Acizentado 2"), QStringLiteral("Azul bebê"),
                                      QStringLiteral("Lavanda"), QStringLiteral("Fumegado")};
    return captions;
}

// Index 0 and out-of-range values end up here. A throwaway style object is created only to read
// its standard palette, then deleted.
QPalette lookPalette(int index)
{
    if (index <= 0 || index >= kLooks) {
        QStyle* s = styleFor(0);
        const QPalette p = s ? s->standardPalette() : QPalette();
        delete s;
        return p;
    }
    // Entry 0 of kSchemes is never read: index 0 has already returned above.
    const Scheme& c = kSchemes[index];
    const QColor text(0x1e, 0x22, 0x26);
    // Starts from the palette Qt derives from the button and window colours, then overrides the
    // roles the looks care about.
    QPalette p(c.button, c.window);
    p.setColor(QPalette::WindowText, text);
    p.setColor(QPalette::ButtonText, text);
    p.setColor(QPalette::Text, text);
    p.setColor(QPalette::Base, c.base);
    p.setColor(QPalette::AlternateBase, c.alternate);
    p.setColor(QPalette::ToolTipBase, c.base);
    p.setColor(QPalette::ToolTipText, text);
    p.setColor(QPalette::PlaceholderText, QColor(0x70, 0x76, 0x7c));
    p.setColor(QPalette::Highlight, c.highlight);
    p.setColor(QPalette::HighlightedText, Qt::white);
    p.setColor(QPalette::Link, c.highlight.darker(115));
    // The bevel shades are percentages of the button colour: lighter(130) is 130% brightness and
    // darker(250) is 40%.
    p.setColor(QPalette::Light, c.button.lighter(130));
    p.setColor(QPalette::Midlight, c.button.lighter(112));
    p.setColor(QPalette::Mid, c.button.darker(125));
    p.setColor(QPalette::Dark, c.button.darker(160));
    p.setColor(QPalette::Shadow, c.button.darker(250));
    // Disabled texts share one grey in every scheme, so a disabled control looks the same whatever
    // the colours.
    for (QPalette::ColorRole r : {QPalette::WindowText, QPalette::ButtonText, QPalette::Text})
        p.setColor(QPalette::Disabled, r, QColor(0x8a, 0x8f, 0x94));
    p.setColor(QPalette::Disabled, QPalette::Base, c.window);
    p.setColor(QPalette::Disabled, QPalette::Highlight, c.button.darker(130));
    return p;
}

void applyLook(int index)
{
    // A stored value such as 9 or -1 falls back to "Original" here.
    if (index < 0 || index >= kLooks)
        index = 0;
    // QApplication takes ownership of the style, so it is not deleted here.
    if (QStyle* s = styleFor(index)) {
        // The palette after the style: setting a style resets it.
        QApplication::setStyle(s);
        QApplication::setPalette(lookPalette(index));
    }
}

}  // namespace qv::ui
