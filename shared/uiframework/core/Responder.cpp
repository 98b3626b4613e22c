/*
 * Decides how a modal question is answered without a window, or that the real window must be
 * shown. The Script functions fill one queue, and Take tries that queue, then the hook, then the
 * unattended default, recording the question first. RunDialog shows the pattern for callers: build
 * a Question, call Take, and open the window only when no answer comes back.
 */
#include "uiframework/core/Responder.h"

#include <QDialog>
#include <QGuiApplication>

#include <algorithm>

namespace MFCUtil {

namespace {

// Only a message box defaulting to Retry or Try Again is changed: with Retry and Cancel buttons
// the answer is IDCANCEL. If the box has neither Cancel nor Abort, the default stands.
int UnattendedAnswer(const Question& question)
{
    if (question.kind != Question::Kind::MessageBox ||
        (question.defaultAnswer != IDRETRY && question.defaultAnswer != IDTRYAGAIN))
        return question.defaultAnswer;
    const std::vector<int> buttons = MessageBoxButtons(question.type);
    for (const int wayOut : {IDCANCEL, IDABORT}) {
        if (std::find(buttons.begin(), buttons.end(), wayOut) != buttons.end())
            return wayOut;
    }
    return question.defaultAnswer;
}

}  // namespace

CResponder& CResponder::Instance()
{
    static CResponder responder;
    return responder;
}

CResponder::CResponder() = default;

void CResponder::Script(Answer answer)
{
    queue.push_back(std::move(answer));
}

void CResponder::ScriptResult(int result)
{
    Answer answer;
    answer.result = result;
    Script(std::move(answer));
}

void CResponder::ScriptFileName(const QString& fileName)
{
    Answer answer;
    // An empty name stands for a cancelled file dialog, result 2; a chosen one gives 1.
    answer.result = fileName.isEmpty() ? 2 : 1;
    answer.fileName = fileName;
    Script(std::move(answer));
}

void CResponder::ScriptDialog(int result, std::function<void(QWidget*)> fill)
{
    Answer answer;
    answer.result = result;
    answer.fill = std::move(fill);
    Script(std::move(answer));
}

void CResponder::SetHook(Hook hook)
{
    this->hook = std::move(hook);
}

void CResponder::SetUnattendedListener(std::function<void(const Question&)> listener)
{
    unattendedListener = std::move(listener);
}

void CResponder::SetUnattended(bool unattended)
{
    this->unattended = unattended;
}

bool CResponder::IsUnattended() const
{
    // An explicit SetUnattended wins in both directions: false shows real windows even on the
    // offscreen platform.
    if (unattended)
        return *unattended;
    return QGuiApplication::platformName() == QLatin1String("offscreen");
}

std::optional<Answer> CResponder::Take(const Question& question)
{
    // Recorded before any answer is sought, so questions that go on to the real window appear in
    // Asked as well.
    asked.push_back(question);
    if (!queue.empty()) {
        Answer answer = std::move(queue.front());
        queue.pop_front();
        return answer;
    }
    if (hook) {
        // A hook that returns an empty optional falls through to the unattended check.
        if (std::optional<Answer> answer = hook(question))
            return answer;
    }
    if (!IsUnattended())
        return std::nullopt;
    ++unanswered;
    if (unattendedListener)
        unattendedListener(question);
    Answer answer;
    answer.result = UnattendedAnswer(question);
    return answer;
}

// The unattended setting and its listener survive this.
void CResponder::Reset()
{
    queue.clear();
    hook = nullptr;
    asked.clear();
    unanswered = 0;
}

void CResponder::Restore()
{
    Reset();
    unattended.reset();
}

bool RunDialog(QDialog& dialog)
{
    Question question;
    question.kind = Question::Kind::Dialog;
    question.caption = dialog.windowTitle();
    question.text = QString::fromLatin1(dialog.metaObject()->className());
    question.dialogClass = dialog.metaObject();
    question.defaultAnswer = IDCANCEL;
    if (std::optional<Answer> answer = CResponder::Instance().Take(question)) {
        // The fill function works on the dialog without exec() having been called, and runs before
        // the result is read.
        if (answer->fill)
            answer->fill(&dialog);
        return answer->result == IDOK;
    }
    return dialog.exec() == QDialog::Accepted;
}

}  // namespace MFCUtil
