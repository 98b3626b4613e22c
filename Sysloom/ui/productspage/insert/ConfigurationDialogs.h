#pragma once

// The dialogs that run right after a product of some models was inserted:
// they fit cards or set the application item so that the new product matches
// a common set-up. Each remembers its answer (section "Options", "<model>
// Config") and can be silenced for good with "Do not display this dialog
// again" (section "Reminder", "<model> Configuration"); a silenced dialog
// ends at once with Cancel and changes nothing, except the Hovan USB question,
// which applies its remembered answer. The configuration dialogs have only
// OK, so Escape and the close box apply the choice they show, as OK does.

#include "uiframework/dialogs/DialogBase.h"

#include <string>
#include <vector>

class CCardContainer;
class CProduct;
class QCheckBox;
class QRadioButton;

class CInsertConfigDialog : public MFCUtil::CDialogBase {
    Q_OBJECT
public:
    enum : int { IDC_DONT_SHOW_AGAIN = 20015 };

    bool OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override { OnOK(); }
    // The choice as OK left it: the checked radio's index.
    int GetChosenIndex() const { return chosen; }
    // The radio of the choice at index, in the order the dialog lists them.
    QRadioButton* GetChoiceButton(int index) const { return radios.at(static_cast<std::size_t>(index)); }

protected:
    struct Choice {
        std::string title;
        std::string explanation;
    };
    // modelWord names the settings; the radios' ids count up from firstRadio.
    CInsertConfigDialog(int templateId, const char* modelWord, const char* intro, int firstRadio,
                        const std::vector<Choice>& choices, int defaultChoice, QWidget* parent);

    void DoDataExchange(MFCUtil::CDataExchange* exchange) override;
    // The change the choice makes to the inserted product.
    virtual void Apply(int index) = 0;

    int& remembered;
    bool& silenced;
    int firstRadio;
    int chosen = -1;
    std::vector<QRadioButton*> radios;
    QCheckBox* dontShowAgain;
};

class CInsertKalvoDialog : public CInsertConfigDialog {
    Q_OBJECT
public:
    enum { IDD = 3183, IDC_MINIMAL = 2565 };
    CInsertKalvoDialog(CCardContainer& kalvo, QWidget* parent = nullptr);

protected:
    void Apply(int index) override;

private:
    CCardContainer& kalvo;
};

class CInsertTavinDialog : public CInsertConfigDialog {
    Q_OBJECT
public:
    enum { IDD = 3180, IDC_MINIMAL = 2512 };
    // The configurations in the order the dialog lists them.
    enum Configuration : int { Minimal, AnalogueTheatre, DigitalTheatre };
    // The configuration is fitted to the system's controller.
    explicit CInsertTavinDialog(QWidget* parent = nullptr);

protected:
    void Apply(int index) override;
};

// The application of a Falvo-family controller; the texts name the product
// actually inserted.
class CInsertApplicationDialog : public CInsertConfigDialog {
    Q_OBJECT
public:
    enum { IDC_SURROUND = 2574 };
    bool OnInitDialog() override;

protected:
    CInsertApplicationDialog(int templateId, const char* modelWord, const std::vector<Choice>& choices,
                             std::vector<int> applicationValues, CProduct& controller, QWidget* parent);
    void Apply(int index) override;

private:
    const char* modelWord;
    std::vector<int> applicationValues;
    CProduct& controller;
};

class CInsertFalvoDialog : public CInsertApplicationDialog {
    Q_OBJECT
public:
    enum { IDD = 3185 };
    explicit CInsertFalvoDialog(CProduct& controller, QWidget* parent = nullptr);
};

class CInsertIstrelDialog : public CInsertApplicationDialog {
    Q_OBJECT
public:
    enum { IDD = 3207 };
    explicit CInsertIstrelDialog(CProduct& controller, QWidget* parent = nullptr);
};

// Whether the inserted Hovan has a USB audio input: the answer picks the card
// it carries.
class CInsertHovanUSBDialog : public MFCUtil::CDialogBase {
    Q_OBJECT
public:
    enum { IDD = 663 };
    CInsertHovanUSBDialog(CProduct& hovan, QWidget* parent = nullptr);

    bool OnInitDialog() override;
    bool OnCommand(int id) override;
    void OnOK() override { Finish(true); }

private:
    void Finish(bool usbAudio);
    void Apply();

    CProduct& hovan;
    bool& remembered;
    bool& silenced;
    QCheckBox* dontShowAgain;
};
