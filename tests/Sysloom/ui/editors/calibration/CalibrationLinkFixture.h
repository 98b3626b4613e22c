#pragma once

// The calibration over the real link: a controller's boot loader on a
// pseudo-terminal that also answers the calibration's text commands, the
// document's link opened on it, and the calibration page shown over it.

#include "LinkFixture.h"
#include "products/CalibratingController.h"

#include "BootLoader.h"
#include "comms/SerialLineAdapter.h"
#include "model/products/ProductLink.h"
#include "ui/editors/SpeakerCalibrationStoreCtrl.h"

#include <QAbstractButton>
#include <QPushButton>

#include <memory>
#include <optional>

class CalibrationLinkTest : public LinkTest {
protected:
    // The controller of the row on its line, with the document's link on it;
    // the calibration's text commands go over that link while this lives.
    class Line {
    public:
        Line(CalibrationLinkTest& test, const CProductType* row)
            : simulated(row->GetCode()), test(test), fixtureLine(GetSerialLine())
        {
            document = test.UseLinkDocument(simulated.SlavePath());
            if (!document)
                return;
            adapter.emplace(document->link);
            SetSerialLine(&*adapter);
        }
        ~Line()
        {
            SetSerialLine(&fixtureLine);
            SetProductLink(&test.operationLink);
        }
        Line(const Line&) = delete;
        Line& operator=(const Line&) = delete;

        TestSupport::SimulatedProduct simulated;
        Platform::ScopedClock clock{simulated.Clock()};
        TestSupport::BootLoader loader{simulated, TestSupport::BootLoader::Options{}};
        CalibratingController calibrating{simulated};
        ByteStop bytes{simulated};
        LinkDocument* document = nullptr;  // null when the document could not start

    private:
        CalibrationLinkTest& test;
        ISerialLine& fixtureLine;
        std::optional<CSerialLineAdapter> adapter;
    };

    // The controller's calibration page, embedded in the window and shown.
    static std::unique_ptr<CSpeakerCalibrationStoreCtrl> ShowPage(CProduct* controller, QWidget& mainWindow)
    {
        auto page = std::make_unique<CSpeakerCalibrationStoreCtrl>(controller, &mainWindow);
        EXPECT_TRUE(page->CreateEmbedded());
        page->resize(780, 560);
        page->show();
        return page;
    }
    // The controller calibrates: the page shows the keys and takes presses.
    static bool Calibrates(const CSpeakerCalibrationStoreCtrl& page)
    {
        return page.GetExitButton()->isVisible() && page.GetKey(CSpeakerCalibrationStoreCtrl::IDC_MENU_UP)->isEnabled();
    }
};
