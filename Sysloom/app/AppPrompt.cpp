/*
 * Carries the model's questions to message boxes and dialogs and returns the user's answer as a
 * result or through reference parameters. Most dialogs take the window given to SetOwner as their
 * owner, so that call belongs before the model asks anything; the message boxes and the connection
 * wizard do without it. Products that lack a card container are answered here, with no dialog.
 */
#include "app/AppPrompt.h"

#include "model/products/Product.h"
#include "model/system/Speaker.h"
#include "ui/operations/OrletDialog.h"
#include "ui/operations/ProductOperations.h"
#include "ui/productspage/insert/InsertDialogs.h"
#include "ui/productspage/wizard/ConnectSheet.h"
#include "ui/properties/CardPropertiesSheet.h"
#include "ui/properties/ProductPropertiesSheet.h"
#include "uiframework/core/StandardIds.h"
#include "uiframework/core/Text.h"
#include "uiframework/dialogs/FileDialogBase.h"
#include "uiframework/dialogs/MessageBox.h"
#include "uiframework/dialogs/SystemMessageBox.h"

int CAppPrompt::AskRemembered(const Util::String& text, const Util::String& caption, unsigned style,
                              unsigned neverRemember)
{
    return MFCUtil::MessageBoxNoRemind(text.c_str(), caption.c_str(), style, neverRemember);
}

int CAppPrompt::Ask(const Util::String& text, const Util::String& caption, unsigned style)
{
    return MFCUtil::ShowMessageBox(MFCUtil::ShownText(text), MFCUtil::ToQString(caption), style);
}

FetchOutcome CAppPrompt::RunFetchDialog(CProduct& product, const Util::String& port)
{
    const std::unique_ptr<COrletDialog> dialog =
        OpenOperationWindow(ProductOperation::Fetch, {&product, nullptr, 0, port}, owner);
    dialog->DoModal();
    // Both values are read after DoModal has returned and before the dialog is destroyed at the
    // end of this scope.
    return {dialog->GetCompletedRuns(), dialog->GetWorstReportLevel()};
}

const CProductType* CAppPrompt::ChooseHovanType(const CProductType* requested)
{
    return ChooseHovanTypeFromDialog(owner, requested);
}

void CAppPrompt::RunInsertDialog(InsertDialog dialog, CProduct& product)
{
    RunInsertConfigurationDialog(owner, dialog, product);
}

bool CAppPrompt::ChooseTessaroVariant(const Util::String& typeName)
{
    return AskTessaroVariant(owner, typeName);
}

bool CAppPrompt::ChooseAmplifier(const CSpeaker& speaker, const CProductType*& type, bool& autoConnect)
{
    // `type` and `autoConnect` are passed on by reference, so the dialog writes straight into the
    // caller's variables.
    return ChooseAmplifierFromDialog(owner, &speaker, type, autoConnect);
}

void CAppPrompt::RunAddCardDialog(CProduct& container, const CSpeaker& speaker, const Util::String& text)
{
    // A product without a card container gets no dialog, and the caller is not told.
    if (CCardContainer* cards = container.GetCardContainer())
        AddCardFromDialog(owner, *cards, &speaker, text);
}

// The leading :: is needed here and in the methods below: the member hides the free function of
// the same name, whose parameters differ.
void CAppPrompt::RunAddPatchDialog()
{
    ::RunAddPatchDialog(owner);
}

// The model asks for the wizard after an insertion: it has no parent window.
bool CAppPrompt::RunConnectionWizard(CProduct& product, int sourceSlot)
{
    return ::RunConnectionWizard(product, sourceSlot, true, nullptr);
}

int CAppPrompt::ChooseCardInstance(CProduct& container, const CCardType& card)
{
    CCardContainer* cards = container.GetCardContainer();
    // -1 means that the product has no card container; no dialog has been shown then.
    return cards ? ::ChooseCardInstance(*cards, card, owner) : -1;
}

bool CAppPrompt::ShowProductProperties(CProduct& product, const Util::String& pageTitle)
{
    return ::ShowProductProperties(product, pageTitle, owner);
}

Util::String CAppPrompt::ChooseMeasurementFile(const Util::String& path)
{
    // Goes to the unattended prompt whether or not an owner window is set.
    return unattended.ChooseMeasurementFile(path);
}

bool CAppPrompt::AskSaveAsName(Util::String& name, bool /*replace*/)
{
    // The name passed in is the dialog's starting value. The overwrite question is switched on for
    // every call, so the replace argument has no influence.
    MFCUtil::CFileDialogBase dialog(false, "ovl", name.c_str(), MFCUtil::CFileDialogBase::OFN_OVERWRITEPROMPT,
                                    MFCUtil::CFileDialogBase::FT_LAYOUT, owner);
    // Leaving here keeps `name` as the caller passed it; it is written only after OK.
    if (dialog.DoModal() != MFCUtil::IDOK)
        return false;
    name = dialog.GetPathName();
    // An empty path after OK also counts as no answer, but `name` has been emptied by then.
    return !name.empty();
}
