/*
 * Expands macros in texts, finds a registered installation, reads component manifests into the
 * local or the downloadable tree and judges whether a folder may be installed into.
 * FindInstallation fills the install folder, user and company from the registry, and ReplaceMacros
 * takes its values from those same fields at the moment of each call, so the fields must be
 * settled before a text is expanded. LoadManifest works on the trees that the two counting methods
 * walk, and it also sets the engine's web-check choice and licence text. The small functions ahead
 * of the class give the other programs' starter and the wording of download failures.
 */
#include "setup/engine/SetupEngine.h"

#include "foundation/Exception.h"
#include "foundation/HtmlResources.h"
#include "foundation/Progress.h"
#include "foundation/Stream.h"
#include "foundation/Timing.h"
#include "foundation/XHTML.h"
#include "platform/InstallFolders.h"
#include "platform/Process.h"
#include "setup/engine/DownloadHold.h"
#include "setup/engine/InstallInfo.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <ctime>
#include <string_view>

#include <unistd.h>

extern const char* const setupUninstallEntryTemplate;

namespace Setup {

// One starter serves the whole program. It is built at the first call and lives until the program
// ends, so its address may be kept in programStarter.
IProgramStarter& GetProcessStarter()
{
    class ProcessStarter : public IProgramStarter {
    public:
        bool Start(const std::vector<std::string>& arguments, const std::string& workingFolder) override
        {
            return Platform::StartDetachedProcess(arguments, workingFolder);
        }
    };
    static ProcessStarter starter;
    return starter;
}

// The most specific reason wins: a security failure, then a refused file, then the general advice,
// which a null client gets too.
Util::String DownloadFailureAdvice(const IDownloadClient* client)
{
    if (const Util::String security = client ? client->GetSecurityFailure() : Util::String(); !security.empty())
        return security;
    if (const Util::String refused = client ? client->GetRefusedFile() : Util::String(); !refused.empty())
        return refused;
    return "Please check your Internet connection.";
}

// Only a refused file counts here. A security failure alone answers false, and so does a null
// client.
bool RetryCannotMendDownload(const IDownloadClient* client)
{
    return client && !client->GetRefusedFile().empty();
}

}  // namespace Setup

namespace {

Util::String ResolvedPath(const Util::FileName& folder)
{
    Util::FileName full = folder.GetFullPath();
    char resolved[PATH_MAX];
    // realpath fails for a folder that does not exist yet; such a folder keeps its absolute path
    // as it stands.
    if (realpath(full.c_str(), resolved))
        return Util::String(resolved);
    return full;
}

int CountComponents(CInstallInfo& root)
{
    int count = 0;
    // Records that only group others are visited too but add 0.
    Setup::ForEachRecord(root, [&count](CInstallInfo& record) { count += record.isComponent ? 1 : 0; });
    return count;
}

}  // namespace

CSetupEngine::CSetupEngine()
{
    // A template already held under this number is kept; the built-in one only fills the gap.
    if (WinUtil::LoadHtmlResource(Setup::uninstallTemplateResource).empty())
        WinUtil::RegisterHtmlResource(Setup::uninstallTemplateResource, setupUninstallEntryTemplate);
}

CSetupEngine::~CSetupEngine() = default;

void CSetupEngine::ExpandMacros(Util::String& text) const { ReplaceMacros(text, false); }

void CSetupEngine::ExpandMacrosForXml(Util::String& text, const std::vector<Macro>& more) const
{
    ReplaceMacros(text, true, more);
}

void CSetupEngine::ReplaceMacros(Util::String& text, bool escape, const std::vector<Macro>& more) const
{
    // Parsed as XML, a value reads back byte for byte: its blanks at either
    // end are no layout, its line breaks none of the file's.
    auto value = [escape](const Util::String& plain) {
        if (!escape)
            return plain;
        Util::String escaped;
        Util::XHTML::AppendExactXmlText(escaped, plain, '"');
        return escaped;
    };
    std::time_t now = std::time(nullptr);
    std::tm utc{};
    // The date is that of UTC, so near midnight it can differ from the local one. tm_mon counts
    // from 0, hence the + 1: January is written as 01.
    gmtime_r(&now, &utc);
    std::vector<Macro> macros = {
        {"%INSTALLDIR%", value(installFolder)},
        {"%SHORTINSTALLDIR%", value(installFolder.GetShortPath())},
        {"%USER%", value(user)},
        {"%COMPANY%", value(company)},
        {"%INSTALLDATE%", Util::String::Format("%4d%02d%02d", utc.tm_year + 1900, utc.tm_mon + 1, utc.tm_mday)},
    };
    // These values go in as the caller wrote them, without the escaping above. The search takes
    // the first match, so a built-in macro wins over one of the same name here.
    macros.insert(macros.end(), more.begin(), more.end());
    // One pass over the text: a value put in is never read again, so a folder
    // or a name the user typed holding a macro's name stays as typed.
    Util::String expanded;
    expanded.reserve(text.size());
    for (std::size_t at = 0; at < text.size();) {
        // A "%" that begins no known name is ordinary text. In "5% %USER%" the first "%" is copied
        // alone and the scan goes on at the next character; the second matches, and all six
        // characters of the name are skipped.
        const auto macro = text[at] != '%' ? macros.end()
                                           : std::find_if(macros.begin(), macros.end(), [&](const Macro& candidate) {
                                                 return std::string_view(text).substr(at).starts_with(candidate.name);
                                             });
        if (macro == macros.end()) {
            expanded += text[at++];
            continue;
        }
        expanded += macro->value;
        at += std::char_traits<char>::length(macro->name);
    }
    text = expanded;
}

void CSetupEngine::ConnectInternet()
{
    // There is no dial-up here: the machine is online or the download reports it.
    Util::GetCurrentStream().PrintLine("Connecting to the Orvane web site...");
    Util::ReportProgress(20, 100);
    WinUtil::Delay(1000 * 1000);
}

void CSetupEngine::FindInstallation()
{
    // Cleared first, so that nothing of an earlier search survives when no entry is found. The
    // mode and allUsers are changed only by a match.
    installFolder.clear();
    company.clear();
    user.clear();
    const auto entries = WinUtil::CRegistryKey::OpenExisting(HKEY_LOCAL_MACHINE, Setup::uninstallKey);
    if (!entries.IsOpen())
        return;
    for (WinUtil::CRegistryKey::SubKeyIterator entry(entries); !entry.AtEnd(); entry.Next()) {
        const Util::String name = entry.CurrentName();
        // The 6 is the length of makerWord and must change with it. "Orvane Software" matches in
        // any letter case; the first matching entry ends the search.
        if (Util::String(name.substr(0, 6)).CompareNoCase(Setup::makerWord) != 0)
            continue;
        allUsers = 1;
        mode = MODE_MAINTENANCE;
        installFolder = RegisteredFolder(entry.Current());
        const Util::FileName container = installFolder.GetDirectory();
        // An entry may name a program's own folder inside the maker's folder. With
        // "Orvane/Sysloom" below the program files folder, the parent "Orvane" becomes the install
        // folder; a folder elsewhere stays as registered.
        for (bool common : {false, true}) {
            const Util::FileName makerFolder(GetProgramFilesFolder(common), Setup::makerWord);
            if (!installFolder.empty() && container.CompareNoCase(makerFolder.c_str()) == 0) {
                installFolder = container;
                break;
            }
        }
        company = entry.Current().ReadString("RegCompany");
        user = entry.Current().ReadString("RegOwner");
        return;
    }
}

// The location is the answer unless the command names the same folder with blanks at its ends.
// Location "/opt/Audio" and command "/opt/Audio /setup -u" give "/opt/Audio " with its blank; a
// command that names quite another folder is ignored.
Util::String CSetupEngine::RegisteredFolder(const WinUtil::CRegistryKey& entry)
{
    const Util::String location = entry.ReadString("InstallLocation");
    // The folder of the setup the entry's command starts ("<folder>/setup -u").
    constexpr std::string_view removeArgument = " -u";
    const Util::String command = entry.ReadString("UninstallString");
    if (!command.ends_with(removeArgument))
        return location;
    const std::string_view program = std::string_view(command).substr(0, command.size() - removeArgument.size());
    const std::size_t slash = program.rfind('/');
    if (slash == std::string_view::npos)
        return location;
    const Util::String setupFolder(program.substr(0, slash));
    // Earlier versions wrote the location without the blanks at its ends;
    // their command kept them, and names the folder they installed into.
    Util::String trimmed = setupFolder;
    trimmed.Trim();
    return setupFolder != location && trimmed == location ? setupFolder : location;
}

int CSetupEngine::CountLocalComponents() const { return CountComponents(Setup::GetLocalRoot()); }

int CSetupEngine::CountDownloadableComponents() const { return CountComponents(Setup::GetDownloadableRoot()); }

void CSetupEngine::RemoveEmptyFolders(const Util::FileName& folder)
{
    if (folder.empty() || !IsRealDirectory(folder))
        return;
    // Subfolders go first, since a folder that holds only empty folders becomes empty itself only
    // after them.
    for (Util::FileName::FindIterator entry(folder); !entry.AtEnd(); entry.Next()) {
        if (IsRealDirectory(entry.name))
            RemoveEmptyFolders(entry.name);
    }
    // rmdir refuses a folder that still holds something, and that refusal is what keeps files
    // here; its result is therefore not looked at.
    rmdir(folder.c_str());
}

void CSetupEngine::LoadManifest(const Util::FileName& manifestFile, bool local)
{
    Util::XMLDoc document;
    document.Load(manifestFile, kManifestFile);
    CInstallInfo& root = local ? Setup::GetLocalRoot() : Setup::GetDownloadableRoot();
    const Util::XMLElement top = document.GetRoot();
    // The root may have any name; another kind of XML file (a document, a
    // page) has neither the list's root nor anything a list holds.
    if (top.GetName() != "components") {
        // One known element directly below the root is enough to accept a root of another name. A
        // root named "components" skips this test, so an empty list is accepted.
        bool anyListElement = false;
        for (auto child = top.Begin(); child != top.End() && !anyListElement; ++child) {
            const Util::String name = child.GetName();
            anyListElement = name == "node" || name == "component" || name == "update-check" || name == "licence";
        }
        if (!anyListElement)
            throw Util::Exception(Util::String::Format("%s is not a component list: it holds no \"component\" "
                                                       "element, and its root element is \"%s\", not "
                                                       "\"components\".",
                                                       manifestFile.c_str(), top.GetName().c_str())
                                      .c_str());
    }
    // What the list holds that cannot be read as written (a character beyond
    // ISO-8859-1, a bare "&", a reference to NUL) is told with its place.
    if (const Util::Vector<Util::String>& unread = document.GetUnreadTexts(); !unread.empty()) {
        // A list fetched from the update server lies in a temporary file.
        const Util::String list = local || !localFolder.empty() ? Util::String(manifestFile)
                                                                : Util::String("of the update server");
        Util::String text = Util::String::Format(
            "These texts of the component list %s could not be read as it holds them:", list.c_str());
        for (const Util::String& line : unread)
            text += "\n" + line;
        // Only a warning: the rest of the list is still read below.
        Util::ReportWarning(text.c_str());
    }
    Setup::ListReading reading(*this, manifestFile, local);
    for (auto child = top.Begin(); child != top.End(); ++child) {
        const Util::String name = child.GetName();
        if (name == "node" || name == "component") {
            // Each top-level element starts from a new record, so nothing read for one carries
            // over to the next. The record ends with this block; what is to last has to be placed
            // under root by ReadElement.
            CInstallInfo fresh("", false);
            fresh.ReadElement(reading, &root, child);
        } else if (name == "update-check") {
            const Util::String answer = child.GetText();
            // Only these two spellings, in lower case, switch the check on; any other text, or
            // none, switches it off. Without the element the setting stays as it was.
            checkWeb = answer == "yes" || answer == "true";
        } else if (name == "licence") {
            licenceText = child.GetSourceInnerXml();
        }
    }
}

bool CSetupEngine::IsUsableInstallFolder(const Util::FileName& folder)
{
    if (folder.empty())
        return false;
    // Both sides are compared with their links resolved, so a link to the home folder is refused
    // like the home folder itself.
    const Util::String resolved = ResolvedPath(folder);
    if (resolved == "/")
        return false;
    std::vector<Util::String> refused;
    // An unset or empty HOME adds nothing to the list.
    if (const char* home = std::getenv("HOME"); home && *home)
        refused.push_back(ResolvedPath(Util::FileName(home)));
    // Both sets of folders are refused, whichever kind of installation is chosen.
    for (const Platform::InstallFolders& folders :
         {Platform::InstallFolders::AllUsers(), Platform::InstallFolders::CurrentUser()}) {
        for (const auto& root : {folders.programFiles, folders.commonFiles, folders.applications, folders.setupState})
            refused.push_back(ResolvedPath(Util::FileName(root.string())));
    }
    refused.push_back(ResolvedPath(Util::FileName::GetTempDirectory()));
    for (const Util::String& root : refused) {
        // Only the roots themselves are refused, not what lies below them. With HOME "/home/ann",
        // that folder is refused, while "/home/ann/Orvane" passes unless it is a listed root
        // itself.
        if (resolved == root)
            return false;
    }
    return true;
}
