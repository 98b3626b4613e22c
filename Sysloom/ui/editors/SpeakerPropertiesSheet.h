#pragma once

// "Speaker Properties": one placed loudspeaker's type (among the types that
// may stand at its position), where it stands, the controller channel that
// drives it, how the bass configuration treats it and its settings; a second
// page lists its connections. Opening the sheet rewires every loudspeaker.

#include "uiframework/dialogs/PropertySheet.h"

class CSpeaker;
class CSpeakerPropertyList;
class CSpeakerType;
class QComboBox;
class QLabel;

class CSpeakerPropertiesPage : public MFCUtil::CPropertyPageBase {
    Q_OBJECT
public:
    enum : int {
        IDD = 487,
        IDC_PLACEHOLDER = 2046,
        IDC_TYPE = 2262,
        IDC_LIST = 2484,
        IDC_LOCATION = 2608,
        IDC_CHANNEL = 2610,
        IDC_TREATMENT = 2611,
        IDC_TREATMENT_LABEL = 2612,
    };

    CSpeakerPropertiesPage(MFCUtil::CPropertySheetBase* sheet, CSpeaker& speaker);
    ~CSpeakerPropertiesPage() override;

    void DoDataExchange(MFCUtil::CDataExchange* exchange) override;
    bool OnInitDialog() override;
    bool OnSetActive() override;

    // Fills the location, channel and treatment lines.
    void UpdateSizeText();
    void OnTypeChanged();

    QComboBox* GetTypeCombo() const { return typeCombo; }
    CSpeakerPropertyList* GetList() const { return list; }
    QLabel* GetLocation() const { return location; }
    QLabel* GetChannel() const { return channel; }
    QLabel* GetTreatment() const { return treatment; }
    QLabel* GetTreatmentLabel() const { return treatmentLabel; }
    const CSpeakerType* GetChosenType() const;

private:
    void FillTypes();
    void CreateList();

    CSpeakerPropertyList* list = nullptr;
    QComboBox* typeCombo;
    CSpeaker& speaker;
    QWidget* placeholder;
    QLabel* location;
    QLabel* channel;
    QLabel* treatmentLabel;
    QLabel* treatment;
};

class CSpeakerPropertiesSheet : public MFCUtil::CPropertySheetBase {
    Q_OBJECT
public:
    CSpeakerPropertiesSheet(CSpeaker& speaker, QWidget* parent);

    CSpeakerPropertiesPage* GetSpeakerPage() const { return speakerPage; }

protected:
    bool OnInitDialog() override;

private:
    CSpeakerPropertiesPage* speakerPage;
};
