#pragma once

// The shell of the "-convert-OVL" run: the program without windows, which
// loads the named document, writes its parameter text and ends.

#include "model/products/ModelShell.h"

#include <utility>

class CConversionShell final : public CHeadlessShell {
public:
    CConversionShell(bool developerMode, bool grelt) : developerMode(developerMode), grelt(grelt) {}

    bool IsDeveloperMode() const override { return developerMode; }
    bool IsGreltSwitchOn() const override { return grelt; }
    DocumentAction TakeDocumentAction() override { return std::exchange(pending, DocumentAction::None); }
    void PostExit(int /*status*/) override { exitPosted = true; }
    bool IsExitPosted() const { return exitPosted; }

private:
    bool developerMode;
    bool grelt;
    DocumentAction pending = DocumentAction::WriteParameters;
    bool exitPosted = false;
};
