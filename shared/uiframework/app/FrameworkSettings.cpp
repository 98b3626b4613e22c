/*
 * Defines the framework's shared settings as constants, giving their section, default value and
 * writer.
 */
#include "uiframework/app/FrameworkSettings.h"

namespace FrameworkSettings {

using WinUtil::SettingWriter;

// The default of -1 differs from both stored answers, so a user not asked yet can be told from one
// who refused.
const CSetting<int> UpdateChecks{"Updates", "AutoCheck", -1, SettingWriter::User};

const CSettingFamily<bool> LeftPaneShown{"View", "Left Pane", true, SettingWriter::User};
const CSettingFamily<bool> RightPaneShown{"View", "Right Pane", true, SettingWriter::User};
const CSettingFamily<int> PaneSplit{"View", "Split", 100, SettingWriter::Program};

const CSettingFamily<int> FileFilter{"OpenFile", "", 0, SettingWriter::Program};

const CSettingFamily<bool> AdvancedShown{"Properties", "", false, SettingWriter::User};
const CSettingFamily<int> SheetPage{"Properties", "", 0, SettingWriter::Program};

}  // namespace FrameworkSettings
