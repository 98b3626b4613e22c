#pragma once

// The unattended store of the "d" switch: the opened document is stored into
// the controller with the main window hidden. The dialog closes by itself
// when the run ends: with OK after a run without errors, else with Cancel,
// keeping the errors the run showed for the message that ends the program.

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
    // The error lines the run showed, one a line.
    const Util::String& GetErrors() const { return errors; }

protected:
    bool OnInitDialog() override;
    // Stores in place of the identification.
    void IdentifyProduct() override;
    void AddStatus(const char* text, int level) override;

private:
    bool pending = true;
    Util::String label;
    Util::String errors;
};
