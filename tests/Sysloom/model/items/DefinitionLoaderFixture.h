#pragma once

// Definition files written into a scratch data folder and loaded under the
// global root, with the message of a load that fails.

#include "ItemKindsFixture.h"

#include "support/Sandbox.h"
#include "support/TestFiles.h"
#include "model/items/DefinitionFiles.h"

#include <filesystem>
#include <fstream>
#include <string>

class DefinitionLoaderTest : public ItemKindsTest {
protected:
    void SetUp() override
    {
        ItemKindsTest::SetUp();
        folder = TestSupport::MakeScratchFolder(::testing::UnitTest::GetInstance()->current_test_info()->name());
        DefinitionFiles::SetDataFolder(folder);
    }

    void TearDown() override
    {
        DefinitionFiles::SetDataFolder({});
        ItemKindsTest::TearDown();
    }

    void Write(const char* name, const std::string& text)
    {
        std::filesystem::create_directories((folder / name).parent_path());
        TestSupport::WriteFile(folder / name, text);
    }

    CItem* LoadFile(const char* name, ItemTest::FakeProduct& owner, Util::Buffer& ownImage)
    {
        CItem::LoadDefinitionFile(&owner, name, CItem::GetRoot(), &ownImage);
        return owner.GetRootItem();
    }

    // The message of the failure of loading a file, or "" when it loads.
    std::string LoadFailure(const char* name)
    {
        try {
            CItem::LoadDefinitionFile(&product, name, CItem::GetRoot(), &image);
        } catch (const Util::Exception& error) {
            return error.GetMessage();
        }
        return "";
    }

    // The message of the failure of loading an XML text, or "" when it loads.
    std::string FragmentFailure(const std::string& xml)
    {
        CItem::DeleteRoot();
        CItem::CreateRoot("Products");
        capture.texts.clear();
        try {
            Load(xml.c_str());
        } catch (const Util::Exception& error) {
            return error.GetMessage();
        }
        return "";
    }

    std::filesystem::path folder;
};

#define EXPECT_CONTAINS(text, part) EXPECT_NE(std::string(text).find(part), std::string::npos) << (text)
