// The registered implementations of the model's seams, each with its default.

#include "model/products/ModelDocument.h"
#include "model/products/DocumentNumbers.h"
#include "model/products/ModelPrompt.h"
#include "model/products/ModelRoomCorrection.h"
#include "model/products/ModelShell.h"
#include "model/products/Product.h"
#include "model/products/ProductLink.h"
#include "model/products/SystemState.h"
#include "foundation/ChangeRecord.h"
#include "foundation/Exception.h"
#include "foundation/Stream.h"
#include "foundation/XML.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <type_traits>
#include <utility>

namespace {

// The registered implementation of a seam, the headless one while none is;
// a thread may stand its own in for it, which no other thread sees.
template <class Interface, class Headless>
class Registered {
public:
    void Set(Interface* implementation) { current = implementation ? implementation : &fallback; }
    Interface* SetForThisThread(Interface* implementation) { return std::exchange(threadOwn, implementation); }
    // Operations' worker threads ask for it while the window's thread may swap it.
    Interface& Get() { return threadOwn ? *threadOwn : *current; }

private:
    Headless fallback;
    std::atomic<Interface*> current = &fallback;
    static inline thread_local Interface* threadOwn = nullptr;
};

Registered<IModelShell, CHeadlessShell> registeredShell;
Registered<IModelDocument, CHeadlessDocument> registeredDocument;
Registered<IModelPrompt, CHeadlessPrompt> registeredPrompt;
Registered<IProductLink, CClosedProductLink> registeredLink;
Registered<ISerialLine, CClosedSerialLine> registeredSerial;
Registered<IModelRoomCorrection, CHeadlessRoomCorrection> registeredRoomCorrection;

[[noreturn]] void ThrowPortClosed()
{
    throw Util::Exception("Port is not open.");
}

}  // namespace

void SetModelShell(IModelShell* implementation)
{
    registeredShell.Set(implementation);
}

IModelShell* SetModelShellForThisThread(IModelShell* shell)
{
    return registeredShell.SetForThisThread(shell);
}

IModelShell& GetModelShell()
{
    return registeredShell.Get();
}

IDiagramWindows& GetDiagramWindows()
{
    return registeredShell.Get();
}

IDiagramView& GetDiagramView()
{
    return registeredShell.Get();
}

IMainWindow& GetMainWindow()
{
    return registeredShell.Get();
}

IItemTreeView& GetItemTreeView()
{
    return registeredShell.Get();
}

IMainWindowPages& GetMainWindowPages()
{
    return registeredShell.Get();
}

IModelApplication& GetModelApplication()
{
    return registeredShell.Get();
}

IUiThread& GetUiThread()
{
    return registeredShell.Get();
}

ICommandLineRun& GetCommandLineRun()
{
    return registeredShell.Get();
}

IOperationDialogs& GetOperationDialogs()
{
    return registeredShell.Get();
}

void SetModelDocument(IModelDocument* implementation)
{
    registeredDocument.Set(implementation);
}

IModelDocument* SetModelDocumentForThisThread(IModelDocument* document)
{
    return registeredDocument.SetForThisThread(document);
}

IModelDocument& GetModelDocument()
{
    return registeredDocument.Get();
}

void SetModelPrompt(IModelPrompt* implementation)
{
    registeredPrompt.Set(implementation);
}

IModelPrompt& GetModelPrompt()
{
    return registeredPrompt.Get();
}

void SetProductLink(IProductLink* implementation)
{
    registeredLink.Set(implementation);
}

IProductLink& GetProductLink()
{
    return registeredLink.Get();
}

void SetSerialLine(ISerialLine* implementation)
{
    registeredSerial.Set(implementation);
}

ISerialLine& GetSerialLine()
{
    return registeredSerial.Get();
}

void CHeadlessDocument::ConnectToProduct(CProduct*, const Util::String&, bool)
{
    throw Util::Exception("No product was detected.");
}

Util::String CHeadlessDocument::GetControllerTypeName() const
{
    const CProduct* controller = GetFirstProduct();
    return CProductType::GetName(controller ? controller->GetProductType() : nullptr);
}

int CClosedProductLink::Read(int, int, void*, int, TransferProgress*)
{
    ThrowPortClosed();
}

void CClosedProductLink::Write(int, int, const void*, int, TransferProgress*)
{
    ThrowPortClosed();
}

void CClosedProductLink::EraseSegments(int, const Util::Vector<int>&)
{
    ThrowPortClosed();
}

namespace {

// How many store holds the calling thread is inside.
thread_local int storeHoldDepth = 0;

}  // namespace

const char* const memoryChangeKind = "memory";
const char* const storeHalfWrittenText =
    "The product's memory was left half written when the operation stopped. Store to the product again before you "
    "use it.";
const char* const storeWrittenBeforeStopText =
    "The product's memory was written completely before the operation stopped.";

bool StoreWentInWhole()
{
    return Util::GetCurrentChangeRecord()->ToldOf(memoryChangeKind) == storeWrittenBeforeStopText;
}

StoreHold::StoreHold(IProductLink& link)
    : link(link), outermost(storeHoldDepth == 0), exceptionsAtStart(std::uncaught_exceptions())
{
    // Held before the Stop is asked after: a Stop comes either before (and
    // ends this) or while held (and waits). Within an outer hold, the outer
    // one holds whatever Stop came.
    link.HoldStops(true);
    if (outermost && (Util::GetCurrentCancelToken()->IsCancelled() || link.IsStopAsked())) {
        link.HoldStops(false);
        Util::ThrowCancel();
    }
    writes.emplace();
    ++storeHoldDepth;
}

StoreHold::~StoreHold()
{
    --storeHoldDepth;
    writes.reset();
    link.HoldStops(false);
    if (outermost && std::uncaught_exceptions() == exceptionsAtStart)
        Util::GetCurrentChangeRecord()->Retell(memoryChangeKind, storeWrittenBeforeStopText);
}

Util::String CClosedSerialLine::Command(const Util::String&, int)
{
    ThrowPortClosed();
}

Util::String CClosedSerialLine::ReadLine(int)
{
    ThrowPortClosed();
}

void CClosedSerialLine::Read(void*, int, int*, int)
{
    ThrowPortClosed();
}

void CClosedSerialLine::Write(const void*, int)
{
    ThrowPortClosed();
}

void CClosedSerialLine::WriteText(const char*)
{
    ThrowPortClosed();
}

void SetModelRoomCorrection(IModelRoomCorrection* implementation)
{
    registeredRoomCorrection.Set(implementation);
}

IModelRoomCorrection& GetModelRoomCorrection()
{
    return registeredRoomCorrection.Get();
}

namespace {

// The attribute's text as a message shows it: a NUL inside as the character
// reference that gave it.
Util::String Shown(std::string_view text)
{
    Util::String shown;
    for (const char ch : text) {
        if (ch == '\0')
            shown += "&#0;";
        else
            shown += ch;
    }
    return shown;
}

void TellLeftOut(const Util::String& told)
{
    Util::ReportError(told.c_str());
    GetModelDocument().NoteLeftOut(told);
}

// Where a number stands, as a message names it: the attribute of its
// element, or the element's text.
Util::String WhereNumberIs(const Util::XMLElement& element, const char* attribute)
{
    const Util::String at = Util::String::Format("<%s%s> at line %d", element.GetName().c_str(),
                                                 element.GetAttribute("name")
                                                     ? (" name=\"" + Util::String(element.GetAttribute("name")) + "\"").c_str()
                                                     : "",
                                                 element.GetLine());
    return attribute ? Util::String::Format("The attribute \"%s\" of %s", attribute, at.c_str())
                     : Util::String("The text of " + at);
}

void TellOutsideWhatItCanHold(const Util::XMLElement& element, const char* attribute)
{
    const std::optional<std::string_view> text =
        attribute ? element.GetWholeAttribute(attribute) : std::optional<std::string_view>();
    TellLeftOut(Util::String::Format("%s: \"%s\" is outside what it can hold; left out",
                                     WhereNumberIs(element, attribute).c_str(),
                                     text ? Shown(*text).c_str() : element.GetText().c_str()));
}

// A number read by the document's rule. A text with more after its number
// (white space, a digit group, a unit, a NUL) is read as that number and told,
// as a setting's value is; a text that begins with no number is not one:
// refused as the element's getter refuses it where refuse says so, else told.
template <class T, bool (*parse)(std::string_view, T&)>
std::optional<T> ReadNumberText(const Util::XMLElement& element, const char* name, bool refuse)
{
    const std::optional<std::string_view> text = element.GetWholeAttribute(name);
    if (!text)
        return std::nullopt;
    T value{};
    if (parse(*text, value))
        return value;
    const std::size_t start = std::min(text->find_first_not_of(" \t\r\n"), text->size());
    const std::size_t end = std::min(text->find_first_of(std::string_view(" \t\r\n,\0", 6), start), text->size());
    const std::string_view number = text->substr(start, end - start);
    const bool leads = parse(number, value);
    // An integer too long for the value is outside what it can hold, not a
    // fault of the document; a number of another kind (a fraction, an
    // exponent) is no integer.
    if (!leads && std::is_integral_v<T> && Util::IsWholeIntegerText(number)) {
        TellOutsideWhatItCanHold(element, name);
        return std::nullopt;
    }
    if (!leads && refuse)
        element.GetIntAttribute(name);
    const Util::String told =
        Util::String::Format("The attribute \"%s\" of <%s> at line %d: \"%s\" %s", name, element.GetName().c_str(),
                             element.GetLine(), Shown(*text).c_str(),
                             leads ? ("is read as \"" + Util::String(number) + "\"").c_str() : "is not a number; left out");
    TellLeftOut(told);
    return leads ? std::optional<T>(value) : std::nullopt;
}

template <class T, bool (*parse)(std::string_view, T&)>
std::optional<T> ReadNumberAttribute(const Util::XMLElement& element, const char* name, bool refuse,
                                     NumberRange<T> range)
{
    const std::optional<T> value = ReadNumberText<T, parse>(element, name, refuse);
    if (!value || IsNumberWithin(element, name, *value, range))
        return value;
    return std::nullopt;
}

template <class T>
bool IsWithin(const Util::XMLElement& element, const char* attribute, T value, NumberRange<T> range)
{
    // Written so that a NaN, within no range, is told.
    if (value >= range.low && value <= range.high)
        return true;
    TellOutsideWhatItCanHold(element, attribute);
    return false;
}

}  // namespace

// The one point every number read passes through: a number outside range is
// told and left out.
bool IsNumberWithin(const Util::XMLElement& element, const char* attribute, int value, NumberRange<int> range)
{
    return IsWithin(element, attribute, value, range);
}

bool IsNumberWithin(const Util::XMLElement& element, const char* attribute, double value, NumberRange<double> range)
{
    return IsWithin(element, attribute, value, range);
}

std::optional<int> ReadIntText(const Util::XMLElement& element, NumberRange<int> range)
{
    int value = 0;
    if (!element.IsNull() && !Util::TryParseWholeInt(element.GetText(), value) &&
        Util::IsWholeIntegerText(element.GetText())) {
        TellOutsideWhatItCanHold(element, nullptr);
        return std::nullopt;
    }
    if (element.IsNull() || !Util::TryParseWholeInt(element.GetText(), value))
        return std::nullopt;
    return IsNumberWithin(element, nullptr, value, range) ? std::optional<int>(value) : std::nullopt;
}

std::optional<int> ReadIntAttribute(const Util::XMLElement& element, const char* name, NumberRange<int> range)
{
    // An integer that is no number at all is the fault that refuses the document.
    return ReadNumberAttribute<int, Util::TryParseWholeInt>(element, name, true, range);
}

std::optional<double> ReadRealAttribute(const Util::XMLElement& element, const char* name, NumberRange<double> range)
{
    return ReadNumberAttribute<double, Util::TryParseWholeDouble>(element, name, false, range);
}

void CHeadlessDocument::WarnMissingRoomCorrectionData()
{
    GetModelRoomCorrection().WarnMissingData();
}
