// Shows every framework window with realistic content and saves a picture of
// each: gallery <output folder>.

#include "Gallery.h"

#include "uiframework/app/AppBase.h"
#include "uiframework/core/Responder.h"

#include <QApplication>

// Prepares the output folder named by the first argument, or "gallery" without one, then starts
// the application and passes one Pictures object through every Show function in turn. A failed
// preparation ends the program with 2 before the application object exists; otherwise the exit
// code is whatever Finish answers.
int main(int argc, char** argv)
{
    const QString output = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("gallery");
    if (!Gallery::Prepare(output))
        return 2;

    MFCUtil::CAppBase app(argc, argv, MFCUtil::CAppBase::ROW_SYSLOOM);
    app.InitResources();
    // Fusion is drawn by Qt itself, so controls do not take on the look of the desktop the program
    // runs on.
    QApplication::setStyle(QStringLiteral("Fusion"));
    // Set before the first Show call so that it already holds for every window they open.
    MFCUtil::CResponder::Instance().SetUnattended(true);

    Gallery::Pictures pictures(output);
    Gallery::ShowLists(pictures);
    Gallery::ShowDialogs(pictures);
    Gallery::ShowControls(pictures);
    Gallery::ShowPrinting(pictures);
    Gallery::ShowTypeChoiceDialogs(pictures);
    Gallery::ShowOptionsPages(pictures);
    Gallery::ShowOptionsSheet(pictures);
    Gallery::ShowOperationDialogs(pictures);
    Gallery::ShowDiagram(pictures);
    Gallery::ShowMainWindow(pictures);
    Gallery::ShowPropertyPages(pictures);
    Gallery::ShowRoomCorrection(pictures);
    Gallery::ShowConnections(pictures);
    Gallery::ShowProductRuns(pictures);
    Gallery::ShowProductsPage(pictures);
    Gallery::ShowInsertDialogs(pictures);
    Gallery::ShowProductSheet(pictures);
    Gallery::ShowEditors(pictures);
    Gallery::ShowSources(pictures);
    Gallery::ShowPresets(pictures);
    Gallery::ShowSpeakerPages(pictures);
    Gallery::ShowConnectionWizard(pictures);

    const std::filesystem::path sources(ORVANE_SOURCE_DIR);
    return Gallery::Finish(pictures, QStringLiteral("faults.txt"), {sources / "Sysloom", sources / "shared"});
}
