#pragma once

// The modeless window in which the user edits a profile's correction filters
// by hand, for one channel or all of them: as a list or on the filter graph,
// with number fields for the chosen filter's centre frequency, gain and
// bandwidth, and add and delete within the profile's filter limits. Every
// change goes into the filter at once and is told to the open plot windows.
// A profile has at most one such window; it closes when the profile goes.

#include "roomcorrection/Windows.h"
#include "uiframework/dialogs/DialogBase.h"

class QComboBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QStackedLayout;

namespace MFCUtil {
class CDoubleEdit;
}  // namespace MFCUtil

namespace Tulme {

class CBiquad;
class CDialogTabEditGrphGraph;
class CFilterListCtrl;
class CProfile;

class CEditFiltersDialog : public MFCUtil::CDialogBase, public IClosableWindow, public IProfileListener {
    Q_OBJECT
public:
    enum : int {
        IDD = 3166,
        IDC_CHANNEL = 2517,
        IDC_NUMERIC = 2511,
        IDC_GRAPHICAL = 2521,
        IDC_FREQUENCY = 3241,
        IDC_GAIN = 3243,
        IDC_WIDTH = 3240,
        IDC_ADD = 3181,
        IDC_DELETE = 3184,
        IDC_LIST = 3256,
        IDC_EDITOR = 3317,
        IDC_CHANNEL_COUNT = 2543,
        IDC_TOTAL_COUNT = 2545,
    };
    enum Field { Frequency, Gain, Width };
    // A profile holding this many filters or more warns before another.
    static constexpr int lipSyncFilters = 52;
    static constexpr int minimumWidth = 570, minimumHeight = 390;

    explicit CEditFiltersDialog(CProfile* profile);
    ~CEditFiltersDialog() override;

    // Shows the profile's window, opening it when it has none.
    static CEditFiltersDialog* Open(CProfile* profile);

    bool OnInitDialog() override;
    void OnKickIdle() override;
    bool OnCommand(int id) override;

    void SelectFilter(CBiquad* filter);
    void ShowFilterValues();
    void AddFilter(int frequency);
    void RefreshList();
    CBiquad* GetSelectedFilter() const;
    void DeleteSelectedFilter();
    void SetChannel(int channel);
    void SetGraphical(bool graphical);
    // Steps a number field by delta as its own spin would; refused beyond its range.
    void StepField(Field field, double delta);

    // IClosableWindow, IProfileListener
    void Close() override;
    void OnProfileChange(int code) override;

    CProfile* GetProfile() const { return profile; }
    int GetLayout() const { return layout; }
    int GetChannel() const { return channel; }
    CFilterListCtrl* GetList() const { return list; }
    CDialogTabEditGrphGraph* GetEditor() const { return editor; }
    MFCUtil::CDoubleEdit* GetField(Field field) const;

protected:
    void PostNcDestroy() override;

private:
    void BuildControls();
    void Detach();
    // Sets the field's value; when it takes it, runs the field's change handling.
    bool SetField(Field field, double value);
    void OnFieldChanged(Field field);
    // After a stored change: the graph, the list and the plot windows follow.
    void FilterChanged();
    void UpdateControls();

    CProfile* profile;
    int layout;
    int channel = -1;
    bool settingField = false;
    bool changingFilters = false;
    QComboBox* channels = nullptr;
    QRadioButton* numeric = nullptr;
    QRadioButton* graphical = nullptr;
    MFCUtil::CDoubleEdit* frequencyField = nullptr;
    MFCUtil::CDoubleEdit* gainField = nullptr;
    MFCUtil::CDoubleEdit* widthField = nullptr;
    QPushButton* addButton = nullptr;
    QPushButton* deleteButton = nullptr;
    QLabel* channelCount = nullptr;
    QLabel* totalCount = nullptr;
    CFilterListCtrl* list = nullptr;
    CDialogTabEditGrphGraph* editor = nullptr;
    QStackedLayout* views = nullptr;
};

}  // namespace Tulme
