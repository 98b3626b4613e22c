#pragma once

// "Orvane", the options page of developer mode: the simulated product that
// every product operation then runs against (memory-area files on disk), where
// its firmware image comes from, and a test action that puts every
// loudspeaker at 12 feet.

#include "uiframework/dialogs/PropertySheet.h"

class QAbstractButton;
class QCheckBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

class COrvaneOptionsPage : public MFCUtil::CPropertyPageBase {
    Q_OBJECT
public:
    enum : int {
        IDD = 770,
        IDC_SIMULATED_PRODUCT = 2436,
        IDC_USE_OVFS = 2429,
        IDC_FOLLOW_DOCUMENT = 2430,
        IDC_USE_FILE = 2432,
        IDC_FILE = 2434,
        IDC_BROWSE = 2435,
        IDC_SPEAKERS_12 = 2448,
        IDC_PROCESS_AFTER_LOAD = 2452,
    };

    explicit COrvaneOptionsPage(MFCUtil::CPropertySheetBase* sheet);

    bool OnCommand(int id) override;
    void OnApply() override;
    void OnBrowse();
    // Every loudspeaker at 12 feet, at its position's own angle.
    void OnSpeakers12();

protected:
    bool OnInitDialog() override;
    void DoDataExchange(MFCUtil::CDataExchange* exchange) override;

private:
    void RegisterUpdateHandlers();
    bool HasSimulatedProduct() const;

    QLineEdit* product;
    QCheckBox* useOvfs;
    QRadioButton* followDocument;
    QRadioButton* useFile;
    QLineEdit* file;
    QPushButton* browse;
    QPushButton* speakers12;
    QCheckBox* processAfterLoad;
    bool settingsRead = false;  // the controls show the settings or the user's changes
};

// Whether a product's memory layout is known to the simulation (the model
// number of the identity in the text), through the program's options host.
bool IsSimulatedModel(const Util::String& identity);
