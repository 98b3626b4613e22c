#pragma once

// The exception family of the system. Every failure is thrown as a
// Util::Exception (or a subclass) whose message is a complete sentence for a
// person; one catch of Util::Exception covers them all.

#include <cstdint>
#include <exception>
#include <string>

#include <ucontext.h>

namespace Util {

class XMLElement;

class Exception : public std::exception {
public:
    explicit Exception(const char* text);
    // "text\n<system text of code>". A null text gives the system text of the
    // thread's last error (errno) alone; code is then not used.
    Exception(const char* text, int errorCode);
    // "[file line L column C]\n<element>: text". Defined with the XML reader.
    Exception(const XMLElement& element, const char* text);

    const char* GetMessage() const noexcept { return message.c_str(); }
    const char* what() const noexcept override { return message.c_str(); }

protected:
    Exception() = default;
    std::string message;
};

// Thrown by streams and files.
template <class Base>
class DerivedException : public Base {
public:
    explicit DerivedException(const char* text) : Base(text) {}
    DerivedException(const char* text, int errorCode) : Base(text, errorCode) {}
};

// A cancelled operation; the message is always "Cancelled".
class CancelException : public Exception {
public:
    CancelException();
};

[[noreturn]] void ThrowCancel();

// Argument checks: a failed check stops in an attached debugger and is
// otherwise ignored. Checks never throw and never report.
bool IsDebuggerAttached();  // read once per process from /proc/self/status
void BreakIfDebugging();    // a breakpoint when a debugger is attached
// Returns condition; a false condition breaks into an attached debugger.
inline bool Check(bool condition)
{
    if (!condition)
        BreakIfDebugging();
    return condition;
}

}  // namespace Util

namespace WinUtil {

// A processor fault as the structured-exception mechanism describes it. On
// Linux faults are not translated into exceptions; the record type is kept for
// the message building and for code that reports such faults.
struct ExceptionRecord {
    static constexpr unsigned maximumParameters = 15;
    std::uint32_t code = 0;
    std::uint32_t flags = 0;
    const ExceptionRecord* nested = nullptr;
    std::uintptr_t address = 0;
    std::uint32_t parameterCount = 0;
    std::uintptr_t parameters[maximumParameters] = {};
};

struct ExceptionPointers {
    const ExceptionRecord* record = nullptr;
    const ucontext_t* context = nullptr;  // may be null
};

class Win32Exception : public Util::Exception {
public:
    explicit Win32Exception(const ExceptionPointers& pointers);

    const ExceptionRecord& GetRecord() const { return record; }
    const ucontext_t& GetContext() const { return context; }

    // "Access violation", ... or "Unknown exception code %x".
    static std::string GetCodeName(std::uint32_t code);

private:
    ExceptionRecord record;
    ucontext_t context;
};

// The translator: throws a Win32Exception built from the pointers.
[[noreturn]] void TranslateStructuredException(unsigned code, const ExceptionPointers* pointers);

// Throws Util::Exception "Invalid parameter detected in function ..." or,
// without a function name, the no-source-information message.
[[noreturn]] void InvalidParameterHandler(const char* expression, const char* function,
                                          const char* file, unsigned line);

}  // namespace WinUtil
