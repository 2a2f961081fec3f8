#pragma once
// The program's answers to the questions that operations ask: message
// boxes, Yes/No boxes with Portuguese buttons, input boxes and the browser.

#include "app/dialogs.h"

class QWidget;

namespace qv {

class QtDialogs : public Dialogs {
public:
    void message(const QString& text) override;
    bool ask(const QString& title, const QString& text) override;
    bool askDestructive(const QString& title, const QString& text) override;
    std::optional<QString> input(const QString& title, const QString& label, bool secret) override;
    void openUrl(const QString& url) override;

private:
    static bool question(const QString& title, const QString& text, bool yesByDefault);
    // Boxes belong to the window the operator is looking at, so they stay
    // in front of it and centred on it.
    static QWidget* owner();
};

}  // namespace qv
