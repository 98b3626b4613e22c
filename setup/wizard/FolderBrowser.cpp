#include "setup/wizard/FolderBrowser.h"

#include "uiframework/core/Responder.h"
#include "uiframework/core/Text.h"

#include <QFileDialog>

namespace Setup {

Util::String BrowseForFolder(QWidget* owner, const Util::String& start)
{
    MFCUtil::Question question;
    question.kind = MFCUtil::Question::Kind::Folder;
    question.fileName = MFCUtil::ToQString(start);
    if (const std::optional<MFCUtil::Answer> answer = MFCUtil::CResponder::Instance().Take(question))
        return answer->fileName.toStdString();
    return QFileDialog::getExistingDirectory(owner, QString(), question.fileName, QFileDialog::ShowDirsOnly)
        .toStdString();
}

}  // namespace Setup
