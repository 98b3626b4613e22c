/*
 * Registers installed components with the system and takes the shared parts of that back on
 * removal. PostInstall expands the macros in a component's stored XML, parses it and hands its
 * registry blocks to WriteRegistry and its start-menu blocks to WriteStartMenu;
 * WriteUninstallEntry sends a template through the same expansion and the same WriteRegistry.
 * Shortcuts of every kind end in CreateStartMenuShortcut, which notes the folders it needs.
 * WriteSystemEntries belongs after the components, and RemoveSystemEntries undoes its work,
 * deleting noted folders last. A value, key or menu entry from the XML that cannot be written
 * gives a warning, and the rest is still tried.
 */
#include "setup/engine/SetupEngine.h"

#include "platform/DesktopEntry.h"

#include "foundation/HtmlResources.h"
#include "foundation/Shortcuts.h"
#include "foundation/Stream.h"
#include "platform/DesktopEntry.h"
#include "platform/PathPlace.h"
#include "setup/engine/CreatedFolders.h"
#include "setup/engine/DesktopIntegration.h"
#include "setup/engine/DocumentTypes.h"
#include "setup/engine/InstallInfo.h"
#include "setup/engine/ThemeIcons.h"

#include <climits>
#include <system_error>
#include <vector>

namespace {

// Letter case is ignored, but only the four full names match: a short form such as "HKLM" gives
// nullptr, which PostInstall reports and skips.
HKEY RootNamed(const Util::String& name)
{
    const std::pair<const char*, HKEY> roots[] = {{"HKEY_CLASSES_ROOT", HKEY_CLASSES_ROOT},
                                                  {"HKEY_CURRENT_USER", HKEY_CURRENT_USER},
                                                  {"HKEY_LOCAL_MACHINE", HKEY_LOCAL_MACHINE},
                                                  {"HKEY_USERS", HKEY_USERS}};
    for (const auto& [rootName, root] : roots) {
        if (name.CompareNoCase(rootName) == 0)
            return root;
    }
    return nullptr;
}

// Decimal digits alone that fit 32 bits are a DWORD, anything else a string;
// digits that would not read back as written ("007", a number that reads
// back negative) stay a string, so that every value reads back byte for byte.
void WriteValue(WinUtil::CRegistryKey& key, const Util::String& name, const Util::String& text)
{
    unsigned long number = 0;
    // The order of the tests matters: the digit test keeps signs and blanks from ToULong, and the
    // range test comes before the cast, so no value is cut to 32 bits. "42" converts to 42, is
    // written back as "42" and becomes a DWORD; "007" would come back as "7", differs from the
    // text and stays a string.
    const bool isNumber = !text.empty() && text.find_first_not_of("0123456789") == Util::String::npos &&
                          text.ToULong(number) && number <= 0xFFFFFFFFul &&
                          WinUtil::CRegistryKey::NumberText(static_cast<std::uint32_t>(number)) == text;
    const bool written = isNumber ? key.WriteInt(name, static_cast<std::uint32_t>(number)) : key.WriteString(name, text);
    if (!written)
        Util::GetCurrentStream().Warning(
            "%s", Util::String::FormatWithLastError("Failed to set registry value \"%s\"", text.c_str()).c_str());
}

// Tells a key from a value in WriteRegistry when the element is named neither KEY nor VALUE.
bool HasChildElements(const Util::XMLElement& element) { return !element.GetChild(0).IsNull(); }

// A missing attribute reads as empty text, so no string is built from a null pointer. For
// WriteRegistry a VALUE without a name is then the key's default value, and a KEY without one adds
// no level.
Util::String AttributeText(const Util::XMLElement& element, const char* name)
{
    const char* text = element.GetAttribute(name);
    return text ? Util::String(text) : Util::String();
}

}  // namespace

// Writes the content of element into key, calling itself for each key below. The element itself
// makes no key; its children do. With key at HKEY_LOCAL_MACHINE and the content
// <SOFTWARE><Sample><Level>3</Level></Sample></SOFTWARE>, it opens SOFTWARE, then Sample, and
// there writes Level as the DWORD 3.
void CSetupEngine::WriteRegistry(const Util::XMLElement& element, WinUtil::CRegistryKey& key)
{
    // Only the outermost call can meet a closed key, as the calls below pass on keys already found
    // open.
    if (!key.IsOpen()) {
        Util::GetCurrentStream().Warning("Cannot update registry. Please check your permissions.");
        return;
    }
    // An element's own text is its key's default value. Without text the default value is left as
    // it was, not emptied.
    if (const Util::String text = element.GetText(); !text.empty())
        WriteValue(key, "", text);
    for (auto child = element.Begin(); child != element.End(); ++child) {
        const Util::String childName = child.GetName();
        const bool isKeyElement = childName.CompareNoCase("KEY") == 0;
        const bool isValueElement = childName.CompareNoCase("VALUE") == 0;
        // VALUE is a value whatever it holds, and KEY is a key even when empty. An element of
        // another name is a key if it has child elements and a value if it has none.
        if (isValueElement || (!isKeyElement && !HasChildElements(child))) {
            WriteValue(key, isValueElement ? AttributeText(child, "name") : childName, child.GetText());
            continue;
        }
        const Util::String keyName = isKeyElement ? AttributeText(child, "name") : childName;
        // A KEY without a name groups its content: its values and keys go into the current key,
        // and its text becomes that key's default value.
        if (keyName.empty()) {
            WriteRegistry(child, key);
            continue;
        }
        WinUtil::CRegistryKey subKey(key, keyName);
        // A key that cannot be opened costs only its own branch; the loop goes on with the next
        // sibling.
        if (subKey.IsOpen())
            WriteRegistry(child, subKey);
        else
            Util::GetCurrentStream().Warning(
                "%s", Util::String::FormatWithLastError("Failed to set registry value \"%s\"", keyName.c_str()).c_str());
    }
}

void CSetupEngine::PostInstall(CInstallInfo& record)
{
    // The stored XML is the reader's Latin-1 text, and the folder and names
    // put into it are bytes as the system holds them: declared so, the parse
    // takes every byte as it stands (undeclared, a text that reads as UTF-8
    // would be narrowed to Latin-1 and a folder in another script lost).
    Util::String xml = "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>" + record.componentXml;
    // Expanded before the parse, so a macro may stand in attributes as well as in element text.
    ExpandMacrosForXml(xml);
    Util::XMLDoc document;
    document.Parse(xml);
    const Util::XMLElement component = document.GetRoot();

    if (registerPrograms && !record.program.empty()) {
        // The key bears the program's bare file name, and its default value is the full path.
        // RemoveRegistryEntries later finds the key by that path lying in the install folder, not
        // by its name, so the value must stay a path there.
        WinUtil::CRegistryKey appPath(HKEY_LOCAL_MACHINE,
                                      Util::String(Setup::appPathsKey) + "\\" + record.program.GetFileName());
        if (appPath.IsOpen())
            appPath.WriteString("", Util::FileName(installFolder, record.program).GetFullPath());
    }
    for (auto child = component.Begin(); child != component.End(); ++child) {
        const Util::String childName = child.GetName();
        // These element names must match in letter case, unlike KEY and VALUE inside a registry
        // block.
        if (childName == "registry" && writeRegistryBlocks) {
            for (auto block = child.Begin(); block != child.End(); ++block) {
                // A block is named after the root it writes to, so its children are the first
                // level of keys below that root.
                if (HKEY root = RootNamed(block.GetName())) {
                    WinUtil::CRegistryKey key(root);
                    WriteRegistry(block, key);
                } else {
                    Util::Warning("Failed to open registry key \"%s\". Please check your permissions.",
                                  block.GetName().c_str());
                }
            }
        } else if (childName == "startmenu" && createStartMenuEntries) {
            WriteStartMenu(record, child);
        }
    }
    // Done for every component under the same name and target, apart from any startmenu element in
    // its XML.
    if (createStartMenuEntries)
        CreateStartMenuShortcut("Browse Installation", installFolder, installFolder, "Browse Installed Components", {});
    if (!record.program.empty() && !Setup::DocumentTypesOf(record.program.GetFileName()).empty())
        Setup::RegisterDocumentTypes(InstallFoldersFor(allUsers));
    // The two parts are joined with no separator, unlike the App Paths key above, so one that is
    // needed must already be in componentsKey or in the record's key.
    WinUtil::CRegistryKey components(HKEY_LOCAL_MACHINE, Util::String(Setup::componentsKey) + record.GetKey());
    if (components.IsOpen()) {
        components.WriteString("name", record.name);
        components.WriteInt("v1", static_cast<std::uint32_t>(record.version.major));
        components.WriteInt("v2", static_cast<std::uint32_t>(record.version.minor));
        components.WriteInt("v3", static_cast<std::uint32_t>(record.version.revision));
        components.WriteInt("v4", static_cast<std::uint32_t>(record.version.build));
    }
}

void CSetupEngine::WriteStartMenu(const CInstallInfo& record, const Util::XMLElement& block)
{
    // RemoveInstallation makes the same test before it deletes the menu folders, so entries
    // written here are in a folder that removal will take. Keep the two tests alike.
    if (!WinUtil::CFileName(startMenuName).IsValidName()) {
        Util::Warning("\"%s\" cannot be used as a start-menu name.", startMenuName.c_str());
        return;
    }
    const WinUtil::CFileName folder = GetStartMenuFolder(allUsers);
    auto validName = [](const Util::String& name) {
        if (WinUtil::CFileName(name).IsValidName())
            return true;
        Util::Warning("\"%s\" cannot be used as a shortcut name.", name.c_str());
        return false;
    };
    // Deletions come before the new entries: a block may delete a name and create it anew, and the
    // reverse order would remove the fresh entry.
    for (auto remove = block.Children("delete"); remove != block.End(); ++remove) {
        for (auto name = remove.Children("name"); name != remove.End(); ++name) {
            if (validName(name.GetText()))
                Util::FileName(folder, Platform::DesktopEntryFileName(name.GetText())).Delete();
        }
    }
    for (auto entry = block.Children("entry"); entry != block.End(); ++entry) {
        // An entry starts from the component's own name, program, folder and description, and each
        // child replaces one of them. An entry without children therefore starts the component's
        // program; if a child is repeated, the last one counts, and an empty child replaces the
        // default with empty text.
        Util::String name = record.name;
        Util::String target = Util::FileName(installFolder, record.program);
        Util::String workingFolder = TargetFolder(record);
        Util::String description = record.description;
        for (auto child = entry.Begin(); child != entry.End(); ++child) {
            const Util::String childName = child.GetName();
            if (childName == "name")
                name = child.GetText();
            else if (childName == "target")
                target = child.GetText();
            else if (childName == "cwd")
                workingFolder = child.GetText();
            else if (childName == "description")
                description = child.GetText();
        }
        // A program that opens documents is registered for their types.
        const std::vector<std::string> mimeTypes = Setup::MimeTypesOf(Util::FileName(target).GetFileName());
        // Taken from the final target, like the document types, so an entry that names another
        // program gets that program's icon.
        const std::string icon = Setup::ProgramIconName(Util::FileName(target).GetFileName());
        // A bad name stops the test here: validName has given its warning, and no shortcut is
        // tried.
        if (validName(name) &&
            !CreateStartMenuShortcut(name, target, workingFolder, description, icon, nullptr, mimeTypes))
            Util::GetCurrentStream().Warning(
                "%s", Util::String::FormatWithLastError("Failed to create shortcut to \"%s\"", target.c_str()).c_str());
    }
}

void CSetupEngine::WriteUninstallEntry()
{
    Util::String text = WinUtil::LoadHtmlResource(Setup::uninstallTemplateResource);
    // The template's own macros, expanded in the same pass as the others.
    std::vector<Macro> entryMacros = {{"%WEBSITE%", Setup::makerWebSite}};
    const char* const versionMacros[] = {"%V0%", "%V1%", "%V2%", "%V3%"};
    const int numbers[] = {ownVersion.major, ownVersion.minor, ownVersion.revision, ownVersion.build};
    for (int i = 0; i < 4; ++i)
        entryMacros.push_back({versionMacros[i], Util::String::Format("%d", numbers[i])});
    ExpandMacrosForXml(text, entryMacros);
    Util::XMLDoc document;
    document.Parse(text);
    WinUtil::CRegistryKey machine(HKEY_LOCAL_MACHINE);
    // The template's root element makes no key itself; its children name the path below
    // HKEY_LOCAL_MACHINE.
    WriteRegistry(document.GetRoot(), machine);
}

void CSetupEngine::PurgeUninstallEntries()
{
    const auto entries = WinUtil::CRegistryKey::OpenExisting(HKEY_LOCAL_MACHINE, Setup::uninstallKey);
    if (!entries.IsOpen())
        return;
    // Names are gathered first and deleted afterwards, so the iterator never walks a key whose
    // subkeys are being removed.
    std::vector<Util::String> names;
    for (WinUtil::CRegistryKey::SubKeyIterator entry(entries); !entry.AtEnd(); entry.Next()) {
        // Compares the first six characters of the name with the whole of makerWord, so the 6 must
        // equal that word's length; a longer word would match nothing. Letter case counts.
        if (entry.CurrentName().compare(0, 6, Setup::makerWord) == 0)
            names.push_back(entry.CurrentName());
    }
    for (const Util::String& name : names) {
        auto entry = WinUtil::CRegistryKey::OpenExisting(
            HKEY_LOCAL_MACHINE, Util::String::Format("%s\\%s", Setup::uninstallKey, name.c_str()));
        entry.DeleteTree();
    }
}

// Goes from the extension to its class, and from the class to its open command, and returns the
// program's file name without its folder, or an empty name. For "txt", the key
// "SOFTWARE\Classes\.txt" may name the class "textfile", whose command "/opt/x/view" "%1" gives
// view.
WinUtil::CFileName CSetupEngine::GetAssociatedProgram(const Util::String& extension)
{
    Util::String bare = extension;
    while (!bare.empty() && bare.front() == '.')
        bare.erase(0, 1);
    // The user's choice comes before the machine's. Class and command are read under the same
    // root, so a user's class that has no command there falls through to the machine's own pair.
    for (HKEY root : {HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE}) {
        const Util::String className =
            WinUtil::CRegistryKey::OpenExisting(root, "SOFTWARE\\Classes\\." + bare).ReadString("");
        if (className.empty())
            continue;
        const Util::String command =
            WinUtil::CRegistryKey::OpenExisting(root, "SOFTWARE\\Classes\\" + className + "\\shell\\open\\command")
                .ReadString("");
        if (command.empty())
            continue;
        Util::String program;
        if (command.front() == '"') {
            // The search starts at 1 to pass the opening quote, and close - 1 is the length
            // between the quotes: with the closing quote at 12, the 11 characters from 1 on are
            // taken. Without a closing quote, the rest of the command is the program.
            const std::size_t close = command.find('"', 1);
            program = command.substr(1, close == Util::String::npos ? Util::String::npos : close - 1);
        } else {
            // Ends at the first blank, or takes the whole command if there is none; a path that
            // holds blanks must therefore be quoted.
            program = command.substr(0, command.find(' '));
        }
        return WinUtil::CFileName(Util::FileName(program).GetFileName());
    }
    return WinUtil::CFileName();
}

// Reports failure by returning false and gives no message itself; a caller that wants one must add
// it, as WriteStartMenu does.
bool CSetupEngine::CreateStartMenuShortcut(const Util::String& name, const Util::String& target,
                                           const Util::String& workingFolder, const Util::String& description,
                                           const std::string& icon, const char* arguments,
                                           const std::vector<std::string>& mimeTypes) const
{
    const WinUtil::CFileName folder = GetStartMenuFolder(allUsers);
    if (folder.empty())
        return false;
    try {
        // Must come before the link is written, which needs the folder. The note it keeps is what
        // RemoveNotedFolders goes by when a removal takes the folders away again.
        Setup::EnsureNotedFolder(InstallFoldersFor(allUsers), folder.c_str());
    } catch (const std::system_error&) {
        return false;
    }
    WinUtil::CFileName link(folder, name);
    return WinUtil::CreateShortcut(link, target.c_str(), workingFolder.c_str(), description.c_str(), arguments,
                                   mimeTypes, {Setup::menuCategory, Setup::menuFolderCategory}, icon);
}

void CSetupEngine::WriteSystemEntries()
{
    // Once the components are in place: the icons of all of them, and the
    // menu's folder for their entries.
    const Platform::InstallFolders installFolders = InstallFoldersFor(allUsers);
    Setup::InstallThemeIcons(installFolder.c_str(), installFolders);
    if (createStartMenuEntries)
        Setup::InstallMenuFolder(installFolders, startMenuName);
    // Setup's copy keeps the name of the running program, or has the standard name if that is not
    // known. Without the copy in the install folder, the removal entry, boot unit and policy would
    // point to nothing, so they are left out.
    const Util::FileName setupCopy(installFolder, ownProgram.empty() ? Util::String(Setup::setupCopyName)
                                                                     : ownProgram.GetFileName());
    if (!setupCopy.IsFile())
        return;
    if (createStartMenuEntries)
        CreateStartMenuShortcut(Setup::removeEntryName, setupCopy, installFolder, "Remove the Orvane software",
                                Setup::setupIconName, "-u");
    if (allUsers) {
        const Platform::InstallFolders folders = Platform::InstallFolders::AllUsers();
        Setup::InstallBootUnit(folders, setupCopy.GetFullPath());
        Setup::InstallPolkitPolicy(folders, setupCopy.GetFullPath());
    }
}

void CSetupEngine::RemoveSystemEntries()
{
    // Clears both the user's and the shared places, whatever allUsers says now.
    for (bool forAllUsers : {false, true}) {
        const Platform::InstallFolders folders = InstallFoldersFor(forAllUsers);
        if (std::filesystem::exists(Setup::MimePackageFile(folders)))
            Setup::UnregisterDocumentTypes(folders);
        Setup::RemoveMenuFolder(folders);
        Setup::RemoveThemeIcons(folders);
    }
    const Platform::InstallFolders folders = Platform::InstallFolders::AllUsers();
    Setup::RemoveBootUnit(folders);
    Setup::RemovePolkitPolicy(folders);
    // Last, once the files in them are gone.
    for (bool forAllUsers : {false, true}) {
        // Adds to both lists for each place, so they must be empty beforehand: Uninstall clears
        // them, and ReportFoldersKeptForOthers reads them after this method returns.
        const Setup::NotedFoldersLeft left = Setup::RemoveNotedFolders(InstallFoldersFor(forAllUsers));
        keptForOthers.insert(keptForOthers.end(), left.keptForOthers.begin(), left.keptForOthers.end());
        setupNoteKept.insert(setupNoteKept.end(), left.note.begin(), left.note.end());
    }
}

// Decides which App Paths keys and class commands RemoveRegistryEntries deletes, so loosening this
// test would make a removal take other programs' entries.
bool CSetupEngine::MatchesInstallFolder(const Util::String& text) const
{
    return Platform::LiesInside(text.c_str(), installFolder.c_str(), Platform::LastLink::keep);
}
