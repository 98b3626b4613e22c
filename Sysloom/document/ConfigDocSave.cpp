// Saving the document: the file written in one piece and put in place only
// when complete, the Save As name, and the question before a store.

#include "document/ConfigDoc.h"
#include "document/DocumentBounds.h"
#include "document/DocumentIds.h"
#include "document/DocumentParts.h"
#include "document/ReportCollector.h"

#include "comms/OrletFile.h"
#include "foundation/BufferStream.h"
#include "foundation/Exception.h"
#include "foundation/Settings.h"
#include "foundation/File.h"
#include "foundation/FileName.h"
#include "document/WriterVersion.h"
#include "foundation/XHTML.h"
#include "model/items/Item.h"
#include "model/products/ModelPrompt.h"
#include "model/products/MainWindow.h"
#include "model/products/MainWindowPages.h"
#include "model/products/ModelApplication.h"
#include "model/products/Product.h"
#include "model/products/ProgramSettings.h"
#include "model/products/ModelRoomCorrection.h"
#include "platform/AtomicFile.h"
#include "platform/Folders.h"

#include <filesystem>
#include <string_view>

namespace {

constexpr unsigned kErrorBox = WinUtil::MB_OK | WinUtil::MB_ICONERROR;

Util::String JoinErrors(const ReportCollector& reports)
{
    Util::String text;
    for (const ReportCollector::Entry& entry : reports.entries)
        if (entry.level == Util::Stream::LEVEL_ERROR) {
            if (!text.empty())
                text += "\n";
            text += entry.text;
        }
    return text;
}

// A missing file counts as read-only: it cannot be saved to as it stands.
bool IsReadOnlyOrMissing(const Util::String& path)
{
    if (path.empty())
        return true;
    std::error_code error;
    const auto status = std::filesystem::status(path.c_str(), error);
    if (error || !std::filesystem::is_regular_file(status))
        return true;
    using std::filesystem::perms;
    return (status.permissions() & (perms::owner_write | perms::group_write | perms::others_write)) == perms::none;
}

// Room for the text of a save: that of the file it replaces and some more,
// so that the text is not moved as it grows.
std::size_t ExpectedTextSize(const Util::String& path)
{
    constexpr std::uintmax_t kNewDocument = 64 * 1024;
    std::error_code error;
    const std::uintmax_t size = std::filesystem::file_size(path.c_str(), error);
    return static_cast<std::size_t>(error ? kNewDocument : size + size / 8);
}

// A text the document's reader would refuse is not written: the file that
// was there stays as it was.
void RefuseUnreadable(Util::Buffer& bytes, bool existed)
{
    const Util::String refusal = DocumentBounds::Current().Refusal(bytes);
    if (refusal.empty())
        return;
    throw Util::Exception(Util::String::Format("The program would not open the document again: %s %s", refusal.c_str(),
                                               existed ? "The file is left as it was." : "No file was written.")
                              .c_str());
}

void SaveRevertValues()
{
    for (CItem* item = CItem::GetRoot(); item; item = item->Next())
        item->SaveRevertValue();
}

}  // namespace

void CConfigDoc::SetPathName(const Util::String& path, bool addToRecent)
{
    if (path.empty()) {
        pathName.clear();
        return;
    }
    pathName = Util::FileName(path).GetFullPath();
    title = Util::FileName(pathName).GetFileName();
    if (addToRecent)
        GetMainWindow().AddToRecentDocuments(pathName);
    if (GetModelApplication().IsDeveloperMode() && MFCUtil::COrletFile::IsSimulated())
        FollowDocument(pathName);
}

void CConfigDoc::FollowDocument(const Util::String& path) const
{
    if (ProgramSettings::FollowDocument())
        MFCUtil::COrletFile::SetFirmwareImage((path + ".ovf").c_str());
}

Util::String CConfigDoc::MakeSaveAsName(const Util::String& title)
{
    Util::String name = title;
    const std::size_t dot = name.rfind('.');
    if (dot == Util::String::npos || Util::String(name.substr(dot + 1)).CompareNoCase("ovl") != 0)
        name += ".ovl";
    for (char& ch : name)
        if (ch == ':' || ch == '/' || ch == '\\')
            ch = '_';
    return name;
}

void CConfigDoc::WriteFile(const Util::String& path)
{
    const bool existed = Util::FileName(path).Exists();
    ReportCollector reports;
    bool failed = true;
    try {
        Util::PushCurrentStream collect(reports);
        // The whole text is made in memory and written to the file in one
        // piece.
        Util::Buffer bytes;
        {
            // The measurements' sample files go beside the document.
            Util::PushDir documentFolder(Util::FileName(path).GetFullPath().GetDirectory());
            bytes = MakeSaveText(lastPageToWrite.value_or(GetMainWindowPages().GetLastDonePage()),
                                 ExpectedTextSize(path));
        }
        // An error met while writing keeps the old file: it is not opened.
        if (reports.HasErrors())
            throw Util::Exception(JoinErrors(reports).c_str());
        RefuseUnreadable(bytes, existed);
        // Making the file beside it first removes the temporary files that
        // killed saves left there, also where the document itself is gone.
        if (existed) {
            // Replaced through a file beside it, or, where its folder takes no
            // new file, rewritten in place with its old content kept safe
            // elsewhere meanwhile (and put back when the write fails).
            Util::File file(path, unsigned{Util::Stream::CREATE} | Util::Stream::FORMAT_TEXT);
            file.WriteBytes(bytes.data(), bytes.size());
            file.Commit();
        } else {
            // A new document appears whole and on the disk, or not at all.
            Platform::WriteFileAtomically(std::filesystem::path(path.c_str()),
                                          std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
        }
        if (reports.HasErrors())
            throw Util::Exception(JoinErrors(reports).c_str());
        failed = false;
    } catch (...) {
        // A file this save began is not left half written; a file that was
        // there before is never touched.
        if (failed && !existed)
            Util::FileName(path).Delete();
        for (const ReportCollector::Entry& entry : reports.entries)
            if (entry.level != Util::Stream::LEVEL_ERROR)
                Util::GetCurrentStream().Report(entry.text.c_str(), entry.level);
        throw;
    }
    reports.Replay(Util::GetCurrentStream());
}

void CConfigDoc::WriteRoomCorrection(Util::XHTML::Writer& writer) const
{
    const CProduct* controller = GetFirstProduct();
    if (controller && controller->HasTypeFlag(TypeFlags::RoomCorrection)) {
        Util::XHTML::Element tulme(writer, "tulme");
        GetModelRoomCorrection().WriteXml(writer);
    }
}

void CConfigDoc::WriteDocument(Util::XHTML::Writer& writer, std::optional<int> lastPage)
{
    Util::XHTML::Attributes attributes;
    attributes["configversion"] = WriterVersionText();
    attributes["schema"] = Util::String::Format("%d", kDocumentSchema);
    DocumentIds ids;
    Util::XHTML::Element root(writer, "document", attributes);
    WriteSystem(writer, ids);
    {
        Util::XHTML::Element state(writer, "State");
        if (lastPage)
            writer.WriteElement("LastPage", Util::String::Format("%d", *lastPage).c_str());
    }
    WriteSettings(writer, ids);
    WriteRoomCorrection(writer);
}

Util::Buffer CConfigDoc::MakeSaveText(std::optional<int> lastPage, std::size_t expectedSize) const
{
    Util::BufferStream text(0, unsigned{Util::Stream::CREATE} | Util::Stream::FORMAT_XML);
    text.reserve(expectedSize);
    // Writing reads the system and changes nothing of it.
    const_cast<CConfigDoc*>(this)->WriteDocument(text.GetWriter(), lastPage);
    text.Close();
    return std::move(static_cast<Util::Buffer&>(text));
}

std::optional<Util::Buffer> CConfigDoc::ComparedText() const
{
    // Written as a save writes it, warnings and all, none of them told; an
    // error a save would stop at leaves no text to compare.
    ReportCollector reports;
    Util::PushCurrentStream collect(reports);
    try {
        Util::Buffer text = MakeSaveText(std::nullopt, savedText ? savedText->size() : 0);
        if (reports.HasErrors())
            return std::nullopt;
        return text;
    } catch (...) {
        return std::nullopt;
    }
}

bool CConfigDoc::OnSaveDocument(const Util::String& path)
{
    if (!OnUpdateFileSave() || !CheckSpeakerLayoutChange(true))
        return false;
    IModelPrompt& prompt = GetModelPrompt();
    try {
        UpdateProducts(true, true);
        WriteFile(path);
        SaveRevertValues();
        SetModifiedFlag(false);
        GetMainWindow().AddToRecentDocuments(Util::FileName(path).GetFullPath());
        return true;
    } catch (const std::exception& exception) {
        prompt.Ask(Util::String("Error saving document: ") + exception.what(), "", kErrorBox);
    } catch (...) {
        prompt.Ask("Error saving document: the cause is not known.", "", kErrorBox);
    }
    return false;
}

bool CConfigDoc::DoSave(const Util::String& path, bool replace)
{
    IModelPrompt& prompt = GetModelPrompt();
    if (!OnUpdateFileSave()) {
        prompt.Ask("Settings cannot be saved until a controller is inserted.", "", WinUtil::MB_OK);
        return false;
    }
    Util::String name = path;
    if (name.empty()) {
        // Proposed in the document's own folder, or for a document never
        // saved in a folder that exists (the documents folder when it does).
        const std::filesystem::path folder = Platform::FolderForNewFile(pathName.c_str());
        name = Util::FileName(folder.c_str(), MakeSaveAsName(title));
        if (!prompt.AskSaveAsName(name, replace) || name.empty())
            return false;
    }
    CWaitCursor wait;
    if (!OnSaveDocument(name))
        return false;
    if (replace)
        SetPathName(name, true);
    return true;
}

bool CConfigDoc::AskSaveDocument(bool forceChoose)
{
    if (forceChoose || IsReadOnlyOrMissing(pathName))
        return DoSave({}, true);
    if (!IsModified())
        return true;
    const Util::String text = Util::String::Format("The document must now be saved.\n\nSave to %s?",
                                                   Util::FileName(pathName).GetFileName().c_str());
    const unsigned neverRemember = (1u << WinUtil::IDNO) | (1u << WinUtil::IDCANCEL);
    switch (GetModelPrompt().AskRemembered(text, "Save Document", WinUtil::MB_YESNOCANCEL, neverRemember)) {
    case WinUtil::IDYES:
        return DoSave(pathName, true);
    case WinUtil::IDNO:
        return DoSave({}, true);
    default:
        return false;
    }
}

Util::String CConfigDoc::SaveSnapshot()
{
    // A folder of its own, for the measurement sample files written beside it.
    const std::filesystem::path folder = std::filesystem::path(Util::FileName::MakeTemporary(nullptr, "SN").c_str());
    std::filesystem::remove(folder);
    std::filesystem::create_directory(folder);
    const Util::String file = (folder / "snapshot.ovl").string().c_str();
    try {
        Util::PushCurrentStream quiet(Util::GetNullStream());
        WriteFile(file);
    } catch (...) {
        DeleteSnapshot(file);
        throw;
    }
    snapshotsModified[file] = IsModified();
    return file;
}

void CConfigDoc::DeleteSnapshot(const Util::String& file)
{
    if (file.empty())
        return;
    std::error_code ignored;
    std::filesystem::remove_all(std::filesystem::path(file.c_str()).parent_path(), ignored);
}
