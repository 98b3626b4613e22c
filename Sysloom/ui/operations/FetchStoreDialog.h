#pragma once

// What fetch and store have in common: the product chooser of the template
// with one, and the "Use types" box, remembered in the settings, that lets
// the user pick a user type.

#include "model/products/ProductWatch.h"
#include "ui/operations/OrletDialog.h"

#include <vector>

class QCheckBox;
class QComboBox;

class CFetchStoreDialog : public COrletDialog {
    Q_OBJECT
public:
    CFetchStoreDialog(CProduct* product, int templateId, QWidget* parent, const char* operationName,
                      bool userTypesAllowed);

    bool IsUseTypesChecked() const;
    void EnableControls(bool running, bool clearStatus) override;
    void DoDataExchange(MFCUtil::CDataExchange* exchange) override;

    // The template of an operation for the product (or none): the one with
    // the chooser when no product is given and the system holds several
    // comms products.
    static int ChooseTemplate(const CProduct* product);

protected:
    bool OnInitDialog() override;
    void OnProductSelected();

    bool userTypesAllowed;

private:
    QCheckBox* UseTypesBox() const;
    QComboBox* Chooser() const;
    void UpdateUseTypes();
    // Lists the system's comms products in the chooser and takes the first.
    void FillChooser(QComboBox& chooser);

    // The chooser's products by row, each watched: a row whose product has
    // gone since is never taken.
    struct Listed {
        CProduct* product;
        CProductWatch watch;
    };
    std::vector<Listed> listed;
};
