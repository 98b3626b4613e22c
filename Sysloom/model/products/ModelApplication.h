#pragma once

// What the model asks of the application: the wait cursor, the start-up port
// scan, the units, and the modes the command line switches on.

class IModelApplication {
public:
    virtual ~IModelApplication() = default;

    virtual void BeginWaitCursor() = 0;
    virtual void EndWaitCursor() = 0;
    virtual void StopPortScan() = 0;
    virtual bool UseMetricUnits() const = 0;
    virtual void SetMetric(bool metric) = 0;
    virtual bool IsDeveloperMode() const = 0;
    // The command-line switch "grelt": the Grelt controller offers its full
    // list of audio main priorities.
    virtual bool IsGreltSwitchOn() const = 0;
};

// The registered shell's application.
IModelApplication& GetModelApplication();

// Shows the wait cursor for a scope.
class CWaitCursor {
public:
    CWaitCursor() { GetModelApplication().BeginWaitCursor(); }
    ~CWaitCursor() { GetModelApplication().EndWaitCursor(); }
    CWaitCursor(const CWaitCursor&) = delete;
    CWaitCursor& operator=(const CWaitCursor&) = delete;
};
