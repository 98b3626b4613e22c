#pragma once

// The settings the window framework keeps for every program, each declared
// once here (see DeclaredSetting.h); the programs declare their own beside
// their model.

#include "foundation/DeclaredSetting.h"

namespace FrameworkSettings {

using WinUtil::CSetting;
using WinUtil::CSettingFamily;

// "Updates"/"AutoCheck": -1 not asked yet, 0 never, 1 at start.
extern const CSetting<int> UpdateChecks;

// Per named splitter: whether each pane is shown, and the split in percent.
extern const CSettingFamily<bool> LeftPaneShown;
extern const CSettingFamily<bool> RightPaneShown;
extern const CSettingFamily<int> PaneSplit;

// Per file dialog: the filter last chosen (1-based, 0 none).
extern const CSettingFamily<int> FileFilter;

// Per dialog template id: whether the advanced part is shown.
extern const CSettingFamily<bool> AdvancedShown;
// Per property sheet caption: the page last shown.
extern const CSettingFamily<int> SheetPage;

}  // namespace FrameworkSettings
