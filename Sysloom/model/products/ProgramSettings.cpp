/*
 * Defines the setting objects through which the program's stored values are read and written. Each
 * definition ties a C++ type to a section, a key, a default and the writer the value belongs to; a
 * family has a key ending in place of a whole key and serves many entries. The header must be
 * included here: its extern declarations give these const objects external linkage, which a const
 * at namespace scope otherwise lacks. Section and key texts are the stored names, so changing one
 * leaves the saved value behind and starts again from the default.
 */
#include "model/products/ProgramSettings.h"

#include "model/items/DefinitionCaches.h"

namespace ProgramSettings {

using WinUtil::SettingWriter;
// Short names for the last column of the table below, which tells whether the user, the program or
// a hand edit sets the value.
constexpr SettingWriter User = SettingWriter::User;
constexpr SettingWriter Program = SettingWriter::Program;
constexpr SettingWriter Hand = SettingWriter::Hand;

const CSetting<bool> CheckPort{"Options", "Check Port", true, User};
const CSetting<int> TransferRate{"Options", "Transfer rate", 38400, User};
const CSetting<Util::String> CommsPort{"Options", "Comms Port", "", User};
const CSetting<bool> CommsPortPicked{"Options", "Comms Port Picked", false, User};
const CSetting<int> PacketDelay{"Options", "Packet Delay", 55, User};
const CSetting<bool> AutoToolTip{"Options", "AutoToolTip", false, User};
const CSetting<bool> UseLandscape{"Options", "Use landscape as necessary", true, User};
const CSetting<int> BassFlow{"Options", "Bass flow", 1, User};
const CSetting<int> DabCountry{"Options", "DAB Country Selection", 0, Program};
const CSetting<int> DabRegion{"Options", "DAB Region Selection", 0, Program};
const CSetting<int> PexilSelection{"Options", "PexilSel", 0, Program};
// The ending is joined to a model word, and its leading blank separates the two: the word "Kemro"
// gives the key "Kemro Config".
const CSettingFamily<int> InsertConfiguration{"Options", " Config", 0, User};
const CSetting<bool> HovanUsbAudio{"Options", "Hovan Config", true, User};

const CSetting<bool> FollowDocument{"Orvane", "Follow Document", false, User};

const CSetting<bool> UseOvfs{"Internal", "Use OVFs", false, Hand};
const CSetting<Util::String> OvfFile{"Internal", "OVFFile", "", Hand};
const CSetting<Util::String> SimulatedProduct{"Internal", "Simulated Product", "", Hand};
// The default follows the caches' own budget, turned from bytes into whole megabytes by the shift:
// 67108864 bytes would give 64, and a remainder below one megabyte is dropped.
const CSetting<int> DefinitionCacheMegabytes{"Internal", "Definition Cache MB",
                                             static_cast<int>(DefinitionCaches::kDefaultBudgetBytes >> 20), Hand};

const CSetting<bool> NoWizardOnInsert{"Reminder", "ConnectSource", false, User};
const CSetting<int> UnconnectedSources{"Reminder", "Unconnected Sources", -1, User};
const CSettingFamily<bool> NoConfigurationDialog{"Reminder", " Configuration", false, User};

const CSetting<bool> ReviewPages{"View", "ReviewPages", false, User};
const CSetting<bool> PropertyPages{"View", "PropertyPages", false, User};
const CSetting<bool> Metric{"View", "Metric", false, User};
const CSetting<int> DisplayMode{"View", "DisplayMode", 0, Program};
const CSetting<int> AutoAutoPosition{"View", "AutoAutoPosition", 1, User};
const CSetting<int> SofaOccupants{"View", "SofaOccupants", 1, User};
const CSetting<bool> CardGraphic{"View", "Graphic", true, User};
const CSetting<int> TrailShown{"View", "Top barLeft Pane", 1, User};
const CSetting<int> InformationShown{"View", "Top barRight Pane", 1, User};
const CSetting<bool> ShowComms{"View", "Comms", false, User};
const CSetting<bool> ShowSources{"View", "Source", true, User};
const CSetting<bool> ShowVideo{"View", "Video", true, User};
const CSetting<bool> ShowSpeakers{"View", "Speaker", true, User};
// With an empty ending the field name alone is the key.
const CSettingFamily<bool> ExplorerColumns{"View", "", false, User};

const CSetting<Util::String> WindowRectangle{"Placement", "Rectangle", "", Program};
const CSetting<int> WindowMaximized{"Placement", "Maximized", 0, Program};

const CSetting<bool> ResourceBarDetails{"ResourceBar", "Details", false, User};
const CSetting<int> AmplifierAutoConnect{"Amplifier", "AutoConnect", 1, User};
const CSetting<int> ConnectionDivider{"Connection", "Divider", 60, User};
const CSetting<bool> FetchStoreAdvanced{"FetchStore", "Advanced", false, User};
// Entry names are used as keys unchanged, in the same section as the three MRU keys below, so no
// colour entry may take one of those names.
const CSettingFamily<int> Colours{"Colors", "", 0, User};
const CSetting<int> LastMakerColour{"Colors", "MRUOrvane", 0, Program};
const CSetting<int> LastGenericColour{"Colors", "MRUGeneric", 0, Program};
const CSetting<int> LastConnectorColour{"Colors", "MRUConnector", 0, Program};
const CSettingFamily<Util::String> RecentFiles{"Recent File List", "", "", Program};

const CSetting<int> HovanMicSensitivity{"Room Correction", "Hovan Mic Sensitivity", -1, User};
const CSetting<int> TavinMicSensitivity{"Room Correction", "Tavin Mic Sensitivity", -1, User};
const CSetting<int> MicConnection{"Room Correction", "Mic Connection", 0, User};
const CSetting<int> MeasurementRetries{"Room Correction", "Retries", 3, User};
const CSetting<int> TargetDecay{"Room correction", "TRT60", -400, User};

}  // namespace ProgramSettings
