#pragma once

// The fixture of the sources grid and page tests: the model's fakes, the
// program's item editors and real products made from the shipped definition
// files, shown offscreen.

#include "ProductTestSupport.h"

#include "model/ModelTest.h"
#include "model/system/Connection.h"

#include <memory>
#include <string>
#include <vector>

class CSourcePropertyList;

class SourcesGridTest : public ModelTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // Links the first free output of the source whose kind is in the mask to
    // the first free input of the same kind on the product; false when
    // either has none.
    static CConnection* Link(CProduct& source, CProduct& product, std::uint32_t kindMask);
    // The grid's texts: "name=value" per row, in order.
    static std::vector<std::string> Rows(CSourcePropertyList& grid);
    // The names of the grid's item rows (not its input rows).
    static std::vector<std::string> ItemRows(CSourcePropertyList& grid);
    static std::vector<std::string> InputRows(CSourcePropertyList& grid);
    // The first row whose name column reads the text; -1 when none does.
    static int RowNamed(CSourcePropertyList& grid, const std::string& name);

    // Definition files whose source folders also hold every item the grid
    // filters (each an internal item, "Video mode" among them), for the
    // products that include the common source folder and for the Hovan family.
    void UseFilteredSourceItems();

    std::unique_ptr<DefinitionFolder> definitions;
};

// The items UseFilteredSourceItems adds.
extern const std::vector<std::string> kFilteredSourceItems;
