#pragma once

// "Choose DAB Station": the user picks a DAB service by country, region and
// station from the station list "ovl\dab.xml" in the program's data folder,
// and the dialog hands back the station's service id and a legend for it.
// The lists keep their entries sorted; the selected country and region are
// remembered (section "Options") for the next opening, whichever button ends
// the dialog. A station list that is missing or damaged is reported and
// leaves the lists empty.

#include "foundation/String.h"
#include "foundation/XML.h"
#include "uiframework/dialogs/DialogBase.h"

#include <cstdint>
#include <vector>

class QComboBox;
class QPushButton;

class CChooseDABStation : public MFCUtil::CDialogBase {
    Q_OBJECT
public:
    enum : int {
        IDD = 3210,
        IDC_COUNTRY = 2573,
        IDC_REGION = 2574,
        IDC_STATION = 2575,
        IDC_ICON = 20012,
    };

    struct Station {
        std::int32_t serviceId = 0;
        Util::String name;
        Util::String content1;
        Util::String content2;
        Util::String shortName;
    };

    // The station list, relative to the program's data folder.
    static constexpr const char* kStationList = "ovl\\dab.xml";
    // Room for every station of every country many times over.
    static constexpr Platform::FileKind kStationListFile{"DAB station list", std::uint64_t(32) << 20};

    explicit CChooseDABStation(QWidget* parent = nullptr);
    ~CChooseDABStation() override;

    bool OnInitDialog() override;
    void DoDataExchange(MFCUtil::CDataExchange* exchange) override;

    // The station confirmed with OK.
    const Station& GetStation() const { return chosen; }
    // The short name, else the first eight characters of the name.
    Util::String GetLegend() const;

    QComboBox* GetCountryList() const { return countries; }
    QComboBox* GetRegionList() const { return regions; }
    QComboBox* GetStationList() const { return stations; }

    // The selection handlers of the country and region lists.
    void OnCountryChange();
    void OnRegionChange();

protected:
    void done(int result) override;

private:
    bool LoadStationList();
    void ClearStations();
    void UpdateOkButton();

    Util::XMLDoc stationList;
    bool loaded = false;
    QComboBox* countries;
    QComboBox* regions;
    QComboBox* stations;
    QPushButton* okButton;
    // The records of the station list's entries, by the entries' item data.
    std::vector<Station> records;
    Station chosen;
    int& countrySelection;
    int& regionSelection;
};

// Makes the chooser the one the DAB frequency editors open.
void RegisterDABStationChooser();
