#pragma once

// The program's answers to the model's questions: message boxes through the
// framework (which tests answer through the responder) and the dialogs the
// model runs. A dialog whose window library has not joined the program yet
// answers as an unattended run does (Cancel).

#include "model/products/ModelPrompt.h"

class QWidget;

class CAppPrompt final : public IModelPrompt {
public:
    // Dialogs are owned by the main window; null: by none.
    void SetOwner(QWidget* window) { owner = window; }

    int AskRemembered(const Util::String& text, const Util::String& caption, unsigned style,
                      unsigned neverRemember) override;
    int Ask(const Util::String& text, const Util::String& caption, unsigned style) override;
    const CProductType* ChooseHovanType(const CProductType* requested) override;
    void RunInsertDialog(InsertDialog dialog, CProduct& product) override;
    bool RunConnectionWizard(CProduct& product, int sourceSlot) override;
    FetchOutcome RunFetchDialog(CProduct& product, const Util::String& port) override;
    bool ChooseTessaroVariant(const Util::String& typeName) override;
    int ChooseCardInstance(CProduct& container, const CCardType& card) override;
    bool ChooseAmplifier(const CSpeaker& speaker, const CProductType*& type, bool& autoConnect) override;
    void RunAddCardDialog(CProduct& container, const CSpeaker& speaker, const Util::String& text) override;
    void RunAddPatchDialog() override;
    bool ShowProductProperties(CProduct& product, const Util::String& pageTitle) override;
    Util::String ChooseMeasurementFile(const Util::String& path) override;
    bool AskSaveAsName(Util::String& name, bool replace) override;

private:
    QWidget* owner = nullptr;
    CHeadlessPrompt unattended;
};
