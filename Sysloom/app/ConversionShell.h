#pragma once

// The shell of the "-convert-OVL" run: the program without windows, which
// loads the named document, writes its parameter text and ends.

#include "model/products/ModelShell.h"

class CConversionShell final : public CHeadlessShell {
public:
    CConversionShell(bool developerMode, bool grelt) : developerMode(developerMode), grelt(grelt) {}

    bool IsDeveloperMode() const override { return developerMode; }
    bool IsGreltSwitchOn() const override { return grelt; }
    Util::String TakeDocumentAction() override
    {
        Util::String action = pending;
        pending.clear();
        return action;
    }
    void PostExit(int /*status*/) override { exitPosted = true; }
    bool IsExitPosted() const { return exitPosted; }

private:
    bool developerMode;
    bool grelt;
    Util::String pending = "convert-OVL";
    bool exitPosted = false;
};
