#pragma once

// A small item world for the tests of the item kinds and the definition
// loader: the built-in types registered, a product with a settings image,
// items built from XML text, and the reports made meanwhile.

#include "foundation/Stream.h"
#include "foundation/XML.h"
#include "model/items/Item.h"
#include "model/items/ItemType.h"

#include "ItemTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

// Keeps the texts reported to it and counts them as every stream does, so
// that the loader sees the errors of an item.
class CountedReports : public Util::Stream {
public:
    void Report(const char* text, int level) override
    {
        texts.emplace_back(text);
        Util::Stream::Report(text, level);
    }

    std::vector<Util::String> texts;
};

class ItemKindsTest : public ItemTest::RegistryTest {
protected:
    void SetUp() override
    {
        RegistryTest::SetUp();
        CItem::CreateRoot("Products");
    }

    void TearDown() override
    {
        CItem::DeleteRoot();
        RegistryTest::TearDown();
    }

    // Loads the content list of an XML text under the global root; the
    // document stays alive with the fixture.
    void Load(const char* xml)
    {
        documents.push_back(std::make_unique<Util::XMLDoc>());
        documents.back()->Parse(xml);
        CItem::CPushForceValid forceValidOff;
        CItem::LoadElements(&product, documents.back()->GetRoot(), CItem::GetRoot(), nullptr, &image);
    }

    // The item at a path below the global root.
    CItem& At(const char* path)
    {
        CItem* item = CItem::GetRoot()->Find(path);
        if (!item)
            throw std::runtime_error(std::string("no item ") + path);
        return *item;
    }

    Util::String Reported() const
    {
        Util::String all;
        for (const Util::String& text : capture.texts)
            all += text + "\n";
        return all;
    }

    ItemTest::FakeProduct product;
    Util::Buffer image = Util::Buffer(64);
    CountedReports capture;
    Util::PushCurrentStream captureReports{capture};
    std::vector<std::unique_ptr<Util::XMLDoc>> documents;
};
