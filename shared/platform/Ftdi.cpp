/*
 * Lists and drives USB serial adapters through libftdi1 functions that are looked up at run time.
 * Loaded opens the library once and hands out a shared table of function pointers, which the
 * counting function and the port's methods fetch before they call the library. FreeAdapters
 * supplies the same filtered list for counting and for opening, which is what gives an index its
 * meaning. An open port owns one library context, and received bytes wait in its pending buffer
 * until Read takes them.
 */
#include "platform/Ftdi.h"

#include "platform/SerialPortNames.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <dirent.h>
#include <dlfcn.h>
#include <fstream>
#include <mutex>
#include <set>
#include <utility>
#include <vector>

namespace Platform {
namespace {

// The few declarations of libftdi1 and libusb used here.
struct ftdi_context;
struct libusb_device;
// The library allocates these nodes and this code walks them, so the order and types of the fields
// must match libftdi's own declaration.
struct ftdi_device_list {
    ftdi_device_list* next;
    libusb_device* dev;
};

// Values of libftdi's enums, passed as plain ints because its header is not included.
constexpr int bits8 = 8, stopBit1 = 0, parityNone = 0, noFlowControl = 0, dontDetachSioModule = 1;

// A null member means the symbol was not found. Each signature must match the library's function,
// since nothing checks the cast in Bind.
struct Library {
    void* handle = nullptr;
    ftdi_context* (*ftdiNew)() = nullptr;
    void (*ftdiFree)(ftdi_context*) = nullptr;
    int (*findAll)(ftdi_context*, ftdi_device_list**, int, int) = nullptr;
    void (*listFree)(ftdi_device_list**) = nullptr;
    int (*openDev)(ftdi_context*, libusb_device*) = nullptr;
    int (*close)(ftdi_context*) = nullptr;
    int (*setBaudrate)(ftdi_context*, int) = nullptr;
    int (*setLineProperty)(ftdi_context*, int, int, int) = nullptr;
    int (*setFlowControl)(ftdi_context*, int) = nullptr;
    int (*setDtrRts)(ftdi_context*, int, int) = nullptr;
    int (*readData)(ftdi_context*, unsigned char*, int) = nullptr;
    int (*writeData)(ftdi_context*, const unsigned char*, int) = nullptr;
    const char* (*errorString)(ftdi_context*) = nullptr;
    int (*setDetachMode)(ftdi_context*, int) = nullptr;
    std::uint8_t (*busNumber)(libusb_device*) = nullptr;
    std::uint8_t (*deviceAddress)(libusb_device*) = nullptr;

    // setDetachMode, busNumber and deviceAddress are left out on purpose: the library serves
    // without them, and the code that uses them tests each for null first.
    bool Usable() const
    {
        return handle && ftdiNew && ftdiFree && findAll && listFree && openDev && close && setBaudrate &&
               setLineProperty && setFlowControl && setDtrRts && readData && writeData && errorString;
    }
};

// Guards the name, the flag and the table while they are set. Loaded's pointer is used after the
// lock is released, so the library name must not change while a port is open.
std::mutex libraryMutex;
std::string libraryName = "libftdi1.so.2";
bool libraryTried = false;
Library library;

// The function type is deduced from the member being filled. The caller holds libraryMutex and has
// already set library.handle.
template <class Function>
void Bind(Function& function, const char* symbol)
{
    function = reinterpret_cast<Function>(dlsym(library.handle, symbol));
}

const Library* Loaded()
{
    std::lock_guard lock(libraryMutex);
    if (!libraryTried) {
        // Set before the attempt, so a failed load is remembered too and dlopen is not repeated on
        // every call; only a new library name clears it.
        libraryTried = true;
        // RTLD_NOW makes an unresolved function fail here, where it can be handled, rather than at
        // its first call. RTLD_LOCAL keeps the library's symbols out of later lookups by others.
        library.handle = dlopen(libraryName.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (library.handle) {
            Bind(library.ftdiNew, "ftdi_new");
            Bind(library.ftdiFree, "ftdi_free");
            Bind(library.findAll, "ftdi_usb_find_all");
            Bind(library.listFree, "ftdi_list_free");
            Bind(library.openDev, "ftdi_usb_open_dev");
            Bind(library.close, "ftdi_usb_close");
            Bind(library.setBaudrate, "ftdi_set_baudrate");
            Bind(library.setLineProperty, "ftdi_set_line_property");
            Bind(library.setFlowControl, "ftdi_setflowctrl");
            Bind(library.setDtrRts, "ftdi_setdtr_rts");
            Bind(library.readData, "ftdi_read_data");
            Bind(library.writeData, "ftdi_write_data");
            Bind(library.errorString, "ftdi_get_error_string");
            Bind(library.setDetachMode, "ftdi_set_module_detach_mode");
            // libusb comes in with libftdi; dlsym on its handle finds it there.
            Bind(library.busNumber, "libusb_get_bus_number");
            Bind(library.deviceAddress, "libusb_get_device_address");
        }
    }
    // A library that loads but lacks a required function counts as absent, so callers have just
    // one case to handle.
    return library.Usable() ? &library : nullptr;
}

// A file that cannot be opened leaves the value at -1, which callers take as "not there"; real bus
// and device numbers are not negative.
int ReadNumber(const std::string& path)
{
    std::ifstream file(path);
    int value = -1;
    file >> value;
    return value;
}

// Bus and address of every USB device behind a ttyUSB port: the kernel serves
// those adapters already.
std::set<std::pair<int, int>> KernelServedDevices()
{
    std::set<std::pair<int, int>> served;
    std::string ttyFolder = CurrentSerialRoots().sys + "/class/tty";
    DIR* folder = opendir(ttyFolder.c_str());
    if (!folder)
        return served;
    while (dirent* entry = readdir(folder)) {
        std::string name = entry->d_name;
        if (name.rfind("ttyUSB", 0) != 0)
            continue;
        char resolved[PATH_MAX];
        // Entries in /sys/class/tty are links, so the path is resolved first; only the real path
        // has the USB device among its parents.
        if (!realpath((ttyFolder + "/" + name + "/device").c_str(), resolved))
            continue;
        // Climbs from the port towards the root until a folder holds both numbers. From
        // .../1-2/1-2:1.0/ttyUSB0, the port and the interface 1-2:1.0 have neither, and the device
        // folder 1-2 has both. The break stops there, because the hub above has numbers of its
        // own.
        for (std::string path = resolved; path.size() > 1; path = path.substr(0, path.rfind('/'))) {
            int bus = ReadNumber(path + "/busnum");
            int address = ReadNumber(path + "/devnum");
            if (bus >= 0 && address >= 0) {
                served.insert({bus, address});
                break;
            }
        }
    }
    closedir(folder);
    return served;
}

// The list entries no kernel driver serves, in libftdi's order.
std::vector<libusb_device*> FreeAdapters(const Library& lib, ftdi_context* context, ftdi_device_list*& list)
{
    std::vector<libusb_device*> adapters;
    // The list goes back to the caller, who must free it, but only after the last use of the
    // returned pointers, since they come from its nodes.
    list = nullptr;
    // Zero for both vendor and product asks libftdi for its default set of devices.
    if (lib.findAll(context, &list, 0, 0) < 0)
        return adapters;
    std::set<std::pair<int, int>> served;
    // Without both functions an adapter cannot be matched to a kernel port, so the set stays empty
    // and every entry is offered.
    if (lib.busNumber && lib.deviceAddress)
        served = KernelServedDevices();
    for (ftdi_device_list* entry = list; entry; entry = entry->next) {
        if (lib.busNumber && lib.deviceAddress &&
            served.count({lib.busNumber(entry->dev), lib.deviceAddress(entry->dev)}))
            continue;
        adapters.push_back(entry->dev);
    }
    return adapters;
}

}  // namespace

void SetFtdiLibraryName(const std::string& name)
{
    std::lock_guard lock(libraryMutex);
    // Setting the same name again keeps the library that is already loaded; a new name clears the
    // table, and the next Loaded call starts afresh.
    if (libraryName == name)
        return;
    libraryName = name;
    libraryTried = false;
    library = Library();
}

bool FtdiLibraryLoaded()
{
    return Loaded() != nullptr;
}

int CountFtdiAdapters()
{
    const Library* lib = Loaded();
    if (!lib)
        return 0;
    ftdi_context* context = lib->ftdiNew();
    if (!context)
        return 0;
    ftdi_device_list* list = nullptr;
    // Only the size is kept, so the list can be freed straight after.
    int count = static_cast<int>(FreeAdapters(*lib, context, list).size());
    if (list)
        lib->listFree(&list);
    lib->ftdiFree(context);
    return count;
}

FtdiPort::~FtdiPort()
{
    Close();
}

// Returns false in every case, so a caller can write "return Fail(...)". The code in brackets, as
// in "... failed (-1)", stays only when the library has no text of its own. Needs the context
// still alive to ask for that text.
bool FtdiPort::Fail(const char* what, int code)
{
    const Library* lib = Loaded();
    error = std::string(what) + " (" + std::to_string(code) + ")";
    if (lib && context) {
        if (const char* text = lib->errorString(static_cast<ftdi_context*>(context)); text && *text)
            error = std::string(what) + ": " + text;
    }
    return false;
}

bool FtdiPort::Open(int index)
{
    // Opening again on the same object drops the earlier port, with its unread bytes.
    Close();
    const Library* lib = Loaded();
    if (!lib) {
        error = "The FTDI library (libftdi1.so.2) is not installed.";
        return false;
    }
    auto* created = lib->ftdiNew();
    if (!created) {
        error = "The FTDI library could not start.";
        return false;
    }
    context = created;
    // Must come before the device is opened, because libftdi detaches the kernel's driver during
    // opening.
    if (lib->setDetachMode)
        lib->setDetachMode(created, dontDetachSioModule);
    ftdi_device_list* list = nullptr;
    std::vector<libusb_device*> adapters = FreeAdapters(*lib, created, list);
    // The list is made anew here, so the index refers to the adapters present now, not to those of
    // an earlier count. An index outside it, say 2 with two adapters, gives -1 and ends like a
    // failed open.
    int result = index >= 0 && index < static_cast<int>(adapters.size()) ? lib->openDev(created, adapters[index]) : -1;
    // Freed only now, since openDev above still needed the device pointer from it.
    if (list)
        lib->listFree(&list);
    if (result < 0) {
        // The message is fetched before the context is freed, because the library reads it from
        // there.
        Fail("The USB adapter cannot be opened", result);
        lib->ftdiFree(created);
        context = nullptr;
        return false;
    }
    // Stops at the first refusal. A negative result means one of the first two calls failed; if
    // only the baud rate was refused, result is not negative and SetBaudRate has already set the
    // error text, so it is not overwritten below.
    if ((result = lib->setLineProperty(created, bits8, stopBit1, parityNone)) < 0 ||
        (result = lib->setFlowControl(created, noFlowControl)) < 0 || !SetBaudRate(9600)) {
        if (result < 0)
            Fail("The USB adapter refused its line settings", result);
        std::string kept = error;
        Close();
        error = kept;
        return false;
    }
    lib->setDtrRts(created, 0, 0);
    return true;
}

// Does nothing on a port that is not open, so Open and the destructor can call it freely.
void FtdiPort::Close()
{
    if (!context)
        return;
    if (const Library* lib = Loaded()) {
        lib->close(static_cast<ftdi_context*>(context));
        lib->ftdiFree(static_cast<ftdi_context*>(context));
    }
    context = nullptr;
    rate = 0;
    pending.clear();
}

bool FtdiPort::SetBaudRate(int newRate)
{
    const Library* lib = Loaded();
    if (!lib || !context)
        return false;
    int result = lib->setBaudrate(static_cast<ftdi_context*>(context), newRate);
    if (result < 0)
        return Fail("The USB adapter refused the baud rate", result);
    // Changed only after the adapter accepted it, so GetBaudRate reports the last rate in force.
    rate = newRate;
    return true;
}

// Asking takes the bytes out of the adapter, so they are appended to pending for Read. Each call
// fetches at most 512 bytes: with 100 waiting and 12 more received it returns 112. Bytes fetched
// before a failure stay in pending.
int FtdiPort::BytesAvailable()
{
    const Library* lib = Loaded();
    if (!lib || !context)
        return -1;
    unsigned char chunk[512];
    int got = lib->readData(static_cast<ftdi_context*>(context), chunk, sizeof chunk);
    if (got < 0) {
        Fail("Reading from the USB adapter failed", got);
        return -1;
    }
    pending.append(reinterpret_cast<const char*>(chunk), static_cast<std::size_t>(got));
    // The buffer's size may exceed what an int holds, so the answer is capped.
    return static_cast<int>(std::min<std::size_t>(pending.size(), INT_MAX));
}

int FtdiPort::Read(void* buffer, std::size_t count)
{
    if (!context)
        return -1;
    // The adapter is asked only when nothing is waiting: with 10 bytes pending and a count of 50,
    // Read returns those 10 at once. Zero means nothing has arrived, not a failure.
    if (pending.empty() && BytesAvailable() < 0)
        return -1;
    std::size_t taken = std::min(count, pending.size());
    pending.copy(static_cast<char*>(buffer), taken);
    pending.erase(0, taken);
    return static_cast<int>(taken);
}

int FtdiPort::Write(const void* bytes, std::size_t count)
{
    const Library* lib = Loaded();
    if (!lib || !context)
        return -1;
    // A length above INT_MAX is cut to fit the library's int, so the caller must compare the
    // returned number with count and send the rest itself.
    int put = lib->writeData(static_cast<ftdi_context*>(context), static_cast<const unsigned char*>(bytes),
                             static_cast<int>(std::min<std::size_t>(count, INT_MAX)));
    if (put < 0)
        Fail("Writing to the USB adapter failed", put);
    // On a library failure this is the library's own negative code, so callers should test for
    // below zero rather than for -1.
    return put;
}

}  // namespace Platform
