#pragma once

// The "Bass management" page of a Tavin or Hovan-family controller: for each
// speaker layout (a tab) whether the fronts, centre, sides and rears are large
// or small, which subwoofers play and how the front one is fed, the crossover
// and the LFE low-pass filter; for the whole controller two THX settings and
// two sets of defaults. Every change goes straight into the controller's
// items through the layout's bass configuration, and the page offers only
// choices the configuration table holds. The bass flow diagram and a line of
// text under each choice say where the bass goes.

#include "ui/pageinfo/PrintingDelegatedToList.h"
#include "ui/pageinfo/PropertyPageInfo.h"
#include "uiframework/dialogs/DialogBase.h"

#include <array>
#include <functional>

class CBassManagementList;
class CItem;
class CProduct;
class CWndBassFlow;
class IItemEditor;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QTabBar;

class CBassManagementCtrl : public MFCUtil::CDialogBase, public CPrintingDelegatedToList, public CPropertyPageInfo {
    Q_OBJECT
public:
    enum : int {
        IDD = 584,
        IDC_TABS = 1107,
        IDC_THX_ULTRA = 2174,
        IDC_BOUNDARY_GAIN = 2175,
        IDC_SUBWOOFER_NONE = 2176,
        IDC_DISPLAY_FLOW = 2188,
        IDC_CROSSOVER = 2231,
        IDC_LFE = 2232,
        IDC_NO_SUBWOOFERS = 2246,
        IDC_THX_DEFAULTS = 2455,
        IDC_RESET = 2486,
        IDC_TWO_CHANNEL = 2519,
        IDC_MULTICHANNEL = 2523,
        IDC_FRONTS = 2570,
        IDC_CENTRE = 2573,
        IDC_SIDES = 2578,
        IDC_REARS = 2579,
        IDC_ROLE = 2580,
        IDC_FLOW = 2595,
    };
    // The speaker kinds with a size choice and an explanation line.
    enum Kind { FRONTS, CENTRE, SIDES, REARS, KIND_COUNT };

    explicit CBassManagementCtrl(CProduct& controller, QWidget* parent = nullptr);
    ~CBassManagementCtrl() override;

    Util::String GetInfoText() const override;
    Util::String GetTitle() const override;
    // The page's rules, built or not.
    static Util::String InfoText();
    static Util::String Title();
    bool OnEnter(int step) override;
    bool OnLeave(int step) override;
    bool OnInitDialog() override;
    void DoDataExchange(MFCUtil::CDataExchange* exchange) override;
    bool OnCommand(int id) override;

    int GetCurrentLayout() const;
    void ShowTab(int layout);
    void ShowLayout();
    void RefreshOptions();
    // Takes the layout's controls into the configuration and the items; with
    // an exchange, only those the user changed since the page showed them.
    void ApplyControls(int layout, const MFCUtil::CDataExchange* exchange = nullptr);
    // A change the user made on the page: what the user changed is taken,
    // and the page shows the result.
    void TakeUserChanges();
    void UpdateSubwooferRadios();
    void UpdateExplanations();
    void UpdateFlowMode();
    // The enabled states that follow the system and the choices.
    void UpdateEnabledStates();

    // The user's choices, as the controls' handlers take them.
    void OnSizeChanged(Kind kind);
    void OnSubwooferClicked(int option);
    void OnThxClicked();
    void OnBoundaryClicked();
    void ApplyThxDefaults();
    void ApplyMakerDefaults();

    QComboBox* GetCombo(Kind kind) const { return sizeCombos[kind]; }
    QLabel* GetExplanation(Kind kind) const { return explanations[kind]; }
    QComboBox* GetRoleCombo() const { return roleCombo; }
    QRadioButton* GetSubwooferRadio(int option) const { return radios[static_cast<std::size_t>(option)]; }
    QTabBar* GetTabs() const { return tabs; }
    CWndBassFlow& GetFlow() const { return *flow; }
    CBassManagementList& GetList() const { return *list; }
    IItemEditor* GetCrossoverEditor() const { return crossoverEditor; }
    IItemEditor* GetLfeEditor() const { return lfeEditor; }

private:
    void BuildControls();
    // Runs commit after each change the user makes in the dialog control.
    void CommitOnChange(int id, const std::function<void()>& commit);
    void LookUpItems();
    QWidget* MakeEditorSlot(int id);
    // Puts the editor with the id in its slot's place, beside its label, and
    // answers what now holds that place.
    QWidget* TieToLabel(QLabel& label, QWidget* slot, int id);
    IItemEditor* PlaceEditor(QWidget* slot, int id, const char* typeName, CItem* item);
    void FillCombo(QComboBox& combo, std::initializer_list<std::pair<const char*, int>> entries);
    void SelectData(QComboBox& combo, int data);
    void SetItemFromBox(CItem* item, const QCheckBox& box);
    bool IsCentreUsedSomewhere() const;
    bool AreSubwoofersUsedSomewhere(int option) const;
    void WarnUnused(const char* text);
    // Writes the three layouts' configurations into the controller in layout
    // order, as a store does.
    static void WriteLayouts();

    CProduct& controller;
    CBassManagementList* list;
    CWndBassFlow* flow = nullptr;
    QTabBar* tabs = nullptr;
    std::array<QComboBox*, KIND_COUNT> sizeCombos{};
    std::array<QLabel*, KIND_COUNT> explanations{};
    std::array<QWidget*, KIND_COUNT> sizeLabels{};
    QComboBox* roleCombo = nullptr;
    QLabel* roleLabel = nullptr;
    std::array<QRadioButton*, 5> radios{};
    QLabel* noSubwoofers = nullptr;
    QCheckBox* thxBox = nullptr;
    QCheckBox* boundaryBox = nullptr;
    QCheckBox* displayFlow = nullptr;
    QRadioButton* multichannel = nullptr;
    QRadioButton* twoChannel = nullptr;
    QPushButton* thxDefaults = nullptr;
    QGroupBox* thxGroup = nullptr;
    QGroupBox* surroundGroup = nullptr;
    QLabel* crossoverLabel = nullptr;
    QLabel* lfeLabel = nullptr;
    QWidget* crossoverSlot = nullptr;
    QWidget* lfeSlot = nullptr;
    IItemEditor* crossoverEditor = nullptr;
    IItemEditor* lfeEditor = nullptr;
    std::array<CItem*, 3> crossoverItems{};
    std::array<CItem*, 3> lfeItems{};
    CItem* boundaryItem = nullptr;
    CItem* thxItem = nullptr;
    int& bassFlowSetting;
    int shownLayout = 0;
    bool updating = false;
};
