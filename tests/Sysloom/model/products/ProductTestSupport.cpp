/*
 * Builds the temporary data folders from which the product tests load definitions, and picks
 * catalogue rows by their traits. A DefinitionFolder combines shipped include files with the model
 * files a test supplies and becomes the active data folder while it lives; its destructor switches
 * back to the shipped one.
 */
#include "ProductTestSupport.h"

#include "catalogues/Catalogues.h"
#include "model/items/DefinitionFiles.h"
#include "support/TestFiles.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <set>
#include <unistd.h>

// Rows without flags are passed over before the test function sees them. ADD_FAILURE does not end
// the test, so the caller still gets null and has to check for it.
const CProductType* FindRow(const std::function<bool(const CProductType&)>& test)
{
    for (const CProductType* row : ProductTypes())
        if (row->GetFlags() && !row->IsHidden() && test(*row))
            return row;
    ADD_FAILURE() << "No product row fits";
    return nullptr;
}

DefinitionFolder::DefinitionFolder(const std::map<std::string, std::string>& files)
{
    // The counter separates folders made within one process, and the process id separates test
    // processes running at the same time.
    static int serial = 0;
    path = std::filesystem::path(::testing::TempDir()) / ("ovl-" + std::to_string(::getpid()) + "-" + std::to_string(++serial));
    std::filesystem::remove_all(path);
    std::filesystem::create_directories(path);
    // The shipped files that the model files include; the model files
    // themselves are only the ones the test gives.
    std::set<std::string> models;
    for (const CProductType* row : ProductTypes())
        models.insert(Util::String(row->GetFileName()));
    for (const auto& shipped : std::filesystem::directory_iterator(ORVANE_OVL_FOLDER))
        if (shipped.path().extension() == ".ovl" && !models.count(shipped.path().filename().string()))
            std::filesystem::copy_file(shipped.path(), path / shipped.path().filename());
    // A file left short (a full disk) would only show later as a product the
    // factory refuses, so a failed write stops the test here, with its reason.
    try {
        for (const auto& [name, text] : files)
            TestSupport::WriteFile(path / name, text);
    } catch (...) {
        // A constructor that throws gets no destructor call, so the half-filled folder is removed
        // here. The error code keeps a failing removal from replacing the original exception.
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
        throw;
    }
    // Switched last, once the folder is complete, so a failure above leaves the data folder as it
    // was.
    DefinitionFiles::SetDataFolder(path);
}

DefinitionFolder::~DefinitionFolder()
{
    // Switched back before the removal, so the active data folder is never one that has been
    // deleted.
    DefinitionFiles::SetDataFolder(ORVANE_OVL_FOLDER);
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
}

std::string DefinitionText(const std::string& model, const std::string& setupItems, const std::string& systemItems)
{
    return "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n<product>\n"
           "  <xinclude href=\"Common.ovl\" once=\"true\"/>\n"
           "  <node name=\"" + model + "\">\n"
           "    <node name=\"Setup\">" + setupItems + "</node>\n"
           "    <node name=\"System\">" + systemItems + "</node>\n"
           "  </node>\n</product>\n";
}

std::string ShippedDefinition(const std::string& name)
{
    std::ifstream file(std::filesystem::path(ORVANE_OVL_FOLDER) / name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}
