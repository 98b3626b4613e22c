#pragma once

// A fitted card's own properties sheet ("<card> Properties"): its "General"
// page with the card's type, the slots it takes and its jumper setting, which
// cannot change while the card is connected, and the card's connections. Also the "Choose Card Instance"
// question of a card type that can be fitted several times.

#include "foundation/String.h"
#include "uiframework/dialogs/PropertySheet.h"

class CCard;
class CCardContainer;
class CCardType;
class CWndJumpers;
class QComboBox;
class QLabel;
class QWidget;

// "5", "5-6" for a card of a product with numbered slots; "none" otherwise.
Util::String DescribeCardSlots(const CCardContainer& container, const CCard& card);

class CCardPropertiesPage : public MFCUtil::CPropertyPageBase {
    Q_OBJECT

public:
    enum : int {
        IDD = 509,
        IDC_JUMPER = 2113,
        IDC_JUMPER_LABEL = 2127,
        IDC_JUMPER_NOTE = 2128,
        IDC_SLOTS = 2364,
        IDC_TYPE = 2365,
        IDC_PICTURE = 2601,
        IDC_INFO_ICON = 20012,
    };

    CCardPropertiesPage(MFCUtil::CPropertySheetBase* sheet, CCard& card);

    // The sheet's OK: the jumper setting chosen is applied to the card.
    void OnOK() override;

    QComboBox* GetJumperCombo() const { return jumper; }
    CWndJumpers* GetPicture() const { return picture; }

protected:
    bool OnInitDialog() override;

private:
    void OnJumperChanged();

    CCard& card;
    QComboBox* jumper;
    QLabel* typeText;
    QLabel* slotsText;
    QLabel* jumperLabel;
    QLabel* note;
    CWndJumpers* picture = nullptr;
};

class CCardPropertiesSheet : public MFCUtil::CPropertySheetBase {
    Q_OBJECT

public:
    CCardPropertiesSheet(CCard& card, QWidget* parent);

    void OnOK() override;
};

// Runs the card's sheet; true when it was closed with OK.
bool RunCardProperties(QWidget* parent, CCard& card);

class CChooseCardInstance : public MFCUtil::CDialogBase {
    Q_OBJECT

public:
    enum : int { IDD = 476, IDC_JUMPER = 2113, IDC_TEXT = 2368, IDC_PICTURE = 2601, IDC_INFO_ICON = 20012 };

    CChooseCardInstance(CCardContainer& container, const CCardType& type, QWidget* parent);

    // With no free setting left to offer, says that no further card of the
    // type fits and answers Cancel.
    int DoModal() override;
    void OnOK() override;
    // The jumper setting chosen (0 to 7) after OK.
    int GetInstance() const { return instance; }
    // How many settings the dialog offers.
    int GetChoiceCount() const;

    QComboBox* GetJumperCombo() const { return jumper; }
    CWndJumpers* GetPicture() const { return picture; }

protected:
    bool OnInitDialog() override;

private:
    void OnJumperChanged();

    CCardContainer& container;
    const CCardType& type;
    QComboBox* jumper;
    QLabel* text;
    CWndJumpers* picture;
    int instance = 0;
};

// The instance the user chooses for a new card of the type (-1 for Cancel or
// when none is free).
int ChooseCardInstance(CCardContainer& container, const CCardType& type, QWidget* parent);
