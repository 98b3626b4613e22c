// Room correction's questions around measuring and building: the loudspeakers
// to measure, the countdown before the test signal, the target decay of a
// build, the rebuild of an oversized profile, and the microphone's options
// page of a Hovan controller.

#include "Gallery.h"

#include "roomcorrection/Measurement.h"
#include "roomcorrection/Profile.h"
#include "ui/roomcorrection/BuildDialogs.h"
#include "ui/roomcorrection/DialogPreferences.h"
#include "ui/roomcorrection/MeasuringDialogs.h"
#include "uiframework/core/StandardIds.h"
#include "uiframework/dialogs/PropertySheet.h"

#include <QApplication>

#include <array>

namespace Gallery {

void ShowMeasuringDialogs(Pictures& pictures)
{
    Tulme::CMeasurement* measurement = Tulme::CMeasurement::GetCount() > 0 ? Tulme::CMeasurement::GetAt(0) : nullptr;
    Tulme::CProfile* profile = Tulme::CProfile::GetCount() > 0 ? Tulme::CProfile::GetAt(0) : nullptr;
    if (!measurement || !profile) {
        pictures.NoteMissing("roomcorrection-speakers-to-measure");
        return;
    }
    // The first channel measured again, the others left as they are.
    std::array<unsigned char, 24> selection{};
    Tulme::CDialogSelectMeasurementChannels speakers(measurement, selection.data(), true);
    Pictures::WhileModal([&] { return speakers.DoModal(); },
                         [&](QWidget& shown) { pictures.Save(shown, "roomcorrection-speakers-to-measure"); },
                         MFCUtil::IDCANCEL);

    Tulme::CDialogBeginMeasurement begin(20, 534);
    Pictures::WhileModal([&] { return begin.DoModal(); },
                         [&](QWidget& shown) { pictures.Save(shown, "roomcorrection-begin-measurements"); },
                         MFCUtil::IDCANCEL);

    Tulme::CTargetDecayDialog decay(profile, measurement);
    Pictures::WhileModal([&] { return decay.DoModal(); },
                         [&](QWidget& shown) { pictures.Save(shown, "roomcorrection-target-decay"); },
                         MFCUtil::IDCANCEL);

    Tulme::CDialogChooseRebuildFilters rebuild(profile);
    Pictures::WhileModal([&] { return rebuild.DoModal(); },
                         [&](QWidget& shown) { pictures.Save(shown, "roomcorrection-rebuild-filters"); },
                         MFCUtil::IDOK);

    MFCUtil::CPropertySheetBase sheet("Options");
    sheet.setWindowTitle(QStringLiteral("Options"));
    sheet.AddPage(new Tulme::CDialogPreferences(&sheet));
    Pictures::WhileModal([&] { return sheet.DoModal(); },
                         [&](QWidget& shown) { pictures.Save(shown, "roomcorrection-preferences-hovan"); },
                         MFCUtil::IDCANCEL);
}

}  // namespace Gallery
