#pragma once

// Makes the product switch to one of its types, factory or user, with the
// text command set, and then fetches the settings it switched to.

#include "ui/operations/FetchDialog.h"

class CResetTypeDialog : public CFetchDialog {
    Q_OBJECT
public:
    CResetTypeDialog(CProduct* product, int type, QWidget* typesList);

protected:
    bool OnInitDialog() override;
    void IdentifyProduct() override;

private:
    int type;
};
