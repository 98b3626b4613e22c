#include "uiframework/core/Responder.h"

#include <QGuiApplication>

namespace MFCUtil {

CResponder& CResponder::Instance()
{
    static CResponder responder;
    return responder;
}

CResponder::CResponder() = default;

void CResponder::Script(Answer answer)
{
    queue_.push_back(std::move(answer));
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
    hook_ = std::move(hook);
}

void CResponder::SetUnattended(bool unattended)
{
    unattended_ = unattended;
}

bool CResponder::IsUnattended() const
{
    if (unattended_)
        return *unattended_;
    return QGuiApplication::platformName() == QLatin1String("offscreen");
}

std::optional<Answer> CResponder::Take(const Question& question)
{
    asked_.push_back(question);
    if (!queue_.empty()) {
        Answer answer = std::move(queue_.front());
        queue_.pop_front();
        return answer;
    }
    if (hook_) {
        if (std::optional<Answer> answer = hook_(question))
            return answer;
    }
    if (!IsUnattended())
        return std::nullopt;
    ++unanswered_;
    Answer answer;
    answer.result = question.defaultAnswer;
    return answer;
}

void CResponder::Reset()
{
    queue_.clear();
    hook_ = nullptr;
    asked_.clear();
    unanswered_ = 0;
}

}  // namespace MFCUtil
