/*
 * Builds the messages of the exception family and finds out whether a debugger is attached.
 * Exception joins a caller's text with the system's error text, Win32Exception turns a fault
 * record into a message, and TranslateStructuredException and InvalidParameterHandler throw the
 * results. BreakIfDebugging raises a trap only when the cached debugger test says so.
 */
#include "foundation/Exception.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fstream>
#include <iterator>

#include "foundation/ErrorText.h"
#include "foundation/String.h"

namespace Util {

Exception::Exception(const char* text) : message(text ? text : "") {}

Exception::Exception(const char* text, int errorCode)
{
    // GetLastErrorCode reads errno, so nothing that could change errno may run between the failure
    // and this constructor.
    if (!text)
        message = GetWin32ErrorText(GetLastErrorCode());
    else
        message = String::Format("%s\n%s", text, GetWin32ErrorText(errorCode).c_str());
}

CancelException::CancelException() : Exception("Cancelled") {}

void ThrowCancel()
{
    throw CancelException();
}

namespace {

bool ReadDebuggerAttached()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        // The label is 10 characters long, so the number is read from there; strtol skips the
        // blank before it, and 0 means that no process is tracing.
        if (line.rfind("TracerPid:", 0) == 0)
            return std::strtol(line.c_str() + 10, nullptr, 10) != 0;
    }
    return false;
}

}  // namespace

bool IsDebuggerAttached()
{
    // Set by the first call, safely even among threads; a debugger attached after that goes
    // unnoticed.
    static const bool attached = ReadDebuggerAttached();
    return attached;
}

void BreakIfDebugging()
{
    // Without a debugger SIGTRAP would by default end the process, hence the test.
    if (IsDebuggerAttached())
        std::raise(SIGTRAP);
}

}  // namespace Util

namespace WinUtil {

namespace {

constexpr std::uint32_t accessViolation = 0xC0000005;

struct CodeName {
    std::uint32_t code;
    const char* name;
};

constexpr CodeName codeNames[] = {
    {0xC0000005, "Access violation"},
    {0xC000008C, "Array bounds exceeded"},
    {0x80000003, "Breakpoint"},
    {0x80000002, "Datatype misalignment"},
    {0xC000008D, "Floating point denormal operand"},
    {0xC000008E, "Floating point divide by zero"},
    {0xC000008F, "Floating point inexact result"},
    {0xC0000090, "Floating point invalid operation"},
    {0xC0000091, "Floating point overflow"},
    {0xC0000092, "Floating point stack check"},
    {0xC0000093, "Floating point underflow"},
    {0xC000001D, "Illegal instruction"},
    {0xC0000006, "In-page error"},
    {0xC0000094, "Integer divide by zero"},
    {0xC0000095, "Integer overflow"},
    {0xC0000026, "Invalid disposition"},
    {0xC0000025, "Noncontinuable exception"},
    {0xC0000096, "Privileged instruction"},
    {0x80000004, "Single step"},
    {0xC00000FD, "Stack overflow"},
};

unsigned long long AddressOf(std::uintptr_t address)
{
    return static_cast<unsigned long long>(address);
}

}  // namespace

std::string Win32Exception::GetCodeName(std::uint32_t code)
{
    for (const CodeName& entry : codeNames)
        if (entry.code == code)
            return entry.name;
    return Util::String::Format("Unknown exception code %x", code);
}

// record and context start zeroed and are overwritten only from pointers that are set, so with
// neither the message begins "Unknown exception code 0 thrown at 00000000".
Win32Exception::Win32Exception(const ExceptionPointers& pointers) : record(), context()
{
    if (pointers.record)
        record = *pointers.record;
    if (pointers.context)
        context = *pointers.context;
    message = Util::String::Format("%s thrown at %08llx [trans_func=%08llx]", GetCodeName(record.code).c_str(),
                                   AddressOf(record.address),
                                   AddressOf(reinterpret_cast<std::uintptr_t>(&TranslateStructuredException)));
    // For this code the first parameter picks the word, 0 giving "reading", and the second is the
    // address printed after it.
    if (record.code == accessViolation)
        message += Util::String::Format(" (error %s %08llx)", record.parameters[0] == 0 ? "reading" : "writing",
                                        AddressOf(record.parameters[1]));
}

void TranslateStructuredException(unsigned, const ExceptionPointers* pointers)
{
    throw Win32Exception(pointers ? *pointers : ExceptionPointers());
}

void InvalidParameterHandler(const char* expression, const char* function, const char* file, unsigned line)
{
    // Without a function name the other details are dropped; with one, a null file or expression
    // prints as empty text.
    if (function) {
        throw Util::Exception(Util::String::Format(
                                  "Invalid parameter detected in function %s in %s at line %d [expression=\"%s\"].",
                                  function, file ? file : "", static_cast<int>(line), expression ? expression : "")
                                  .c_str());
    }
    throw Util::Exception("Invalid parameter detected in CRT (no source information available).");
}

}  // namespace WinUtil
