#pragma once

// "Add Connector" and "Edit Connector": adds an input or output to a product
// (or a multichannel group of three), or gives an existing connector another
// kind, direction and name. The name edit always offers the next free name of
// the kind and direction chosen; the model changes on OK only.

#include "foundation/String.h"
#include "uiframework/dialogs/DialogBase.h"

#include <cstdint>

class CConnection;
class CProduct;
class QComboBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

class CConnectorDialog : public MFCUtil::CDialogBase {
    Q_OBJECT
public:
    enum : int {
        IDD = 532,
        IDC_TYPE = 2115,
        IDC_CLASS = 2118,
        IDC_INPUT = 2161,
        IDC_OUTPUT = 2162,
        IDC_NAME = 2469,
    };
    // Entries of the type list that stand for a group of three.
    enum : int { MULTICHANNEL_DIGITAL = -1, MULTICHANNEL_ANALOGUE = -2 };

    // directions: the flags the caller allows (input, output or both);
    // connection: the connector to edit, null to add one.
    CConnectorDialog(CProduct* product, std::uint64_t directions, CConnection* connection, QWidget* parent);

    bool OnInitDialog() override;
    void DoDataExchange(MFCUtil::CDataExchange* exchange) override;
    void OnOK() override;
    void OnKickIdle() override;

    void OnClassChanged();
    void OnTypeChanged();
    void OnOutput();
    void OnInput();
    // The kind the type list stands for (a group's entries give their members'
    // kind).
    std::uint32_t GetComboSelection() const;

    // After OK: the connector edited, or the last one made.
    CConnection* GetConnection() const { return connection; }

    QComboBox* GetClassList() const { return classList; }
    QComboBox* GetTypeList() const { return typeList; }
    QLineEdit* GetNameEdit() const { return nameEdit; }
    QRadioButton* GetOutputButton() const { return outputButton; }
    QRadioButton* GetInputButton() const { return inputButton; }

private:
    // The direction buttons as the caller's directions allow them; the output
    // is chosen when allowed.
    void ApplyAllowedDirections();
    std::uint64_t CheckedDirections() const;
    void ProposeName();
    // After an add: the diagram shows the lines of the new kind.
    void ShowKindInDiagram(int typeEntry) const;

    CProduct* product;
    std::uint64_t allowedDirections;
    CConnection* connection;
    std::uint32_t lastKind = 1;
    bool outputChosen = false;
    QComboBox* classList;
    QComboBox* typeList;
    QLineEdit* nameEdit;
    QRadioButton* outputButton;
    QRadioButton* inputButton;
    QPushButton* okButton;
};
