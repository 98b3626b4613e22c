// Sysloom's main window on its start page, and on the Products page.

#include "Gallery.h"

#include "app/MainFrame.h"
#include "uiframework/app/AppBase.h"

#include <QApplication>

namespace Gallery {

void ShowMainWindow(Pictures& pictures)
{
    // The start and finish pages come from the program's data folder.
    MFCUtil::CAppBase& app = *MFCUtil::CAppBase::GetApp();
    const std::filesystem::path previous = app.startDirectory;
    app.startDirectory = ORVANE_SOURCE_DIR "/Sysloom";
    {
        CMainFrame frame(app, [] { return nullptr; });
        frame.resize(1024, 720);
        frame.show();
        QApplication::processEvents();
        frame.OnIdleUpdate();
        pictures.Save(frame, QStringLiteral("MainWindowStart"));
        frame.ShowPage(frame.GetPages()[1]);
        frame.OnIdleUpdate();
        pictures.Save(frame, QStringLiteral("MainWindowProducts"));
        frame.ShowPage(frame.GetPages().back());
        frame.OnIdleUpdate();
        pictures.Save(frame, QStringLiteral("MainWindowFinish"));
    }
    app.startDirectory = previous;
}

}  // namespace Gallery
