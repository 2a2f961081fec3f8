#pragma once
// Questions asked in the middle of an operation. The screens answer them
// with message boxes; tests answer them from a script and read them back.

#include <QString>
#include <QStringList>
#include <deque>
#include <functional>
#include <optional>

namespace qv {

class Dialogs {
public:
    virtual ~Dialogs() = default;
    virtual void message(const QString& text) = 0;
    // Yes/No question; true for Yes. Enter answers Yes.
    virtual bool ask(const QString& title, const QString& text) = 0;
    // A Yes/No question whose Yes deletes or overwrites something: Enter
    // (and Esc) answer No, so a key pressed once too often loses nothing.
    virtual bool askDestructive(const QString& title, const QString& text) { return ask(title, text); }
    // An input box; nullopt when cancelled.
    virtual std::optional<QString> input(const QString& title, const QString& label, bool secret) = 0;
    // Opens a web address in the default browser.
    virtual void openUrl(const QString& url) = 0;
};

// Answers from a script, in order, and keeps everything that was said.
class ScriptedDialogs : public Dialogs {
public:
    std::deque<bool> answers;                         // for ask()
    std::deque<std::optional<QString>> inputs;        // for input()
    QStringList messages;                             // every message()
    QStringList questions;                            // every ask() text
    QStringList destructive;                          // the askDestructive() ones among them
    QStringList opened;                               // every openUrl()
    // Called with each ask() text before it is answered (a test changes
    // the world there, e.g. brings the server back).
    std::function<void(const QString&)> onAsk;

    void message(const QString& text) override { messages << text; }
    bool ask(const QString&, const QString& text) override
    {
        questions << text;
        if (onAsk)
            onAsk(text);
        if (answers.empty())
            return false;
        bool a = answers.front();
        answers.pop_front();
        return a;
    }
    bool askDestructive(const QString& title, const QString& text) override
    {
        destructive << text;
        return ask(title, text);
    }
    std::optional<QString> input(const QString&, const QString& label, bool) override
    {
        questions << label;
        std::optional<QString> v;
        if (!inputs.empty()) {
            v.swap(inputs.front());
            inputs.pop_front();
        }
        return v;
    }
    void openUrl(const QString& url) override { opened << url; }
};

}  // namespace qv
