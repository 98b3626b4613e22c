// The bass management page's layout tab: showing a layout's configuration
// and items in the controls, the choices the configuration table allows, and
// taking the controls back into the configuration and the items.

#include "ui/editors/BassManagementCtrl.h"

#include "model/items/Item.h"
#include "model/items/ItemEditor.h"
#include "model/system/BassConfig.h"
#include "model/system/Speaker.h"
#include "ui/editors/BassFlow.h"
#include "uiframework/core/Text.h"
#include "uiframework/core/WindowUtil.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QRadioButton>
#include <QTabBar>

using SP = CSpeakerType;

namespace {

// The front subwoofer's button names the feed of the row it would choose.
QString FeedCaption(const CBassConfig& probe, const char* none)
{
    // A feed of 0 has no name to show, so the caller's fallback stands in, which is "Front" for
    // both calls in RefreshOptions.
    return probe.GetSubwooferFeed() == 0 ? QString::fromLatin1(none) : QString::fromLatin1(probe.GetFeedName());
}

}  // namespace

// Prepares what differs between the tabs, then leaves the values to ShowLayout. The updating flag
// is a plain bool that ShowLayout sets and clears itself, so it is cleared here before that call
// instead of being held across it.
void CBassManagementCtrl::ShowTab(int layout)
{
    updating = true;
    if (tabs->currentIndex() != layout)
        tabs->setCurrentIndex(layout);
    shownLayout = layout;
    roleCombo->clear();
    // Leaving out this entry for Logic shifts the positions of the others, so the role is
    // identified by item data and not by index: "Bass-neutral (centre)" is at index 0 for Logic
    // and at index 1 elsewhere, with data 0 in both.
    if (layout != CBassConfig::Logic)
        roleCombo->addItem(QStringLiteral("LFE Only"), 1);
    roleCombo->addItem(QStringLiteral("Bass-neutral (centre)"), 0);
    roleCombo->addItem(QStringLiteral("Bass-heavy (mono)"), 2);
    const bool lfe = layout != CBassConfig::Logic && lfeItems[static_cast<std::size_t>(layout)] && lfeEditor;
    lfeLabel->setVisible(lfe);
    lfeSlot->setVisible(lfe);
    flow->layout = layout;
    flow->update();
    updating = false;
    ShowLayout();
    multichannel->setVisible(layout != CBassConfig::Movie);
    twoChannel->setVisible(layout != CBassConfig::Movie);
    UpdateFlowMode();
}

// Fills the controls from the stored configuration and items, which also makes it the way to drop
// a choice not yet taken. The role is selected before RefreshOptions runs, because that reads the
// role combo when it probes the subwoofer options.
void CBassManagementCtrl::ShowLayout()
{
    updating = true;
    const int layout = GetCurrentLayout();
    const CBassConfig& config = CBassConfig::Get(layout);
    if (boundaryItem)
        boundaryBox->setChecked(boundaryItem->GetValue() != 0);
    if (thxItem)
        thxBox->setChecked(thxItem->GetValue() != 0);
    // The radio array has five entries and GetSubwooferRadio indexes it unchecked, so the option
    // is clamped first: -1 would select button 0 and 7 would select button 4.
    if (QRadioButton* radio = GetSubwooferRadio(std::clamp(config.GetSubwooferOption(), 0, 4)))
        radio->setChecked(true);
    SelectData(*roleCombo, config.GetOwnVariant());
    if (CItem* item = crossoverItems[static_cast<std::size_t>(layout)]; item && crossoverEditor)
        crossoverEditor->SetText(item->GetText());
    if (CItem* item = lfeItems[static_cast<std::size_t>(layout)]; item && lfeEditor)
        lfeEditor->SetText(item->GetText());
    updating = false;
    RefreshOptions();
}

// Rebuilds the size choices from the configuration, not from the controls, so a user's change must
// already be in the configuration or it is lost here. It also writes to the controller, even when
// a tab is merely shown, and calls NoteShown last, once the controls have their final values.
void CBassManagementCtrl::RefreshOptions()
{
    updating = true;
    const int layout = GetCurrentLayout();
    CBassConfig& config = CBassConfig::Get(layout);
    const int option = config.GetSubwooferOption();
    const bool frontLarge = config.GetFrontMode() == CBassConfig::Large;
    const int centreMode = config.GetCentreMode();
    const bool logic = layout == CBassConfig::Logic;
    const bool centreSpeaker = CSpeaker::GetSpeakerAt(SP::FrontCentre) != nullptr;

    std::vector<std::pair<const char*, int>> fronts;
    std::vector<std::pair<const char*, int>> centres;
    // Each case lists the sizes that go with the subwoofer option. The numbers are the item data:
    // 0 small, 1 large, 2 not used.
    switch (option) {
    case 0:
        fronts = {{"Large", 1}};
        centres = {{"Small", 0}, {"Large", 1}, {"Not used", 2}};
        break;
    case 1:
        // A large centre goes only with large fronts. While the centre is large, small fronts are
        // not offered; the user has to change the centre first.
        if (centreMode != CBassConfig::Large)
            fronts.push_back({"Small", 0});
        // In Logic, large fronts go only with a small centre, and the centre list below keeps the
        // same rule from its side. With large fronts and a small centre, Logic offers both front
        // sizes but only "Small" for the centre; another layout offers all three centre choices.
        if (!(centreMode != CBassConfig::Small && logic))
            fronts.push_back({"Large", 1});
        centres.push_back({"Small", 0});
        if (frontLarge && !logic)
            centres.push_back({"Large", 1});
        if (!(frontLarge && logic))
            centres.push_back({"Not used", 2});
        break;
    case 2:
        fronts = {{"Small", 0}};
        if (!frontLarge)
            centres.push_back({"Small", 0});
        centres.push_back({"Not used", 2});
        break;
    case 3:
        fronts = {{"Small", 0}, {"Large", 1}};
        centres = {{"Small", 0}};
        break;
    default:
        fronts = {{"Small", 0}};
        centres = {{"Small", 0}};
        break;
    }
    QComboBox& frontCombo = *sizeCombos[FRONTS];
    QComboBox& centreCombo = *sizeCombos[CENTRE];
    frontCombo.clear();
    for (const auto& [text, data] : fronts)
        frontCombo.addItem(QString::fromLatin1(text), data);
    centreCombo.clear();
    // Without a centre speaker only "Not used" survives. Options 3 and 4 do not list it, so the
    // combo then ends up empty, and ApplyControls reads the centre as 2.
    for (const auto& [text, data] : centres)
        if (centreSpeaker || data == 2)
            centreCombo.addItem(QString::fromLatin1(text), data);
    // A list with a single entry leaves nothing to choose, so its combo is disabled but still
    // shows the value.
    frontCombo.setEnabled(frontCombo.count() > 1);
    centreCombo.setEnabled(centreCombo.count() > 1);
    SelectData(frontCombo, config.GetFrontMode());
    SelectData(centreCombo, centreMode);

    // Only the options the configuration table can reach from here are
    // offered; the front subwoofer's buttons say how it would be fed with the
    // role chosen.
    const int role = roleCombo->currentData().isValid() ? roleCombo->currentData().toInt() : 2;
    // Each option is tried on a copy, so probing leaves the layout's own configuration as it was.
    // A button whose option is not found is disabled and keeps its previous caption.
    for (int probed = 0; probed < 5; ++probed) {
        CBassConfig probe = config;
        QRadioButton* radio = GetSubwooferRadio(probed);
        const bool found = probe.SetSubwooferOption(probed, role);
        radio->setEnabled(found);
        if (found && probed == 1)
            radio->setText(FeedCaption(probe, "Front"));
        else if (found && probed == 3)
            radio->setText(FeedCaption(probe, "Front") + " and rear");
    }
    // The role can be chosen only with large fronts, a small centre and option 1. When hidden, the
    // combo keeps its selection, which the probing above and ApplyControls still read.
    const bool roleShown = frontLarge && centreMode == CBassConfig::Small && option == 1;
    roleLabel->setVisible(roleShown);
    roleCombo->setVisible(roleShown);
    AssignMnemonics();
    WriteLayouts();
    updating = false;
    UpdateExplanations();
    flow->update();
    // The side and rear sizes are not read from this layout's configuration object but through
    // static calls, so every tab shows the same two values.
    sizeCombos[SIDES]->setCurrentIndex(CBassConfig::AreSidesLarge() ? 1 : 0);
    sizeCombos[REARS]->setCurrentIndex(CBassConfig::AreRearsLarge() ? 1 : 0);
    UpdateEnabledStates();
    // The configuration is in the controller, as the controls show it.
    NoteShown();
}

// A Hovan keeps one "Front Large" and "Centre Large" for all layouts, which
// describe the layout written last. The store and the loudspeakers write the
// layouts in order; the page does the same, so that showing one tab does not
// put that tab's sizes there and make an untouched document a changed one.
void CBassManagementCtrl::WriteLayouts()
{
    for (int layout = 0; layout < CBassConfig::kLayoutCount; ++layout)
        CBassConfig::Get(layout).WriteToProduct();
}

// The controls are shared by all tabs while the configuration and the crossover and LFE items
// belong to one layout. The layout passed must therefore be the one the controls are showing, or
// its values land in another layout.
void CBassManagementCtrl::ApplyControls(int layout, const MFCUtil::CDataExchange* exchange)
{
    const auto taken = [exchange](const QWidget* control) { return !exchange || exchange->UserChanged(control); };
    CBassConfig& config = CBassConfig::Get(layout);
    // Select needs the whole combination, so one changed combo or radio button is enough to take
    // all of them.
    bool configChanged = taken(roleCombo);
    for (const QComboBox* combo : sizeCombos)
        configChanged = configChanged || taken(combo);
    for (const QRadioButton* radio : radios)
        configChanged = configChanged || taken(radio);
    if (configChanged) {
        const bool centreSpeaker = CSpeaker::GetSpeakerAt(SP::FrontCentre) != nullptr;
        const QComboBox& centreCombo = *sizeCombos[CENTRE];
        // With no centre speaker the centre counts as not used, whatever the combo holds.
        const int centre =
            centreSpeaker && centreCombo.currentData().isValid() ? centreCombo.currentData().toInt() : 2;
        const int front = sizeCombos[FRONTS]->currentData().toInt();
        int option = 0;
        // Hidden subwoofer buttons mean option 0, even if one of them is still checked.
        if (!radios[0]->isHidden())
            for (int at = 0; at < 5; ++at)
                if (radios[static_cast<std::size_t>(at)]->isChecked())
                    option = at;
        const int role = roleCombo->currentData().isValid() ? roleCombo->currentData().toInt() : 2;
        const bool rearsChosen = sizeCombos[REARS]->currentIndex() == 1;
        const bool sidesChosen = sizeCombos[SIDES]->currentIndex() == 1;
        config.Select(front, centre, option, rearsChosen, sidesChosen, role);
        // The large flags are kept only where such speakers exist: "Large" chosen for the rears
        // without rear speakers stores 0.
        config.SetRearsLarge(HasRearSpeakers() && rearsChosen ? 1 : 0);
        config.SetSidesLarge(HasSideSpeakers() && sidesChosen ? 1 : 0);
    }
    // Unticking THX unticks boundary gain compensation with it.
    if (taken(boundaryBox) || (taken(thxBox) && !thxBox->isChecked()))
        SetItemFromBox(boundaryItem, *boundaryBox);
    if (taken(thxBox))
        SetItemFromBox(thxItem, *thxBox);
    if (CItem* item = crossoverItems[static_cast<std::size_t>(layout)];
        item && crossoverEditor && taken(MFCUtil::GetDlgItem(this, IDC_CROSSOVER)))
        item->EndEdit(*crossoverEditor);
    if (CItem* item = lfeItems[static_cast<std::size_t>(layout)];
        item && lfeEditor && layout != CBassConfig::Logic && taken(MFCUtil::GetDlgItem(this, IDC_LFE)))
        item->EndEdit(*lfeEditor);
}

// Filling a combo from code can signal a change too, hence the updating check. The centre is
// tested before anything is taken, so on refusal ShowLayout can restore the previous choice from
// the configuration.
void CBassManagementCtrl::OnSizeChanged(Kind kind)
{
    if (updating)
        return;
    if (kind == CENTRE && !IsCentreUsedSomewhere()) {
        WarnUnused(CountSubwoofers() == 3
                       ? "The front centre speaker would not be used in any layout.\nIt cannot be removed completely "
                         "without first removing one or more subwoofers."
                       : "The Front Centre speaker would not be used in any layout.\nIf you wish to remove speakers "
                         "please return to the Products page.");
        ShowLayout();
        return;
    }
    TakeUserChanges();
}

bool CBassManagementCtrl::IsCentreUsedSomewhere() const
{
    // The shown layout is judged by the combo, since the new choice is not in the configuration
    // yet. The other layouts are judged by the speaker's enabled outputs, so "Not used" here is
    // accepted as long as one of them still uses the centre.
    if (sizeCombos[CENTRE]->currentData().toInt() != 2)
        return true;
    const CSpeaker* centre = CSpeaker::GetSpeakerAt(SP::FrontCentre);
    for (int layout = 0; layout < CBassConfig::kLayoutCount; ++layout)
        if (layout != GetCurrentLayout() && centre && centre->IsEnabledForOutput(layout))
            return true;
    return false;
}
