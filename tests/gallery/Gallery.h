#pragma once

// The gallery's pictures: each window is shown as a user would see it, grabbed
// and saved as "<name>.png" in the output folder, and its window check faults
// are listed beside it (faults.txt).

#include "uicheck/WindowCheck.h"

#include <QDir>
#include <QImage>
#include <QWidget>

#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>


namespace Gallery {

class Pictures {
public:
    explicit Pictures(const QString& folder);

    // Grabs the shown window, saves it and notes its faults.
    void Save(QWidget& window, const QString& name, const UiCheck::Options& options = {});
    void SaveImage(const QImage& image, const QString& name);
    // Saves the first window of the kind inside parent on its own, or notes
    // that parent holds none.
    template <class Window>
    void SaveChild(QWidget& parent, const QString& name)
    {
        if (auto* child = parent.findChild<Window*>())
            Save(*child, name);
        else
            NoteMissing(name);
    }
    void NoteMissing(const QString& name);

    // Runs a modal dialog; act grabs it while it is up (the answer then ends it).
    static void WhileModal(const std::function<int()>& run, const std::function<void(QWidget&)>& act,
                           int answer);

    const QDir& Folder() const { return folder; }
    int Count() const { return count; }
    const std::vector<std::string>& Faults() const { return faults; }
    // The classes of the windows pictured, and of the windows shown in them.
    const std::set<std::string>& Pictured() const { return pictured; }

private:
    QDir folder;
    int count = 0;
    std::vector<std::string> faults;
    std::set<std::string> pictured;
};

// Whether parent holds a shown window of the kind.
template <class Window>
bool Shows(QWidget& parent)
{
    const Window* window = parent.findChild<Window*>();
    return window && window->isVisible();
}

// Grabs the next print preview dialog as name, once it has laid out its
// pages fitted to its width, and closes it.
void ScriptPrintPreview(Pictures& pictures, const QString& name);

// Sets the process up before its application object exists: a fresh sandbox
// of its own inside the output folder (or inside ORVANE_SANDBOX when set),
// which also holds the desktop's folders (the runtime folder among them), and,
// unless chosen, the offscreen platform. False when the sandbox cannot be
// made. Finish removes the sandbox.
bool Prepare(const QString& output);
// Lists the faults in faultsFile beside the pictures and on the output, with
// the window classes of the sources under the folders that no picture shows
// (WindowClasses.h); answers 1 when there is a fault or such a class.
int Finish(const Pictures& pictures, const QString& faultsFile, const std::vector<std::filesystem::path>& sources = {});

void ShowLists(Pictures& pictures);
void ShowDialogs(Pictures& pictures);
void ShowControls(Pictures& pictures);
void ShowPrinting(Pictures& pictures);
void ShowTypeChoiceDialogs(Pictures& pictures);
void ShowOptionsPages(Pictures& pictures);
void ShowOptionsSheet(Pictures& pictures);
void ShowOperationDialogs(Pictures& pictures);
void ShowDiagram(Pictures& pictures);
void ShowMainWindow(Pictures& pictures);
void ShowPropertyPages(Pictures& pictures);
void ShowRoomCorrection(Pictures& pictures);
void ShowMeasuringDialogs(Pictures& pictures);
void ShowConnections(Pictures& pictures);
void ShowProductRuns(Pictures& pictures);
void ShowProductsPage(Pictures& pictures);
void ShowInsertDialogs(Pictures& pictures);
void ShowProductSheet(Pictures& pictures);
void ShowEditors(Pictures& pictures);
void ShowSources(Pictures& pictures);
void ShowPresets(Pictures& pictures);
void ShowSpeakerPages(Pictures& pictures);
void ShowConnectionWizard(Pictures& pictures);

}  // namespace Gallery
