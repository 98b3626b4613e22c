#pragma once

// The pages of the connection wizard: whether to use the default connections,
// how video is switched between a Hovan and a Falvo- or Grelt-family product,
// which product to connect to, and the connectors page that forms one pair
// at a time. Each page shows its picture at its side and reads and writes the
// wizard's fields.

#include "uiframework/dialogs/PropertySheet.h"

class CConnectSheet;
class CConnection;
class CProduct;
class QComboBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QVBoxLayout;

// What the wizard's pages share: the sheet and Finish.
class CConnectWizardPage : public MFCUtil::CPropertyPageBase {
    Q_OBJECT
public:
    // picture: the page's picture (WizardPicture).
    CConnectWizardPage(CConnectSheet* sheet, int templateId, int picture);
    CConnectSheet* GetConnectSheet() const;
    // Finish was pressed on this page: false keeps the wizard open.
    virtual bool OnWizardFinish() { return true; }

protected:
    // The column of controls beside the picture.
    QVBoxLayout* Controls() const { return controls; }

private:
    QVBoxLayout* controls;
};

class CConnectChooseScenarioPage final : public CConnectWizardPage {
    Q_OBJECT
public:
    enum : int { IDD = 762, IDC_QUESTION = 2453, IDC_HINT = 2454, IDC_INTRO = 2456, IDC_YES = 2465, IDC_NO = 2466,
                 IDC_DETAILS = 2473 };
    explicit CConnectChooseScenarioPage(CConnectSheet* sheet);

    bool OnInitDialog() override;
    bool OnSetActive() override;
    void OnKickIdle() override;
    bool OnWizardFinish() override;
    void OnYes();
    void OnNo();
    void OnShowDetails();
    // The text "Details..." shows.
    Util::String DescribeDefaults() const;

private:
    QLabel* question;
    QLabel* hint;
    QRadioButton* yes;
    QRadioButton* no;
    QPushButton* details;
};

class CConnectChooseVideoSwitching final : public CConnectWizardPage {
    Q_OBJECT
public:
    enum : int { IDD = 764, IDC_QUESTION = 2453, IDC_CONTROLLER = 2474, IDC_PRODUCT = 2475, IDC_NONE = 2510 };
    explicit CConnectChooseVideoSwitching(CConnectSheet* sheet);

    bool OnInitDialog() override;
    bool OnSetActive() override;
    bool IsPageApplicable() override;
    bool OnWizardFinish() override;
    void OnChooseController();
    void OnChooseProduct();
    void OnChooseNone();

private:
    void Check(QRadioButton* chosen);
    QRadioButton* controller;
    QRadioButton* product;
    QRadioButton* none;
};

class CConnectChooseProductPage final : public CConnectWizardPage {
    Q_OBJECT
public:
    enum : int { IDD = 761, IDC_QUESTION = 2453, IDC_PRODUCT = 2114 };
    explicit CConnectChooseProductPage(CConnectSheet* sheet);

    bool OnInitDialog() override;
    bool OnSetActive() override;
    void DoDataExchange(MFCUtil::CDataExchange* exchange) override;
    QComboBox* GetProductList() const { return products; }

private:
    QLabel* question;
    QComboBox* products;
};

class CConnectChooseConnectorsPage final : public CConnectWizardPage {
    Q_OBJECT
public:
    enum : int { IDD = 763, IDC_FROM = 2133, IDC_TO = 2134, IDC_NEW_FROM = 2472, IDC_NEW_TO = 2485,
                 IDC_HINT = 2454, IDC_INSTRUCTIONS = 2453, IDC_CONNECT = 2437, IDC_TAKEN_AWAY = 2486 };
    explicit CConnectChooseConnectorsPage(CConnectSheet* sheet);

    bool OnSetActive() override;
    bool IsPageApplicable() override;
    bool OnWizardFinish() override;
    void DoDataExchange(MFCUtil::CDataExchange* exchange) override;
    void OnKickIdle() override;

    void FillConnectorLists();
    void OnFromChanged();
    void OnConnect();
    void OnNewFrom();
    void OnNewTo();

    QComboBox* GetFromList() const { return fromList; }
    QComboBox* GetToList() const { return toList; }
    // The connectors the two lists show chosen; null for none.
    CConnection* GetChosenFrom() const;
    CConnection* GetChosenTo() const;
    int GetConnectionsMade() const { return connectionsMade; }
    // The links that connecting the two would break, one line each; empty
    // when both are free.
    static Util::String DescribeLinksTakenAway(const CConnection* from, const CConnection* to);

private:
    bool WizardProductIsSource() const;
    // Whether the From entry stands for a group, and for a branded link.
    bool IsMultichannelEntry() const;
    bool IsBrandedLinkEntry() const;
    void PlaceLists(bool fromAbove);

    QLabel* hint;
    QLabel* instructions;
    QLabel* fromLabel;
    QLabel* toLabel;
    QComboBox* fromList;
    QComboBox* toList;
    QPushButton* newFrom;
    QPushButton* newTo;
    QPushButton* connectButton;
    // Which links Connect would take away, shown before it does.
    QLabel* takenAway;
    QVBoxLayout* listArea;
    CConnection* from = nullptr;
    CConnection* to = nullptr;
    int connectionsMade = 0;
};
