#pragma once

#include "foundation/Stream.h"
#include "model/items/Item.h"
#include "model/items/ItemProduct.h"
#include "model/items/ItemType.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ItemTest {

// A value kind for tests: its value is the raw bytes of its fields, and its
// text is those bytes as characters.
class BitsItem : public CItem {
public:
    BitsItem(const char* name, Util::Buffer& image, const std::vector<Address>& fields);
    BitsItem(Util::Buffer& image, const Util::XMLElement& element, CItem* parent);

    std::vector<unsigned char> Read() const;
    void Write(const std::vector<unsigned char>& value);

    bool Validate() override { return true; }
    CItem* Clone() const override { return new BitsItem(*this); }
    bool ReadFromImage() override;
    bool WriteToImage() override;
    void SetText(const Util::String& text) override;
    Util::String GetText() const override { return text; }
    Util::String GetRawText() const override { return text; }
    void SetRawText(const Util::String& raw) override { SetText(raw); }
    int GetImageIndex() override { return 0; }

    // Counts destructions, to see that subtrees are deleted.
    static int destroyed;
    ~BitsItem() override { ++destroyed; }

private:
    Util::String text;
};

// An XML fragment parsed once; its elements live as long as it does.
class Xml {
public:
    explicit Xml(const char* text) { document.Parse(text); }
    Util::XMLElement Root() const { return document.GetRoot(); }

private:
    Util::XMLDoc document;
};

// Captures the reports made on the current stream while it lives.
class ReportCapture : public Util::Stream {
public:
    ReportCapture() : Stream(unsigned{CREATE} | FORMAT_TEXT), push(*this) {}
    void Report(const char* text, int level) override;

    std::vector<std::string> errors;

private:
    Util::PushCurrentStream push;
};

// A stream that keeps what is written in memory.
class MemoryStream : public Util::Stream {
public:
    explicit MemoryStream(unsigned format) : Stream(unsigned{CREATE} | format) {}
    void WriteAt(std::uint64_t bytePosition, const void* bytes, std::size_t count) override;
    std::string Text();

private:
    std::string content;
};

class FakeProduct : public IItemProduct {
public:
    CItem* GetRootItem() const override { return root; }
    void SetRootItem(CItem* item) override { root = item; }
    CItem* root = nullptr;
};

// Each test starts with the built-in types and leaves an empty registry.
class RegistryTest : public ::testing::Test {
protected:
    void SetUp() override { CItemType::RegisterBuiltInTypes(); }
    void TearDown() override { CItemType::ClearRegistry(); }
};

}  // namespace ItemTest
