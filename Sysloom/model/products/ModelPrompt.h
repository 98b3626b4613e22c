#pragma once

// Every question the product model puts to the user, and every modal dialog it
// runs for its answer. The user interface registers its implementation with
// SetModelPrompt; until then the headless prompt below answers every question
// with its default button and every dialog with Cancel, as an unattended run
// must.

#include "foundation/MessageBoxTypes.h"
#include "foundation/String.h"

class CCardType;
class CProduct;
class CProductType;
class CSpeaker;

// The insert dialogs some models show after the user inserted them.
enum class InsertDialog { Falvo, Istrel, HovanUSB, Kalvo, Tavin };

// What the fetch dialog leaves behind.
struct FetchOutcome {
    int completed = 0;       // times its operation completed
    int worstReportLevel = 0;  // 0 none, 1 a warning, 2 an error
};

class IModelPrompt {
public:
    virtual ~IModelPrompt() = default;

    // A question whose answer the user may ask to be remembered under the
    // caption; answer n is never remembered when bit n of neverRemember is set
    // (Cancel never is).
    virtual int AskRemembered(const Util::String& text, const Util::String& caption, unsigned style,
                              unsigned neverRemember) = 0;
    // A plain message box: a question or a notice. The style and the answer are
    // the foundation's message-box types and answers (MB_YESNO, IDYES, ...).
    virtual int Ask(const Util::String& text, const Util::String& caption, unsigned style) = 0;

    // The Hovan insert dialog opened for the row asked for, which it
    // proposes: the type chosen, null for Cancel.
    virtual const CProductType* ChooseHovanType(const CProductType* requested) = 0;
    virtual void RunInsertDialog(InsertDialog dialog, CProduct& product) = 0;
    // The connection wizard after the product's insertion, for its source
    // slot. False when the user closed the wizard instead of finishing it:
    // the insertion is cancelled.
    virtual bool RunConnectionWizard(CProduct& product, int sourceSlot) = 0;
    virtual FetchOutcome RunFetchDialog(CProduct& product, const Util::String& port) = 0;
    // Whether loudspeakers of the type being inserted have a Tessaro connection.
    virtual bool ChooseTessaroVariant(const Util::String& typeName) = 0;
    // The instance (0 to 7) of a multi-instance card; -1 for Cancel.
    virtual int ChooseCardInstance(CProduct& container, const CCardType& card) = 0;
    // The "Insert Amplifier" dialog for the loudspeaker: false for Cancel; else
    // the amplifier type chosen (null for none) and whether to connect it
    // automatically.
    virtual bool ChooseAmplifier(const CSpeaker& speaker, const CProductType*& type, bool& autoConnect) = 0;
    // The "Add Card" dialog for a card that must drive the loudspeaker.
    virtual void RunAddCardDialog(CProduct& container, const CSpeaker& speaker, const Util::String& text) = 0;
    virtual void RunAddPatchDialog() = 0;
    // The product's properties sheet opened at the page of that title: true
    // when it ended with OK.
    virtual bool ShowProductProperties(CProduct& product, const Util::String& pageTitle) = 0;
    // The Open-file choice for a measurement's sample file that could not be
    // read, opened at its path and limited to existing files: the file
    // chosen, empty for Cancel.
    virtual Util::String ChooseMeasurementFile(const Util::String& path) = 0;
    // The Save As prompt, proposing name (replace: the document takes the new
    // name, else a copy is saved); false for Cancel, else the name chosen.
    virtual bool AskSaveAsName(Util::String& name, bool replace) = 0;
};

// The prompt of an unattended run: every question gets its default button,
// every dialog Cancel.
class CHeadlessPrompt : public IModelPrompt {
public:
    int AskRemembered(const Util::String& /*text*/, const Util::String& /*caption*/, unsigned style,
                      unsigned /*neverRemember*/) override
    {
        return WinUtil::MessageBoxDefaultAnswer(style);
    }
    int Ask(const Util::String& /*text*/, const Util::String& /*caption*/, unsigned style) override
    {
        return WinUtil::MessageBoxDefaultAnswer(style);
    }
    const CProductType* ChooseHovanType(const CProductType* /*requested*/) override { return nullptr; }
    void RunInsertDialog(InsertDialog /*dialog*/, CProduct& /*product*/) override {}
    bool RunConnectionWizard(CProduct& /*product*/, int /*sourceSlot*/) override { return true; }
    FetchOutcome RunFetchDialog(CProduct& /*product*/, const Util::String& /*port*/) override { return {}; }
    bool ChooseTessaroVariant(const Util::String& /*typeName*/) override { return false; }
    int ChooseCardInstance(CProduct& /*container*/, const CCardType& /*card*/) override { return -1; }
    bool ChooseAmplifier(const CSpeaker& /*speaker*/, const CProductType*& /*type*/, bool& /*autoConnect*/) override
    {
        return false;
    }
    void RunAddCardDialog(CProduct& /*container*/, const CSpeaker& /*speaker*/, const Util::String& /*text*/) override
    {
    }
    void RunAddPatchDialog() override {}
    bool ShowProductProperties(CProduct& /*product*/, const Util::String& /*pageTitle*/) override { return false; }
    Util::String ChooseMeasurementFile(const Util::String& /*path*/) override { return {}; }
    bool AskSaveAsName(Util::String& /*name*/, bool /*replace*/) override { return false; }
};

void SetModelPrompt(IModelPrompt* prompt);
IModelPrompt& GetModelPrompt();
