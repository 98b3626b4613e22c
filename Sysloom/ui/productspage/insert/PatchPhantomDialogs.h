#pragma once

// "Speaker Comms Connections" offers a slave patch box or a slave patch card
// so that digital loudspeakers need not be chained; "Create Phantom Source"
// gives a source a second system-remote key.

#include "uiframework/dialogs/DialogBase.h"

class QComboBox;

class CAddPatchDialog : public MFCUtil::CDialogBase {
    Q_OBJECT
public:
    enum { IDD = 656, IDC_PATCH_BOX = 2510, IDC_PATCH_CARD = 2511, IDC_NEITHER = 2512 };
    explicit CAddPatchDialog(QWidget* parent = nullptr);

    // Carries out the choice.
    void OnOK() override;

protected:
    void DoDataExchange(MFCUtil::CDataExchange* exchange) override;

private:
    int choice = IDC_PATCH_CARD;
};

class CCreatePhantom : public MFCUtil::CDialogBase {
    Q_OBJECT
public:
    enum { IDD = 661, IDC_SOURCE = 2200, IDC_PHANTOM_KEY = 2201 };
    // initialKey: the source proposed (0 to 11), 12 for none.
    explicit CCreatePhantom(int initialKey, QWidget* parent = nullptr);

    bool OnInitDialog() override;

    // After OK.
    int GetSourceKey() const { return sourceKey; }
    int GetPhantomKey() const { return phantomKey; }

protected:
    void DoDataExchange(MFCUtil::CDataExchange* exchange) override;

private:
    void FillPhantomKeys();

    int initialKey;
    QComboBox* sourceCombo;
    QComboBox* phantomCombo;
    int sourceKey = 12;
    int phantomKey = 12;
};
