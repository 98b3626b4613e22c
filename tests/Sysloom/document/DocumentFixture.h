#pragma once

// The fixture of the document tests: the model's fakes with a shell that
// keeps window places, pages and actions, a prompt that answers the Save As
// prompt, and a new document.

#include "document/ConfigDoc.h"
#include "document/ReportCollector.h"
#include "model/ModelTest.h"

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class DocumentShell : public FakeShell {
public:
    std::map<const CProduct*, std::pair<double, double>> places;
    int displayMode = -1;
    int pagesDone = -2;
    int lastDonePage = -1;
    bool productsPageDone = false;
    std::vector<std::string> recentDocuments;
    DocumentAction action = DocumentAction::None;
    int exits = 0;
    int exitStatus = 0;
    int autoStores = 0;
    int mainWindowsDestroyed = 0;

    void SetDisplayMode(int mode) override { displayMode = mode; }
    bool IsProductsPageDone() const override { return productsPageDone; }
    void SetPagesDone(int lastPage) override { pagesDone = lastPage; }
    int GetLastDonePage() const override { return lastDonePage; }
    bool GetProductWindowPlace(const CProduct& product, double& left, double& top) const override;
    void MoveProductWindow(CProduct& product, double left, double top) override;
    void DestroyProductWindow(CProduct& product) override;
    void AddToRecentDocuments(const Util::String& path) override { recentDocuments.push_back(path); }
    void DestroyMainWindow() override { ++mainWindowsDestroyed; }
    DocumentAction TakeDocumentAction() override { return std::exchange(action, DocumentAction::None); }
    void PostExit(int status) override
    {
        ++exits;
        exitStatus = status;
    }
    void RunAutoStore() override { ++autoStores; }
    // Called as the soft-keys pages would load the keys.
    std::function<void()> onReloadSoftKeyPages;
    void ReloadSoftKeyPages() override
    {
        FakeShell::ReloadSoftKeyPages();
        if (onReloadSoftKeyPages)
            onReloadSoftKeyPages();
    }
};

class DocumentPrompt : public ScriptedPrompt {
public:
    // The name the Save As prompt answers; none is Cancel.
    std::optional<std::string> saveAsName;
    std::vector<std::string> proposedNames;

    bool AskSaveAsName(Util::String& name, bool replace) override;
};

class DocumentTest : public ModelTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // A product of the row with the code, placed on the diagram; the test
    // fails without one.
    CProduct* MakeOfCode(const char* code);
    // Saves into the scratch folder and answers the file's path.
    std::filesystem::path Save(const char* name);
    std::filesystem::path Scratch() const { return scratch; }

    DocumentShell docShell;
    DocumentPrompt docPrompt;
    std::unique_ptr<CConfigDoc> doc;
    std::filesystem::path scratch;
};

std::string ReadBytes(const std::filesystem::path& path);
void WriteBytes(const std::filesystem::path& path, const std::string& bytes);
// A document of one Tavin controller (9TV40) followed by the given elements.
std::string TavinDocument(const std::string& tulme);

// Keeps the reports made on this thread while it lives.
class ReportCollectorScope : public ReportCollector {
public:
    ReportCollectorScope() : push(*this) {}
    std::vector<std::string> Warnings() const;

private:
    Util::PushCurrentStream push;
};
