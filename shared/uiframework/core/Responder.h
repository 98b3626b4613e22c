#pragma once

// The one place through which every modal question of the programs passes:
// message boxes, modal dialogs, context menus and file dialogs. Normally nothing is scripted and
// the real window is shown. Tests script answers in advance (a queue, taken in
// order) or install a hook, so that no test ever waits on a modal window.
//
// Unattended mode (on by default when Qt runs on the "offscreen" platform): a
// question with no scripted answer is not shown; it gets its default answer (the
// default button of a message box, Cancel for a dialog, no file name) and is
// counted as unanswered. A box whose default asks for the same again (Retry,
// Try Again) is answered with its way out instead (Cancel, else Abort): no one
// is there to mend what failed, and a loop around it would never end.

#include "uiframework/core/StandardIds.h"

#include <QString>

#include <deque>
#include <functional>
#include <optional>
#include <vector>

class QDialog;
class QWidget;
struct QMetaObject;

namespace MFCUtil {

struct Question {
    enum class Kind { MessageBox, Dialog, Menu, OpenFile, SaveFile, Folder };

    Kind kind = Kind::MessageBox;
    QString caption;
    QString text;          // message text; a dialog's class name
    const QMetaObject* dialogClass = nullptr;  // a dialog's class
    unsigned type = 0;     // message-box type (MB_...)
    QString filter;        // file dialogs: the filter text
    QString fileName;      // file dialogs: the initial name or folder
    int defaultAnswer = 0; // what an unattended run answers
};

struct Answer {
    int result = IDCANCEL; // for a menu the chosen command id (0 = none)
    QString fileName;      // file dialogs: the chosen name, empty when cancelled
    // Dialogs: runs on the open dialog before the result is applied, to fill in
    // controls the way a user would.
    std::function<void(QWidget* dialog)> fill;
};

class CResponder {
public:
    static CResponder& Instance();

    void Script(Answer answer);
    void ScriptResult(int result);
    void ScriptFileName(const QString& fileName);
    void ScriptDialog(int result, std::function<void(QWidget* dialog)> fill);

    // Consulted for a question when the queue is empty; an empty optional lets
    // the question go on (to the real window, or its unattended default).
    using Hook = std::function<std::optional<Answer>(const Question&)>;
    void SetHook(Hook hook);

    // Told of each question that gets its default answer because no one
    // attends (a program that runs without a window passes the texts on).
    void SetUnattendedListener(std::function<void(const Question&)> listener);

    void SetUnattended(bool unattended);
    bool IsUnattended() const;

    // Records the question and answers it: the next scripted answer, else the
    // hook's, else in unattended mode the question's default answer. An empty
    // optional means: ask the user with the real window.
    std::optional<Answer> Take(const Question& question);

    // Every question taken since the last Reset, in order.
    const std::vector<Question>& Asked() const { return asked; }
    int UnansweredCount() const { return unanswered; }
    size_t PendingAnswers() const { return queue.size(); }

    // Clears the queue, the hook and the record.
    void Reset();
    // Reset, and the unattended mode back to the platform's default: the state
    // of a process that has asked nothing yet.
    void Restore();

private:
    CResponder();

    std::deque<Answer> queue;
    Hook hook;
    std::optional<bool> unattended;
    std::vector<Question> asked;
    std::function<void(const Question&)> unattendedListener;
    int unanswered = 0;
};

// Runs a dialog that is not one of the programs' own (the toolkit's colour,
// print and page set-up dialogs) as a question of kind Dialog: a scripted
// answer fills it and decides, else it runs modally. True for OK.
bool RunDialog(QDialog& dialog);

}  // namespace MFCUtil
