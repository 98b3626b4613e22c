/*
 * Declares settings and setting families through CSetting and CSettingFamily and checks how they
 * share one store with _CStatic. A declaration claims its section and name for as long as the
 * object lives, and a second claim on the same pair throws. Calling a declared setting yields a
 * reference to the stored value, which starts with the declared default; calling a family with a
 * member name does the same for that member. Because the store outlives a single test, the fixture
 * empties it before and after.
 */
#include "foundation/DeclaredSetting.h"
#include "foundation/Exception.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

using WinUtil::_CStatic;
using WinUtil::CSetting;
using WinUtil::CSettingFamily;
using WinUtil::CStaticObject;
using WinUtil::SettingWriter;

class DeclaredSetting : public testing::Test {
protected:
    // Values changed in one test would otherwise be found by the next one that uses the same
    // section and name.
    void SetUp() override { CStaticObject::DeleteAll(); }
    void TearDown() override { CStaticObject::DeleteAll(); }
};

TEST_F(DeclaredSetting, ASecondDeclarationOfAKeyIsRefusedAndTheFirstStaysInForce)
{
    // Both objects have to stay alive through the loop below, since it is a living declaration
    // that causes the refusal.
    const CSetting<bool> first{"Test View", "Pages", false, SettingWriter::User};
    const CSettingFamily<int> panes{"Test View", " Split", 100, SettingWriter::Program};
    using Declare = std::function<void()>;
    const struct {
        const char* what;
        Declare declare;
        bool refused;
    } cases[] = {
        {"the same key", [] { CSetting<bool>{"Test View", "Pages", false, SettingWriter::User}; }, true},
        {"the same key with another type and default",
         [] { CSetting<int>{"Test View", "Pages", 1, SettingWriter::Program}; }, true},
        {"the same name in another section", [] { CSetting<bool>{"Test Options", "Pages", false, SettingWriter::User}; },
         false},
        {"another name in the same section", [] { CSetting<bool>{"Test View", "Metric", false, SettingWriter::User}; },
         false},
        {"the same family", [] { CSettingFamily<int>{"Test View", " Split", 50, SettingWriter::Program}; }, true},
        {"a family of another type", [] { CSettingFamily<bool>{"Test View", " Split", true, SettingWriter::User}; },
         false},
    };
    // The accepted declarations are temporaries that end inside their lambda, so they leave no
    // claim behind for the later cases.
    for (const auto& c : cases) {
        if (c.refused)
            EXPECT_THROW(c.declare(), Util::Exception) << c.what;
        else
            EXPECT_NO_THROW(c.declare()) << c.what;
    }
    // The refused attempts carried other defaults, such as 50 for the family, and none of them may
    // replace the first.
    EXPECT_FALSE(first());
    EXPECT_EQ(panes("Explorer"), 100);
}

TEST_F(DeclaredSetting, TheRefusalNamesTheKey)
{
    const CSetting<int> first{"Test View", "DisplayMode", 0, SettingWriter::Program};
    try {
        CSetting<int> second{"Test View", "DisplayMode", 0, SettingWriter::Program};
        ADD_FAILURE() << "the second declaration was taken";
    } catch (const Util::Exception& refusal) {
        EXPECT_STREQ(refusal.what(), "The setting \"Test View\\DisplayMode\" is declared twice.");
    }
}

TEST_F(DeclaredSetting, AnEndedDeclarationMayBeMadeAgain)
{
    auto first = std::make_unique<CSetting<int>>("Test View", "Sofa", 1, SettingWriter::User);
    first.reset();
    // The extra parentheses keep the commas inside the braces from being read as separate macro
    // arguments.
    EXPECT_NO_THROW((CSetting<int>{"Test View", "Sofa", 1, SettingWriter::User}));
}

TEST_F(DeclaredSetting, TheDeclarationIsTheStoredSettingWithItsDefault)
{
    const CSetting<Util::String> port{"Test Options", "Port", "COM1", SettingWriter::User};
    const CSettingFamily<bool> shown{"Test View", " Left Pane", true, SettingWriter::User};
    EXPECT_EQ(port(), "COM1");
    // Equal addresses prove that both ways reach one stored object; "other" is ignored because the
    // setting already exists.
    EXPECT_EQ(&port(), &_CStatic<Util::String>::Get("Test Options", "Port", "other"));
    EXPECT_TRUE(shown("Explorer"));
    // A member's name is put in front of the family's, so "Explorer" and " Left Pane" give
    // "Explorer Left Pane".
    EXPECT_EQ(&shown("Explorer"), &_CStatic<bool>::Get("Test View", "Explorer Left Pane", false));
    EXPECT_FALSE(shown.At("Product", false)) << "a member's own default";
    shown("Explorer") = false;
    EXPECT_FALSE(shown("Explorer"));
    EXPECT_TRUE(shown("Speaker")) << "each member is a setting of its own";
}

}  // namespace
