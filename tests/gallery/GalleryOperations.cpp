// The product operations' dialogs: the fetch dialog idle with its prompt, and
// a run that ended with an error.

#include "Gallery.h"

#include "comms/dialogs/FetchDialog.h"
#include "model/products/ModelDocument.h"
#include "uiframework/core/StandardIds.h"

#include <QApplication>
#include <QTest>

namespace Gallery {

namespace {

class PortDocument : public IModelDocument {
public:
    Util::String GetCommPort() const override { return "COM1"; }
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
    SetModelDocument(nullptr);
}

}  // namespace Gallery
