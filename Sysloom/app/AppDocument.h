#pragma once

// The program's document: the system-layout document whose port and product
// link are the application's.

#include "document/ConfigDoc.h"

class CConfigApp;

class CAppDocument final : public CConfigDoc {
public:
    explicit CAppDocument(CConfigApp& app) : app(app) {}

    Util::String GetCommPort() const override;
    void SetCommPort(const Util::String& port) override;
    void ConnectToProduct(CProduct* product, const Util::String& port, bool identify) override;
    // Over the main window, when there is one.
    std::unique_ptr<Util::ProgressReporter> MakeOpenProgress(const Util::String& path) override;

private:
    CConfigApp& app;
};
