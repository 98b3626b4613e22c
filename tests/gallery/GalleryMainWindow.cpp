// Sysloom's main window on its start page (with its top bar and information
// bar on their own), on the Products page of a new document, on a page whose
// window has not joined the program yet, and on its finish page.

#include "Gallery.h"

#include "app/HtmlPages.h"
#include "app/MainFrame.h"
#include "app/OpenProgress.h"
#include "app/TopBar.h"
#include "catalogues/Catalogues.h"
#include "document/ConfigDoc.h"
#include "model/items/DefinitionFiles.h"
#include "model/items/Item.h"
#include "model/items/ItemType.h"
#include "uiframework/app/AppBase.h"

#include <QApplication>

namespace Gallery {

namespace {

// Shows the page and saves the main window with it.
void SavePage(Pictures& pictures, CMainFrame& frame, CPropertyPageInfo* page, const QString& name)
{
    frame.ShowPage(page);
    frame.OnIdleUpdate();
    pictures.Save(frame, name);
}

}  // namespace

void ShowMainWindow(Pictures& pictures)
{
    // The start and finish pages come from the program's data folder.
    MFCUtil::CAppBase& app = *MFCUtil::CAppBase::GetApp();
    const std::filesystem::path previous = app.startDirectory;
    app.startDirectory = ORVANE_SOURCE_DIR "/Sysloom";
    // The palettes list the products of the program's catalogues.
    BuildCatalogues();
    CItemType::RegisterBuiltInTypes();
    DefinitionFiles::SetDataFolder(ORVANE_OVL_FOLDER);
    CItem::CreateRoot("Products");
    {
        CConfigDoc document;
        document.OnNewDocument();
        CMainFrame frame(app, [&document] { return &document; });
        frame.resize(1024, 720);
        frame.show();
        QApplication::processEvents();
        frame.OnIdleUpdate();
        pictures.Save(frame, QStringLiteral("MainWindowStart"));
        if (auto* start = dynamic_cast<CStartConfigHtmlView*>(frame.GetPages().front()))
            pictures.Save(*start, QStringLiteral("start-page"));
        else
            pictures.NoteMissing(QStringLiteral("start-page"));
        pictures.SaveChild<CPropertyPageTopbar>(frame, QStringLiteral("main-window-topbar"));
        pictures.SaveChild<CInformationBar>(frame, QStringLiteral("main-window-information-bar"));

        SavePage(pictures, frame, frame.GetPages()[1], QStringLiteral("MainWindowProducts"));

        CPropertyPageInfo* finish = frame.GetPages().back();
        SavePage(pictures, frame, finish, QStringLiteral("MainWindowFinish"));
        if (!dynamic_cast<CFinishConfigHtmlView*>(finish))
            pictures.NoteMissing(QStringLiteral("MainWindowFinish"));

        // A large document's open, part way through its products.
        {
            COpenProgress opening(&frame, "/home/user/Layouts/Whole house.ovl");
            opening.Report(180, 400, "");
            if (auto* window = frame.findChild<QWidget*>(QStringLiteral("openProgress")))
                pictures.Save(*window, QStringLiteral("open-progress"));
            else
                pictures.NoteMissing(QStringLiteral("open-progress"));
        }
    }
    CItem::DeleteRoot();
    CItemType::ClearRegistry();
    DefinitionFiles::SetDataFolder({});
    app.startDirectory = previous;
}

}  // namespace Gallery
