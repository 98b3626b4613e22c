#pragma once

// The program's own settings, kept under its name between runs: each is
// declared here once with its section, name, type, default and writer (see
// DeclaredSetting.h) and read and written only through its declaration. A
// setting is made with its default when missing, loaded the first time it is
// asked for and saved when the program ends. The window framework's own
// settings are declared in FrameworkSettings.

#include "foundation/DeclaredSetting.h"

namespace ProgramSettings {

using WinUtil::CSetting;
using WinUtil::CSettingFamily;

// "Options": the link.
extern const CSetting<bool> CheckPort;                // scan the ports at start
extern const CSetting<int> TransferRate;              // bits per second
extern const CSetting<Util::String> CommsPort;        // the port the user chose; "" until one is
extern const CSetting<bool> CommsPortPicked;          // CommsPort was picked by this version, not saved
                                                      // as the fallback by an earlier one
extern const CSetting<int> PacketDelay;               // milliseconds
// "Options": pages and dialogs.
extern const CSetting<bool> AutoToolTip;              // hover help
extern const CSetting<bool> UseLandscape;             // print in landscape when it fits better
extern const CSetting<int> BassFlow;                  // the bass page's drawing
extern const CSetting<int> DabCountry;                // the DAB station list's country and region
extern const CSetting<int> DabRegion;
extern const CSetting<int> PexilSelection;            // the logical connections page's key
// Per model word: the configuration last chosen when inserting it ("<word> Config").
extern const CSettingFamily<int> InsertConfiguration;
extern const CSetting<bool> HovanUsbAudio;            // "Hovan Config": the USB audio input

// "Orvane".
extern const CSetting<bool> FollowDocument;

// "Internal": set by hand for development.
extern const CSetting<bool> UseOvfs;
extern const CSetting<Util::String> OvfFile;
extern const CSetting<Util::String> SimulatedProduct;
extern const CSetting<int> DefinitionCacheMegabytes;   // the definition caches' byte budget

// "Reminder": questions the user asked not to see again.
extern const CSetting<bool> NoWizardOnInsert;         // "ConnectSource"
extern const CSetting<int> UnconnectedSources;
// Per model word ("<word> Configuration").
extern const CSettingFamily<bool> NoConfigurationDialog;

// "View".
extern const CSetting<bool> ReviewPages;
extern const CSetting<bool> PropertyPages;
extern const CSetting<bool> Metric;
extern const CSetting<int> DisplayMode;
extern const CSetting<int> AutoAutoPosition;
extern const CSetting<int> SofaOccupants;
extern const CSetting<bool> CardGraphic;              // the cards page's graphic
extern const CSetting<int> TrailShown;                // the top bar's two panes
extern const CSetting<int> InformationShown;
// The diagram's layers.
extern const CSetting<bool> ShowComms;
extern const CSetting<bool> ShowSources;
extern const CSetting<bool> ShowVideo;
extern const CSetting<bool> ShowSpeakers;
// The explorer's columns, by field name; the defaults stand beside the names.
extern const CSettingFamily<bool> ExplorerColumns;

// "Placement": the main window.
extern const CSetting<Util::String> WindowRectangle;
extern const CSetting<int> WindowMaximized;

// Elsewhere.
extern const CSetting<bool> ResourceBarDetails;       // "ResourceBar"/"Details"
extern const CSetting<int> AmplifierAutoConnect;      // "Amplifier"/"AutoConnect"
extern const CSetting<int> ConnectionDivider;         // "Connection"/"Divider", percent
extern const CSetting<bool> FetchStoreAdvanced;       // "FetchStore"/"Advanced"
// "Colors": the diagram's colour table by entry name (defaults in ColourTable),
// and the entry each colour list showed last.
extern const CSettingFamily<int> Colours;
extern const CSetting<int> LastMakerColour;
extern const CSetting<int> LastGenericColour;
extern const CSetting<int> LastConnectorColour;
// "Recent File List": "File1" to "File<n>".
extern const CSettingFamily<Util::String> RecentFiles;

// "Room Correction".
extern const CSetting<int> HovanMicSensitivity;       // -1: not set
extern const CSetting<int> TavinMicSensitivity;
extern const CSetting<int> MicConnection;
extern const CSetting<int> MeasurementRetries;
// "Room correction" (lower case, as older versions wrote it).
extern const CSetting<int> TargetDecay;               // "TRT60", the target decay dialog's value

}  // namespace ProgramSettings
