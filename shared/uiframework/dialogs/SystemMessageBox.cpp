#include "uiframework/dialogs/SystemMessageBox.h"

#include "uiframework/core/Framework.h"
#include "uiframework/core/Responder.h"
#include "uiframework/core/StandardIds.h"
#include "uiframework/controls/MessageBoxAccessible.h"
#include "uiframework/controls/WrappedLabel.h"
#include "uiframework/dialogs/ModalOwner.h"
#include "uiframework/core/Text.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QScreen>

#include <algorithm>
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

// Where a name ends: a blank, a "/" or the break a "/" offers after it.
bool EndsName(QChar character)
{
    return character.isSpace() || character == QLatin1Char('/') || character == QChar(0x200B);
}

// The text as a box shows it: a path breaks only after a "/", and a name wider
// than the box's own limit (half the screen, at most 500 pixels, past which
// the box would widen for it) breaks where its line is full, so that the box
// keeps within that limit and shows the name whole.
QString WrappedForBox(const QString& text, const QFont& font, int limit)
{
    const QString joined = WithWholePaths(text, PathBreaks::AfterSlash);
    const QFontMetrics metrics(font);
    QString shown;
    for (qsizetype at = 0; at < joined.size();) {
        qsizetype end = at;
        while (end < joined.size() && !EndsName(joined[end]))
            ++end;
        if (end == at) {
            shown += joined[at++];
            continue;
        }
        const QString name = joined.mid(at, end - at);
        const QString plain = WithoutPathJoiners(name);
        at = end;
        if (metrics.horizontalAdvance(plain) <= limit) {
            shown += name;
            continue;
        }
        // Pieces of half the limit, joined inside as the name was.
        const QString join = name.contains(QChar(0x2060)) ? QString(QChar(0x2060)) : QString();
        QString piece;
        for (const QChar character : plain) {
            if (!piece.isEmpty() && metrics.horizontalAdvance(WithoutPathJoiners(piece) + character) > limit / 2) {
                shown += piece + QChar(0x200B);
                piece.clear();
            }
            piece += piece.isEmpty() ? QString(character) : join + character;
        }
        shown += piece;
    }
    return shown;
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
    // A reader reads the text as given; only the label shows it wrapped.
    const QScreen* screen = box->screen() ? box->screen() : QGuiApplication::primaryScreen();
    if (QLabel* label = MessageBoxTextLabel(*box); label && screen)
        SetWrappedText(*label, text,
                       WrappedForBox(text, box->font(), std::min(screen->availableGeometry().width() / 2, 500)));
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
