#pragma once

// What the model and the document ask of the main window itself: whether it
// exists, showing and destroying it, its commands and its recent documents.

#include "foundation/String.h"

// Commands the model sends to the main window.
namespace ShellCommand {
inline constexpr int ToggleSpeakerConnections = 32238;
inline constexpr int ToggleSourceConnections = 32279;
}  // namespace ShellCommand

class IMainWindow {
public:
    virtual ~IMainWindow() = default;

    virtual bool HasMainWindow() const = 0;
    virtual void ShowMainWindow(bool shown) = 0;
    virtual void DestroyMainWindow() = 0;
    virtual void SendCommand(int command) = 0;
    virtual void AddToRecentDocuments(const Util::String& path) = 0;
    // The main window's "AutoAutoPosition" setting (section "View").
    virtual bool GetAutoAutoPosition() const = 0;
};

// The registered shell's main window.
IMainWindow& GetMainWindow();
