#pragma once

// The fixture of room correction's window tests: the room-correction model
// over a controller with front left, right and centre loudspeakers (one
// measurement layout), the suite's application object, and helpers that fill
// a measurement with a made-up room and drive widgets with real input.

#include "RoomCorrectionFixture.h"
#include "SyntheticRoom.h"

#include <QImage>
#include <QPoint>

#include <memory>
#include <vector>

class QWidget;

namespace Tulme {
class CBiquad;
class CMeasurementsView;
class CMeasurement;
class CProfile;
}  // namespace Tulme

// The room the window tests measure: two long low modes and a short one.
std::vector<TestSupport::Mode> FixtureRoom();
inline constexpr int fixtureModeLow = 42;
inline constexpr int fixtureModeHigh = 85;

class RoomWindowsTest : public RoomCorrectionTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // A measurement of the fixture room on every channel of the layout (front
    // left, right and centre) at 3000 Hz.
    Tulme::CMeasurement& MeasureRoom(const char* name = "Room");
    // A profile with one cut per fixture mode on every channel, as the
    // filter design would make it.
    Tulme::CProfile& CorrectionProfile(const char* name = "Cuts");
    // A filter on the channels of the mask.
    static Tulme::CBiquad& AddFilter(Tulme::CProfile& profile, int Fc, double G, double Fp, std::uint32_t mask);

    NoticeLog notices;
};

// The output channels of the fixture's layout, and the first of them.
std::uint32_t LayoutChannels();
int FirstChannel();
// The suite's application object, made once.
void EnsureRoomApplication();
// A left-button drag with real mouse events: press, moves, release.
void Drag(QWidget& widget, QPoint from, const std::vector<QPoint>& through);
void ClickAt(QWidget& widget, QPoint point);
// Pixels of the colour in the image.
int CountColour(const QImage& image, QRgb colour);
// The room correction page over the controller, made, entered and shown on
// first use.
Tulme::CMeasurementsView& ShownPage(std::unique_ptr<Tulme::CMeasurementsView>& page, CProduct* controller);
// A widget drawn at the pixel ratio.
QImage Render(QWidget& widget, qreal ratio);
