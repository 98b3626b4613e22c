#pragma once

// "Room Correction", the options page of the measurement microphone: the card
// and input it is plugged into (a Hovan-family controller has its own input,
// so there only the sensitivity is chosen), its sensitivity, and how often a
// failed measurement of a loudspeaker is retried.

#include "uiframework/dialogs/PropertySheet.h"

#include <utility>
#include <vector>

class CCardType;
class QComboBox;
class QLabel;
class QLineEdit;

namespace MFCUtil {
class CSpinButtonCtrl;
}

namespace Tulme {

class CDialogPreferences : public MFCUtil::CPropertyPageBase {
    Q_OBJECT
public:
    enum : int {
        IDD = 3138,
        IDC_CARD_LABEL = 2033,
        IDC_CARD = 3231,
        IDC_INPUT_LABEL = 2528,
        IDC_INPUT = 3229,
        IDC_SENSITIVITY_LABEL = 2119,
        IDC_SENSITIVITY = 3377,
        IDC_RETRIES = 3244,
        IDC_RETRIES_SPIN = 3290,
        IDC_HOVAN_INPUT = 2592,
    };
    static constexpr int maxRetries = 9;

    explicit CDialogPreferences(MFCUtil::CPropertySheetBase* sheet);

    QComboBox* GetCards() const { return cards; }
    QComboBox* GetInputs() const { return inputs; }
    QComboBox* GetSensitivities() const { return sensitivities; }
    QLineEdit* GetRetriesEdit() const { return retries; }
    void OnApply() override;

protected:
    bool OnInitDialog() override;
    void DoDataExchange(MFCUtil::CDataExchange* exchange) override;

private:
    // The inputs of the selected card; the fixed-sensitivity card fixes the list.
    void FillInputs();
    void Step(int step);
    // The retries typed, when they are a number from 0 to maxRetries.
    bool ReadRetries(int& count) const;

    bool hovan = false;
    bool choicesRead = false;  // the controls show the document's choices or the user's changes
    // The card type and instance of each card entry.
    std::vector<std::pair<const CCardType*, int>> cardEntries;
    QLabel* cardLabel;
    QComboBox* cards;
    QLabel* inputLabel;
    QComboBox* inputs;
    QComboBox* sensitivities;
    QLineEdit* retries;
    MFCUtil::CSpinButtonCtrl* spin;
    QLabel* hovanInput;
};

}  // namespace Tulme
