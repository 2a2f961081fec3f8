#pragma once
// Questions asked in the middle of an operation. The screens answer them
// with message boxes; tests answer them from a script and read them back.

#include <QString>
#include <QStringList>
#include <deque>
#include <optional>

namespace qv {

class Dialogs {
public:
    virtual ~Dialogs() = default;
    virtual void message(const QString& text) = 0;
    // Yes/No question; true for Yes.
    virtual bool ask(const QString& title, const QString& text) = 0;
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
    QStringList opened;                               // every openUrl()

    void message(const QString& text) override { messages << text; }
    bool ask(const QString&, const QString& text) override
    {
        questions << text;
        if (answers.empty())
            return false;
        bool a = answers.front();
        answers.pop_front();
        return a;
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
