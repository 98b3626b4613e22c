/*
 * Passes the document's port and product-link calls to the application object, so the document
 * keeps no port of its own.
 */
#include "app/AppDocument.h"

#include "app/ConfigApp.h"
#include "app/MainFrame.h"
#include "app/OpenProgress.h"

Util::String CAppDocument::GetCommPort() const
{
    return app.GetCommPort();
}

void CAppDocument::SetCommPort(const Util::String& port)
{
    app.SetCommPort(port);
}

void CAppDocument::ConnectToProduct(CProduct* product, const Util::String& port, bool identify)
{
    app.ConnectToProduct(product, port, identify);
}

std::unique_ptr<Util::ProgressReporter> CAppDocument::MakeOpenProgress(const Util::String& path)
{
    // A conversion run opens its document without a main window, so null is a normal answer.
    if (!app.GetMainFrame())
        return nullptr;
    return std::make_unique<COpenProgress>(app.GetMainFrame(), path);
}
