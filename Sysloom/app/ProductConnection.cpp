/*
 * Opens the link, applies the transfer settings and, when asked to identify, compares the answer
 * with the product expected. Progress and advice go out as reports while failures leave as
 * exceptions, so a caller must handle both. The simulation changes the wording and the help given,
 * but the checks are the same.
 */
#include "app/ProductConnection.h"

#include "comms/OrletFile.h"
#include "foundation/CommFile.h"
#include "foundation/Exception.h"
#include "foundation/PortPermission.h"
#include "foundation/ProductID.h"
#include "foundation/SerialPorts.h"
#include "foundation/Stream.h"
#include "foundation/SystemErrorException.h"
#include "model/products/Product.h"
#include "model/products/ProductType.h"

#include <cerrno>

namespace {

// A name the simulated product goes by in the reports: its model, else the
// first line of the identity it answers with.
Util::String SimulatedName()
{
    const Util::String identity = MFCUtil::COrletFile::GetSimulatedIdentity();
    const Util::ProductID id(identity);
    if (!id.GetModelName().empty())
        return id.GetModelName();
    // Without a line break find_first_of gives npos, and substr then returns the whole identity.
    return identity.substr(0, identity.find_first_of("\r\n"));
}

}  // namespace

void ConnectLink(MFCUtil::COrletFile& link, const LinkSettings& settings, CProduct* product,
                 const Util::String& port, bool identify, void (*onNoProduct)())
{
    const bool simulated = MFCUtil::COrletFile::IsSimulated();
    if (simulated)
        Util::Printf("Establishing contact with the simulated %s...\n", SimulatedName().c_str());
    else
        Util::Printf("Establishing contact with the product using %s...\n", WinUtil::PortDisplayName(port).c_str());
    try {
        link.Open(port.c_str(), !identify, true);
        link.SetTransferRate(settings.transferRate);
        link.SetPacketDelay(settings.packetDelay);
    } catch (const Util::Exception& exception) {
        const auto* systemError = dynamic_cast<const Util::SystemErrorException*>(&exception);
        // Zero stands for a failure that carries no system error code; it matches neither
        // permission code and so gets the general message.
        const int code = systemError ? systemError->GetErrorCode() : 0;
        if (simulated) {
            // No cable and no port: only the simulation's own reason helps.
            Util::ReportError(exception.GetMessage());
        } else if (code == EACCES || code == EPERM) {
            // Here the port exists but may not be opened, so the user is told about permissions
            // instead of cables.
            Util::ReportError(WinUtil::PortPermissionText(port).c_str());
        } else {
            Util::ReportError(exception.GetMessage());
            Util::Info("%s", WinUtil::CSerial::CableAdvice(port).c_str());
        }
        // The text is empty because the reason has already been reported; a message here would
        // show it twice.
        throw Util::Exception("");
    }
    // Without identification nothing is read from the product, and the product argument is not
    // used.
    if (!identify)
        return;

    const Util::ProductID identity = link.GetProductID();
    const CProductType* type = FindProductTypeByIdentity(identity);
    if (!type) {
        // An empty name means nothing usable answered; any other name belongs to a product the
        // catalogue does not know. Both get the same advice.
        Util::String message = identity.GetName().empty() ? Util::String("No product was detected.")
                                                          : Util::String("The product connected to your computer is unrecognized.");
        message += Util::String::Format(
            " Please ensure an Orvane %s is connected to your computer, check the RS232 connection, turn the power "
            "to the product off and on again and then retry. Please note that this version of the Configuration "
            "Program cannot be used with Kalvo series version 3 or Dalmor series products.",
            product ? product->GetDefaultName().c_str() : "product");
        if (onNoProduct)
            onNoProduct();
        throw Util::Exception(message.c_str());
    }
    // Types are compared by address, so both sides must come from the same catalogue. A null
    // product accepts any known type.
    if (product && product->GetProductType() != type)
        throw Util::Exception(Util::String::Format("The product connected to your computer is an Orvane %s. Please "
                                                   "connect an Orvane %s to your computer and retry.",
                                                   CProductType::GetName(type).c_str(),
                                                   product->GetDefaultName().c_str())
                                  .c_str());
    // The answer's model, not its further lines (serial number, versions).
    const Util::String model = identity.GetModelName().empty() ? identity.GetName() : identity.GetModelName();
    if (simulated)
        Util::Info("The simulated product is an Orvane %s", model.c_str());
    else
        Util::Info("The product connected to %s is an Orvane %s", WinUtil::PortDisplayName(port).c_str(), model.c_str());
}
