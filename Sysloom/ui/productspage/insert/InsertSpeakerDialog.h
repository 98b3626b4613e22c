#pragma once

// "Insert Speaker": a loudspeaker, or a left/right pair, of a chosen type at a
// chosen position kind; for a subwoofer also whether it has a crossover. Given
// a position the dialog asks only what is left to choose (nothing for a main
// loudspeaker), and Insert then places what was chosen with its adapter
// advice. "Insert Loudspeaker" asks whether loudspeakers of a type have a
// Tessaro connection.

#include "uiframework/dialogs/DialogBase.h"

#include <array>

class CSpeaker;
class CSpeakerType;
class QComboBox;
class QGroupBox;
class QLabel;
class QRadioButton;

class CInsertSpeakerDialog : public MFCUtil::CDialogBase {
    Q_OBJECT
public:
    enum {
        IDD = 552,
        IDC_TYPE = 2218,
        IDC_LOCATION = 2216,
        IDC_WIDTH = 2464,
        IDC_WIDE = 2458,
        IDC_NARROW = 2461,
    };
    // The six position radios in their order, with the position each stores.
    struct PositionRadio {
        int id;
        int iconId;
        int position;
        const char* text;
        const char* subwooferText;  // null: the same text
    };
    static const std::array<PositionRadio, 6>& PositionRadios();

    // position: 0 to 9, or 10 for the user's choice; type: null for the
    // user's choice.
    CInsertSpeakerDialog(int position, const CSpeakerType* type, QWidget* parent = nullptr);

    bool OnInitDialog() override;

    // Places the chosen loudspeaker (with its partner) and sets the
    // subwoofer's crossover; answers the loudspeaker, null when none was placed.
    CSpeaker* Insert();

    int GetPosition() const { return position; }
    const CSpeakerType* GetSpeakerType() const { return type; }
    bool IsWide() const { return wide; }
    // How many rows of position radios are shown.
    int GetPositionRows() const { return shownRows; }

protected:
    void DoDataExchange(MFCUtil::CDataExchange* exchange) override;

private:
    void OnTypeChanged();
    void ArrangePositions();
    const CSpeakerType* SelectedType() const;
    void AdviseAdapter(const CSpeaker& speaker) const;

    int position;
    const CSpeakerType* type;
    bool positionGiven;
    bool wide = false;
    int shownRows = 0;
    QComboBox* typeCombo;
    QGroupBox* location;
    QGroupBox* widthGroup;
    std::array<QRadioButton*, 6> radios{};
    std::array<QLabel*, 6> icons{};
};

// "Insert Loudspeaker": "&Yes" ends with OK, "&No" with Cancel.
class CInsertDSPStyleChoiceDialog : public MFCUtil::CDialogBase {
    Q_OBJECT
public:
    enum { IDD = 669, IDC_QUESTION = 2535 };
    CInsertDSPStyleChoiceDialog(QWidget* parent, const Util::String& typeName);
};

// The picture of a position kind: the listener in the middle and a mark at
// each place of the kind (for the position the radios store and its mirror).
QPixmap PositionKindPicture(int position, qreal devicePixelRatio);
