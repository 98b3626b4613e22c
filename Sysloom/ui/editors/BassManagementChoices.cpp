// The bass management page's subwoofer buttons, explanation lines, diagram
// mode, THX settings and the two sets of defaults.

#include "ui/editors/BassManagementCtrl.h"

#include "model/items/EnumItemType.h"
#include "model/items/IntegerItemType.h"
#include "model/items/Item.h"
#include "model/items/ItemEditor.h"
#include "model/system/BassConfig.h"
#include "model/system/Speaker.h"
#include "ui/editors/BassFlow.h"
#include "ui/editors/BassManagementList.h"
#include "uiframework/core/StandardIds.h"
#include "uiframework/core/Text.h"
#include "uiframework/dialogs/SystemMessageBox.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

using namespace MFCUtil;
using SP = CSpeakerType;

namespace {

// Whether the subwoofer option plays a subwoofer standing at the position.
bool OptionUsesPosition(int option, int position)
{
    // The numbers are those of the radio buttons: 0 none, 1 front only, 2 left and right, 3 front
    // and rear, 4 left, centre and right. Option 0 falls to the default and plays no position.
    switch (option) {
    case 1:
        return position == SP::FrontCentre;
    case 2:
        return position == SP::SideLeft || position == SP::SideRight;
    case 3:
        return position == SP::FrontCentre || position == SP::RearCentre;
    case 4:
        return position == SP::FrontCentre || position == SP::SideLeft || position == SP::SideRight;
    default:
        return false;
    }
}

const char* const kNouns[CBassManagementCtrl::KIND_COUNT] = {"front speakers", "centre speaker", "side speakers",
                                                              "rear speakers"};
// One position answers for each kind; for a pair it is the left one. The order must match that of
// the nouns and of the size combos.
const int kKindPositions[CBassManagementCtrl::KIND_COUNT] = {SP::FrontLeft, SP::FrontCentre, SP::SideLeft,
                                                             SP::RearLeft};

}  // namespace

// Offers only the options that the registered subwoofers allow, and shows the text instead when
// there is no real choice. A single front subwoofer makes "None" and "Front only" true, so two
// buttons appear. A single rear one makes only "None" true, and the text appears.
void CBassManagementCtrl::UpdateSubwooferRadios()
{
    const bool any = CountSubwoofers() > 0;
    const bool front = CSpeaker::GetSubwooferAt(SP::FrontCentre) != nullptr;
    // Indexed by option number, as the radios are.
    const bool shown[5] = {any, front, CSpeaker::GetSubwooferAt(SP::SideLeft) != nullptr,
                           front && CSpeaker::GetSubwooferAt(SP::RearCentre) != nullptr, CountSubwoofers() == 3};
    const int count = static_cast<int>(std::count(std::begin(shown), std::end(shown), true));
    for (int option = 0; option < 5; ++option)
        radios[static_cast<std::size_t>(option)]->setVisible(count >= 2 && shown[option]);
    noSubwoofers->setVisible(count < 2);
    AssignMnemonics();
}

// Answers whether each registered subwoofer that the option would leave out still plays in some
// other layout. With a front and a rear one, choosing option 1 passes only if another layout uses
// the rear one. Subwoofers that the option does play need no check.
bool CBassManagementCtrl::AreSubwoofersUsedSomewhere(int option) const
{
    const int current = GetCurrentLayout();
    for (int position = 0; position < 10; ++position) {
        const CSpeaker* subwoofer = CSpeaker::GetSubwooferAt(position);
        if (!subwoofer || OptionUsesPosition(option, position))
            continue;
        bool used = false;
        // The current layout is left out of the search, because its own setting is the one about
        // to change.
        for (int layout = 0; layout < CBassConfig::kLayoutCount; ++layout)
            used = used || (layout != current && subwoofer->IsEnabledForOutput(layout));
        if (!used)
            return false;
    }
    return true;
}

void CBassManagementCtrl::WarnUnused(const char* text)
{
    ShowMessageBox(QString::fromLatin1(text), QStringLiteral("Speaker Unused in all Layouts"),
                   MB_OK | MB_ICONEXCLAMATION, this);
}

void CBassManagementCtrl::OnSubwooferClicked(int option)
{
    // Nothing is taken while the page itself is setting its controls, nor from a button that is
    // not the chosen one.
    if (updating || !GetSubwooferRadio(option)->isChecked())
        return;
    if (!AreSubwoofersUsedSomewhere(option)) {
        WarnUnused("This change would cause one or more subwoofers not be used in any layout.\nIf you wish to remove "
                   "speakers please return to the Products page.");
        // The clicked button is already checked by now, so the controls are set again from the
        // configuration, which has not changed.
        UpdateSubwooferRadios();
        ShowLayout();
        return;
    }
    // Without a selected role the configuration is asked for role 2.
    const int role = roleCombo->currentData().isValid() ? roleCombo->currentData().toInt() : 2;
    if (!CBassConfig::Get(GetCurrentLayout()).SetSubwooferOption(option, role)) {
        // The configuration table has no row for it: the button goes back.
        ShowLayout();
        return;
    }
    RefreshOptions();
}

// The size is read from the combo but the destination from the configuration, so a new size has to
// be stored before this runs, or the sentence would mix the new choice with the old routing.
void CBassManagementCtrl::UpdateExplanations()
{
    const int layout = GetCurrentLayout();
    for (int kind = 0; kind < KIND_COUNT; ++kind) {
        QLabel* line = explanations[static_cast<std::size_t>(kind)];
        const CSpeaker* speaker = CSpeaker::GetSpeakerAt(kKindPositions[kind]);
        if (!speaker) {
            line->clear();
            continue;
        }
        const char* noun = kNouns[kind];
        Util::String text;
        // The combo's data is 1 for large and 0 for small; another value means the speakers are
        // left out of the layout.
        switch (sizeCombos[static_cast<std::size_t>(kind)]->currentData().toInt()) {
        case 1:
            text = Util::String::Format("The %s will be used for full range reproduction.", noun);
            break;
        case 0: {
            const CSpeaker* destination = speaker->GetBassDestination(layout, true);
            if (!destination)
                text = Util::String::Format("Bass for the %s will not be played", noun);
            else
                text = Util::String::Format("Bass for the %s will be redirected to %s", noun,
                                            destination->IsSubwoofer() ? "subwoofers" : "large speakers");
            // Bass that has a place to go only with multichannel material is pointed out, as in
            // "Bass for the rear speakers will be redirected to subwoofers (not played for
            // 2-channel)." The Movie layout gets no such note, since its diagram is multichannel
            // only.
            if (layout != CBassConfig::Movie && !speaker->GetBassDestination(layout, false))
                text += " (not played for 2-channel)";
            text += ".";
            break;
        }
        default:
            text = Util::String::Format("The %s will not be used in this layout.", noun);
            break;
        }
        line->setText(ToQString(text));
    }
}

// Movie shows multichannel arrows whichever material button is checked. The explanations and
// enabled states are brought up to date here too, so callers need only this one call.
void CBassManagementCtrl::UpdateFlowMode()
{
    const int layout = GetCurrentLayout();
    if (!displayFlow->isChecked())
        flow->mode = CWndBassFlow::NO_ARROWS;
    else if (layout == CBassConfig::Movie || multichannel->isChecked())
        flow->mode = CWndBassFlow::MULTICHANNEL;
    else
        flow->mode = CWndBassFlow::TWO_CHANNEL;
    flow->update();
    UpdateExplanations();
    UpdateEnabledStates();
}

// The THX controls need a subwoofer, and boundary compensation also needs the THX box ticked. The
// crossover matters only while some speaker of the layout is small, since a large one keeps its
// bass.
void CBassManagementCtrl::UpdateEnabledStates()
{
    const bool subwoofers = CountSubwoofers() > 0;
    thxGroup->setEnabled(subwoofers);
    thxBox->setEnabled(subwoofers);
    thxDefaults->setEnabled(subwoofers);
    boundaryBox->setEnabled(subwoofers && thxBox->isChecked());
    const int layout = GetCurrentLayout();
    crossoverSlot->setEnabled(AnySpeakerSmallForOutput(layout));
    multichannel->setEnabled(displayFlow->isChecked());
    twoChannel->setEnabled(displayFlow->isChecked() && layout != CBassConfig::Movie);
}

void CBassManagementCtrl::OnThxClicked()
{
    // Boundary compensation depends on the THX box and goes off with it. Setting a box from code
    // raises no click, so the changes are taken just once, below.
    if (!thxBox->isChecked())
        boundaryBox->setChecked(false);
    TakeUserChanges();
}

void CBassManagementCtrl::OnBoundaryClicked()
{
    TakeUserChanges();
}

void CBassManagementCtrl::ApplyThxDefaults()
{
    if (ShowMessageBox(QStringLiteral("Set crossovers and low pass filters to 80 Hz in all layouts?"),
                       QStringLiteral("Apply THX Defaults"), MB_YESNO | MB_ICONQUESTION, this) != IDYES)
        return;
    const int current = GetCurrentLayout();
    for (int layout = 0; layout < CBassConfig::kLayoutCount; ++layout) {
        // Both filters of a layout go through the same steps; a controller that lacks an item has
        // null there and is passed over.
        for (auto [item, editor] : {std::pair{crossoverItems[static_cast<std::size_t>(layout)], crossoverEditor},
                                    std::pair{lfeItems[static_cast<std::size_t>(layout)], lfeEditor}}) {
            if (!item)
                continue;
            item->SetText("80 Hz");
            // The editors show one layout at a time, so only the current one is refreshed. It
            // takes the text back from the item, which may word the value its own way.
            if (editor && layout == current)
                editor->SetText(item->GetText());
        }
    }
    // The items were changed behind the list's back, so it has to be told to repaint.
    list->viewport()->update();
    NoteShown();
}

void CBassManagementCtrl::ApplyMakerDefaults()
{
    if (ShowMessageBox(QStringLiteral("Set crossovers to 80 Hz in all layouts and low pass filters to Flat/120 Hz?"),
                       QStringLiteral("Apply Orvane Defaults"), MB_YESNO | MB_ICONQUESTION, this) != IDYES)
        return;
    const int current = GetCurrentLayout();
    for (int layout = 0; layout < CBassConfig::kLayoutCount; ++layout) {
        if (CItem* item = crossoverItems[static_cast<std::size_t>(layout)]) {
            item->SetText("80 Hz");
            if (crossoverEditor && layout == current)
                crossoverEditor->SetText(item->GetText());
        }
    }
    // Music's low-pass filter goes flat: the type's value beyond its range,
    // or the first choice of an enumeration, which names it.
    if (CItem* music = lfeItems[CBassConfig::Music]) {
        const auto* type = dynamic_cast<const CIntegerItemType*>(music->GetType());
        // The enumeration is tried first, because it also passes as an integer type and would
        // otherwise be given the undefined value. One without choices still falls through to that
        // value.
        if (const auto* choices = dynamic_cast<const CEnumItemType*>(type); choices && choices->GetChoiceCount() > 0)
            music->SetValue(choices->GetValue(0));
        else if (type && type->HasUndefinedValue())
            music->SetValue(type->GetUndefined());
    }
    if (CItem* movie = lfeItems[CBassConfig::Movie])
        movie->SetText("120 Hz");
    // Logic has no low-pass item, so the editor is left as it is there.
    if (current != CBassConfig::Logic && lfeEditor)
        if (CItem* item = lfeItems[static_cast<std::size_t>(current)])
            lfeEditor->SetText(item->GetText());
    list->viewport()->update();
    NoteShown();
}
