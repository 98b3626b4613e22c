#include "app/ProductConnection.h"

#include "comms/OrletFile.h"
#include "foundation/CommFile.h"
#include "foundation/Exception.h"
#include "foundation/Stream.h"
#include "model/products/Product.h"
#include "model/products/ProductType.h"

#include <cerrno>
#include <grp.h>
#include <sys/stat.h>

namespace {

Util::String DeviceGroup(const Util::String& port)
{
    struct stat status {};
    const Util::String path = WinUtil::CCommFile::DevicePath(port);
    if (path.empty() || ::stat(path.c_str(), &status) != 0)
        return "dialout";
    const struct group* entry = ::getgrgid(status.st_gid);
    return entry && entry->gr_name ? Util::String(entry->gr_name) : Util::String("dialout");
}

}  // namespace

Util::String PortPermissionText(const Util::String& port)
{
    const Util::String group = DeviceGroup(port);
    return Util::String::Format(
        "You are not allowed to use %s. Serial ports are open to members of the \"%s\" group: add your user "
        "to it (sudo adduser $USER %s), log out and in again, and then retry.",
        port.c_str(), group.c_str(), group.c_str());
}

void ConnectLink(MFCUtil::COrletFile& link, const LinkSettings& settings, CProduct* product,
                 const Util::String& port, bool identify, void (*onNoProduct)())
{
    Util::Printf("Establishing contact with the product using %s...\n", port.c_str());
    try {
        link.Open(port.c_str(), !identify, true);
        link.SetTransferRate(settings.transferRate);
        link.SetPacketDelay(settings.packetDelay);
    } catch (const Util::Exception& exception) {
        const int code = errno;
        if (code == EACCES || code == EPERM) {
            Util::ReportError(PortPermissionText(port).c_str());
        } else {
            Util::ReportError(exception.GetMessage());
            Util::Info("%s", WinUtil::CSerial::CableAdvice(port).c_str());
        }
        throw Util::Exception("");
    }
    if (!identify)
        return;

    const Util::ProductID identity = link.GetProductID();
    const CProductType* type = FindProductTypeByIdentity(identity);
    if (!type) {
        Util::String message = identity.GetName().empty() ? Util::String("No product was detected.")
                                                          : Util::String("The product connected to your computer is unrecognized.");
        message += Util::String::Format(
            " Please ensure a Orvane %s is connected to your computer, check the RS232 connection, turn the power "
            "to the product off and on again and then retry. Please note that this version of the Configuration "
            "Program cannot be used with Kalvo series version 3 or Dalmor series products.",
            product ? product->GetDefaultName().c_str() : "product");
        if (onNoProduct)
            onNoProduct();
        throw Util::Exception(message.c_str());
    }
    if (product && product->GetProductType() != type)
        throw Util::Exception(Util::String::Format("The product connected to your computer is a Orvane %s. Please "
                                                   "connect a Orvane %s to your computer and retry.",
                                                   CProductType::GetName(type).c_str(),
                                                   product->GetDefaultName().c_str())
                                  .c_str());
    // The answer's model, not its further lines (serial number, versions).
    const Util::String model = identity.GetModelName().empty() ? identity.GetName() : identity.GetModelName();
    Util::Info("The product connected to %s is a Orvane %s", link.GetPortName().c_str(), model.c_str());
}
