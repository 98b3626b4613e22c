/*
 * Asks for the file name of a saved status text, first through the responder and, when that has no
 * answer, through Qt's save dialog.
 */
#include "uiframework/StatusSaveDialog.h"

#include "uiframework/Responder.h"
#include "uiframework/Text.h"

#include <QFileDialog>

namespace MFCUtil {

Util::String AskStatusFileName(QWidget* owner)
{
    Question question;
    question.kind = Question::Kind::SaveFile;
    question.filter = "Text files (*.txt);;All files (*)";
    if (std::optional<Answer> answer = CResponder::Instance().Take(question))
        return ToLatin1(answer->fileName);
    QFileDialog dialog(owner, QString(), QString(), question.filter);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    // Qt adds this suffix to a name typed without one: "log" becomes "log.txt".
    dialog.setDefaultSuffix("txt");
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return ToLatin1(dialog.selectedFiles().front());
}

}  // namespace MFCUtil
