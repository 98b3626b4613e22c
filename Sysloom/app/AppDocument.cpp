#include "app/AppDocument.h"

#include "app/ConfigApp.h"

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
