#include "app/AppPrompt.h"

#include "ui/operations/FetchDialog.h"
#include "uiframework/core/Text.h"
#include "uiframework/dialogs/MessageBox.h"
#include "uiframework/dialogs/SystemMessageBox.h"

int CAppPrompt::AskRemembered(const Util::String& text, const Util::String& caption, unsigned style,
                              unsigned neverRemember)
{
    return MFCUtil::MessageBoxNoRemind(text.c_str(), caption.c_str(), style, neverRemember);
}

int CAppPrompt::Ask(const Util::String& text, const Util::String& caption, unsigned style)
{
    return MFCUtil::ShowMessageBox(MFCUtil::ToQString(text), MFCUtil::ToQString(caption), style);
}

FetchOutcome CAppPrompt::RunFetchDialog(CProduct& product, const Util::String& port)
{
    CFetchDialog dialog(&product, owner, port);
    dialog.DoModal();
    return {dialog.GetCompletedRuns(), dialog.GetWorstReportLevel()};
}

// The insert dialogs, the connection wizard, the card and amplifier choices and
// the properties sheet come with the Products page and the property pages;
// until then they answer as an unattended run.
const CProductType* CAppPrompt::ChooseHovanType()
{
    return unattended.ChooseHovanType();
}

void CAppPrompt::RunInsertDialog(InsertDialog dialog, CProduct& product)
{
    unattended.RunInsertDialog(dialog, product);
}

void CAppPrompt::RunConnectionWizard(CProduct& product, int sourceSlot)
{
    unattended.RunConnectionWizard(product, sourceSlot);
}

bool CAppPrompt::ChooseTessaroVariant(const Util::String& typeName)
{
    return unattended.ChooseTessaroVariant(typeName);
}

int CAppPrompt::ChooseCardInstance(CProduct& container, const CCardType& card)
{
    return unattended.ChooseCardInstance(container, card);
}

bool CAppPrompt::ChooseAmplifier(const CProductType*& type, bool& autoConnect)
{
    return unattended.ChooseAmplifier(type, autoConnect);
}

void CAppPrompt::RunAddCardDialog(CProduct& container, const Util::String& text)
{
    unattended.RunAddCardDialog(container, text);
}

void CAppPrompt::RunAddPatchDialog()
{
    unattended.RunAddPatchDialog();
}

void CAppPrompt::ShowProductProperties(CProduct& product, const Util::String& pageTitle)
{
    unattended.ShowProductProperties(product, pageTitle);
}

Util::String CAppPrompt::ChooseMeasurementFile(const Util::String& path)
{
    return unattended.ChooseMeasurementFile(path);
}

bool CAppPrompt::AskSaveAsName(Util::String& name, bool replace)
{
    return unattended.AskSaveAsName(name, replace);
}
