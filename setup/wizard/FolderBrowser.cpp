/*
 * Asks for a folder: the responder gets the question first, and its answer, if there is one,
 * stands in for the dialog. Otherwise Qt's directory dialog opens at the same start folder.
 */
#include "setup/wizard/FolderBrowser.h"

#include "uiframework/core/Responder.h"
#include "uiframework/core/Text.h"
#include "uiframework/dialogs/FileDialogBase.h"

#include <QFileDialog>

namespace Setup {

Util::String BrowseForFolder(QWidget* owner, const Util::String& start)
{
    MFCUtil::Question question;
    question.kind = MFCUtil::Question::Kind::Folder;
    question.fileName = MFCUtil::PathToQString(start);
    if (const std::optional<MFCUtil::Answer> answer = MFCUtil::CResponder::Instance().Take(question))
        return MFCUtil::ChosenPath(answer->fileName);
    return MFCUtil::ChosenPath(
        QFileDialog::getExistingDirectory(owner, QString(), question.fileName, QFileDialog::ShowDirsOnly));
}

}  // namespace Setup
