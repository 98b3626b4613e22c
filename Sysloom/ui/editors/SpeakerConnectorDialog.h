#pragma once

// "Add Analogue Input": gives a loudspeaker one more analogue input, so that
// the model matches a loudspeaker whose sockets differ from its catalogue
// type. The input is balanced unless the loudspeaker already has a balanced
// one.

#include "uiframework/dialogs/DialogBase.h"

#include <cstdint>

class CConnection;
class CProduct;
class QLabel;
class QLineEdit;
class QPushButton;

class CSpeakerConnectorDialog : public MFCUtil::CDialogBase {
    Q_OBJECT
public:
    enum : int { IDD = 766, IDC_TEXT = 2368, IDC_NAME = 2481 };

    CSpeakerConnectorDialog(CProduct& speaker, QWidget* parent);

    bool OnInitDialog() override;
    void OnOK() override;

    std::uint32_t GetKind() const { return kind; }
    // The input OK added; null until then.
    CConnection* GetConnection() const { return connection; }
    QLineEdit* GetNameEdit() const { return nameEdit; }
    QLabel* GetText() const { return text; }
    QPushButton* GetOkButton() const { return okButton; }

private:
    CProduct& speaker;
    CConnection* connection = nullptr;
    std::uint32_t kind;
    QLabel* text;
    QLineEdit* nameEdit;
    QPushButton* okButton;
};
