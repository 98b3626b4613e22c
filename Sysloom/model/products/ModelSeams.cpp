// The registered implementations of the model's seams, each with its default.

#include "model/products/ModelDocument.h"
#include "model/products/ModelPrompt.h"
#include "model/products/ModelRoomCorrection.h"
#include "model/products/ModelShell.h"
#include "model/products/Product.h"
#include "model/products/ProductLink.h"
#include "model/products/SystemState.h"

#include "foundation/Exception.h"

namespace {

template <class Interface>
class Registered {
public:
    void Set(Interface* implementation) { current = implementation ? implementation : &fallback; }
    Interface& Get() { return *current; }

private:
    Interface fallback;
    Interface* current = &fallback;
};

Registered<IModelShell> registeredShell;
Registered<IModelDocument> registeredDocument;
Registered<IModelPrompt> registeredPrompt;
Registered<IProductLink> registeredLink;
Registered<ISerialLine> registeredSerial;
Registered<IModelRoomCorrection> registeredRoomCorrection;

[[noreturn]] void ThrowPortClosed()
{
    throw Util::Exception("Port is not open.");
}

}  // namespace

void SetModelShell(IModelShell* implementation)
{
    registeredShell.Set(implementation);
}

IModelShell& GetModelShell()
{
    return registeredShell.Get();
}

void SetModelDocument(IModelDocument* implementation)
{
    registeredDocument.Set(implementation);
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

int DefaultAnswer(unsigned style)
{
    const bool second = (style & BoxStyle::DefaultSecond) != 0;
    switch (style & BoxStyle::ButtonsMask) {
    case BoxStyle::OkCancel:
        return second ? Answer::Cancel : Answer::Ok;
    case BoxStyle::YesNo:
    case BoxStyle::YesNoCancel:
        return second ? Answer::No : Answer::Yes;
    default:
        return Answer::Ok;
    }
}

void IModelDocument::ConnectToProduct(CProduct*, const Util::String&, bool)
{
    throw Util::Exception("No product was detected.");
}

Util::String IModelDocument::GetControllerTypeName() const
{
    const CProduct* controller = GetFirstProduct();
    return CProductType::GetName(controller ? controller->GetProductType() : nullptr);
}

int IProductLink::Read(int, int, void*, int, TransferProgress*)
{
    ThrowPortClosed();
}

void IProductLink::Write(int, int, const void*, int, TransferProgress*)
{
    ThrowPortClosed();
}

void IProductLink::EraseSegments(int, const Util::Vector<int>&)
{
    ThrowPortClosed();
}

Util::String ISerialLine::Command(const Util::String&, int)
{
    ThrowPortClosed();
}

Util::String ISerialLine::ReadLine(int)
{
    ThrowPortClosed();
}

void ISerialLine::Read(void*, int, int*, int)
{
    ThrowPortClosed();
}

void ISerialLine::Write(const void*, int)
{
    ThrowPortClosed();
}

void ISerialLine::WriteText(const char*)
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

void IModelDocument::WarnMissingRoomCorrectionData()
{
    GetModelRoomCorrection().WarnMissingData();
}
