#pragma once

// Every question the product model puts to the user, and every modal dialog it
// runs for its answer. The user interface registers its implementation with
// SetModelPrompt; until then this base answers every question with its default
// button and every dialog with Cancel, as an unattended run must.

#include "foundation/String.h"

class CCardType;
class CProduct;
class CProductType;

// Answers and message-box styles (buttons, icon, default button).
namespace Answer {
inline constexpr int Ok = 1;
inline constexpr int Cancel = 2;
inline constexpr int Yes = 6;
inline constexpr int No = 7;
}  // namespace Answer

namespace BoxStyle {
inline constexpr unsigned Ok = 0x0;
inline constexpr unsigned OkCancel = 0x1;
inline constexpr unsigned YesNo = 0x4;
inline constexpr unsigned YesNoCancel = 0x3;
inline constexpr unsigned ButtonsMask = 0xF;
inline constexpr unsigned IconError = 0x10;
inline constexpr unsigned IconQuestion = 0x20;
inline constexpr unsigned IconExclamation = 0x30;
inline constexpr unsigned IconMask = 0xF0;
inline constexpr unsigned DefaultSecond = 0x100;
}  // namespace BoxStyle

// The answer of a box's default button.
int DefaultAnswer(unsigned style);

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
    virtual int AskRemembered(const Util::String& /*text*/, const Util::String& /*caption*/, unsigned style,
                              unsigned /*neverRemember*/)
    {
        return DefaultAnswer(style);
    }
    // A plain message box: a question or a notice.
    virtual int Ask(const Util::String& /*text*/, const Util::String& /*caption*/, unsigned style)
    {
        return DefaultAnswer(style);
    }

    // The Hovan insert dialog: the type chosen, null for Cancel.
    virtual const CProductType* ChooseHovanType() { return nullptr; }
    virtual void RunInsertDialog(InsertDialog /*dialog*/, CProduct& /*product*/) {}
    // The connection wizard for a product and its source slot.
    virtual void RunConnectionWizard(CProduct& /*product*/, int /*sourceSlot*/) {}
    virtual FetchOutcome RunFetchDialog(CProduct& /*product*/, const Util::String& /*port*/) { return {}; }
    // Whether loudspeakers of the type being inserted have a Tessaro connection.
    virtual bool ChooseTessaroVariant(const Util::String& /*typeName*/) { return false; }
    // The instance (0 to 7) of a multi-instance card; -1 for Cancel.
    virtual int ChooseCardInstance(CProduct& /*container*/, const CCardType& /*card*/) { return -1; }
    // The "Insert Amplifier" dialog: false for Cancel; else the amplifier type
    // chosen (null for none) and whether to connect it automatically.
    virtual bool ChooseAmplifier(const CProductType*& /*type*/, bool& /*autoConnect*/) { return false; }
    virtual void RunAddCardDialog(CProduct& /*container*/, const Util::String& /*text*/) {}
    virtual void RunAddPatchDialog() {}
    // The product's properties sheet opened at the page of that title.
    virtual void ShowProductProperties(CProduct& /*product*/, const Util::String& /*pageTitle*/) {}
    // The Open-file choice for a measurement's sample file that could not be
    // read, opened at its path and limited to existing files: the file
    // chosen, empty for Cancel.
    virtual Util::String ChooseMeasurementFile(const Util::String& /*path*/) { return {}; }
    // The Save As prompt, proposing name (replace: the document takes the new
    // name, else a copy is saved); false for Cancel, else the name chosen.
    virtual bool AskSaveAsName(Util::String& /*name*/, bool /*replace*/) { return false; }
};

void SetModelPrompt(IModelPrompt* prompt);
IModelPrompt& GetModelPrompt();
