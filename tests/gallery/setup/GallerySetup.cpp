// Shows every page of setup's wizard, and the component description dialog,
// with realistic content and saves a picture of each ("setup-<page>.png"):
// gallery_setup <output folder>.

#include "../Gallery.h"

#include "setup/app/SetupApp.h"
#include "setup/engine/InstallInfo.h"
#include "setup/wizard/SetupSheet.h"
#include "setup/wizard/SimplePages.h"
#include "setup/wizard/StartWindow.h"
#include "setup/wizard/StatusPage.h"
#include "setup/wizard/StatusTree.h"
#include "uiframework/core/Responder.h"
#include "uiframework/core/StandardIds.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTest>

#include <functional>
#include <memory>

namespace {

using Page = CSetupApp::Page;

// Paragraphs with bold and italic runs, so that the picture shows the markup rendered and not just
// plain text.
const char* const licence =
    "<p>This licence covers the <b>Orvane</b> PC software and its documentation.</p>"
    "<p>The software is provided as it is, <b>without any warranty</b> of any kind, either expressed or implied. "
    "Use it <i>only</i> with the products it names, and read the <i>Getting Started</i> guide first.</p>"
    "<p>You may copy the software for your own use; you may not sell it.</p>";

// Replaces any earlier content, so a second run into the same output folder starts from the same
// files. A file that can't be opened is silently left unwritten.
void WriteFile(const QString& path, const QByteArray& text)
{
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(text);
}

// Local components at version 2 and downloadable ones at version 3, in groups
// whose names are longer than the tree is wide; one of two members ticked.
void LoadComponents(CSetupApp& app, const QString& output)
{
    QDir folder(output + "/components");
    folder.mkpath(".");
    WriteFile(folder.filePath("x.bin"), QByteArray(250000, 'x'));
    // The single arg call replaces every %1, giving all three components the same version. The raw
    // string needs its own delimiter because the text contains a closing parenthesis followed by a
    // quote, which would end a plain one. Only "defs" lacks selectifnewer, which leaves its group
    // partly ticked.
    const auto manifest = [](const char* version) {
        return QString::fromLatin1(R"xml(<components>
            <node name="Sysloom (Orvane Configuration Program)">
              <component id="sysloom" name="Sysloom (Orvane Configuration Program) for every product" version="%1"
                         href="x.bin" selectifnewer="true"><summary>The configuration program</summary>
                <description>Sets up <b>every</b> product of an installation and <i>its</i> rooms.</description>
                <date>2026-11-02</date></component>
              <component id="defs" name="Product definition files for the current models" version="%1"
                         href="x.bin"/></node>
            <node name="Tools"><component id="purgill" name="Folder remover" version="%1" href="x.bin"
                                          selectifnewer="true"/></node></components>)xml")
            .arg(QLatin1String(version))
            .toLatin1();
    };
    // The flag of LoadManifest tells the two sets apart: true for the local components, false for
    // the downloadable ones.
    WriteFile(folder.filePath("local.xml"), manifest("2.0.0.0"));
    app.LoadManifest(Util::String(folder.filePath("local.xml").toStdString()), true);
    WriteFile(folder.filePath("components.xml"), manifest("3.0.0.0"));
    // With a local folder set, the check reads components.xml from there and sends no request to
    // the web, so the pictures need no network.
    app.localFolder = Util::String(folder.absolutePath().toStdString());
    app.LoadManifest(Util::String(folder.filePath("components.xml").toStdString()), false);
}

// The wizard with the pages, shown at the first; prepare may move it on.
void ShowSheet(Gallery::Pictures& pictures, const QString& name, const std::vector<Page>& pages,
               const std::function<void(CSetupSheet&)>& prepare = {})
{
    // The sheet lives only for this call, so each picture starts from a new wizard; what carries
    // over from one to the next is the state kept in the application object.
    CSetupSheet sheet("");
    sheet.SetWizardMode();
    CSetupApp::AddPages(sheet, pages);
    sheet.show();
    // Runs the event loop for a moment so that the window is laid out and painted before prepare
    // or the picture needs it.
    QTest::qWait(50);
    if (prepare)
        prepare(sheet);
    // Lets changes made by prepare reach the screen before the picture is taken.
    QTest::qWait(50);
    pictures.Save(sheet, "setup-" + name);
    sheet.hide();
}

}  // namespace

int main(int argc, char** argv)
{
    const QString output = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("gallery");
    // Without a usable output folder there is nowhere to save to, so the run ends with status 2
    // before any window is made.
    if (!Gallery::Prepare(output))
        return 2;

    // Must exist before the first widget, as Qt needs its application object for that.
    CSetupApp app(argc, argv);
    app.InitResources();
    // Fusion is drawn by Qt itself, so the controls don't take on the look of the desktop the
    // program runs on.
    QApplication::setStyle(QStringLiteral("Fusion"));
    MFCUtil::CResponder::Instance().SetUnattended(true);
    Gallery::Pictures pictures(output);

    {
        Setup::CStartWindow starting;
        starting.ShowPainted();
        QTest::qWait(50);
        pictures.Save(starting, "setup-starting");
    }
    // From here on the order matters: each setting of the application stays in force for all later
    // sheets until it is changed. The welcome page is shown before any component is loaded.
    app.mode = CSetupEngine::MODE_MAINTENANCE;
    // Only the first page of each list is pictured; the second gives the wizard somewhere to go on
    // to.
    ShowSheet(pictures, "welcome", {Page::Welcome, Page::ChooseCheck});
    app.mode = CSetupEngine::MODE_INSTALL;
    LoadComponents(app, output);
    ShowSheet(pictures, "choose-check", {Page::ChooseCheck, Page::CheckProgress});
    app.checkWeb = true;
    ShowSheet(pictures, "check", {Page::CheckProgress, Page::Status});
    app.licenceText = licence;
    ShowSheet(pictures, "licence", {Page::Licence, Page::Status});
    ShowSheet(pictures, "components", {Page::Status, Page::Folder}, [](CSetupSheet& sheet) {
        // The cast relies on Page::Status being first in the list, which makes it the active page
        // here.
        auto* page = dynamic_cast<CStatusPage*>(sheet.GetActivePage());
        CStatusTree& tree = page->GetVisibleTree();
        // "sysloom" is the component's id in the manifest, not its displayed name.
        tree.setCurrentItem(tree.FindItem("sysloom"));
    });
    ShowSheet(pictures, "folder", {Page::Folder, Page::InstallProgress});
    ShowSheet(pictures, "install", {Page::InstallProgress, Page::Finish});
    ShowSheet(pictures, "finish", {Page::Finish});
    app.restartNeeded = true;
    ShowSheet(pictures, "finish-restart", {Page::Finish});
    // Put back so that the restart does not carry over into the sheets that follow.
    app.restartNeeded = false;
    // Only downloadable components: no tabs, the sentence names the tree.
    Setup::ResetComponentTrees();
    // Reuses the file that LoadComponents wrote, so that call must have come earlier. The local
    // manifest is not loaded again after the reset.
    app.LoadManifest(Util::String(QDir(output + "/components").filePath("components.xml").toStdString()), false);
    ShowSheet(pictures, "components-downloadable", {Page::Status, Page::Folder});
    {
        CSetupSheet sheet("");
        sheet.SetWizardMode();
        // This page is built and added by hand instead of through CSetupApp::AddPages, so
        // ShowSheet can't be used for it.
        auto* details = new CDetailsPage(&sheet);
        sheet.AddPage(details);
        sheet.show();
        QTest::qWait(50);
        pictures.Save(sheet, "setup-details-page");
    }
    {
        CDetailsDialog details("Sets up <b>every</b> product of an installation and <i>its</i> rooms.",
                               "Sysloom Details", nullptr);
        // DoModal does not return until the dialog closes, so the picture has to be taken from a
        // callback while it is open.
        Gallery::Pictures::WhileModal([&] { return details.DoModal(); },
                                      [&](QWidget& shown) { pictures.Save(shown, "setup-details"); },
                                      MFCUtil::IDOK);
    }
    // The result becomes the exit status of the program. Only the setup folder is passed, as this
    // program pictures no other windows.
    return Gallery::Finish(pictures, QStringLiteral("faults-setup.txt"),
                           {std::filesystem::path(ORVANE_SOURCE_DIR) / "setup"});
}
