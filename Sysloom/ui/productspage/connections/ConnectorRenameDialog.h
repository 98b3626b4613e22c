#pragma once

// Renames a connector: a name typed by the user, or the next free name of its
// kind. At most 10 characters; the connector changes on OK only.

#include "uiframework/dialogs/DialogBase.h"

class CConnection;
class QLineEdit;
class QPushButton;
class QRadioButton;

class CConnectorRenameDialog : public MFCUtil::CDialogBase {
    Q_OBJECT
public:
    enum : int { IDD = 634, IDC_TEXT = 2240, IDC_NAME = 2469, IDC_UNIQUE = 2470, IDC_SPECIFIED = 2471 };

    CConnectorRenameDialog(CConnection* connection, QWidget* parent);

    bool OnInitDialog() override;
    void OnOK() override;
    void OnNameChanged();

    QLineEdit* GetNameEdit() const { return nameEdit; }
    QRadioButton* GetUniqueButton() const { return uniqueButton; }
    QRadioButton* GetSpecifiedButton() const { return specifiedButton; }

private:
    CConnection* connection;
    QRadioButton* uniqueButton;
    QRadioButton* specifiedButton;
    QLineEdit* nameEdit;
    QPushButton* okButton;
};
