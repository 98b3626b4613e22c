#include "app/ProductConnection.h"

#include "comms/OrletFile.h"
#include "foundation/CommFile.h"
#include "foundation/Exception.h"
#include "foundation/ProductID.h"
#include "foundation/SerialPorts.h"
#include "foundation/Stream.h"
#include "foundation/SystemErrorException.h"
#include "model/products/Product.h"
#include "model/products/ProductType.h"

#include <cerrno>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>

namespace {

constexpr mode_t kReadWrite = S_IRUSR | S_IWUSR;
constexpr mode_t kGroupReadWrite = S_IRGRP | S_IWGRP;

Util::String UserName(uid_t id)
{
    const struct passwd* entry = ::getpwuid(id);
    return entry && entry->pw_name ? Util::String(entry->pw_name) : Util::String::Format("%u", unsigned(id));
}

Util::String GroupName(gid_t id)
{
    const struct group* entry = ::getgrgid(id);
    return entry && entry->gr_name ? Util::String(entry->gr_name) : Util::String();
}

// Who the device's modes let open it for reading and writing, as a phrase.
Util::String WhoMayOpen(const struct stat& status)
{
    Util::String who = (status.st_mode & kReadWrite) == kReadWrite
                           ? Util::String::Format("the user \"%s\"", UserName(status.st_uid).c_str())
                           : Util::String("nobody");
    if ((status.st_mode & kGroupReadWrite) == kGroupReadWrite)
        if (const Util::String group = GroupName(status.st_gid); !group.empty())
            who += Util::String::Format(" and members of the \"%s\" group", group.c_str());
    return who;
}

// A name the simulated product goes by in the reports: its model, else the
// first line of the identity it answers with.
Util::String SimulatedName()
{
    const Util::String identity = MFCUtil::COrletFile::GetSimulatedIdentity();
    const Util::ProductID id(identity);
    if (!id.GetModelName().empty())
        return id.GetModelName();
    return identity.substr(0, identity.find_first_of("\r\n"));
}

}  // namespace

Util::String PortPermissionText(const Util::String& port)
{
    Util::String text = Util::String::Format("You are not allowed to use %s.", WinUtil::PortDisplayName(port).c_str());
    struct stat status {};
    const Util::String path = WinUtil::CCommFile::DevicePath(port);
    if (path.empty() || ::stat(path.c_str(), &status) != 0)
        return text + " An administrator can give you access with a udev rule for the port's device, or by giving "
                      "the device to the \"dialout\" group and adding your user to it (sudo adduser $USER dialout); "
                      "then log out and in again and retry.";
    // Joining a group helps only when the group may read and write the
    // device, and the system's own group is never one to join.
    const Util::String group = GroupName(status.st_gid);
    if (status.st_gid != 0 && !group.empty() && (status.st_mode & kGroupReadWrite) == kGroupReadWrite)
        return text + Util::String::Format(" The port is open to members of the \"%s\" group: an administrator can "
                                           "add your user to it (sudo adduser $USER %s); then log out and in again "
                                           "and retry.",
                                           group.c_str(), group.c_str());
    return text + Util::String::Format(" Only %s may open it. An administrator can give you access with a udev rule "
                                       "for %s, or by giving it to the \"dialout\" group and adding your user to "
                                       "that group (sudo adduser $USER dialout); then log out and in again and retry.",
                                       WhoMayOpen(status).c_str(), path.c_str());
}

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
        const int code = systemError ? systemError->GetErrorCode() : 0;
        if (simulated) {
            // No cable and no port: only the simulation's own reason helps.
            Util::ReportError(exception.GetMessage());
        } else if (code == EACCES || code == EPERM) {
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
            " Please ensure an Orvane %s is connected to your computer, check the RS232 connection, turn the power "
            "to the product off and on again and then retry. Please note that this version of the Configuration "
            "Program cannot be used with Kalvo series version 3 or Dalmor series products.",
            product ? product->GetDefaultName().c_str() : "product");
        if (onNoProduct)
            onNoProduct();
        throw Util::Exception(message.c_str());
    }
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
