#pragma once

// The shell of the "-convert-OVL" run: the program without windows, which
// loads the named document, writes its parameter text and ends.

#include "model/products/ModelShell.h"

#include <optional>
#include <utility>

class CConversionShell final : public CHeadlessShell {
public:
    CConversionShell(bool developerMode, bool grelt) : developerMode(developerMode), grelt(grelt) {}

    bool IsDeveloperMode() const override { return developerMode; }
    bool IsGreltSwitchOn() const override { return grelt; }
    DocumentAction TakeDocumentAction() override { return std::exchange(pending, DocumentAction::None); }
    void PostExit(int status) override { exitStatus = status; }
    // The status the run ended with; failing when it ended before it wrote.
    int ExitStatus() const { return exitStatus.value_or(1); }

private:
    bool developerMode;
    bool grelt;
    DocumentAction pending = DocumentAction::WriteParameters;
    std::optional<int> exitStatus;
};
