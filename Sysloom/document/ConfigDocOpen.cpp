// Opening a document file: the system, the settings, the pages reached and
// the derived settings, then the command-line actions.

#include "document/ConfigDoc.h"

#include "document/DocumentParts.h"
#include "document/WriterVersion.h"

#include "foundation/Exception.h"
#include "foundation/FileName.h"
#include "foundation/Progress.h"
#include "foundation/Push.h"
#include "foundation/Stream.h"
#include "foundation/Version.h"
#include "foundation/XML.h"
#include "model/items/Item.h"
#include "model/items/ItemType.h"
#include "model/products/ModelPrompt.h"
#include "model/products/CommandLineRun.h"
#include "model/products/DynamicTypes.h"
#include "model/products/MainWindow.h"
#include "model/products/MainWindowPages.h"
#include "model/products/DocumentNumbers.h"
#include "model/products/ModelApplication.h"
#include "model/products/Product.h"
#include "model/system/BassConfig.h"
#include "model/system/FalvoSpeakerKinds.h"
#include "model/system/Speaker.h"
#include "model/system/SpeakerPositions.h"
#include "model/products/ModelRoomCorrection.h"

#include <algorithm>
#include <array>
#include <limits>
#include <optional>
#include <vector>

namespace {

bool KeepsBassConfigurations(const CProduct* controller)
{
    return controller && (controller->IsTavin() || controller->IsHovanFamily());
}

// The loudspeakers of the system, a line each: where it stands and its type.
std::vector<Util::String> LoudspeakersHeld()
{
    std::vector<Util::String> held;
    ForEachSpeaker([&held](CSpeaker& speaker) {
        held.push_back(Util::String::Format("The %s %s%s", SpeakerPositionNames[speaker.GetPosition()],
                                            speaker.IsSubwoofer() ? "subwoofer " : "",
                                            speaker.GetDisplayName().c_str()));
    });
    return held;
}

// The loudspeakers the document held that the system holds no longer, a
// line each; empty when none went.
Util::String LoudspeakersGone(const std::vector<Util::String>& held)
{
    const std::vector<Util::String> now = LoudspeakersHeld();
    Util::String text;
    for (const Util::String& line : held)
        if (std::find(now.begin(), now.end(), line) == now.end())
            text += line + " of the document was taken away when it was opened.\n";
    return text;
}

}  // namespace

Util::String CConfigDoc::NewerWriterOf(const Util::XMLElement& root)
{
    const std::optional<std::string_view> written = root.GetWholeAttribute("configversion");
    if (!written)
        return {};
    const std::optional<std::array<int, 4>> version = ReadWriterVersion(*written);
    if (!version) {
        ReportUnread(Util::String::Format("The attribute \"configversion\" of <%s> at line %d: \"%s\" is not a "
                                          "version this program understands (four numbers, as \"%s\")",
                                          root.GetName().c_str(), root.GetLine(), TextAttribute(root, "configversion").c_str(),
                                          WriterVersionText().c_str()));
        return {};
    }
    const Util::Version own;
    return *version > std::array<int, 4>{own.major, own.minor, own.revision, own.build} ? Util::String(*written)
                                                                                         : Util::String();
}

Util::String CConfigDoc::UnknownTypesText() const
{
    Util::String text = "These products are of types this program does not know and were read as \"Other...\":";
    for (const Util::String& product : unknownTypes)
        text += "\n" + product;
    return text;
}

void CConfigDoc::NoteLeftOut(const Util::String& text)
{
    if (unreadSeen.IsNew(text.c_str(), Util::Stream::LEVEL_ERROR))
        unreadParts.push_back(text);
}

void CConfigDoc::ReportUnread(const Util::String& text)
{
    Util::ReportError(text.c_str());
    NoteLeftOut(text);
}

void CConfigDoc::TellSettingsNotTaken()
{
    const std::vector<Util::String> lines = settingsNotTaken.Lines();
    settingsNotTaken.Clear();
    if (lines.empty())
        return;
    // One message for them all: a file of another program's version may
    // miss many, so past the first few they are counted.
    constexpr std::size_t kMostNamed = 40;
    Util::String text = "These settings of the document could not be read as it holds them:";
    for (std::size_t at = 0; at < lines.size() && at < kMostNamed; ++at) {
        text += "\n" + lines[at];
        NoteLeftOut(lines[at]);
    }
    if (lines.size() > kMostNamed) {
        const Util::String more = Util::String::Format("%d more settings", static_cast<int>(lines.size() - kMostNamed));
        text += "\n" + more;
        NoteLeftOut(more);
    }
    Util::ReportError(text.c_str());
}

void CConfigDoc::TellUnreadTexts(const Util::XMLDoc& document)
{
    const Util::Vector<Util::String>& unread = document.GetUnreadTexts();
    if (unread.empty())
        return;
    Util::String text = "These texts of the document could not be read as the file holds them:";
    for (const Util::String& line : unread) {
        text += "\n" + line;
        NoteLeftOut(line);
    }
    Util::ReportError(text.c_str());
}

Util::String CConfigDoc::NotReadWholeText() const
{
    Util::String text = unknownTypes.empty() ? Util::String() : UnknownTypesText();
    const auto addList = [&text](const char* heading, const std::vector<Util::String>& lines) {
        if (lines.empty())
            return;
        if (!text.empty())
            text += "\n";
        text += heading;
        for (const Util::String& line : lines)
            text += "\n" + line;
    };
    addList("These parts of the document could not be read and were left out:", unreadParts);
    addList("These links were refused by the connection rules and left out:", refusedLinks);
    return text;
}

std::optional<int> CConfigDoc::ReadLastPage(const Util::XMLElement& root)
{
    const Util::XMLElement lastPage = root.FindChild("State").FindChild("LastPage");
    int page = 0;
    if (!lastPage.IsNull() && Util::TryParseWholeInt(lastPage.GetText(), page))
        return page;
    return std::nullopt;
}

void CConfigDoc::ReadRoomCorrection(const Util::XMLElement& root, const Util::String& path,
                                    const ProductIdMap& products)
{
    // The measurements' sample files are named relative to the document.
    Util::PushDir documentFolder(Util::FileName(path).GetFullPath().GetDirectory());
    IModelRoomCorrection& roomCorrection = GetModelRoomCorrection();
    {
        CItem::CPushForceValid forceValidOff;
        ResetRoomCorrection();
        roomCorrection.BuildLayouts();
        CheckRoomCorrectionCards(false);
    }
    roomCorrectionReset = true;
    for (auto tulme = root.Children("tulme"); tulme != root.End(); ++tulme)
        roomCorrection.ReadXml(tulme);
    roomCorrection.BuildDirectory();
    if (roomCorrection.GetProfileCount() > 0)
        ApplySettings(root, products, [](const CItem& item) {
            const CItemType* type = item.GetType();
            return type && type->GetName().compare(0, 12, "Room profile") == 0;
        });
}

void CConfigDoc::ReadFileContents(const Util::String& path, Util::XMLDoc& document, ProductIdMap& products)
{
    ReadSystem(products, document, path);
    ApplySettings(document.GetRoot(), products);
    // The soft-keys pages came with their products, before the file's keys:
    // they show the keys now, or would write their empty grids over them.
    GetMainWindowPages().ReloadSoftKeyPages();
    // The last page reached is written as the index of a page the system
    // shows, or -1 for none; a program without pages keeps any to write back.
    const Util::XMLElement lastPage = document.GetRoot().FindChild("State").FindChild("LastPage");
    const int pageCount = GetMainWindowPages().GetPageCount();
    lastPageRead = ReadIntText(lastPage, {-1, pageCount > 0 ? pageCount - 1 : std::numeric_limits<int>::max()});
    if (lastPageRead)
        GetMainWindowPages().SetPagesDone(*lastPageRead);
    else if (int number = 0; !lastPage.GetText().empty() && !Util::TryParseWholeInt(lastPage.GetText(), number))
        ReportUnread(Util::String::Format("The last page reached \"%s\" is not a number", lastPage.GetText().c_str()));
    if (KeepsBassConfigurations(GetFirstProduct()))
        for (int layout = 0; layout < CBassConfig::kLayoutCount; ++layout)
            CBassConfig::Get(layout).ReadFromProduct();
}

void CConfigDoc::FailCommandLineAction(DocumentAction action, const Util::String& path, const Util::String& reason)
{
    const char* const undone = action == DocumentAction::SaveAndExit         ? "was not saved again"
                               : action == DocumentAction::StoreToController ? "was not stored into the controller"
                                                                             : "was not converted";
    // Without a reason, the document lacks what the action needs.
    const char* const lacking = action == DocumentAction::WriteParameters
                                    ? "it holds no controller whose parameters can be written"
                                    : "it holds no controller";
    GetModelPrompt().Ask(reason.empty() ? Util::String::Format("\"%s\" %s: %s.", path.c_str(), undone, lacking)
                                        : Util::String::Format("\"%s\" %s.\n%s", path.c_str(), undone, reason.c_str()),
                         "", WinUtil::MB_OK | WinUtil::MB_ICONERROR);
    GetCommandLineRun().PostExit(1);
}

void CConfigDoc::RefuseOpen(const Util::String& message)
{
    // Whatever the file had added goes: a refused open leaves a new document.
    OnNewDocument();
    Util::String shown = message;
    if (!openRefusalNote.empty())
        shown += "\n" + openRefusalNote;
    GetModelPrompt().Ask(shown, "", WinUtil::MB_OK | WinUtil::MB_ICONERROR);
}

std::unique_ptr<Util::ProgressReporter> CConfigDoc::MakeOpenProgress(const Util::String& /*path*/)
{
    return nullptr;
}

bool CConfigDoc::OnOpenDocument(const Util::String& path)
{
    IMainWindowPages& pages = GetMainWindowPages();
    ICommandLineRun& run = GetCommandLineRun();
    CWaitCursor wait;
    // The open's window goes with the main window's shell: a document opened
    // without it (the conversion run) shows none.
    std::unique_ptr<Util::ProgressReporter> progress = GetMainWindow().HasMainWindow() ? MakeOpenProgress(path) : nullptr;
    std::optional<Util::PushProgressReporter> reporting;
    if (progress)
        reporting.emplace(*progress);
    // The progress goes before a refusal is shown.
    const auto refuse = [&](const Util::String& message) {
        reporting.reset();
        progress.reset();
        RefuseOpen(message);
    };
    earlierVersionWarningShown = false;
    Util::String newerWriter;
    if (!OnNewDocument())
        return false;
    try {
        if (!autoWiringRunning)
            ClearAutoWiring();
        {
            // Every loss of the file is told in one message once it is read.
            OneMessageReports oneMessage;
            CItem::CForceValidOn forceValid;
            Util::XMLDoc document;
            ProductIdMap products;
            ReadFileContents(path, document, products);
            newerWriter = NewerWriterOf(document.GetRoot());
            if (!unknownTypes.empty())
                Util::Warning("%s", UnknownTypesText().c_str());
            CProduct* controller = GetFirstProduct();
            pages.SetDisplayMode(0);
            pages.ShowProductsPage();
            FollowDocument(path);
            SetModifiedFlag(false);
            if (controller && controller->HasTypeFlag(TypeFlags::RoomCorrection)) {
                // The layout check resets room correction before the file's
                // own measurements and profiles are read, so they survive.
                CheckSpeakerLayoutChange(false);
                SaveSpeakerLayout();
                ReadRoomCorrection(document.GetRoot(), path, products);
            } else {
                const Util::XMLElement root = document.GetRoot();
                for (auto tulme = root.Children("tulme"); tulme != root.End(); ++tulme)
                    if (tulme.Begin() != tulme.End())
                        ReportUnread(Util::String::Format(
                            "The room correction <tulme> at line %d: the %s has no room correction; left out",
                            tulme.GetLine(), controller ? controller->GetDisplayName().c_str() : "system"));
            }
            if (controller)
                UpdateSystemFlags();
            TellSettingsNotTaken();
            // Loudspeakers the controller cannot keep as they are stay, for
            // the user to mend.
            if (const Util::String notKept = controller ? FalvoKinds::NotKeptText(*controller) : Util::String();
                !notKept.empty())
                Util::ReportWarning(notKept.c_str());
        }
        // What the document holds of its loudspeakers, which nothing of the
        // open takes away without a word.
        const std::vector<Util::String> loudspeakersHeld = LoudspeakersHeld();

        DocumentAction action = run.TakeDocumentAction();
        // No link of the comms bus is in the file. A command-line action
        // runs before any idle pass: it wires the system as that pass would,
        // so that the values that follow the links are the session's.
        if (action == DocumentAction::SaveAndExit || action == DocumentAction::StoreToController) {
            AutoWire();
            SetPathName(path, true);
        }
        // A command-line action does nothing with a document not read whole:
        // it would write the replacements and the gaps over the file, over
        // the product's settings or into the parameter files.
        if (const Util::String notReadWhole = NotReadWholeText(); action != DocumentAction::None && !notReadWhole.empty()) {
            FailCommandLineAction(action, path, notReadWhole);
            action = DocumentAction::None;
        }
        if (action == DocumentAction::SaveAndExit && !newerWriter.empty()) {
            FailCommandLineAction(action, path,
                                  Util::String::Format("It was written by a newer version of the program (%s); this "
                                                       "version would lose what that one may have added.",
                                                       newerWriter.c_str()));
            action = DocumentAction::None;
        }
        if (action == DocumentAction::SaveAndExit) {
            if (GetSystemController()) {
                // The conversion changes only what it must: the pages the
                // user reached stay as the file has them.
                const Util::Push<std::optional<int>> keepLastPage(lastPageToWrite, lastPageRead);
                // The system as the save would write it, before it is written.
                UpdateProducts(true, true);
                if (const Util::String gone = LoudspeakersGone(loudspeakersHeld); !gone.empty())
                    FailCommandLineAction(action, path, gone);
                else  // A save that failed has said why; the caller sees it in the status.
                    run.PostExit(OnSaveDocument(path) ? 0 : 1);
            } else {
                // Nothing to save again: the run ends, and says so.
                FailCommandLineAction(action, path, {});
            }
        } else if (action == DocumentAction::StoreToController) {
            // Without a controller there is nothing to store: the run says so.
            run.RunAutoStore();
        }

        // The derived settings first, as they settle once the system stops
        // changing (a Jultz takes its own source key again), so that a value
        // whose choices they make is not moved off a choice they bring back.
        SettleProductValues();
        ValidateAllItems();
        for (CItem* item = CItem::GetRoot(); item; item = item->Next())
            item->SaveRevertValue();
        // What the open settled is the document opened, unless it took away
        // a loudspeaker the file holds: that is told, and the document differs
        // from its file.
        const Util::String gone = LoudspeakersGone(loudspeakersHeld);
        if (!gone.empty())
            Util::ReportWarning(gone.c_str());
        SetModifiedFlag(!gone.empty());
        // The idle pass that follows lays the comms bus, which no file
        // holds: the values that follow it settle again then, and those the
        // user has not changed meanwhile take what they settle to as the
        // document's.
        settledChanges.reset();
        settleOpenedValues = true;

        if (pathName.empty())
            SetPathName(path, true);
        if (action == DocumentAction::WriteParameters) {
            // A file that could not be written has said why.
            if (!KeepsBassConfigurations(GetFirstProduct()))
                FailCommandLineAction(action, path, {});
            else
                run.PostExit(CProduct::ExportSpeakerParameters(path) ? 0 : 1);
        }
    } catch (const Util::Exception& exception) {
        refuse(Util::String::Format("Could not load \"%s\".\n%s", path.c_str(), exception.what()));
        return false;
    } catch (...) {
        refuse(Util::String::Format("Could not load \"%s\"", path.c_str()));
        return false;
    }
    return true;
}

void CConfigDoc::RestoreSnapshot(const Util::String& file)
{
    const Util::String keptPath = pathName;
    const Util::String keptTitle = title;
    // What the snapshot holds is the document as it was then, changed or not.
    const auto taken = snapshotsModified.find(file);
    const bool keptModified = taken != snapshotsModified.end() ? taken->second : IsModified();
    if (taken != snapshotsModified.end())
        snapshotsModified.erase(taken);
    // The text last opened or saved stays the one the system put back is
    // compared with.
    const std::optional<Util::Buffer> keptSavedText = savedText;
    CWaitCursor wait;
    OnNewDocument();
    {
        OneMessageReports oneMessage;
        CItem::CForceValidOn forceValid;
        Util::XMLDoc document;
        ProductIdMap products;
        // The pages the file reached are the opened document's own, not this one's.
        const Util::Push<std::optional<int>> keepLastPage(lastPageRead, lastPageRead);
        ReadFileContents(file, document, products);
        CProduct* controller = GetFirstProduct();
        if (controller && controller->HasTypeFlag(TypeFlags::RoomCorrection))
            ReadRoomCorrection(document.GetRoot(), file, products);
        if (controller)
            UpdateSystemFlags();
    }
    pathName = keptPath;
    title = keptTitle;
    // Unchanged then, its values are the document's own again.
    if (!keptModified)
        for (CItem* item = CItem::GetRoot(); item; item = item->Next())
            item->SaveRevertValue();
    savedText = keptSavedText;
    SetModifiedFlag(true);
}
