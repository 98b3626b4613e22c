#pragma once

// What the opened document asks of the program about the action the command
// line asked for: which one, the automatic store, and the exit afterwards.

#include "model/products/DocumentAction.h"

class ICommandLineRun {
public:
    virtual ~ICommandLineRun() = default;

    // The command-line action waiting for the opened document; None when
    // none. Taking it clears it.
    virtual DocumentAction TakeDocumentAction() = 0;
    // Ends the program once control returns to its event loop, with the status.
    virtual void PostExit(int status) = 0;
    // The automatic store of the opened document into the controller; none
    // when it holds no controller. A run no one attends ends unsuccessfully
    // when nothing was stored.
    virtual void RunAutoStore() = 0;
};

// The registered shell's command-line run.
ICommandLineRun& GetCommandLineRun();
