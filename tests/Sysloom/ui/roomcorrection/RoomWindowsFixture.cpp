/*
 * Builds, measures and renders a made-up room for the window tests. FixtureRoom is the single
 * source of the modes: MeasureRoom turns them into channel responses and CorrectionProfile into
 * filters, so the two agree on frequencies. Both pick channels by asking layout 0, which SetUp
 * must have filled through PlaceThreeFronts. The widget helpers need the application object that
 * SetUp ensures.
 */
#include "RoomWindowsFixture.h"

#include "roomcorrection/Biquad.h"
#include "roomcorrection/Layout.h"
#include "roomcorrection/Measurement.h"
#include "roomcorrection/ModeIdentification.h"
#include "roomcorrection/Profile.h"
#include "roomcorrection/RoomCorrection.h"
#include "ui/roomcorrection/FilterLimits.h"
#include "ui/roomcorrection/MeasurementsView.h"
#include "uicheck/TestApplication.h"
#include "uiframework/app/AppBase.h"
#include "uiframework/core/Responder.h"

#include <QApplication>
#include <QPainter>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <algorithm>

using namespace Tulme;

std::vector<TestSupport::Mode> FixtureRoom()
{
    return {{double(fixtureModeLow), 1.4, 0.4}, {double(fixtureModeHigh), 0.9, 0.3}, {160.0, 0.25, 0.2}};
}

void EnsureRoomApplication()
{
    UiCheck::TestApplication("test_ui_roomcorrection", true);
}

void RoomWindowsTest::SetUp()
{
    RoomCorrectionTest::SetUp();
    EnsureRoomApplication();
    MFCUtil::CResponder::Instance().Reset();
    MFCUtil::CResponder::Instance().SetUnattended(true);
    PlaceThreeFronts();
}

void RoomWindowsTest::TearDown()
{
    // Windows left open close with their records.
    Tulme::ResetRoomCorrection();
    // Objects given to deleteLater wait for a DeferredDelete event, which processEvents does not
    // deliver. Sending it here destroys them before the responder and the base fixture are reset.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    MFCUtil::CResponder::Instance().Reset();
    RoomCorrectionTest::TearDown();
}

CMeasurement& RoomWindowsTest::MeasureRoom(const char* name)
{
    CMeasurement* measurement = CMeasurement::Create(name);
    for (int channel = 0; channel < CLayout::channelCount; ++channel) {
        if (!CLayout::At(0).HasChannel(channel))
            continue;
        // The last argument differs for each channel. 16384 samples at 3000 Hz last about 5.5
        // seconds.
        const auto samples = TestSupport::SyntheticResponse(FixtureRoom(), 3000.0, 16384, 60.0, unsigned(channel + 1));
        // The measurement hands back its own storage, and the count passed here must match the
        // number of samples copied into it.
        double* to = measurement->SetChannel(0, channel, int(samples.size()), 3000.0, 40, 20);
        std::copy(samples.begin(), samples.end(), to);
    }
    return *measurement;
}

std::uint32_t LayoutChannels()
{
    // Bit k stands for channel k, so channels 0, 1 and 2 would give 1 | 2 | 4 = 7.
    std::uint32_t mask = 0;
    for (int k = 0; k < CLayout::channelCount; ++k)
        if (CLayout::At(0).HasChannel(k))
            mask |= 1u << k;
    return mask;
}

int FirstChannel()
{
    for (int k = 0; k < CLayout::channelCount; ++k)
        if (CLayout::At(0).HasChannel(k))
            return k;
    // No channel in the layout gives -1, which must not be used as a shift count or an index.
    return -1;
}

CBiquad& RoomWindowsTest::AddFilter(CProfile& profile, int Fc, double G, double Fp, std::uint32_t mask)
{
    CBiquad& filter = *profile.GetBiquad(profile.AddBiquad());
    filter.Fc = Fc;
    filter.channels = mask;
    FilterLimits::Store(filter, G, Fp);
    return filter;
}

CProfile& RoomWindowsTest::CorrectionProfile(const char* name)
{
    CProfile* profile = CProfile::Create(0, name);
    for (const TestSupport::Mode& mode : FixtureRoom()) {
        ModeFilter values;
        // A mode the design turns down adds no biquad, so the profile can hold fewer filters than
        // the room has modes.
        if (!DesignModeFilter(mode.rt60, 0.3, values))
            continue;
        CBiquad& filter = *profile->GetBiquad(profile->AddBiquad());
        filter.Fc = int(mode.frequency);
        filter.channels = LayoutChannels();
        filter.RT60 = values.rt60;
        filter.TRT60 = values.trt60;
        filter.Fr = values.Fr;
        filter.Fe = values.Fe;
        filter.G = values.G;
        filter.Fp = values.Fp;
    }
    return *profile;
}

void Drag(QWidget& widget, QPoint from, const std::vector<QPoint>& through)
{
    QTest::mousePress(&widget, Qt::LeftButton, Qt::NoModifier, from);
    QPoint last = from;
    for (const QPoint& point : through) {
        // Qt reports no button as the cause of a move; the held one belongs in the buttons
        // argument, where drag handlers look for it.
        QMouseEvent move(QEvent::MouseMove, point, widget.mapToGlobal(point), Qt::NoButton, Qt::LeftButton,
                         Qt::NoModifier);
        QApplication::sendEvent(&widget, &move);
        last = point;
    }
    QTest::mouseRelease(&widget, Qt::LeftButton, Qt::NoModifier, last);
}

void ClickAt(QWidget& widget, QPoint point)
{
    QTest::mouseClick(&widget, Qt::LeftButton, Qt::NoModifier, point);
}

int CountColour(const QImage& image, QRgb colour)
{
    // RGB32 gives one 32-bit QRgb per pixel, which makes the cast of the scan line below valid.
    const QImage plain = image.convertToFormat(QImage::Format_RGB32);
    int count = 0;
    for (int y = 0; y < plain.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(plain.constScanLine(y));
        count += int(std::count_if(line, line + plain.width(), [colour](QRgb pixel) {
            // Alpha is left out, so a colour given without it still matches.
            return qRed(pixel) == qRed(colour) && qGreen(pixel) == qGreen(colour) && qBlue(pixel) == qBlue(colour);
        }));
    }
    return count;
}

QImage Render(QWidget& widget, qreal ratio)
{
    // The image is sized in device pixels: a 720 by 520 widget at ratio 2 needs 1440 by 1040.
    // CountColour counts these, so an area counts four times as much there.
    QImage image(widget.size() * ratio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::white);
    widget.render(&image);
    return image;
}

CMeasurementsView& ShownPage(std::unique_ptr<CMeasurementsView>& page, CProduct* controller)
{
    // Later calls return the existing page and ignore the controller passed.
    if (!page) {
        page = std::make_unique<CMeasurementsView>(controller, nullptr);
        page->resize(720, 520);
        page->OnEnter(1);
        page->show();
        QApplication::processEvents();
    }
    return *page;
}
