#pragma once

// The unattended store of the "d" switch: the opened document is stored into
// the controller with the main window hidden, and the program ends after a
// run without errors; after an error the main window shows again and the
// program stays.

#include "ui/operations/OrletDialog.h"

class CAutoStoreDialog : public COrletDialog {
    Q_OBJECT
public:
    explicit CAutoStoreDialog(QWidget* parent);

    bool Start(int phase) override;
    void OnFinished() override;
    // The user type's name: the first 16 characters of the document file's
    // name without its folder and extension.
    static Util::String MakeLabel(const Util::String& path);

protected:
    bool OnInitDialog() override;
    // Stores in place of the identification.
    void IdentifyProduct() override;

private:
    bool pending = true;
    Util::String label;
};
