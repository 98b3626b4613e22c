#pragma once

// The first page of a product's properties sheet: its serial number, the
// properties read from the product, its comms settings and, for a physical
// source, the key of the system remote that selects it with that key's
// legend. A product that keeps user types adds the dealer, customer and
// description texts stored with them and a button that reads them again.

#include "foundation/String.h"
#include "uiframework/dialogs/PropertySheet.h"

#include <QString>

#include <vector>

class CFetchPropertiesList;
class CLabelEdit;
class CProduct;
class CTypeable;
class QComboBox;
class QGridLayout;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace MFCUtil {
class CWndIcon;
}

class CIdentificationPage : public MFCUtil::CPropertyPageBase {
    Q_OBJECT

public:
    enum : int {
        IDD = 3202,
        IDC_KEY = 2109,
        IDC_COMMS_TYPE = 2112,
        IDC_PRODUCT_ADDRESS = 2116,
        IDC_SYSTEM_ADDRESS = 2225,
        IDC_PROPERTIES = 2238,
        IDC_SERIAL_LABEL = 2242,
        IDC_LEGEND = 2243,
        IDC_SERIAL = 2283,
        IDC_NOTE = 2489,
        IDC_COMMS_GROUP = 2513,
        IDC_INFORMATION_GROUP = 2605,
        IDC_NOTE_ICON = 20011,
        IDC_INFO_ICON = 20012,
    };

    CIdentificationPage(MFCUtil::CPropertySheetBase* sheet, CProduct& product, const char* caption, int dialogId = IDD);

    bool OnSetActive() override;
    void OnKickIdle() override;
    void DoDataExchange(MFCUtil::CDataExchange* exchange) override;

    CProduct& GetProduct() const { return product; }
    QComboBox* GetKeyCombo() const { return keyCombo; }
    CLabelEdit* GetLegendEdit() const { return legend; }
    // The comms-type text of a type number ("CD", "Radio", ..., "5C").
    static Util::String CommsTypeText(int commsType);

protected:
    bool OnInitDialog() override;
    // Where a derived page puts its own rows: below the key and the legend.
    QGridLayout* GetLayout() const { return layout; }

    // The icon beside the note (the dialog's own banner once it is set up).
    QWidget* GetNoteIcon() const;

    CFetchPropertiesList* properties;
    QLabel* note;

private:
    void OnKeyChanged();
    int SelectedKey() const;

    CProduct& product;
    QGridLayout* layout;
    QComboBox* keyCombo;
    CLabelEdit* legend;
    QComboBox* productAddress;
    QComboBox* systemAddress;
    QLabel* commsType;
    QGroupBox* commsGroup;
    QGroupBox* informationGroup;
    QLabel* serialLabel;
    QLabel* serial;
    int shownKey = 12;
    Util::String legendFound;
};

class CTypeableIdentificationPage : public CIdentificationPage {
    Q_OBJECT

public:
    enum : int {
        IDD_TYPEABLE = 622,
        IDC_DESCRIPTION = 2130,
        IDC_DESCRIPTION_LABEL = 2240,
        IDC_DEALER_LABEL = 2274,
        IDC_DEALER = 2276,
        IDC_CUSTOMER_LABEL = 2279,
        IDC_CUSTOMER = 2281,
        IDC_REFRESH = 2413,
    };
    // As the type directory keeps them.
    enum : int { MAX_NAME = 15, MAX_DESCRIPTION = 75 };

    CTypeableIdentificationPage(MFCUtil::CPropertySheetBase* sheet, CTypeable& typeable);

    bool OnSetActive() override;
    bool OnCommand(int id) override;
    void DoDataExchange(MFCUtil::CDataExchange* exchange) override;
    // The texts of the product's type directory, or the request to fetch.
    void UpdateView();

    QLineEdit* GetDealerEdit() const { return dealer; }
    QLineEdit* GetCustomerEdit() const { return customer; }
    QPlainTextEdit* GetDescriptionEdit() const { return description; }
    // Says why the last character typed into the description was refused;
    // hidden while the text fits.
    QLabel* GetDescriptionNote() const { return descriptionNote; }
    // Says where the texts go: into the product at its next store, not into
    // the document.
    QLabel* GetStoreNote() const { return storeNote; }
    // The description as stored: line breaks become spaces, runs of spaces one.
    static Util::String NormaliseDescription(const Util::String& text);

protected:
    bool OnInitDialog() override;

private:
    void OnRefresh();

    CTypeable& typeable;
    QLineEdit* dealer;
    QLineEdit* customer;
    QPlainTextEdit* description;
    QLabel* descriptionNote;
    QLabel* storeNote;
    QPushButton* refresh;
    std::vector<QWidget*> directoryControls;
    // The description as the product holds it, and the field's last text the
    // lines can keep (or that one).
    QString heldDescription;
    QString acceptedDescription;
};
