/*
 * Prepares and clears the surroundings the sources tests run in, wires products together for them
 * and turns a grid's contents into plain strings to compare. SetUp readies the application, then
 * the model, the responder and the item editors; TearDown starts from the products and ends with
 * the model. The row helpers only read the grid they are given. UseFilteredSourceItems leaves its
 * altered definition files in the definitions member, which keeps them until TearDown.
 */
#include "SourcesFixture.h"

#include "model/items/Item.h"
#include "ui/properties/ItemEditorFactory.h"
#include "ui/properties/SourcePropertyList.h"
#include "uicheck/TestApplication.h"
#include "uiframework/core/Responder.h"
#include "uiframework/lists/CellEdit.h"

#include <QApplication>

#include <filesystem>
#include <map>

void SourcesGridTest::SetUp()
{
    UiCheck::TestApplication("test_ui_sources", true);
    ModelTest::SetUp();
    MFCUtil::CResponder::Instance().Reset();
    MFCUtil::CResponder::Instance().SetUnattended(true);
    RegisterItemEditors();
}

void SourcesGridTest::TearDown()
{
    // The products go first, while any definition folder the test put in place still exists.
    DestroySystem();
    definitions.reset();
    if (MFCUtil::CCellEdit* editor = MFCUtil::GetCurrentCellEdit())
        editor->CancelEdit();
    // Objects given to deleteLater normally wait for an event loop, so their deletion is forced
    // here, before the responder and the model are reset.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    MFCUtil::CResponder::Instance().Reset();
    ModelTest::TearDown();
}

CConnection* SourcesGridTest::Link(CProduct& source, CProduct& product, std::uint32_t kindMask)
{
    for (CConnection* output : source.GetConnections()) {
        if (!output->IsOutput() || output->IsConnected() || !(output->GetKind() & kindMask))
            continue;
        for (CConnection* input : product.GetConnections()) {
            // Sharing the mask is not enough: the input must have exactly the output's kind.
            if (input->IsInput() && !input->IsConnected() && input->GetKind() == output->GetKind()) {
                output->Connect(input, false);
                // The link is read back from the input, so a pair that did not join is passed over
                // and the search goes on with the next input, then the next output. Null means
                // that no pair joined.
                if (input->IsConnectedTo(output))
                    return input;
            }
        }
    }
    return nullptr;
}

std::vector<std::string> SourcesGridTest::Rows(CSourcePropertyList& grid)
{
    std::vector<std::string> rows;
    for (int row = 0; row < grid.GetRowCount(); ++row)
        rows.push_back(grid.GetCellText(row, 0) + "=" + grid.GetCellText(row, 1));
    return rows;
}

std::vector<std::string> SourcesGridTest::ItemRows(CSourcePropertyList& grid)
{
    std::vector<std::string> rows;
    for (int row = 0; row < grid.GetRowCount(); ++row)
        if (!grid.IsSourceRow(row))
            rows.push_back(grid.GetCellItem(row, 0)->GetName());
    return rows;
}

std::vector<std::string> SourcesGridTest::InputRows(CSourcePropertyList& grid)
{
    std::vector<std::string> rows;
    for (int row = 0; row < grid.GetRowCount(); ++row)
        if (grid.IsSourceRow(row))
            rows.push_back(grid.GetSourceRow(row)->name);
    return rows;
}

int SourcesGridTest::RowNamed(CSourcePropertyList& grid, const std::string& name)
{
    for (int row = 0; row < grid.GetRowCount(); ++row)
        if (grid.GetCellText(row, 0) == name)
            return row;
    return -1;
}

const std::vector<std::string> kFilteredSourceItems = {
    "Lip sync",      "DTS delay",     "Video lock",     "Sensitivity (gain)", "Sensitivity",
    "Movie2 preset", "Movie6 preset", "Validity",       "Music2 preset",      "Music6 preset",
    "Poor digital audio source",      "S-Video transparent", "Trigger1",      "Trigger2",
    "Trigger3",      "Video mode",
};

void SourcesGridTest::UseFilteredSourceItems()
{
    std::string items;
    // Names go into the attribute unescaped, so one with a quote or an ampersand would break the
    // markup. "Lip sync" alone is also marked invisible.
    for (const std::string& name : kFilteredSourceItems)
        items += "<item name=\"" + name + "\" type=\"Yes/No\" internal=\"true\"" +
                 (name == "Lip sync" ? " visible=\"false\"" : "") + ">No</item>\n";
    auto withItems = [&items](std::string text, const std::string& templateName) {
        const std::size_t start = text.find("<template name=\"" + templateName + "\">");
        // A missing opening tag makes start npos, and a search from there finds nothing either, so
        // the one check below covers both tags.
        const std::size_t end = text.find("</template>", start);
        EXPECT_NE(end, std::string::npos) << templateName;
        return text.insert(end, items);
    };
    // Every model file as shipped, but for the two that hold source folders.
    std::map<std::string, std::string> files;
    for (const auto& shipped : std::filesystem::directory_iterator(ORVANE_OVL_FOLDER))
        if (shipped.path().extension() == ".ovl")
            files[shipped.path().filename().string()] = ShippedDefinition(shipped.path().filename().string());
    files["Sources.ovl"] = withItems(files["Sources.ovl"], "Source");
    files["Hovan.ovl"] = withItems(files["Hovan.ovl"], "Hovan source");
    definitions = std::make_unique<DefinitionFolder>(files);
}
