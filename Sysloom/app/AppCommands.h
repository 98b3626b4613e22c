#pragma once

// The program's command ids: menu items, toolbar buttons, accelerators and the
// commands that pages send.

namespace AppCommand {
inline constexpr int FileNew = 57600;
inline constexpr int FileOpen = 57601;
inline constexpr int FileClose = 57602;
inline constexpr int FileSave = 57603;
inline constexpr int FileSaveAs = 57604;
inline constexpr int PrintSetup = 57606;
inline constexpr int Print = 57607;
inline constexpr int PrintDirect = 57608;
inline constexpr int PrintPreview = 57609;
inline constexpr int RecentFile = 57616;  // to 57631
inline constexpr int Copy = 57634;
inline constexpr int Cut = 57635;
inline constexpr int Find = 57636;
inline constexpr int Paste = 57637;
inline constexpr int About = 57664;
inline constexpr int Exit = 57665;
inline constexpr int ContextHelp = 57669;
inline constexpr int NextPane = 57680;
inline constexpr int PreviousPane = 57681;
inline constexpr int Undo = 32467;
inline constexpr int Redo = 32468;

inline constexpr int Identify = 32229;
inline constexpr int Fetch = 32423;
inline constexpr int Store = 32422;
inline constexpr int UpdateFirmware = 32298;
inline constexpr int ControlWindow = 32297;
inline constexpr int RoomCorrection = 32289;
inline constexpr int Test = 32431;
inline constexpr int InformationBar = 32306;
inline constexpr int BreadcrumbTrail = 32328;
inline constexpr int Metric = 32411;
inline constexpr int Imperial = 32410;
inline constexpr int Options = 32424;
inline constexpr int NextPage = 32250;
inline constexpr int PreviousPage = 32251;
inline constexpr int ReviewPages = 32296;
inline constexpr int PropertyPages = 32215;
inline constexpr int Help = 32299;
inline constexpr int CheckForUpdates = 32329;
inline constexpr int CheckForUpdatesFromPeer = 20043;
inline constexpr int HomePage = 32302;
inline constexpr int FaqPage = 32304;
inline constexpr int ToolsPage = 32305;
inline constexpr int Wizard = 32419;
inline constexpr int Advanced = 32420;
inline constexpr int Console = 32425;
inline constexpr int NextPageNoCheck = 710;
// The explorer list's switchable columns: command 420 + n - 3 shows or hides
// column n, from 3 "Description" to 10 "Memory Address" (427).
inline constexpr int ExplorerColumnFirst = 420;
inline constexpr int ExplorerColumnLast = 427;

// The diagram's connection views (the Products page's toolbar set).
inline constexpr int AudioSourceView = 32237;
inline constexpr int VideoView = 32239;
inline constexpr int SpeakerView = 32238;
inline constexpr int ControlBusView = 32232;

// The web pages' own commands (their toolbar set).
inline constexpr int BrowserBack = 32415;
inline constexpr int BrowserForward = 32418;
inline constexpr int BrowserHome = 32249;
inline constexpr int BrowserRefresh = 32244;
inline constexpr int BrowserStop = 32248;

// Page windows take their ids from this range; the command of an id shows
// that page.
inline constexpr int FirstPageId = 59648;
inline constexpr int LastPageId = 60648;
}  // namespace AppCommand

// Whether a page may send the command through an "action:" link: the menu
// commands, the web-page commands, next page without the leave check and the
// page links. Nothing else.
bool IsPageCommand(int command);
