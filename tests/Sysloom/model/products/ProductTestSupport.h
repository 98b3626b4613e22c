#pragma once

// Helpers of the product tests: rows picked by what a test needs, reports
// captured, and a folder of small definition files.

#include "foundation/Stream.h"
#include "model/products/ProductType.h"

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

// The first visible product row that passes the test; the test fails without one.
const CProductType* FindRow(const std::function<bool(const CProductType&)>& test);

// Keeps every report made on this thread while it lives.
class CapturedReports : public Util::Stream {
public:
    CapturedReports() : push(*this) {}
    void Report(const char* text, int level) override { reports.push_back({level, text}); }
    void ReportTo(const char* text, int level, int) override { Report(text, level); }
    // Printed lines are kept apart from the reports.
    void EndLine() override
    {
        lines.push_back(GetPendingLine());
        pendingLine.clear();
    }
    std::vector<std::pair<int, std::string>> reports;
    std::vector<std::string> lines;

private:
    Util::PushCurrentStream push;
};

// A data folder holding the shipped files that others include or load beside
// them (every one no catalogue row names: "Common.ovl", "Sources.ovl", ...) and
// the given files; made
// afresh for each use, removed with the object.
class DefinitionFolder {
public:
    explicit DefinitionFolder(const std::map<std::string, std::string>& files);
    ~DefinitionFolder();
    const std::filesystem::path& Path() const { return path; }

private:
    std::filesystem::path path;
};

// The text of a definition file that ships with the program.
std::string ShippedDefinition(const std::string& name);

// A definition file of one model folder with the given items under "Setup"
// and "System" (each an XML "item" element).
std::string DefinitionText(const std::string& model, const std::string& setupItems, const std::string& systemItems);
