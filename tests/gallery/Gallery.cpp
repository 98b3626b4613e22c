// The gallery's pictures and the steps every gallery program begins and ends with.

#include "Gallery.h"
#include "WindowClasses.h"

#include "support/Sandbox.h"

#include "uiframework/app/AppBase.h"
#include "uiframework/core/Responder.h"
#include "uiframework/core/StandardIds.h"
#include "uiframework/printing/PrintPreview.h"

#include <QApplication>
#include <QTest>
#include <QFile>
#include <QTextStream>
#include <QWidget>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

namespace Gallery {

// Collects pictures, faults and the class names seen, and gives gallery programs their common
// start and end. Prepare makes the process's sandbox and sets the environment, so it comes before
// the application object. The Show functions then fill one Pictures object through Save, often
// from within a scripted modal dialog. Finish removes the sandbox, writes out the faults and turns
// them into the exit code.
Pictures::Pictures(const QString& path) : folder(path)
{
    folder.mkpath(".");
}

void Pictures::Save(QWidget& window, const QString& name, const UiCheck::Options& options)
{
    // Faults don't stop the picture: the window is still grabbed below, so the fault can be looked
    // at.
    for (const std::string& fault : UiCheck::FindFaults(window, options))
        faults.push_back(name.toStdString() + ": " + fault);
    pictured.insert(ClassName(typeid(window)));
    // Visibility is judged relative to the window, so a child on a hidden tab or page does not
    // count as pictured.
    for (const QWidget* shown : window.findChildren<QWidget*>())
        if (shown->isVisibleTo(&window))
            pictured.insert(ClassName(typeid(*shown)));
    SaveImage(window.grab().toImage(), name);
}

void Pictures::SaveImage(const QImage& image, const QString& name)
{
    // Only saved files are counted; a failed save becomes a fault and so makes Finish answer 1.
    if (image.save(folder.filePath(name + ".png")))
        ++count;
    else
        faults.push_back(name.toStdString() + ": the picture could not be saved");
}

void Pictures::NoteMissing(const QString& name)
{
    faults.push_back(name.toStdString() + ": the window to show is missing");
}

void Pictures::WhileModal(const std::function<int()>& run, const std::function<void(QWidget&)>& act, int answer)
{
    // The script must be in place before run, which blocks until the dialog ends. The lambda holds
    // its own copy of act.
    MFCUtil::CResponder::Instance().ScriptDialog(answer, [act](QWidget* window) { act(*window); });
    run();
}

void ScriptPrintPreview(Pictures& pictures, const QString& name)
{
    // Only sets up the script; the caller opens the preview afterwards. pictures is held by
    // reference and must still exist then, while name is copied.
    MFCUtil::CResponder::Instance().ScriptDialog(MFCUtil::IDCANCEL, [&pictures, name](QWidget* window) {
        auto* dialog = qobject_cast<MFCUtil::CPrintPreviewDialog*>(window);
        // Another kind of dialog is left without a picture.
        if (!dialog)
            return;
        dialog->resize(820, 900);
        dialog->show();
        // Runs the event loop for 200 ms so that the resized preview can lay out and paint before
        // the grab.
        QTest::qWait(200);
        pictures.Save(*dialog, name);
        dialog->close();
    });
}

namespace {

// The sandbox of this process, removed as it finishes.
std::filesystem::path processSandbox;

}  // namespace

bool Prepare(const QString& output)
{
    // Settings the windows remember stay inside the output folder, in a
    // sandbox of the process's own, made afresh: its runtime folders must
    // belong to the running user, and both galleries may run at once.
    const char* chosen = std::getenv("ORVANE_SANDBOX");
    // An empty ORVANE_SANDBOX counts as unset. The path is copied here, before setenv below
    // replaces the variable that chosen points to.
    const std::filesystem::path base =
        chosen && *chosen ? std::filesystem::path(chosen) : std::filesystem::absolute(output.toStdString());
    std::error_code failed;
    std::filesystem::create_directories(base, failed);
    if (failed) {
        std::fprintf(stderr, "%s: %s\n", base.c_str(), failed.message().c_str());
        return false;
    }
    // mkdtemp replaces the six X's in place with a unique suffix, so the string must be writable
    // and holds the real folder name afterwards.
    std::string sandbox = (base / "sandbox-XXXXXX").string();
    if (!mkdtemp(sandbox.data())) {
        std::perror(sandbox.c_str());
        return false;
    }
    processSandbox = sandbox;
    // From here on, readers of the variable get the new folder, not the base it was made in.
    setenv("ORVANE_SANDBOX", sandbox.c_str(), 1);
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    return TestSupport::MoveUserFoldersInto(processSandbox);
}

int Finish(const Pictures& pictures, const QString& faultsFile, const std::vector<std::filesystem::path>& sources)
{
    std::error_code ignored;
    // A sandbox that cannot be removed does not change the result.
    std::filesystem::remove_all(processSandbox, ignored);
    const std::filesystem::path root(ORVANE_SOURCE_DIR);
    // Without sources the completeness check is skipped, so a gallery that shows only some windows
    // can still answer 0.
    const std::vector<std::string> missing =
        sources.empty() ? std::vector<std::string>()
                        : CompletenessFaults({root / "shared", root / "Sysloom", root / "setup"}, sources,
                                             root / "tests/gallery/WindowClasses.txt", pictures.Pictured());
    QFile list(pictures.Folder().filePath(faultsFile));
    if (list.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        QTextStream out(&list);
        for (const std::string& fault : pictures.Faults())
            out << QString::fromStdString(fault) << "\n";
        for (const std::string& fault : missing)
            out << QString::fromStdString(fault) << "\n";
    }
    for (const std::string& fault : pictures.Faults())
        std::printf("fault: %s\n", fault.c_str());
    for (const std::string& fault : missing)
        std::printf("missing: %s\n", fault.c_str());
    std::printf("%d pictures in %s\n", pictures.Count(), qPrintable(pictures.Folder().absolutePath()));
    return missing.empty() && pictures.Faults().empty() ? 0 : 1;
}

}  // namespace Gallery
