#pragma once

// The fixture of the property pages' tests: the model's fakes, the program's
// item editors, and the reference product's settings loaded from the shipped
// definition files, shown offscreen.

#include "model/ModelTest.h"
#include "model/items/Item.h"
#include "model/items/ItemProduct.h"

#include <QPoint>

#include <memory>

class QWidget;

class ReferenceProduct : public IItemProduct {
public:
    CItem* GetRootItem() const override { return root; }
    void SetRootItem(CItem* item) override { root = item; }
    CItem* root = nullptr;
};

class PropertiesTest : public ModelTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // The reference product's item at the path below its root.
    CItem& At(const char* path);
    int Beeps() const;

    ReferenceProduct product;
    Util::Buffer image;
    CItem* root = nullptr;
};

class CPropertyList;

// A property list shown in a window of its own, active.
class PropertyListFixture : public PropertiesTest {
protected:
    void SetUp() override;
    void TearDown() override;
    // Replaces the list (a derived one) and shows it.
    void UseList(std::unique_ptr<CPropertyList> replacement);
    void Show(const char* folder);
    // The row of the item of that name; a failure when there is none.
    int RowOf(const char* name);

    std::unique_ptr<CPropertyList> list;
};

// The application object of the suite, made once.
void EnsureApplication();
// Real input on a widget: a left click (press and release) at a point.
void ClickAt(QWidget& widget, QPoint point);
// Types each character of the UTF-8 text as a key.
void TypeText(QWidget& widget, const char* text);
