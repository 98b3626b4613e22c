// The options sheet as a developer opens it: every page (General, Serial Port,
// Colours and the developer's page with a simulated product), and the print
// set-up with the program's landscape option, and the find dialog of the
// advanced view.

#include "Gallery.h"

#include "app/ConfigPrintDialog.h"
#include "app/FindDialog.h"
#include "app/HelpViewer.h"
#include "foundation/Settings.h"
#include "ui/options/ColorPage.h"
#include "ui/options/CommPortSettingsPage.h"
#include "ui/options/GeneralOptionsPage.h"
#include "ui/options/OptionsDialog.h"
#include "ui/options/OrvaneOptionsPage.h"
#include "ui/options/OptionsHost.h"
#include "uiframework/app/AppBase.h"
#include "uiframework/core/Responder.h"
#include "uiframework/core/StandardIds.h"
#include "uiframework/printing/PrintView.h"

#include <QComboBox>
#include <QPrinter>

namespace Gallery {

// Pictures the options sheet once per page, then the print set-up, the find dialog and the help
// viewer. Developer mode, the options host and four settings are put in place first, because the
// sheets are built after them; the mode and the host are reset at the end. The sheets run modally
// under WhileModal and the print set-up under a scripted answer, while the find and help windows
// are used without a modal loop.
void ShowOptionsSheet(Pictures& pictures)
{
    MFCUtil::CAppBase& app = *MFCUtil::CAppBase::GetApp();
    const bool developer = app.developerMode;
    app.developerMode = true;
    // The host's second function answers true for model 20 alone; the other two members stay
    // empty.
    SetOptionsHost({{}, [](int model) { return model == 20; }, {}});
    WinUtil::_CStatic<bool>::Get("Options", "Check Port", true) = false;
    WinUtil::_CStatic<Util::String>::Get("Internal", "Simulated Product", "") = "FALVO20";
    WinUtil::_CStatic<bool>::Get("Internal", "Use OVFs", false) = true;
    WinUtil::_CStatic<Util::String>::Get("Internal", "OVFFile", "") = "/home/user/Images/falvo20.ovf";

    // An entry's position is also the page number given to the sheet, so this order must follow
    // the sheet's own: entry 2 has to open the colours page.
    const std::pair<const char*, bool (*)(QWidget&)> pages[] = {
        {"options-sheet-general", Shows<CGeneralOptionsPage>},
        {"options-sheet-serial-port", Shows<CCommPortSettingsPage>},
        {"options-sheet-colours", Shows<CColorPage>},
        {"options-sheet-developer", Shows<COrvaneOptionsPage>}};
    for (int page = 0; page < 4; ++page) {
        const char* name = pages[page].first;
        bool (*shows)(QWidget&) = pages[page].second;
        COptionsDialog sheet(page, nullptr);
        Pictures::WhileModal([&] { return sheet.DoModal(); },
                             [&](QWidget& shown) {
                                 pictures.Save(shown, name);
                                 // The picture is saved either way; a sheet that opened on another
                                 // page is also noted as missing under that name.
                                 if (!shows(shown))
                                     pictures.NoteMissing(name);
                             },
                             MFCUtil::IDCANCEL);
    }

    std::unique_ptr<QPrinter> printer = MFCUtil::CPrintView::MakePdfPrinter();
    CConfigPrintDialog setup(true, *printer, nullptr);
    // The script has to be registered before DoModal, which is what meets it; the callback shows
    // and sizes the dialog itself before the picture.
    MFCUtil::CResponder::Instance().ScriptDialog(MFCUtil::IDCANCEL, [&pictures](QWidget* dialog) {
        dialog->show();
        dialog->adjustSize();
        pictures.Save(*dialog, "print-setup");
        dialog->hide();
    });
    setup.DoModal();

    CFindDialog find(nullptr, {});
    find.SetFindString(QStringLiteral("Distance"));
    find.show();
    pictures.Save(find, "find");
    find.hide();

    CHelpViewer help(nullptr);
    help.Open(QString::fromLocal8Bit(app.LocateFile("help/index.html").c_str()));
    pictures.Save(help, "help-viewer");
    help.hide();

    SetOptionsHost({});
    app.developerMode = developer;
}

}  // namespace Gallery
