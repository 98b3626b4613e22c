/*
 * Exercises WinUtil::CRegistryKey, which offers the Windows registry interface on top of hive
 * files in the platform's configuration folders. The fixture deletes those folders before each
 * test, so every test starts from an empty registry and creates the keys it needs. The tests cover
 * value types and their conversion, creating against merely opening, the lifetime of handles,
 * iteration, deletion of whole trees and the message shown for an unreadable hive.
 */
#include "foundation/RegistryKey.h"
#include "foundation/UserMessage.h"
#include "platform/Folders.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

using WinUtil::CRegistryKey;

class RegistryKey : public testing::Test {
protected:
    // Deletes whatever the two platform paths name, with all their contents, so the test process
    // must be set up with paths of its own. The test of missing keys also relies on the machine
    // folder being gone.
    void SetUp() override
    {
        std::filesystem::remove_all(Platform::UserConfigFolder());
        std::filesystem::remove_all(Platform::MachineConfigFolder());
    }
};

TEST_F(RegistryKey, WritesKeepTheTypeOfAnExistingValue)
{
    enum Existing { None, Text, Number };
    // A value that exists keeps its type if the new data fits it. A number over text is stored as
    // signed decimal text, so 0xffffffff reads back as "-1". Text over a number stays a number
    // only if it parses as one: "0x10" becomes 16, while "abc" and "-1" turn the value into
    // REG_SZ.
    const struct {
        Existing existing;
        bool writeText;
        const char* text;
        std::uint32_t number;
        unsigned long type;
        const char* readBack;
    } cases[] = {
        {None, false, "", 5, REG_DWORD, "5"},
        {Text, false, "", 5, REG_SZ, "5"},
        {Text, false, "", 0xffffffff, REG_SZ, "-1"},
        {None, true, "12", 0, REG_SZ, "12"},
        {Number, true, "12", 0, REG_DWORD, "12"},
        {Number, true, "0x10", 0, REG_DWORD, "16"},
        {Number, true, "abc", 0, REG_SZ, "abc"},
        {Number, true, "-1", 0, REG_SZ, "-1"},
    };
    CRegistryKey key(HKEY_CURRENT_USER, "Software\\Orvane\\Types");
    ASSERT_TRUE(key.IsOpen());
    for (const auto& entry : cases) {
        // Text and number are printed without a gap, and the unused one is a filler. Writing "12"
        // therefore shows up as "120" in the trace.
        SCOPED_TRACE(testing::Message() << "existing " << entry.existing << ", writing " << entry.text << entry.number);
        // Clears what the previous case left behind. The result is not checked, since there is
        // nothing to delete the first time.
        key.DeleteValue("v");
        if (entry.existing == Text) {
            ASSERT_TRUE(key.WriteString("v", "old text"));
        }
        if (entry.existing == Number) {
            ASSERT_TRUE(key.WriteInt("v", 1));
        }
        ASSERT_TRUE(entry.writeText ? key.WriteString("v", entry.text) : key.WriteInt("v", entry.number));
        EXPECT_EQ(key.GetValueType("v"), entry.type);
        EXPECT_EQ(key.ReadString("v"), entry.readBack);
    }
}

TEST_F(RegistryKey, ReadsConvertBetweenTheTypes)
{
    CRegistryKey key(HKEY_CURRENT_USER, "Software\\Orvane\\Reads");
    key.WriteInt("all bits", 0xffffffff);
    key.WriteString("digits", "7");
    key.WriteString("letters", "abc");
    // The same 32 bits read as signed in text form and as unsigned through ReadInt.
    EXPECT_EQ(key.ReadString("all bits"), "-1");
    EXPECT_EQ(key.ReadInt("all bits"), 0xffffffffu);
    EXPECT_EQ(key.ReadInt("digits"), 7u);
    // Text that is no number and a missing value both read as 0, so only GetValueType, which gives
    // 0 for a missing value, tells them apart.
    EXPECT_EQ(key.ReadInt("letters"), 0u);
    EXPECT_EQ(key.ReadInt("missing"), 0u);
    EXPECT_EQ(key.ReadString("missing"), "");
    EXPECT_EQ(key.GetValueType("missing"), 0u);
}

TEST_F(RegistryKey, OnlyTheCreatingFormMakesMissingKeys)
{
    const char* appPath = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths\\Palquin.exe";
    EXPECT_FALSE(CRegistryKey::OpenExisting(HKEY_LOCAL_MACHINE, appPath).IsOpen());
    // A failed open must leave no trace on disk, not even the folder that would hold the hive.
    EXPECT_FALSE(std::filesystem::exists(Platform::MachineConfigFolder()));

    CRegistryKey created(HKEY_LOCAL_MACHINE, appPath);
    ASSERT_TRUE(created.IsOpen());
    ASSERT_TRUE(created.WriteString("", "/opt/orvane/Palquin"));
    CRegistryKey found = CRegistryKey::OpenExisting(HKEY_LOCAL_MACHINE, appPath);
    EXPECT_TRUE(found.IsOpen());
    EXPECT_EQ(found.ReadString(""), "/opt/orvane/Palquin");
}

TEST_F(RegistryKey, KeysBelowAnotherKeyAndCopiesOutliveTheirOrigin)
{
    // The parent lives on the heap so that it can be destroyed before the child is first used.
    CRegistryKey* parent = new CRegistryKey(HKEY_CURRENT_USER, "Software\\Orvane");
    CRegistryKey child(*parent, "Configuration Program\\Reminder");
    delete parent;
    ASSERT_TRUE(child.IsOpen());
    EXPECT_EQ(child.GetSubKey(), "Software\\Orvane\\Configuration Program\\Reminder");
    CRegistryKey copy(child);
    // Written through the copy and read through the original: both refer to the same key, not to
    // separate snapshots.
    EXPECT_TRUE(copy.WriteInt("Answer", 6));
    EXPECT_EQ(child.ReadInt("Answer"), 6u);
    CRegistryKey& same = copy;
    copy = same;  // assigning a key to itself keeps it open
    EXPECT_TRUE(copy.IsOpen());
}

TEST_F(RegistryKey, IteratorsWalkSubKeysAndValuesIncludingTheDefaultValue)
{
    CRegistryKey key(HKEY_CURRENT_USER, "Walk");
    // Each temporary creates its subkey and is closed at once; the key itself stays in the
    // registry.
    for (const char* name : {"b", "a", "c"})
        CRegistryKey(key, name);
    key.WriteString("first", "1");
    key.WriteString("", "default");
    key.WriteString("last", "2");

    Util::Vector<Util::String> subKeys, values;
    for (CRegistryKey::SubKeyIterator it(key); !it.AtEnd(); it.Next()) {
        EXPECT_TRUE(it.Current().IsOpen());
        subKeys.push_back(it.CurrentName());
    }
    for (CRegistryKey::ValueIterator it(key); !it.AtEnd(); it.Next())
        values.push_back(it.Current());
    // Subkeys come back sorted, although they were created as b, a, c. Values keep the order in
    // which they were written.
    EXPECT_EQ(subKeys, (Util::Vector<Util::String>{"a", "b", "c"}));
    EXPECT_EQ(values, (Util::Vector<Util::String>{"first", "", "last"}));
}

TEST_F(RegistryKey, DeleteTreeRemovesNestedKeysAndValuesButNothingBeside)
{
    CRegistryKey program(HKEY_CURRENT_USER, "Software\\Orvane\\Configuration Program");
    CRegistryKey(program, "Options").WriteInt("Check Port", 1);
    CRegistryKey reminder(program, "Reminder");
    reminder.WriteInt("Store", 6);
    reminder.WriteString("", "default");
    CRegistryKey(reminder, "Deep\\Deeper\\Deepest").WriteString("x", "y");
    CRegistryKey(reminder, "Wide").WriteInt("z", 1);

    // Deleting also closes the object, while the sibling "Options" and its value must survive.
    EXPECT_TRUE(reminder.DeleteTree());
    EXPECT_FALSE(reminder.IsOpen());
    EXPECT_FALSE(CRegistryKey::OpenExisting(program.GetHandle(), "Reminder").IsOpen());
    EXPECT_EQ(CRegistryKey::OpenExisting(program.GetHandle(), "Options").ReadInt("Check Port"), 1u);

    // The handle is copied from a temporary key and handed to the new object, which knows no
    // parent for it. DeleteTree has to refuse in that case.
    CRegistryKey wrapped(new Platform::RegistryKey(*CRegistryKey(program, "Other").GetHandle()));
    EXPECT_FALSE(wrapped.DeleteTree()) << "a taken-over handle has no root to delete it from";
}

TEST_F(RegistryKey, ADamagedHiveIsShownToTheUserOnce)
{
    std::vector<Util::String> shown;
    // Collects the messages instead of opening a box. The lambda refers to the local vector, so it
    // must not stay installed after the test.
    auto previous = WinUtil::SetMessageBoxFunction([&](const Util::String& text, const Util::String& caption, unsigned) {
        shown.push_back(caption + "|" + text);
        return 1;
    });
    // SetUp removed this folder, and the stream on the next line would not create it.
    Platform::EnsureFolder(Platform::UserConfigFolder());
    std::ofstream(Platform::RegistryHiveFile(Platform::RegistryHive::CurrentUser)) << "not a hive\n";
    // Both opens meet the damaged hive and read an empty string, but only one message may result.
    EXPECT_EQ(CRegistryKey(HKEY_CURRENT_USER, "Software").ReadString("x"), "");
    EXPECT_EQ(CRegistryKey(HKEY_CURRENT_USER, "Software").ReadString("x"), "");
    // Restored before the assertion, because a failing ASSERT_EQ returns at once and would leave
    // the lambda installed with a dangling reference.
    WinUtil::SetMessageBoxFunction(previous);
    ASSERT_EQ(shown.size(), 1u);
    // Searching backwards from position 0 can only match at the start, which makes this a prefix
    // test.
    EXPECT_EQ(shown[0].rfind("Registry|The registry file ", 0), 0u) << shown[0];
}

}  // namespace
