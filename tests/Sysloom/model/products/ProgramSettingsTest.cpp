#include "foundation/Exception.h"
#include "model/products/ProgramSettings.h"

#include <gtest/gtest.h>

namespace {

using WinUtil::CSetting;
using WinUtil::CSettingFamily;
using WinUtil::SettingWriter;

// The program's keys are declared at start: a page that declared one of them
// again for itself would be refused, whatever default it gave.
TEST(ProgramSettings, AKeyOfTheRegistryCannotBeDeclaredASecondTime)
{
    // Naming one of the program's declarations links them all in, as the
    // program's own use of them does.
    EXPECT_EQ(ProgramSettings::ReviewPages.Writer(), SettingWriter::User);
    EXPECT_THROW((CSetting<bool>{"View", "ReviewPages", true, SettingWriter::User}), Util::Exception);
    EXPECT_THROW((CSetting<int>{"Connection", "Divider", 50, SettingWriter::User}), Util::Exception);
    EXPECT_THROW((CSettingFamily<bool>{"Reminder", " Configuration", true, SettingWriter::User}), Util::Exception);
    EXPECT_NO_THROW((CSetting<bool>{"View", "A setting nobody declared", false, SettingWriter::User}));
}

}  // namespace
