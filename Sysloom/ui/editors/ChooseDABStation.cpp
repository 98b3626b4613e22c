/*
 * Lets the user pick a DAB station through three dependent lists read from an XML station list. A
 * chosen country fills the regions, and a chosen region fills the stations and the records behind
 * them. The lists are sorted for display, so countries and regions are found again by name, and
 * stations through a record index stored with each entry. On OK the record is copied out before
 * the dialog clears its lists. Callers elsewhere reach the dialog through a registered chooser
 * object.
 */
#include "ui/editors/ChooseDABStation.h"

#include "foundation/Exception.h"
#include "model/items/DefinitionFiles.h"
#include "ui/properties/DABStationChooser.h"
#include "uiframework/controls/WndIcon.h"
#include "uiframework/core/StandardIds.h"
#include "uiframework/core/Text.h"
#include "uiframework/core/WindowUtil.h"
#include "uiframework/dialogs/SystemMessageBox.h"
#include "model/products/ProgramSettings.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStandardItemModel>

#include <algorithm>

using namespace MFCUtil;

namespace {

// An entry of a list kept sorted: without regard to case, then with; equal
// texts in the order they were added.
struct SortedEntry {
    QString text;
    QVariant data;
};

// Fills the list with the entries in one pass, sorted as the list keeps them.
void FillSorted(QComboBox& list, std::vector<SortedEntry> entries)
{
    // With equal texts apart from case, the second comparison fixes the order: "alpha", "Beta" and
    // "Alpha" become "Alpha", "alpha", "Beta". The stable sort leaves identical texts in the order
    // they were read.
    std::stable_sort(entries.begin(), entries.end(), [](const SortedEntry& a, const SortedEntry& b) {
        const int order = a.text.compare(b.text, Qt::CaseInsensitive);
        return order < 0 || (order == 0 && a.text.compare(b.text, Qt::CaseSensitive) < 0);
    });
    list.clear();
    // The rows go straight into the combo box's standard item model, so the list is told of one
    // insertion instead of one for each entry. The data must be under Qt::UserRole, where
    // currentData looks for it.
    auto* model = qobject_cast<QStandardItemModel*>(list.model());
    QList<QStandardItem*> rows;
    rows.reserve(static_cast<qsizetype>(entries.size()));
    for (SortedEntry& entry : entries) {
        auto* row = new QStandardItem(entry.text);
        row->setData(entry.data, Qt::UserRole);
        rows.append(row);
    }
    model->invisibleRootItem()->appendRows(rows);
}

bool RegionHasStations(const Util::XMLElement& region)
{
    return !region.FindChild("station").IsNull();
}

// An absent attribute gives an empty string, so callers need not deal with null.
Util::String StationListText(const Util::XMLElement& element, const char* name)
{
    const char* text = element.GetAttribute(name);
    return text ? Util::String(text) : Util::String();
}

// Compares the converted text, the same form that was put into the lists, and respects case.
bool StationListNameIs(const Util::XMLElement& element, const QString& text)
{
    return ToQString(StationListText(element, "name")) == text;
}

// The station's service id; 0 when it has none or one that is not a number.
std::int32_t StationServiceId(const Util::XMLElement& station)
{
    if (!station.GetAttribute("serviceid"))
        return 0;
    try {
        return station.GetIntAttribute("serviceid");
    } catch (const Util::Exception&) {
        return 0;
    }
}

// Connects the chooser interface to this dialog. When the user cancels, the caller's station stays
// untouched. On OK the service id is handed over in the frequency field.
class CStationChooserSeam final : public IDABStationChooser {
public:
    bool Choose(QWidget&, DABStation& station) override
    {
        CChooseDABStation dialog;
        if (dialog.DoModal() != IDOK)
            return false;
        station.frequency = dialog.GetStation().serviceId;
        station.shortName = dialog.GetStation().shortName;
        station.fullName = dialog.GetStation().name;
        return true;
    }
};

}  // namespace

// The country and region start from the program settings. They are only numbers at this point, and
// OnInitDialog checks them against the lists once these are filled.
CChooseDABStation::CChooseDABStation(QWidget* parent)
    : CDialogBase(IDD, parent),
      countries(new QComboBox(this)),
      regions(new QComboBox(this)),
      stations(new QComboBox(this)),
      okButton(new QPushButton(QStringLiteral("OK"), this)),
      countrySelection(ProgramSettings::DabCountry()),
      regionSelection(ProgramSettings::DabRegion())
{
    setWindowTitle(QStringLiteral("Choose DAB Station"));
    auto* icon = new CWndInfo(this);
    SetControlId(icon, IDC_ICON);
    icon->setFixedSize(32, 32);
    auto* text = new QLabel(QStringLiteral("Please choose your country , region and station."), this);
    SetControlId(countries, IDC_COUNTRY);
    SetControlId(regions, IDC_REGION);
    SetControlId(stations, IDC_STATION);
    for (QComboBox* list : {countries, regions, stations}) {
        list->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        list->setMinimumContentsLength(24);
    }
    SetControlId(okButton, IDOK);
    okButton->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    SetControlId(cancel, IDCANCEL);

    auto* layout = new QGridLayout(this);
    layout->addWidget(icon, 0, 0, 4, 1, Qt::AlignTop);
    layout->addWidget(text, 0, 1, 1, 2);
    const std::pair<const char*, QComboBox*> rows[] = {
        {"Country:", countries}, {"Region:", regions}, {"Station:", stations}};
    int row = 1;
    for (const auto& [caption, list] : rows) {
        auto* label = new QLabel(QString::fromLatin1(caption), this);
        label->setBuddy(list);
        layout->addWidget(label, row, 1);
        layout->addWidget(list, row, 2);
        ++row;
    }
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(okButton);
    buttons->addWidget(cancel);
    layout->addLayout(buttons, row, 0, 1, 3);
    layout->setColumnStretch(2, 1);

    // The activated signal comes only from the user's choice, so code that sets an index must call
    // OnCountryChange or OnRegionChange itself. The station list uses currentIndexChanged instead,
    // which also reports changes made by code and so keeps the OK button right while the list is
    // refilled.
    connect(countries, &QComboBox::activated, this, [this] { OnCountryChange(); });
    connect(regions, &QComboBox::activated, this, [this] { OnRegionChange(); });
    connect(stations, &QComboBox::currentIndexChanged, this, [this] { UpdateOkButton(); });
}

CChooseDABStation::~CChooseDABStation() = default;

// A failure is shown to the user and reported as false. The dialog still opens, but its lists stay
// empty and OK stays disabled.
bool CChooseDABStation::LoadStationList()
{
    try {
        stationList.Load(Util::String(DefinitionFiles::Locate(kStationList).string()), kStationListFile);
        return true;
    } catch (const Util::Exception& failure) {
        ShowMessageBox(ShownText(Util::String::Format("The list of DAB stations could not be read.\n%s",
                                                      failure.GetMessage())),
                       QStringLiteral("Choose DAB Station"), MB_OK | MB_ICONEXCLAMATION, this);
        return false;
    }
}

bool CChooseDABStation::OnInitDialog()
{
    CDialogBase::OnInitDialog();
    // The flag must be set before the change handlers run, as they read the station list only when
    // it is true.
    loaded = LoadStationList();
    countries->clear();
    if (loaded) {
        std::vector<SortedEntry> entries;
        const Util::XMLElement root = stationList.GetRoot();
        for (auto country = root.Children("country"); !country.IsNull(); country.Next())
            entries.push_back({ToQString(StationListText(country, "name")), {}});
        FillSorted(*countries, std::move(entries));
    }
    // Kept aside because OnCountryChange goes on to OnRegionChange, which overwrites
    // regionSelection with the first region.
    const int storedRegion = regionSelection;
    // A stored index past the end falls back to the last country. With an empty list the limit is
    // -1, which selects nothing.
    countries->setCurrentIndex(std::min(countrySelection, countries->count() - 1));
    OnCountryChange();
    // The country's first region is listed already; another one stored is
    // listed now.
    const int region = storedRegion < regions->count() ? storedRegion : -1;
    // OnCountryChange has already listed the stations of region 0. If region 2 was stored, it is
    // selected now and its stations replace them.
    if (region != regions->currentIndex()) {
        regions->setCurrentIndex(region);
        OnRegionChange();
    } else {
        regionSelection = region;
    }
    // The focus is set by hand, so the method returns false to keep the dialog from moving it, as
    // is the custom in MFC.
    countries->setFocus();
    UpdateOkButton();
    return false;
}

// Refills the regions for the selected country, selects the first one and passes on to
// OnRegionChange, as setting the index in code does not trigger that handler.
void CChooseDABStation::OnCountryChange()
{
    countrySelection = countries->currentIndex();
    if (!loaded)
        return;
    const QString countryText = countries->currentText();
    const Util::XMLElement root = stationList.GetRoot();
    for (auto country = root.Children("country"); !country.IsNull(); country.Next()) {
        // The country is searched by its text, since its index in the sorted list says nothing
        // about its place in the XML.
        if (countries->currentIndex() < 0 || !StationListNameIs(country, countryText))
            continue;
        std::vector<SortedEntry> entries;
        // Regions without a station element are left out, as there would be nothing to choose in
        // them.
        for (auto region = country.Children("region"); !region.IsNull(); region.Next())
            if (RegionHasStations(region))
                entries.push_back({ToQString(StationListText(region, "name")), {}});
        FillSorted(*regions, std::move(entries));
        regions->setCurrentIndex(regions->count() > 0 ? 0 : -1);
        // A single region cannot be changed.
        regions->setEnabled(regions->count() > 1);
        OnRegionChange();
    }
}

// Rebuilds the stations and their records for the selected country and region. The country has to
// match as well, because regions of different countries may share a name.
void CChooseDABStation::OnRegionChange()
{
    regionSelection = regions->currentIndex();
    if (!loaded || countries->currentIndex() < 0 || regions->currentIndex() < 0)
        return;
    const QString countryText = countries->currentText();
    const QString regionText = regions->currentText();
    const Util::XMLElement root = stationList.GetRoot();
    for (auto country = root.Children("country"); !country.IsNull(); country.Next()) {
        if (!StationListNameIs(country, countryText))
            continue;
        for (auto region = country.Children("region"); !region.IsNull(); region.Next()) {
            if (!StationListNameIs(region, regionText))
                continue;
            // Record indices start again from 0 for each region, so the old entries and records
            // have to go before new ones are added.
            ClearStations();
            std::vector<SortedEntry> entries;
            for (auto station = region.Children("station"); !station.IsNull(); station.Next()) {
                Station record;
                record.serviceId = StationServiceId(station);
                // A station without a usable service id cannot be handed back as a choice and is
                // not offered.
                if (record.serviceId == 0)
                    continue;
                record.name = StationListText(station, "name");
                record.content1 = StationListText(station, "content1");
                record.content2 = StationListText(station, "content2");
                // Stations whose first content is "Data", in upper or lower case, are left out.
                if (record.content1.CompareNoCase("Data") == 0)
                    continue;
                record.shortName = StationListText(station, "shortname");
                // The second content, if there is one, follows the name in brackets, as in "Name
                // [Content]". It is part of the shown text only and record.name stays plain.
                const Util::String text =
                    record.content2.empty()
                        ? record.name
                        : Util::String::Format("%s [%s]", record.name.c_str(), record.content2.c_str());
                // The record is added first, so its index is size() - 1. If "Beta" is read before
                // "Alpha", they get 0 and 1. After sorting, "Alpha" stands first in the list but
                // still leads to record 1.
                records.push_back(record);
                entries.push_back({ToQString(text), static_cast<int>(records.size() - 1)});
            }
            FillSorted(*stations, std::move(entries));
            stations->setCurrentIndex(stations->count() > 0 ? 0 : -1);
        }
    }
    UpdateOkButton();
}

// The list and the records are emptied together, because each entry's data is an index into
// records.
void CChooseDABStation::ClearStations()
{
    stations->clear();
    records.clear();
}

void CChooseDABStation::UpdateOkButton()
{
    // Without a station there is nothing to hand back.
    okButton->setEnabled(stations->currentIndex() >= 0);
}

// Takes effect only when saving. Without a selected station the exchange fails. Otherwise the
// entry's index leads to its record, which is copied into chosen and so outlives the records
// cleared in done.
void CChooseDABStation::DoDataExchange(CDataExchange* exchange)
{
    CDialogBase::DoDataExchange(exchange);
    if (!exchange->saveAndValidate)
        return;
    const QVariant data = stations->currentData();
    if (!data.isValid()) {
        exchange->Fail();
        return;
    }
    chosen = records.at(static_cast<std::size_t>(data.toInt()));
}

// The stations are cleared after the base class has finished closing the dialog, however it was
// closed. The result remains available in chosen.
void CChooseDABStation::done(int result)
{
    CDialogBase::done(result);
    ClearStations();
}

// Prefers the station's short name and otherwise cuts the full name to eight characters, so that
// "Radio Example" becomes "Radio Ex".
Util::String CChooseDABStation::GetLegend() const
{
    return chosen.shortName.empty() ? chosen.name.Left(8) : chosen.shortName;
}

// The object is static because only its address is registered and it has to stay valid after this
// function returns.
void RegisterDABStationChooser()
{
    static CStationChooserSeam seam;
    SetDABStationChooser(&seam);
}

#include "moc_ChooseDABStation.cpp"
