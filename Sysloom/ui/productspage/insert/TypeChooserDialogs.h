#pragma once

// The dialogs that ask which catalogue row to insert: a controller, a Hovan
// variant, another product, an amplifier or one of the maker's sources. Each
// offers one of the document's candidate lists (filtered as the dialog needs)
// in a combo box whose first entry is selected, and hands the chosen row back
// after OK; the caller creates the product.

#include "foundation/Vector.h"
#include "uiframework/dialogs/DialogBase.h"

class CLabelEdit;
class CProduct;
class CProductType;
class QCheckBox;
class QComboBox;

class CInsertTypeDialog : public MFCUtil::CDialogBase {
    Q_OBJECT
public:
    enum : int { IDC_TYPE = 2200 };

    // The row chosen at OK; null when the list was empty.
    const CProductType* GetChosenType() const { return chosen; }
    QComboBox* GetTypeCombo() const { return typeCombo; }

protected:
    CInsertTypeDialog(int templateId, const char* title, int comboId, QWidget* parent);

    bool OnInitDialog() override;
    void DoDataExchange(MFCUtil::CDataExchange* exchange) override;

    // The rows offered, in order.
    virtual Util::Vector<const CProductType*> GetRows() const = 0;
    // An entry's text: the row's code.
    virtual QString EntryText(const CProductType& row) const;
    // Fills the combo; derived dialogs select another entry or add to it.
    virtual void Fill();

    QComboBox* typeCombo;
    const CProductType* chosen = nullptr;
};

class CInsertControllerDialog : public CInsertTypeDialog {
    Q_OBJECT
public:
    enum { IDD = 593 };
    explicit CInsertControllerDialog(QWidget* parent = nullptr);

protected:
    Util::Vector<const CProductType*> GetRows() const override;
};

class CInsertHovanDialog : public CInsertTypeDialog {
    Q_OBJECT
public:
    enum { IDD = 3209, IDC_HOVAN_TYPE = 2534 };
    // Opened for the row the user asked for (null: none in particular).
    explicit CInsertHovanDialog(QWidget* parent = nullptr, const CProductType* requested = nullptr);

protected:
    Util::Vector<const CProductType*> GetRows() const override;
    // The row asked for is proposed, listed first when it is not a variant;
    // without one, the variant with the Tessaro link when offered.
    void Fill() override;

private:
    const CProductType* requested;
};

class CInsertOtherDialog : public CInsertTypeDialog {
    Q_OBJECT
public:
    enum { IDD = 617 };
    explicit CInsertOtherDialog(QWidget* parent = nullptr);

protected:
    Util::Vector<const CProductType*> GetRows() const override;
};

// The amplifier for the system, or for a loudspeaker (forProduct): then only
// amplifiers that can drive it are offered, mono ones marked " [pair]" when the
// loudspeaker has a partner.
class CInsertAmplifierDialog : public CInsertTypeDialog {
    Q_OBJECT
public:
    enum { IDD = 626, IDC_AUTO_CONNECT = 2445 };
    explicit CInsertAmplifierDialog(const CProduct* forProduct, QWidget* parent = nullptr);

    // The "AutoConnect" setting as OK left it.
    bool GetAutoConnect() const;

protected:
    Util::Vector<const CProductType*> GetRows() const override;
    void Fill() override;
    void DoDataExchange(MFCUtil::CDataExchange* exchange) override;

private:
    bool Fits(const CProductType& row) const;

    const CProduct* forProduct;
    QCheckBox* autoConnect;
};

// One of the maker's sources, with the system-remote key and legend it gets.
class CInsertOrvaneSourceDialog : public CInsertTypeDialog {
    Q_OBJECT
public:
    enum { IDD = 3206, IDC_LEGEND = 2243, IDC_KEY = 2109 };
    explicit CInsertOrvaneSourceDialog(QWidget* parent = nullptr);

    // After OK: the key (0 to 11, 12 for none) and the legend.
    int GetChosenKey() const { return chosenKey; }
    const Util::String& GetChosenLegend() const { return chosenLegend; }

protected:
    Util::Vector<const CProductType*> GetRows() const override;
    QString EntryText(const CProductType& row) const override;
    void Fill() override;
    void DoDataExchange(MFCUtil::CDataExchange* exchange) override;

private:
    // Proposes the row's key and legend.
    void OnTypeChanged();

    CLabelEdit* legend;
    QComboBox* keyCombo;
    int chosenKey = 12;
    Util::String chosenLegend;
};
