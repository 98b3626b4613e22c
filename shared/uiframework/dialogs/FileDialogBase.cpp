#include "uiframework/dialogs/FileDialogBase.h"

#include "foundation/Settings.h"
#include "uiframework/app/FrameworkSettings.h"
#include "uiframework/core/Framework.h"
#include "uiframework/core/Responder.h"
#include "uiframework/core/StandardIds.h"
#include "uiframework/core/Text.h"
#include "uiframework/dialogs/SystemMessageBox.h"

#include <QFileDialog>
#include <QFileInfo>

#include <array>
#include <filesystem>
#include <vector>

namespace MFCUtil {

namespace {

struct FileType {
    const char* description;
    std::array<const char*, 4> extensions;
};

const FileType fileTypes[24] = {
    {"XML", {"xml"}},
    {"Text", {"txt"}},
    {"CSV", {"csv"}},
    {"HTML", {"html", "htm"}},
    {"Stream", {"str", "stm"}},
    {"SMT", {"dp"}},
    {"Raw", {"bin", "raw"}},
    {"LPCM", {"pcm", "lpcm", "bin"}},
    {"AIFF", {"aif", "aiff"}},
    {"AU", {"au", "snd"}},
    {"Wave64", {"w64"}},
    {"WAV", {"wav"}},
    {"Europlacer", {"dp"}},
    {"PCB", {"pcb"}},
    {"Orvane Firmware Update", {"ovf", "ovq"}},
    {"Orvane Firmware Package", {"ovk"}},
    {"Orvane System Layout", {"ovl"}},
    {"Bitmap", {"bmp"}},
    {"Legacy Encoder Settings", {"enc", "enl"}},
    {"Encoder Settings", {"ens"}},
    {"C", {"c"}},
    {"Tuner Preset", {"ovt"}},
    {"Room Measurement", {"pcm"}},
    {"Stream Editor Settings", {"sed"}},
};

// The folder where the last successful dialog ended; empty until then.
Util::FileName& LastFolder()
{
    static Util::FileName folder;
    return folder;
}

// Asks before a save dialog's choice replaces a file; true to go on.
bool MayReplace(const Util::FileName& path, QWidget* owner)
{
    if (!path.Exists())
        return true;
    const QString text = ShownText(path.GetFileName()) + QStringLiteral(" already exists.\nDo you want to replace it?");
    const unsigned type = MB_YESNO | MB_ICONEXCLAMATION | MB_DEFBUTTON2;
    return ShowMessageBox(text, QStringLiteral("Confirm Save As"), type, owner) == IDYES;
}

// Qt looks for a file to open under the name it shows, which for a name whose
// bytes are not UTF-8 is another name: the dialog takes any name and looks for
// the file under the file system's name of what was chosen.
class ShownNameFileDialog : public QFileDialog {
public:
    ShownNameFileDialog(QWidget* parent, bool mustExist) : QFileDialog(parent), mustExist(mustExist)
    {
        setFileMode(QFileDialog::AnyFile);
    }

    void accept() override
    {
        const QStringList chosen = selectedFiles();
        std::error_code error;
        if (mustExist && !chosen.isEmpty() &&
            !std::filesystem::exists(std::filesystem::path(ChosenPath(chosen.first()).c_str()), error)) {
            const QString text = QFileInfo(chosen.first()).fileName() +
                                 QStringLiteral("\nFile not found.\nPlease verify the correct file name was given.");
            ShowMessageBox(text, windowTitle(), MB_OK | MB_ICONEXCLAMATION, this);
            return;
        }
        QFileDialog::accept();
    }

private:
    bool mustExist;
};

}  // namespace

Util::String ChosenPath(const QString& chosen)
{
    if (!chosen.contains(QChar::ReplacementCharacter))
        return QStringToPath(chosen);
    namespace fs = std::filesystem;
    fs::path resolved = chosen.startsWith(QLatin1Char('/')) ? fs::path("/") : fs::path();
    for (const QString& part : chosen.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        fs::path next = resolved / QStringToPath(part);
        std::error_code error;
        if (part.contains(QChar::ReplacementCharacter) && !fs::exists(fs::symlink_status(next, error))) {
            std::vector<fs::path> alike;
            for (fs::directory_iterator entries(resolved.empty() ? fs::path(".") : resolved, error), end;
                 !error && entries != end; entries.increment(error)) {
                if (PathToQString(entries->path().filename().native()) == part)
                    alike.push_back(resolved / entries->path().filename());
            }
            if (alike.size() == 1)
                next = alike.front();
        }
        resolved = std::move(next);
    }
    return resolved.native();
}

CFileDialogBase::CFileDialogBase(bool openDialog, const char* defaultExtension, const char* fileName, unsigned flags,
                                 unsigned types, QWidget* parent)
    : openDialog(openDialog), defaultExtension(defaultExtension ? defaultExtension : ""),
      fileName(fileName ? fileName : ""), flags(flags), parent(parent)
{
    BuildFilter(types);
    filterIndex = FrameworkSettings::FileFilter(key);
}

void CFileDialogBase::BuildFilter(unsigned types)
{
    filters.clear();
    for (unsigned bit = 0; bit < 24; ++bit) {
        if (!(types & (1u << bit)))
            continue;
        Util::String patterns;
        for (const char* extension : fileTypes[bit].extensions) {
            if (!extension)
                break;
            patterns += (patterns.empty() ? "*." : ";*.") + Util::String(extension);
        }
        filters.emplace_back(Util::String::Format("%s Files (%s)", fileTypes[bit].description, patterns.c_str()),
                             patterns);
    }
    filters.emplace_back("All Files (*.*)", "*.*");

    key.clear();
    for (std::size_t index = 0; index < filters.size(); ++index) {
        if (index > 0)
            key += "_";
        for (char ch : filters[index].second) {
            if (ch != ';')
                key += ch;
        }
    }
    Util::String withoutPrefixes;
    for (std::size_t at = 0; at < key.size(); ++at) {
        if (key.compare(at, 2, "*.") == 0)
            ++at;
        else
            withoutPrefixes += key[at];
    }
    key = withoutPrefixes;
}

QString CFileDialogBase::GetFilterText() const
{
    QStringList texts;
    for (const auto& filter : filters) {
        QString patterns = ToQString(filter.second);
        patterns.replace(';', ' ');
        // Qt shows the patterns in brackets itself; the description keeps its own.
        texts << ToQString(filter.first).section(" (", 0, 0) + " (" + patterns + ")";
    }
    return texts.join(";;");
}

Util::FileName CFileDialogBase::GetStartFolder()
{
    return LastFolder().empty() ? Util::FileName(std::filesystem::current_path().string()) : LastFolder();
}

int CFileDialogBase::DoModal()
{
    QWidget* dialogBefore = GetCurrentDialog();
    ShownNameFileDialog dialog(parent ? parent : GetMainWnd(), openDialog && (flags & OFN_FILEMUSTEXIST));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(openDialog ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
    // The question before a file is replaced is the framework's own, asked of
    // the name the file system has (see MayReplace).
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    dialog.setDefaultSuffix(ToQString(defaultExtension));
    dialog.setNameFilters(GetFilterText().split(";;"));
    const QStringList nameFilters = dialog.nameFilters();
    if (filterIndex >= 1 && filterIndex <= nameFilters.size())
        dialog.selectNameFilter(nameFilters[filterIndex - 1]);
    dialog.setDirectory(PathToQString(GetStartFolder()));
    if (!fileName.empty())
        dialog.selectFile(PathToQString(fileName));
    SetCurrentDialog(&dialog);

    Question question;
    question.kind = openDialog ? Question::Kind::OpenFile : Question::Kind::SaveFile;
    question.caption = dialog.windowTitle();
    question.filter = GetFilterText();
    question.fileName = PathToQString(fileName);
    question.defaultAnswer = IDCANCEL;
    int result = IDCANCEL;
    Util::String chosen;
    // A "No" to replacing a file goes back to the dialog.
    do {
        result = IDCANCEL;
        chosen.clear();
        if (std::optional<Answer> answer = CResponder::Instance().Take(question)) {
            if (answer->fill)
                answer->fill(&dialog);
            result = answer->result;
            chosen = ChosenPath(answer->fileName);
            if (result == IDOK && chosen.empty())
                result = IDCANCEL;
        } else if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty()) {
            result = IDOK;
            chosen = ChosenPath(dialog.selectedFiles().first());
        }
    } while (result == IDOK && !openDialog && (flags & OFN_OVERWRITEPROMPT) &&
             !MayReplace(Util::FileName(chosen), parent ? parent : GetMainWnd()));
    SetCurrentDialog(dialogBefore);

    if (result != IDOK)
        return result;
    pathName = Util::FileName(chosen);
    if (!(flags & OFN_NOCHANGEDIR))
        LastFolder() = pathName.GetDirectory();
    filterIndex = static_cast<int>(nameFilters.indexOf(dialog.selectedNameFilter())) + 1;
    FrameworkSettings::FileFilter(key) = filterIndex;
    if (WinUtil::CStaticObject* setting = WinUtil::CStaticObject::Find("OpenFile", key))
        setting->Save();
    return result;
}

}  // namespace MFCUtil
