/*
 * Builds exceptions from made-up fault records, error codes and plain texts, and compares the
 * messages they give. Faults go through Win32Exception, either directly or by way of the
 * translator, and are caught as Util::Exception to show that one handler serves the whole family.
 * The remaining tests cover copying, cancelling, invalid parameters and the checks that report
 * failure by their return value.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <fcntl.h>

#include "foundation/ErrorText.h"
#include "foundation/Exception.h"
#include "foundation/String.h"
#include "foundation/Vector.h"

using Util::String;

namespace {

// The record is a local that ends with this call, so what is later read from the returned
// exception must not depend on it.
WinUtil::Win32Exception FaultOf(std::uint32_t code, std::uintptr_t address, std::uintptr_t access = 0,
                                std::uintptr_t target = 0)
{
    WinUtil::ExceptionRecord record;
    record.code = code;
    record.address = address;
    record.parameterCount = 2;
    record.parameters[0] = access;
    record.parameters[1] = target;
    return WinUtil::Win32Exception(WinUtil::ExceptionPointers{&record, nullptr});
}

String TranslatorAddress()
{
    // The address differs between builds and runs, so the expected text is made at run time, in
    // lower-case hex padded to eight digits.
    return String::Format("%08llx", static_cast<unsigned long long>(
                                        reinterpret_cast<std::uintptr_t>(&WinUtil::TranslateStructuredException)));
}

TEST(ExceptionTest, Win32ExceptionMessagesFromSyntheticRecords)
{
    struct Case {
        std::uint32_t code;
        std::uintptr_t access;
        std::uintptr_t target;
        String expected;
    };
    const String thrownAt = " thrown at 0040abcd [trans_func=" + TranslatorAddress() + "]";
    // Only the access violations get the closing part in brackets, where an access of 0 reads and
    // 1 writes; the other codes leave both parameters out of the text.
    const Case cases[] = {
        {0xC0000005, 0, 0, "Access violation" + thrownAt + " (error reading 00000000)"},
        {0xC0000005, 1, 0xdeadbeef, "Access violation" + thrownAt + " (error writing deadbeef)"},
        {0xC0000094, 0, 0, "Integer divide by zero" + thrownAt},
        {0xC00000FD, 0, 0, "Stack overflow" + thrownAt},
        {0x80000003, 0, 0, "Breakpoint" + thrownAt},
        {0xE06D7363, 0, 0, "Unknown exception code e06d7363" + thrownAt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(String(FaultOf(c.code, 0x40abcd, c.access, c.target).GetMessage()), c.expected);
}

TEST(ExceptionTest, TranslatorThrowsAWin32ExceptionCaughtAsTheFamily)
{
    WinUtil::ExceptionRecord record;
    record.code = 0xC000001D;
    record.address = 0x1234;
    const WinUtil::ExceptionPointers pointers{&record, nullptr};
    try {
        WinUtil::TranslateStructuredException(record.code, &pointers);
        // FAIL records the failure and returns from the test; it does not end up in the handler
        // below.
        FAIL() << "the translator returned";
    } catch (const Util::Exception& error) {
        // The cast through the base reference shows that the thrown object kept its full type.
        const auto* fault = dynamic_cast<const WinUtil::Win32Exception*>(&error);
        ASSERT_NE(fault, nullptr);
        EXPECT_EQ(fault->GetRecord().code, 0xC000001DU);
        // Position 0 means the message begins with this text; the rest holds the translator's
        // address and is left unchecked.
        EXPECT_EQ(String(error.GetMessage()).find("Illegal instruction thrown at 00001234"), 0U);
    }
}

TEST(ExceptionTest, SystemTextForms)
{
    EXPECT_EQ(String(Util::Exception("Cannot go on.", EACCES).GetMessage()),
              "Cannot go on.\n" + Util::GetWin32ErrorText(EACCES));

    // The failed open sets errno to ENOENT, which differs from the EACCES passed next, so the
    // result shows which of the two is used. No other system call may come between.
    ASSERT_EQ(::open("/no/such/folder/file", O_RDONLY), -1);
    EXPECT_EQ(String(Util::Exception(nullptr, EACCES).GetMessage()), Util::GetWin32ErrorText(ENOENT))
        << "a null text gives the last error's text alone";

    const Util::DerivedException<Util::Exception> derived("Read failed.", EIO);
    EXPECT_EQ(String(derived.GetMessage()), "Read failed.\n" + Util::GetWin32ErrorText(EIO));
}

TEST(ExceptionTest, CopiesOwnTheirText)
{
    auto original = std::make_unique<Util::Exception>("the text");
    const Util::Exception copy(*original);
    // The source is destroyed before the copy is read, so a copy that merely shared its text would
    // be caught.
    original.reset();
    EXPECT_STREQ(copy.GetMessage(), "the text");
    EXPECT_STREQ(copy.what(), "the text");
}

TEST(ExceptionTest, CancelIsAnExceptionOfItsOwnType)
{
    try {
        Util::ThrowCancel();
    } catch (const Util::Exception& error) {
        EXPECT_NE(dynamic_cast<const Util::CancelException*>(&error), nullptr);
        EXPECT_STREQ(error.GetMessage(), "Cancelled");
    }
}

TEST(ExceptionTest, InvalidParameterMessages)
{
    try {
        WinUtil::InvalidParameterHandler("n < 4", "Get", "file.cpp", 17);
    } catch (const Util::Exception& error) {
        EXPECT_STREQ(error.GetMessage(),
                     "Invalid parameter detected in function Get in file.cpp at line 17 [expression=\"n < 4\"].");
    }
    Util::Vector<int> numbers{1, 2};
    try {
        // With two elements the valid indexes are 0 and 1, so 2 is the first one refused, even for
        // a write.
        numbers[2] = 0;
        FAIL() << "out of range was accepted";
    } catch (const Util::Exception& error) {
        EXPECT_STREQ(error.GetMessage(), "Invalid parameter detected in CRT (no source information available).");
    }
}

TEST(ExceptionTest, ChecksNeverThrow)
{
    // Tests do not run under a debugger, so a failed check only returns false.
    ASSERT_FALSE(Util::IsDebuggerAttached());
    EXPECT_NO_THROW(EXPECT_FALSE(Util::Check(false)));
    EXPECT_TRUE(Util::Check(true));
    EXPECT_NO_THROW(Util::BreakIfDebugging());
}

}  // namespace
