// The room-correction page's steps in the program: its own measurement run
// and the dialogs that ask before measuring and building.

#include "ui/roomcorrection/BuildDialogs.h"
#include "ui/roomcorrection/MeasurementsView.h"
#include "ui/roomcorrection/MeasuringDialogs.h"
#include "uiframework/core/StandardIds.h"

namespace Tulme {

// Fills the static step table that the measurements page calls through, with dialogs and with
// calls into the view's own measurement run. The page refuses to measure while the session or
// countdown step is unset, so this has to run first. Dialog steps turn IDOK into true or a value,
// and any other answer ends the page's command.
void RegisterMeasurementSteps()
{
    using MFCUtil::IDOK;
    MeasurementSteps& steps = CMeasurementsView::Steps();
    steps.chooseChannels = [](QWidget* parent, CMeasurement& measurement, ChannelSelection& selection,
                              bool remeasure) {
        CDialogSelectMeasurementChannels dialog(&measurement, selection.data(), remeasure, parent);
        return dialog.DoModal() == IDOK;
    };
    steps.beginMeasurement = [](QWidget* parent, int countdownSeconds, int estimatedSeconds) {
        CDialogBeginMeasurement dialog(countdownSeconds, estimatedSeconds, parent);
        return dialog.DoModal() == IDOK;
    };
    // An empty optional means the dialog was not confirmed and stops the build, so it stays
    // distinct from any number chosen, 0 included.
    steps.chooseTargetDecay = [](QWidget* parent, CProfile& profile,
                                 CMeasurement& measurement) -> std::optional<int> {
        CTargetDecayDialog dialog(&profile, &measurement, parent);
        if (dialog.DoModal() != IDOK)
            return std::nullopt;
        return dialog.GetTargetDecay();
    };
    // Without IDOK the dialog's choice is not read, and the answer is no rebuild.
    steps.chooseRebuild = [](QWidget* parent, CProfile& profile) {
        CDialogChooseRebuildFilters dialog(&profile, CDialogChooseRebuildFilters::IDD, parent);
        return dialog.DoModal() == IDOK && dialog.IsRebuild();
    };
    steps.runSession = [](CMeasurementsView& view, CMeasurement& measurement, const ChannelSelection& selection,
                          int channelShare) { view.GetMeasurementRun().RunSession(&measurement, selection, channelShare); };
    steps.store = [](CMeasurementsView& view, const std::function<void()>& store) {
        view.GetMeasurementRun().RunStore(store);
    };
    steps.cleanup = [](CMeasurementsView& view) { view.GetMeasurementRun().Cleanup(); };
    // An empty text lets the measurement begin; the page shows any other as the reason for
    // refusing.
    steps.refusal = []() -> Util::String {
        return MeasurementSetupFromDocument() ? Util::String() : Util::String(noMeasurementCardText);
    };
}

}  // namespace Tulme
