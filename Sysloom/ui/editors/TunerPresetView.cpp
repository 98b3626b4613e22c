/*
 * Puts the preset list on a page with the region and DAB band choices, and moves presets between
 * the list and XML files. The constructor builds the controls, and OnEnter brings them up to date
 * with the product's items whenever the page is entered. Choices in the boxes are written to the
 * items; a new region also clears the presets, after the user agrees. Saving writes the cell texts
 * of ticked rows, and loading puts each preset of a file into the first unticked row, so the ticks
 * serve as the record of which rows are free.
 */
#include "ui/editors/TunerPresetView.h"

#include "foundation/BufferStream.h"
#include "foundation/Exception.h"
#include "foundation/Stream.h"
#include "foundation/Version.h"
#include "foundation/XHTML.h"
#include "foundation/XML.h"
#include "model/items/EnumItemType.h"
#include "model/items/Item.h"
#include "model/products/Product.h"
#include "platform/AtomicFile.h"
#include "ui/editors/TunerPresetList.h"
#include "uiframework/core/StandardIds.h"
#include "uiframework/core/Text.h"
#include "uiframework/core/WindowUtil.h"
#include "uiframework/dialogs/FileDialogBase.h"
#include "uiframework/dialogs/MessageBox.h"
#include "uiframework/dialogs/SystemMessageBox.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

#include <map>

using namespace MFCUtil;

namespace {

// Far more than the presets of any tuner.
constexpr Platform::FileKind kPresetFile{"preset file", std::uint64_t(4) << 20};

// The waveband values a preset file names.
const std::map<Util::String, int32_t> kFileWavebands = {{"DAB", 4}, {"MW", 2}, {"AM", 2}, {"LW", 3}, {"FM", 1}};

// A missing attribute reads as empty text, so callers need no null test. LoadPresets treats an
// empty audio mode or gain as not given.
Util::String PresetAttribute(const Util::XMLElement& preset, const char* name)
{
    const char* text = preset.GetAttribute(name);
    return text ? Util::String(text) : Util::String();
}

// Asks the item's own type whether it would take the text, without changing the item. A missing
// item or type counts as a refusal, so a true result also means that the item may be used.
bool TypeAccepts(CItem* item, const Util::String& text)
{
    return item && item->GetType() && item->GetType()->IsValidText(text, nullptr);
}

}  // namespace

// The list is created in a base class initializer because bases are set up before members; the
// list member then fetches the same object, which makes the static_cast valid.
CTunerPresetView::CTunerPresetView(CProduct& product, QWidget* parent)
    : CDialogBase(IDD, parent),
      CPrintingDelegatedToList(new CTunerPresetList(product)),
      CPropertyPageInfo(this, &product),
      product(product),
      regionItem(product.GetItem("Tuner region")),
      dabBandItem(product.GetItem("DAB band")),
      list(static_cast<CTunerPresetList*>(GetPrintedList())),
      regionCombo(new QComboBox(this)),
      dabBandCombo(new QComboBox(this)),
      dabBandLabel(new QLabel(QStringLiteral("DAB scan range:"), this)),
      regionLabel(new QLabel(QStringLiteral("Tuner region:"), this)),
      noPresets(new QLabel(ToQString(NoPresetsText(product)), this)),
      loadButton(new QPushButton(QStringLiteral("Load..."), this)),
      saveButton(new QPushButton(QStringLiteral("Save..."), this))
{
    list->setParent(this);
    SetControlId(list, IDC_LIST);
    list->setAccessibleName(QStringLiteral("Tuner presets"));
    // The result is not needed here: OnEnter tries again if no tuner folder was found, and
    // ShowPresetControls looks at the folder itself.
    list->Create();
    list->setWindowTitle(ToQString(Util::String::Format("%s Tuner Presets", product.GetDefaultName().c_str())));
    // Shown only in the list's place: it names no control.
    noPresets->setAlignment(Qt::AlignCenter);
    noPresets->setWordWrap(true);
    noPresets->hide();
    regionLabel->setBuddy(regionCombo);
    SetControlId(regionLabel, IDC_REGION_LABEL);
    SetControlId(regionCombo, IDC_REGION);
    dabBandLabel->setBuddy(dabBandCombo);
    SetControlId(dabBandLabel, IDC_DAB_LABEL);
    SetControlId(dabBandCombo, IDC_DAB_BAND);
    loadButton->setToolTip(QStringLiteral("Load the tuner presets from a previously saved file."));
    SetControlId(loadButton, IDC_LOAD);
    saveButton->setToolTip(QStringLiteral("Save the tuner presets to a file so that they can be reloaded (possibly into a "
                                    "different product) at a later date."));
    SetControlId(saveButton, IDC_SAVE);

    auto* layout = new QGridLayout(this);
    layout->addWidget(list, 0, 0, 1, 7);
    // Shares the list's cell; ShowPresetControls makes one of the two visible at a time.
    layout->addWidget(noPresets, 0, 0, 1, 7);
    layout->addWidget(regionLabel, 1, 0);
    layout->addWidget(regionCombo, 1, 1);
    layout->addWidget(dabBandLabel, 1, 2);
    layout->addWidget(dabBandCombo, 1, 3);
    layout->setColumnStretch(4, 1);
    layout->addWidget(loadButton, 1, 5);
    layout->addWidget(saveButton, 1, 6);
    layout->setRowStretch(0, 1);

    // The activated signal comes only from a user's choice. Selecting an entry from code, as
    // FillCombo and SelectCurrent do, therefore does not write to the product or ask questions.
    connect(regionCombo, &QComboBox::activated, this, [this] { OnRegionChange(); });
    connect(dabBandCombo, &QComboBox::activated, this, [this] { OnDabBandChange(); });
}

CTunerPresetView::~CTunerPresetView() = default;

Util::String CTunerPresetView::GetInfoText() const
{
    return InfoTextFor(product);
}

Util::String CTunerPresetView::InfoTextFor(const CProduct& product)
{
    return KeepsPresets(product) ? InfoText() : NoPresetsText(product);
}

// One folder directly below the tuner is enough. This is the same test by which the list's Create
// picks its rows, so the page and the list agree on whether there are presets.
bool CTunerPresetView::KeepsPresets(const CProduct& product)
{
    CItem* root = product.GetRootItem();
    const CItem* tuner = root ? root->Find("Tuner") : nullptr;
    for (const CItem* child = tuner ? tuner->GetFirstChild() : nullptr; child; child = child->GetNextSibling())
        if (child->IsFolder())
            return true;
    return false;
}

Util::String CTunerPresetView::NoPresetsText(const CProduct& product)
{
    return Util::String::Format("The %s keeps no tuner presets that this program can set, so there are none to "
                                "show, load or save here.",
                                product.GetDefaultName().c_str());
}


Util::String CTunerPresetView::InfoText()
{
    return "This page shows the tuner presets. To enable a preset, check the box to the left then change its "
           "characteristics by clicking on the values in the other columns. You can load and save tuner presets to "
           "files to allow multiple products to be set up using the same presets.";
}

Util::String CTunerPresetView::GetTitle() const
{
    return TitleFor(product);
}

Util::String CTunerPresetView::TitleFor(const CProduct& product)
{
    return product.GetDefaultName() + " tuner presets";
}

bool CTunerPresetView::OnEnter(int)
{
    SetDone(true);
    // The main window enters a page before it shows it.
    InitDialog();
    // Tries once more when the constructor found no tuner folder. The controls were set for an
    // empty page, so their visibility is worked out again if it succeeds.
    if (!list->GetTunerFolder() && list->Create())
        ShowPresetControls();
    // The items may have changed since the page was last entered, so the ticks and both boxes are
    // read from them again.
    list->Refresh();
    if (regionItem)
        SelectCurrent(*regionCombo, regionItem);
    if (dabBandItem)
        SelectCurrent(*dabBandCombo, dabBandItem);
    return true;
}

// Each entry carries its item value as data, which is what the change handlers write back. If the
// item is missing or not an enumeration, the box is left empty.
void CTunerPresetView::FillCombo(QComboBox& combo, CItem* item)
{
    combo.clear();
    const auto* type = item ? dynamic_cast<const CEnumItemType*>(item->GetType()) : nullptr;
    if (!type)
        return;
    const CEnumItemType::ChoiceList choices = type->GetChoiceList();
    for (const auto& [name, value] : *choices)
        combo.addItem(ToQString(name), value);
    SelectCurrent(combo, item);
}

// A value that no entry carries gives -1 from findData, and the first entry is selected instead.
// The item must not be null; callers test it first.
void CTunerPresetView::SelectCurrent(QComboBox& combo, CItem* item)
{
    combo.setCurrentIndex(std::max(0, combo.findData(item->GetValue())));
}

bool CTunerPresetView::OnInitDialog()
{
    CDialogBase::OnInitDialog();
    // The band choice needs both a DAB tuner and the item that holds the band; with either one
    // missing, its label and box are hidden.
    const bool dab = list->HasDabTuner() && dabBandItem;
    dabBandLabel->setVisible(dab);
    dabBandCombo->setVisible(dab);
    if (dab)
        FillCombo(*dabBandCombo, dabBandItem);
    FillCombo(*regionCombo, regionItem);
    ShowPresetControls();
    return true;
}

void CTunerPresetView::ShowPresetControls()
{
    // A tuner without presets says why instead of offering what it cannot do.
    const bool presets = list->GetTunerFolder() && KeepsPresets(product);
    list->setVisible(presets);
    noPresets->setVisible(!presets);
    loadButton->setVisible(presets);
    saveButton->setVisible(presets);
    // The region choice depends on its item alone, so it can stay visible on a page that has no
    // presets.
    regionLabel->setVisible(regionItem != nullptr);
    regionCombo->setVisible(regionItem != nullptr);
}

bool CTunerPresetView::OnCommand(int id)
{
    if (id == IDC_SAVE) {
        CFileDialogBase dialog(false, "ovt", nullptr, CFileDialogBase::OFN_OVERWRITEPROMPT,
                               CFileDialogBase::FT_TUNER_PRESET, this);
        if (dialog.DoModal() == IDOK)
            SavePresets(dialog.GetPathName());
        return true;
    }
    if (id == IDC_LOAD) {
        CFileDialogBase dialog(true, "ovt", nullptr, CFileDialogBase::OFN_FILEMUSTEXIST,
                               CFileDialogBase::FT_TUNER_PRESET, this);
        if (dialog.DoModal() != IDOK)
            return true;
        bool keep = true;
        bool anyEnabled = false;
        // The ticks decide whether there is anything to ask about. With no row ticked, keep stays
        // true and loading begins without a question.
        for (int row = 0; row < list->GetRowCount(); ++row)
            anyEnabled = anyEnabled || list->GetItemCheck(row);
        if (anyEnabled) {
            const int answer = MessageBoxNoRemind("Do you wish to remove existing presets?", "Remove Presets",
                                                  MB_YESNOCANCEL | MB_ICONQUESTION);
            if (answer == IDCANCEL)
                return true;
            // Yes removes the existing presets, No keeps them and fills only the unticked rows.
            // Cancel has returned above, before the file is read.
            keep = answer == IDNO;
        }
        LoadPresets(dialog.GetPathName(), keep);
        return true;
    }
    return CDialogBase::OnCommand(id);
}

// The item keeps its old value until every question has been answered, so a refusal only has to
// set the box back from the item.
void CTunerPresetView::OnRegionChange()
{
    const auto* type = regionItem ? dynamic_cast<const CEnumItemType*>(regionItem->GetType()) : nullptr;
    if (!type)
        return;
    const int selected = regionCombo->currentIndex();
    // FindValue gives a position among the choices. FillCombo added them in that order, so it can
    // be compared with the box's index. The signal also comes when the same entry is picked again,
    // and that must not clear the presets.
    const int current = type->FindValue(regionItem->GetValue());
    if (selected == current)
        return;
    const auto restore = [this] { SelectCurrent(*regionCombo, regionItem); };
    // Asked when the choice at index 2 is either being left or being entered; a change between
    // other entries skips this question.
    if ((selected == 2 || current == 2) &&
        MessageBoxNoRemind("This change will prevent the tuner operating correctly unless compatible hardware is "
                           "fitted.\nAre you sure you wish to make the change?",
                           "Change Tuner Region", MB_YESNO | MB_ICONEXCLAMATION, 1u << IDNO) != IDYES) {
        restore();
        return;
    }
    if (list->GetRowCount() > 0 &&
        ShowMessageBox(QStringLiteral("All existing tuner presets will be removed."),
                       QStringLiteral("Tuner Region Change"), MB_OKCANCEL | MB_ICONEXCLAMATION, this) != IDOK) {
        restore();
        return;
    }
    // Written before ClearPresets, so that its validation of the tuner's items runs with the new
    // region in place.
    regionItem->SetValue(regionCombo->currentData().toInt());
    ClearPresets();
}

void CTunerPresetView::OnDabBandChange()
{
    if (dabBandItem && dabBandCombo->currentIndex() >= 0)
        dabBandItem->SetValue(dabBandCombo->currentData().toInt());
}

// Sets both signs that IsUsed looks at: "Used" becomes "No" where there is such an item, and an
// integer frequency becomes undefined. That frees the row on either kind of product.
void CTunerPresetView::ClearPresets()
{
    for (int row = 0; row < list->GetRowCount(); ++row) {
        if (CItem* used = list->GetPresetItem(row, "Used"))
            used->SetText("No");
        CItem* frequency = list->GetPresetItem(row, "Frequency");
        if (const auto* type = frequency ? dynamic_cast<const CIntegerItemType*>(frequency->GetType()) : nullptr)
            frequency->SetValue(type->GetUndefined());
    }
    // Validates the items throughout the tuner folder, not just those reset above, and does so
    // before PresetsChanged reads them to work out ticks and derived values.
    if (CItem* tuner = list->GetTunerFolder())
        tuner->Visit([](CItem* item, void*) {
            item->Validate();
            return true;
        });
    list->PresetsChanged();
}

bool CTunerPresetView::SavePresets(const Util::String& fileName)
{
    try {
        // The document is built in memory first, so an error while it is being composed comes
        // before the target file is touched.
        Util::BufferStream text(0, Util::Stream::CREATE | static_cast<unsigned>(Util::Stream::FORMAT_XML));
        {
            Util::XHTML::Writer& writer = text.GetWriter();
            const Util::Version version;
            Util::XHTML::Attributes rootAttributes;
            rootAttributes["configversion"] =
                Util::String::Format("%d.%d.%d.%d", version.major, version.minor, version.revision, version.build);
            Util::XHTML::Element root(writer, "document", rootAttributes);
            const int columns = list->GetColumnCount();
            for (int row = 0; row < list->GetRowCount(); ++row) {
                if (!list->GetItemCheck(row))
                    continue;
                Util::XHTML::Attributes attributes;
                if (columns > CTunerPresetList::COLUMN_AUDIO_MODE) {
                    // The texts are those the user sees, so a waveband item of "FM (Stereo)" is
                    // saved as waveband "FM" and audiomode "Stereo". That lets a product with a
                    // separate audio mode item load it. A mode of "n/a" is left out.
                    const Util::String mode = list->GetCellText(row, CTunerPresetList::COLUMN_AUDIO_MODE);
                    if (mode != "n/a")
                        attributes["audiomode"] = mode;
                }
                attributes["frequency"] = list->GetCellText(row, CTunerPresetList::COLUMN_FREQUENCY);
                if (columns > CTunerPresetList::COLUMN_GAIN)
                    attributes["gain"] = list->GetCellText(row, CTunerPresetList::COLUMN_GAIN);
                attributes["legend"] = list->GetCellText(row, CTunerPresetList::COLUMN_LEGEND);
                attributes["waveband"] = list->GetCellText(row, CTunerPresetList::COLUMN_WAVEBAND);
                writer.WriteElement("preset", "", attributes);
            }
        }
        // The inner block has ended by now, so the root element is destroyed before the stream is
        // closed and its bytes are read.
        text.Close();
        const Util::Buffer& bytes = text;
        Platform::WriteFileAtomically(fileName.c_str(),
                                      std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
        return true;
    } catch (const Util::Exception& failure) {
        Util::ReportError(failure.GetMessage());
    } catch (const std::exception& failure) {
        Util::ReportError(Util::String::Format("The tuner presets could not be saved to \"%s\".\n%s",
                                               fileName.c_str(), failure.what())
                              .c_str());
    }
    return false;
}

// One preset with a waveband outside the table refuses the whole file. The match is exact, and a
// preset without the attribute is refused too.
bool CTunerPresetView::CheckPresetFile(const Util::XMLElement& root)
{
    for (auto preset = root.Children("preset"); !preset.IsNull(); preset.Next()) {
        const Util::String waveband = PresetAttribute(preset, "waveband");
        if (kFileWavebands.find(waveband) == kFileWavebands.end()) {
            ShowMessageBox(ShownText(Util::String::Format("Unrecognized waveband \"%s\".", waveband.c_str())),
                           QStringLiteral("Load Tuner Presets"), MB_OK | MB_ICONEXCLAMATION, this);
            return false;
        }
    }
    return true;
}

bool CTunerPresetView::LoadPresets(const Util::String& fileName, bool keepExisting)
{
    // The whole file is read and checked before any preset changes: a file
    // that cannot be loaded leaves the presets as they were.
    Util::XMLDoc document;
    try {
        document.Load(fileName, kPresetFile);
    } catch (const Util::Exception& failure) {
        Util::ReportError(failure.GetMessage());
        return false;
    }
    if (!CheckPresetFile(document.GetRoot()))
        return false;
    // Clearing also unticks the rows through PresetsChanged, so the search below can start filling
    // from row 0.
    if (!keepExisting)
        ClearPresets();
    bool incomplete = false;
    const Util::XMLElement root = document.GetRoot();
    for (auto preset = root.Children("preset"); !preset.IsNull(); preset.Next()) {
        // Finds the first unticked row. With rows 0 and 1 ticked and row 2 free, the next preset
        // goes to row 2; when no row is free, loading stops and the presets already placed stay.
        int row = 0;
        while (row < list->GetRowCount() && list->GetItemCheck(row))
            ++row;
        if (row >= list->GetRowCount()) {
            ShowMessageBox(ShownText(Util::String::Format("Not enough free presets were available to load from \"%s\".",
                                                          fileName.c_str())),
                           QStringLiteral("Load Tuner Presets"), MB_OK | MB_ICONEXCLAMATION, this);
            list->viewport()->update();
            return false;
        }
        const Util::String waveband = PresetAttribute(preset, "waveband");
        const auto mapped = kFileWavebands.find(waveband);
        if (mapped == kFileWavebands.end())
            continue;  // refused before anything changed
        // A waveband this product's tuner does not have (another region or
        // model) is not placed.
        CItem* wavebandItem = list->GetPresetItem(row, "Waveband");
        const auto* wavebandType = wavebandItem ? dynamic_cast<const CEnumItemType*>(wavebandItem->GetType()) : nullptr;
        if (!wavebandType || wavebandType->FindValue(mapped->second) < 0) {
            incomplete = true;
            continue;
        }
        // Ticking claims the row and gives it starting values, among them the minimum frequency.
        // The file's values therefore have to be written after it.
        list->SetItemCheck(row, true);
        wavebandItem->SetValue(mapped->second);
        CItem* frequency = list->GetPresetItem(row, "Frequency");
        const Util::String frequencyText = PresetAttribute(preset, "frequency");
        CItem* legend = list->GetPresetItem(row, "Legend");
        const Util::String legendText = PresetAttribute(preset, "legend");
        // Both texts are tested before either is written. On a refusal the row is unticked, so the
        // next preset in the file can take it.
        if (!TypeAccepts(frequency, frequencyText) || !TypeAccepts(legend, legendText)) {
            incomplete = true;
            list->SetItemCheck(row, false);
            continue;
        }
        frequency->SetText(frequencyText);
        legend->SetText(legendText);
        const Util::String mode = PresetAttribute(preset, "audiomode");
        if (!mode.empty()) {
            // The waveband was set from the table as plain FM, so an internal mode is added by
            // writing the combined text. The type test guards wavebands that have no such text.
            if (list->IsAudioModeInternal(row)) {
                const Util::String merged = mode == "Stereo" ? "FM (Stereo)" : "FM (Mono)";
                if (TypeAccepts(wavebandItem, merged))
                    wavebandItem->SetText(merged);
            } else if (CItem* modeItem = list->GetPresetItem(row, "Audio Mode"); TypeAccepts(modeItem, mode)) {
                modeItem->SetText(mode);
            }
        }
        // Gain and audio mode are optional: if one is absent or not accepted, the preset still
        // loads and is not counted as incomplete.
        const Util::String gain = PresetAttribute(preset, "gain");
        if (CItem* gainItem = list->GetPresetItem(row, "Gain"); !gain.empty() && TypeAccepts(gainItem, gain))
            gainItem->SetText(gain);
    }
    if (incomplete)
        ShowMessageBox(QStringLiteral("Not all presets were loaded successfully."), QStringLiteral("Warning"),
                       MB_OK | MB_ICONINFORMATION, this);
    // The items were written directly, past SetCellText, so the derived legend values, the last
    // preset number and the ticks are brought up to date here in one go.
    list->PresetsChanged();
    list->viewport()->update();
    return true;
}

#include "moc_TunerPresetView.cpp"
