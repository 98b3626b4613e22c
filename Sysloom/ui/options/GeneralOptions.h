#pragma once

// The settings the "General" options page edits, without any window: the
// automatic update check, the diagram's repositioning after connections are
// shown, the hover-help switch, and forgetting every answer that message boxes
// were asked to remember.

namespace WinUtil {
template <class T>
class _CStatic;
}

class CGeneralOptions {
public:
    // "Updates"/"AutoCheck": -1 never asked (the first start asks), 1 check at
    // start, 0 check on request.
    static int& AutoCheck();
    // "View"/"AutoAutoPosition": non-zero rearranges the diagram after a fetch
    // and after products change. The main frame reads this one setting.
    static int& AutoAutoPosition();

    // "Options"/"AutoToolTip": the hover-help switch as the application keeps
    // it between runs; loaded into the switch at start, saved from it at exit.
    static bool& AutoToolTip();
    static void LoadHoverHelp(bool& hoverHelp) { hoverHelp = AutoToolTip(); }
    static void SaveHoverHelp(bool hoverHelp) { AutoToolTip() = hoverHelp; }

    // The hover-help switch lives with the help pop-up; the page hands it in.
    explicit CGeneralOptions(bool& hoverHelp) : hoverHelp(hoverHelp) {}

    // What the check boxes show: "AutoCheck" 1 is checked, -1 and 0 are not.
    bool IsUpdateCheckOn() const { return AutoCheck() == 1; }
    bool IsAutoPositionOn() const { return AutoAutoPosition() != 0; }
    bool IsHoverHelpOn() const { return hoverHelp; }

    // "AutoCheck" is written (1 or 0) only when the box differs from what it
    // showed, so a user who never touched it is still asked at the first start.
    void SaveUpdateCheck(bool checked, bool shownChecked);
    void SaveAutoPosition(bool checked);
    // The switch changes now and is kept for the next run at once.
    void SetHoverHelp(bool on)
    {
        hoverHelp = on;
        SaveHoverHelp(on);
    }

    // Forgets every remembered answer: the user's "Reminder" key with its
    // subtree, and the settings of that section back to their defaults.
    static void ResetRememberedAnswers();

private:
    bool& hoverHelp;
};
