#include "uiframework/dialogs/FileDialogBase.h"

#include "foundation/Settings.h"
#include "uiframework/app/FrameworkSettings.h"
#include "uiframework/core/Framework.h"
#include "uiframework/core/Responder.h"
#include "uiframework/core/StandardIds.h"
#include "uiframework/core/Text.h"

#include <QFileDialog>

#include <array>
#include <filesystem>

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

}  // namespace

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
    QFileDialog dialog(parent ? parent : GetMainWnd());
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(openDialog ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
    dialog.setFileMode(openDialog && (flags & OFN_FILEMUSTEXIST) ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    if (!(flags & OFN_OVERWRITEPROMPT) && !openDialog)
        dialog.setOption(QFileDialog::DontConfirmOverwrite);
    dialog.setDefaultSuffix(ToQString(defaultExtension));
    dialog.setNameFilters(GetFilterText().split(";;"));
    const QStringList nameFilters = dialog.nameFilters();
    if (filterIndex >= 1 && filterIndex <= nameFilters.size())
        dialog.selectNameFilter(nameFilters[filterIndex - 1]);
    dialog.setDirectory(ToQString(GetStartFolder()));
    if (!fileName.empty())
        dialog.selectFile(ToQString(fileName));
    SetCurrentDialog(&dialog);

    Question question;
    question.kind = openDialog ? Question::Kind::OpenFile : Question::Kind::SaveFile;
    question.caption = dialog.windowTitle();
    question.filter = GetFilterText();
    question.fileName = ToQString(fileName);
    question.defaultAnswer = IDCANCEL;
    int result = IDCANCEL;
    Util::String chosen;
    if (std::optional<Answer> answer = CResponder::Instance().Take(question)) {
        if (answer->fill)
            answer->fill(&dialog);
        result = answer->result;
        chosen = ToLatin1(answer->fileName);
        if (result == IDOK && chosen.empty())
            result = IDCANCEL;
    } else if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty()) {
        result = IDOK;
        chosen = ToLatin1(dialog.selectedFiles().first());
    }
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
