#pragma once

// "Rename Source": a new legend for one key of the system remote. The legend
// shows on the front panel of products with soft keys; a legend another key
// already has is taken only when the user confirms it.

#include "uiframework/dialogs/DialogBase.h"

class CLabelEdit;
class CProduct;
class QPushButton;

class CProductRenameDialog : public MFCUtil::CDialogBase {
    Q_OBJECT

public:
    enum : int { IDD = 596, IDC_LEGEND = 2243, IDC_INFO_ICON = 20012 };

    // key: 0 to 11.
    CProductRenameDialog(int key, QWidget* parent);

    void DoDataExchange(MFCUtil::CDataExchange* exchange) override;
    CLabelEdit* GetLegendEdit() const { return legend; }

protected:
    bool OnInitDialog() override;

private:
    void OnChangeLegend();

    int key;
    CLabelEdit* legend;
    QPushButton* ok = nullptr;
};

// Renames the key (0 to 11); true when a new legend was stored.
bool RenameSourceKey(QWidget* parent, int key);
// Renames the product's key, when it has one; true when a new legend was stored.
bool RenameProductSource(QWidget* parent, CProduct& product);
