#include "app/DocManager.h"

#include "document/ConfigDoc.h"
#include "uiframework/core/StandardIds.h"
#include "uiframework/core/Text.h"
#include "uiframework/dialogs/SystemMessageBox.h"

bool CConfigDocManager::SaveAllModified()
{
    CConfigDoc* doc = document();
    // A fatal error is being told: the document goes to its recovery copy as
    // it stands, without the settling, which may be what failed.
    if (MFCUtil::CAppBase* app = MFCUtil::CAppBase::GetApp(); app && app->IsReportingFatal()) {
        if (doc && !doc->GetPathName().empty() && doc->IsModified())
            doc->OnSaveDocument(MFCUtil::RecoveryCopyName(doc->GetPathName()));
        return true;
    }
    if (settle)
        settle();
    if (!doc || !doc->IsModified())
        return true;
    const Util::String question = Util::String::Format("Save changes to %s?", doc->GetTitle().c_str());
    switch (MFCUtil::ShowMessageBox(MFCUtil::ShownText(question), QString(),
                                    MFCUtil::MB_YESNOCANCEL | MFCUtil::MB_ICONEXCLAMATION)) {
    case MFCUtil::IDYES:
        return doc->DoSave(doc->GetPathName(), true);
    case MFCUtil::IDNO:
        return true;
    default:
        return false;
    }
}
