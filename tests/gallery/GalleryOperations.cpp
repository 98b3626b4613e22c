// The product operations' dialogs: the fetch dialog idle with its prompt, and
// a run that ended with an error.

#include "Gallery.h"

#include "ui/operations/ChooseSerialPort.h"
#include "ui/operations/FetchDialog.h"
#include "ui/operations/ResetTypeDialog.h"
#include "ui/operations/StoreDialog.h"
#include "ui/operations/TypeOperationDialogs.h"
#include "model/products/Typeable.h"
#include "model/products/ModelDocument.h"
#include "uiframework/core/StandardIds.h"

#include <QApplication>
#include <QVBoxLayout>
#include <QTest>

namespace Gallery {

namespace {

class PortDocument : public CHeadlessDocument {
public:
    Util::String GetCommPort() const override { return "/dev/ttyUSB0"; }
};

void Idle(QWidget& shown)
{
    // The idle prompt comes with the dialog's first idle pass.
    QTest::qWait(250);
    QApplication::processEvents();
    (void)shown;
}

}  // namespace

void ShowOperationDialogs(Pictures& pictures)
{
    PortDocument document;
    SetModelDocument(&document);
    {
        CFetchDialog fetch(nullptr, nullptr, "");
        Pictures::WhileModal([&] { return fetch.DoModal(); },
                             [&](QWidget& shown) {
                                 Idle(shown);
                                 pictures.Save(shown, "fetch");
                             },
                             MFCUtil::IDCANCEL);
    }
    {
        // The Store page, embedded in a window as the main window holds it.
        QWidget window;
        window.resize(560, 260);
        auto* layout = new QVBoxLayout(&window);
        auto* page = new CStoreCtrl(nullptr, &window);
        page->CreateEmbedded();
        layout->addWidget(page);
        window.show();
        Idle(window);
        pictures.Save(window, "store-page");
    }
    {
        CTypeable types(nullptr);
        CRenameTypeDialog rename(&types, 6, "Film night", nullptr);
        Pictures::WhileModal([&] { return rename.DoModal(); },
                             [&](QWidget& shown) {
                                 Idle(shown);
                                 pictures.Save(shown, "rename-type");
                             },
                             MFCUtil::IDCANCEL);
    }
    {
        CTypeable types(nullptr);
        CDeleteTypeDialog remove(&types, CTypeable::allUserTypes, nullptr);
        Pictures::WhileModal([&] { return remove.DoModal(); },
                             [&](QWidget& shown) {
                                 Idle(shown);
                                 pictures.Save(shown, "delete-types");
                             },
                             MFCUtil::IDCANCEL);
    }
    {
        CResetTypeDialog reset(nullptr, 8, nullptr);
        Pictures::WhileModal([&] { return reset.DoModal(); },
                             [&](QWidget& shown) {
                                 Idle(shown);
                                 pictures.Save(shown, "reset-type");
                             },
                             MFCUtil::IDCANCEL);
    }
    {
        // The store dialog over its fetch-and-store base (CFetchStoreDialog,
        // itself an operation dialog, COrletDialog), idle with its prompt.
        CStoreDialog store(nullptr, nullptr);
        Pictures::WhileModal([&] { return store.DoModal(); },
                             [&](QWidget& shown) {
                                 Idle(shown);
                                 pictures.Save(shown, "store");
                             },
                             MFCUtil::IDCANCEL);
    }
    {
        CTypeable types(nullptr);
        CRefreshTypeInfoDialog refresh(&types, nullptr);
        Pictures::WhileModal([&] { return refresh.DoModal(); },
                             [&](QWidget& shown) {
                                 Idle(shown);
                                 pictures.Save(shown, "refresh-type-info");
                             },
                             MFCUtil::IDCANCEL);
    }
    {
        // With one port the chooser takes it without showing itself: it is
        // shown here as it would be.
        CChooseSerialPort choose(nullptr);
        choose.show();
        QApplication::processEvents();
        pictures.Save(choose, "choose-serial-port");
    }
    SetModelDocument(nullptr);
}

}  // namespace Gallery
