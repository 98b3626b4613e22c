#pragma once

// The shipped definition files as the products load them: one product per
// file that a catalogue row names, made through the factory, each with the
// reports its creation made.

#include "model/ModelTest.h"

#include <string>
#include <vector>

// The model fixture with the rules of the dynamic item types installed, as
// the application installs them.
class ShippedModelTest : public ModelTest {
protected:
    void SetUp() override;
    void TearDown() override;
};

struct ShippedModel {
    std::string file;           // "Hovan.ovl"
    const CProductType* row;    // the first catalogue row that names the file
};

// Every definition file of the catalogue, with the row the products are made for.
std::vector<ShippedModel> ShippedModels();

// What an item is, as the code that looks it up expects it.
enum class ItemKind { Folder, OptionalFolder, Integer, Enumeration, TwoChoice, Text, PackedText, Distance, Binary };

const char* KindName(ItemKind kind);
// The kind of the item; an enumeration is not an integer, a two-choice item
// not an enumeration, a distance not an integer here.
ItemKind KindOf(CItem& item);

// Every item of the tree below the root, the root included, in pre-order.
std::vector<CItem*> ItemsBelow(CItem* root);
