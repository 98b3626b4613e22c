#include "DocumentFixture.h"

#include "support/Sandbox.h"
#include "support/TestFiles.h"

#include <fstream>
#include <sstream>

bool DocumentShell::GetProductWindowPlace(const CProduct& product, double& left, double& top) const
{
    const auto found = places.find(&product);
    if (found == places.end())
        return false;
    left = found->second.first;
    top = found->second.second;
    return true;
}

void DocumentShell::MoveProductWindow(CProduct& product, double left, double top)
{
    places[&product] = {left, top};
}

void DocumentShell::DestroyProductWindow(CProduct& product)
{
    places.erase(&product);
    FakeShell::DestroyProductWindow(product);
}

bool DocumentPrompt::AskSaveAsName(Util::String& name, bool)
{
    proposedNames.push_back(name);
    if (!saveAsName)
        return false;
    name = *saveAsName;
    return true;
}

void DocumentTest::SetUp()
{
    ModelTest::SetUp();
    SetModelShell(&docShell);
    SetModelPrompt(&docPrompt);
    scratch = TestSupport::MakeScratchFolder("document");
    doc = std::make_unique<CConfigDoc>();
    ASSERT_TRUE(doc->OnNewDocument());
}

void DocumentTest::TearDown()
{
    doc->DeleteContents();
    doc.reset();
    docPrompt.ExpectScriptDone();
    ModelTest::TearDown();
}

CProduct* DocumentTest::MakeOfCode(const char* code)
{
    const CProductType* type = CProductType::Find(code);
    EXPECT_NE(type, nullptr) << code;
    CProduct* product = type ? CProduct::Create(type, false, true) : nullptr;
    EXPECT_NE(product, nullptr) << code;
    return product;
}

std::filesystem::path DocumentTest::Save(const char* name)
{
    const std::filesystem::path path = scratch / name;
    EXPECT_TRUE(doc->OnSaveDocument(path.string()));
    return path;
}

std::string ReadBytes(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

void WriteBytes(const std::filesystem::path& path, const std::string& bytes)
{
    TestSupport::WriteFile(path, bytes);
}

std::vector<std::string> ReportCollectorScope::Warnings() const
{
    std::vector<std::string> texts;
    for (const Entry& entry : entries)
        if (entry.level == Util::Stream::LEVEL_WARNING)
            texts.push_back(entry.text);
    return texts;
}

std::string TavinDocument(const std::string& tulme)
{
    return "<?xml version=\"1.0\" encoding=\"ISO-8859-1\" ?>\n<document configversion=\"5.2.0.0\" schema=\"5\">\n"
           "<source id=\"0x1\" name=\"9TV40\" type=\"9TV40\" />\n" + tulme + "</document>\n";
}
