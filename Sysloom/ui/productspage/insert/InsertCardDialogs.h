#pragma once

// "Add Card" fits a card that still fits a card-holding product, with its
// jumper setting shown on a picture of the card; with a loudspeaker only cards
// that can drive it are offered. "Insert Card" offers, for a connection
// dropped on the product, only the cards that can make it, with the card
// connector to use; the caller fits the card and makes the link.

#include "uiframework/dialogs/DialogBase.h"

class CCardContainer;
class CCardType;
class CConnection;
class CSpeaker;
class CWndJumpers;
class QComboBox;
class QLabel;

class CInsertCardDialog : public MFCUtil::CDialogBase {
    Q_OBJECT
public:
    enum {
        IDD = 3210,
        IDC_PROMPT = 2131,
        IDC_CARD_TYPE = 2117,
        IDC_JUMPER_LABEL = 2136,
        IDC_JUMPER = 2113,
        IDC_PICTURE = 2601,
    };

    CInsertCardDialog(CCardContainer& container, QWidget* parent = nullptr);
    // The card must drive the loudspeaker; the prompt replaces the usual one.
    CInsertCardDialog(CCardContainer& container, const CSpeaker* speaker, const Util::String& prompt,
                      QWidget* parent = nullptr);

    bool OnInitDialog() override;
    // Fits the chosen card and marks the document modified.
    void OnOK() override;

    const CCardType* GetChosenType() const { return chosenType; }
    int GetChosenInstance() const { return chosenInstance; }
    CWndJumpers* GetPicture() const { return picture; }

protected:
    void DoDataExchange(MFCUtil::CDataExchange* exchange) override;

private:
    void OnCardChanged();
    void OnJumperChanged();
    bool Drives(const CCardType& type, int instance) const;

    CCardContainer& container;
    const CSpeaker* speaker = nullptr;
    Util::String prompt;
    QLabel* promptText;
    QComboBox* cardCombo;
    QLabel* jumperLabel;
    QComboBox* jumperCombo;
    CWndJumpers* picture;
    const CCardType* chosenType = nullptr;
    int chosenInstance = -1;
};

class CInsertCardAndConnectDialog : public MFCUtil::CDialogBase {
    Q_OBJECT
public:
    enum {
        IDD = 554,
        IDC_PROMPT = 2131,
        IDC_CARD_TYPE = 2117,
        IDC_JUMPER_LABEL = 2136,
        IDC_JUMPER = 2113,
        IDC_CONNECTION = 2197,
    };

    CInsertCardAndConnectDialog(CCardContainer& container, const CConnection& wanted, const Util::String& prompt,
                                QWidget* parent = nullptr);

    bool OnInitDialog() override;

    const CCardType* GetChosenType() const { return chosenType; }
    int GetChosenJumper() const { return chosenJumper; }
    // The chosen connector of the card type's own set.
    const CConnection* GetChosenConnector() const { return chosenConnector; }

protected:
    void DoDataExchange(MFCUtil::CDataExchange* exchange) override;

private:
    void FillJumpers();
    void FillConnectors();
    void StoreChoices();

    CCardContainer& container;
    const CConnection& wanted;
    Util::String prompt;
    QLabel* promptText;
    QComboBox* cardCombo;
    QLabel* jumperLabel;
    QComboBox* jumperCombo;
    QComboBox* connectionCombo;
    const CCardType* chosenType = nullptr;
    int chosenJumper = 0;
    const CConnection* chosenConnector = nullptr;
};
