#pragma once
// Questions asked in the middle of an operation. The screens answer them
// with message boxes; tests answer them from a script and read them back.

#include <QString>
#include <QStringList>
#include <deque>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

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

// The questions of one user action, each put to the user once: when the
// lost-link handler runs the action again from the start, a question
// already answered gets the same answer instead of being asked again.
class ActionDialogs : public Dialogs {
public:
    explicit ActionDialogs(Dialogs& inner) : inner_(inner) {}
    void message(const QString& text) override { inner_.message(text); }
    bool ask(const QString& title, const QString& text) override
    {
        return remembered(text, [&] { return inner_.ask(title, text); });
    }
    bool askDestructive(const QString& title, const QString& text) override
    {
        return remembered(text, [&] { return inner_.askDestructive(title, text); });
    }
    std::optional<QString> input(const QString& title, const QString& label, bool secret) override
    {
        return inner_.input(title, label, secret);
    }
    void openUrl(const QString& url) override { inner_.openUrl(url); }

private:
    template <class Ask>
    bool remembered(const QString& text, Ask ask)
    {
        for (const auto& [asked, answer] : answers_)
            if (asked == text)
                return answer;
        const bool answer = ask();
        answers_.emplace_back(text, answer);
        return answer;
    }
    Dialogs& inner_;
    std::vector<std::pair<QString, bool>> answers_;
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
