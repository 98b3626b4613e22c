/*
 * Checks that typed settings held in memory and the registry values behind them stay in step. A
 * test takes a reference from _CStatic, changes the setting through it, then saves, deletes,
 * resets or loads through CStaticObject and reads the outcome back with CRegistryKey. Settings and
 * program name are shared by the whole process, so the fixture clears them around each test. A
 * reference must not be used after DeleteAll, because the setting it points into is gone.
 */
#include "foundation/RegistryKey.h"
#include "foundation/Settings.h"
#include "platform/Folders.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

using WinUtil::_CStatic;
using WinUtil::CRegistryKey;
using WinUtil::CStaticObject;

class Settings : public testing::Test {
protected:
    void SetUp() override
    {
        // A setting saves itself when deleted, so leftovers go first; in the other order their
        // values could be written again after the folder was removed.
        CStaticObject::DeleteAll();
        std::filesystem::remove_all(Platform::UserConfigFolder());
        CStaticObject::SetProgramName("Configuration Program");
    }
    void TearDown() override
    {
        CStaticObject::DeleteAll();
        CStaticObject::SetProgramName("");
    }

    static CRegistryKey Section(const char* section)
    {
        // Opens without creating, so a section nobody has made yet gives a key that is not open.
        return CRegistryKey::OpenExisting(HKEY_CURRENT_USER,
                                          Util::String("Software\\Orvane\\Configuration Program\\") + section);
    }
};

TEST_F(Settings, TheFirstUseCreatesTheKeyAndTheEndOfTheProgramWritesTheValue)
{
    bool& checkPort = _CStatic<bool>::Get("Options", "Check Port", true);
    int& baud = _CStatic<int>::Get("Options", "Baud", 9600);
    Util::String& port = _CStatic<Util::String>::Get("Options", "Port", "COM1");
    EXPECT_TRUE(checkPort);
    EXPECT_EQ(baud, 9600);
    EXPECT_EQ(port, "COM1");
    ASSERT_TRUE(Section("Options").IsOpen());
    // A type of 0 is the answer for a value that does not exist.
    EXPECT_EQ(Section("Options").GetValueType("Check Port"), 0u) << "only the key is created at first use";

    checkPort = false;
    baud = -2;
    port = "/dev/ttyUSB0";
    // The bool is stored as a number but the int as text, which is how -2 keeps its sign.
    CStaticObject::SaveAll();
    EXPECT_EQ(Section("Options").GetValueType("Check Port"), REG_DWORD);
    EXPECT_EQ(Section("Options").ReadInt("Check Port"), 0u);
    EXPECT_EQ(Section("Options").ReadString("Baud"), "-2");
    EXPECT_EQ(Section("Options").GetValueType("Port"), REG_SZ);

    // With the objects gone, the next Get has to build them anew; the stored false must win over
    // the default true.
    CStaticObject::DeleteAll();
    EXPECT_FALSE(_CStatic<bool>::Get("Options", "Check Port", true)) << "loaded from the registry";
    EXPECT_EQ(_CStatic<int>::Get("Options", "Baud", 9600), -2);
    EXPECT_EQ(_CStatic<Util::String>::Get("Options", "Port", "COM1"), "/dev/ttyUSB0");

    // No SaveAll follows, so 38400 can reach the registry only through the deletion.
    _CStatic<int>::Get("Options", "Baud", 9600) = 38400;
    CStaticObject::DeleteAll();
    EXPECT_EQ(CStaticObject::Find("Options", "Baud"), nullptr);
    EXPECT_EQ(_CStatic<int>::Get("Options", "Baud", 9600), 38400) << "each setting saves itself when deleted";
}

TEST_F(Settings, ValuesEditedIntoTheOtherTypeAreReadAndKeepThatType)
{
    CRegistryKey options(HKEY_CURRENT_USER, "Software\\Orvane\\Configuration Program\\Options");
    options.WriteString("Flag", "5");
    options.WriteString("Count", "5");
    options.WriteInt("Twelve", 12);
    options.WriteInt("Letters", 12);

    EXPECT_TRUE(_CStatic<bool>::Get("Options", "Flag", false));
    EXPECT_EQ(_CStatic<int>::Get("Options", "Count", 0), 5);
    EXPECT_EQ(_CStatic<Util::String>::Get("Options", "Twelve", ""), "12");
    // "abc" cannot be held as a number, so this value changes to REG_SZ, while "12" in Twelve
    // stays a REG_DWORD.
    _CStatic<Util::String>::Get("Options", "Letters", "") = "abc";
    CStaticObject::SaveAll();

    EXPECT_EQ(options.GetValueType("Flag"), REG_SZ);
    // The text "5" was read as true, and true is written back as "1" in the text type it already
    // had.
    EXPECT_EQ(options.ReadString("Flag"), "1");
    EXPECT_EQ(options.GetValueType("Count"), REG_SZ);
    EXPECT_EQ(options.ReadString("Count"), "5");
    EXPECT_EQ(options.GetValueType("Twelve"), REG_DWORD);
    EXPECT_EQ(options.ReadInt("Twelve"), 12u);
    EXPECT_EQ(options.GetValueType("Letters"), REG_SZ);
    EXPECT_EQ(options.ReadString("Letters"), "abc");
}

TEST_F(Settings, GetFindsTheSettingOfItsTypeAndIgnoresALaterDefault)
{
    bool& first = _CStatic<bool>::Get("View", "Grid", true);
    bool& second = _CStatic<bool>::Get("View", "Grid", false);
    EXPECT_EQ(&first, &second);
    EXPECT_TRUE(second);

    int& number = _CStatic<int>::Get("View", "Grid", 7);
    EXPECT_EQ(number, 7) << "a setting of another type under the same name is a second setting";
    EXPECT_EQ(&_CStatic<int>::Get("View", "Grid", 8), &number);
    // Find takes no type; with two settings of this name it returns the bool, which was registered
    // first.
    EXPECT_NE(dynamic_cast<_CStatic<bool>*>(CStaticObject::Find("View", "Grid")), nullptr);
    EXPECT_EQ(CStaticObject::Find("view", "Grid"), nullptr) << "sections compare with case";
}

TEST_F(Settings, ResetSectionResetsOnlyThatSectionWithCaseAndWritesNothing)
{
    int& answer = _CStatic<int>::Get("Reminder", "Store", -1);
    int& otherCase = _CStatic<int>::Get("reminder", "Store", -1);
    int& other = _CStatic<int>::Get("Options", "Store", -1);
    answer = otherCase = other = 6;
    CStaticObject::ResetSection("Reminder");
    EXPECT_EQ(answer, -1);
    EXPECT_EQ(otherCase, 6);
    EXPECT_EQ(other, 6);
    // The reset changed memory only, so the registry still has no value here.
    EXPECT_EQ(Section("Reminder").GetValueType("Store"), 0u);
}

TEST_F(Settings, SettingsRegisteredBeforeTheProgramNameIsKnownLoadWhenItIsSet)
{
    CRegistryKey(HKEY_CURRENT_USER, "Software\\Orvane\\Configuration Program\\Updates").WriteInt("AutoCheck", 1);
    CStaticObject::SetProgramName("");
    // Under an empty program name the stored 1 is not found, and the default stands.
    int& autoCheck = _CStatic<int>::Get("Updates", "AutoCheck", -1);
    EXPECT_EQ(autoCheck, -1);
    CStaticObject::SaveAll();
    EXPECT_FALSE(CRegistryKey::OpenExisting(HKEY_CURRENT_USER, "Software\\Orvane\\Updates").IsOpen())
        << "nothing is written under an empty program name";

    CStaticObject::SetProgramName("Configuration Program");
    // The key name follows the program name set now, not the one at registration. The old
    // reference stays valid and shows 1 after LoadAll.
    EXPECT_EQ(CStaticObject::Find("Updates", "AutoCheck")->GetKeyName(),
              "Software\\Orvane\\Configuration Program\\Updates");
    CStaticObject::LoadAll();
    EXPECT_EQ(autoCheck, 1);
}

}  // namespace
