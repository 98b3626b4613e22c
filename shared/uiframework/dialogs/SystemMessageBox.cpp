#include "uiframework/dialogs/SystemMessageBox.h"

#include "uiframework/core/Framework.h"
#include "uiframework/core/Responder.h"
#include "uiframework/core/StandardIds.h"
#include "uiframework/dialogs/ModalOwner.h"

#include <QMessageBox>
#include <QPointer>
#include <QPushButton>

#include <map>

namespace MFCUtil {

namespace {

QMessageBox::StandardButton StandardButtonOf(int answer)
{
    static const std::map<int, QMessageBox::StandardButton> buttons = {
        {IDOK, QMessageBox::Ok},         {IDCANCEL, QMessageBox::Cancel}, {IDABORT, QMessageBox::Abort},
        {IDRETRY, QMessageBox::Retry},   {IDIGNORE, QMessageBox::Ignore}, {IDYES, QMessageBox::Yes},
        {IDNO, QMessageBox::No},         {IDTRYAGAIN, QMessageBox::Retry}, {IDCONTINUE, QMessageBox::Ignore},
    };
    return buttons.at(answer);
}

QMessageBox::Icon IconOf(unsigned type)
{
    switch (type & MB_ICONMASK) {
    case MB_ICONHAND: return QMessageBox::Critical;
    case MB_ICONQUESTION: return QMessageBox::Question;
    case MB_ICONEXCLAMATION: return QMessageBox::Warning;
    case MB_ICONASTERISK: return QMessageBox::Information;
    default: return QMessageBox::NoIcon;
    }
}

}  // namespace

int ShowMessageBox(const QString& text, const QString& caption, unsigned type, QWidget* owner)
{
    Question question;
    question.kind = Question::Kind::MessageBox;
    question.caption = caption;
    question.text = text;
    question.type = type;
    question.defaultAnswer = MessageBoxDefaultAnswer(type);
    if (std::optional<Answer> answer = CResponder::Instance().Take(question))
        return answer->result;

    const CModalHold hold(owner);
    // A window can still be deleted outright while the box is open: the box
    // then goes with it and answers as closed.
    const QPointer<QMessageBox> box =
        new QMessageBox(IconOf(type), caption, text, QMessageBox::NoButton, ModalParentFor(owner));
    // Texts may quote names the user or a product gave: never read as markup.
    box->setTextFormat(Qt::PlainText);
    const std::vector<int> answers = MessageBoxButtons(type);
    std::map<QAbstractButton*, int> answerOf;
    for (int answer : answers) {
        QPushButton* button = box->addButton(StandardButtonOf(answer));
        answerOf[button] = answer;
        if (answer == question.defaultAnswer)
            box->setDefaultButton(button);
    }
    box->exec();
    const auto pressed = box ? answerOf.find(box->clickedButton()) : answerOf.end();
    delete box.data();
    if (pressed != answerOf.end())
        return pressed->second;
    const bool hasCancel = std::find(answers.begin(), answers.end(), IDCANCEL) != answers.end();
    return hasCancel || answers.size() != 1 ? IDCANCEL : answers.front();
}

}  // namespace MFCUtil
