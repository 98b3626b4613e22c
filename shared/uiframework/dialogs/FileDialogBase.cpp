#include "uiframework/dialogs/FileDialogBase.h"

#include "foundation/Settings.h"
#include "uiframework/app/FrameworkSettings.h"
#include "uiframework/core/Framework.h"
#include "uiframework/core/Responder.h"
#include "uiframework/core/StandardIds.h"
#include "uiframework/core/Text.h"
#include "uiframework/dialogs/SystemMessageBox.h"
#include "uiframework/dialogs/UndecodableNamesProxy.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListView>
#include <QMouseEvent>
#include <QStyle>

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
// the file under the file system's name of what was chosen. Qt's list leaves
// such a file out; the dialog lists it under the name it shows (see
// UndecodableNamesProxy), puts that name into the name box when the row is
// chosen, and opens the row's own file.
class ShownNameFileDialog : public QFileDialog {
public:
    ShownNameFileDialog(QWidget* parent, bool mustExist) : QFileDialog(parent), mustExist(mustExist)
    {
        setOption(QFileDialog::DontUseNativeDialog);
        setFileMode(QFileDialog::AnyFile);
        setProxyModel(names);
        list = findChild<QListView*>(QStringLiteral("listView"));
        nameEdit = findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        // Qt leaves the name box alone for a row that has no file of its model.
        // Typing in the name box never chooses such a row (Qt's completion
        // chooses rows of its model only), so the row's name never
        // overwrites what the user is typing.
        connect(list->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
            if (const QModelIndex row = ChosenRow(); row.isValid())
                nameEdit->setText(row.data().toString());
        });
        // Qt takes opening a row that has no file of its model for entering
        // the top of the file system: such a row is opened here.
        for (QAbstractItemView* view : findChildren<QAbstractItemView*>()) {
            if (view->model() == names) {
                view->installEventFilter(this);
                view->viewport()->installEventFilter(this);
            }
        }
    }

    // The file system's path of the file chosen.
    Util::String ChosenFile() const
    {
        const QStringList chosen = selectedFiles();
        if (chosen.isEmpty())
            return {};
        const QModelIndex row = ChosenRow();
        if (row.isValid() && row.data(QFileSystemModel::FilePathRole).toString() == chosen.first())
            return names->PathOf(row);
        return ChosenPath(chosen.first());
    }

    void accept() override
    {
        const QStringList chosen = selectedFiles();
        std::error_code error;
        if (mustExist && !chosen.isEmpty() && !std::filesystem::exists(std::filesystem::path(ChosenFile()), error)) {
            const QString text = QFileInfo(chosen.first()).fileName() +
                                 QStringLiteral("\nFile not found.\nPlease verify the correct file name was given.");
            ShowMessageBox(text, windowTitle(), MB_OK | MB_ICONEXCLAMATION, this);
            return;
        }
        QFileDialog::accept();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (OpensAnAddedRow(watched, event)) {
            accept();
            return true;
        }
        return QFileDialog::eventFilter(watched, event);
    }

private:
    // The one row chosen when it is one the dialog added; invalid otherwise.
    QModelIndex ChosenRow() const
    {
        const QModelIndexList rows = list->selectionModel()->selectedRows();
        return rows.size() == 1 && !names->PathOf(rows.first()).empty() ? rows.first() : QModelIndex();
    }

    // Whether the event opens a row the dialog added: Enter on it, a double
    // click, or a click where the style opens items with one.
    bool OpensAnAddedRow(QObject* watched, QEvent* event) const
    {
        const QEvent::Type type = event->type();
        if (type != QEvent::KeyPress && type != QEvent::MouseButtonDblClick && type != QEvent::MouseButtonRelease)
            return false;
        for (QAbstractItemView* view : findChildren<QAbstractItemView*>()) {
            if (view->model() != names)
                continue;
            QModelIndex row;
            if (watched == view && type == QEvent::KeyPress) {
                const int key = static_cast<QKeyEvent*>(event)->key();
                if (key == Qt::Key_Return || key == Qt::Key_Enter)
                    row = view->currentIndex();
            } else if (watched == view->viewport() &&
                       (type == QEvent::MouseButtonDblClick ||
                        (type == QEvent::MouseButtonRelease &&
                         view->style()->styleHint(QStyle::SH_ItemView_ActivateItemOnSingleClick, nullptr, view)))) {
                const auto* mouse = static_cast<QMouseEvent*>(event);
                if (mouse->button() == Qt::LeftButton)
                    row = view->indexAt(mouse->position().toPoint());
            }
            if (row.isValid())
                return !names->PathOf(row).empty();
        }
        return false;
    }

    bool mustExist;
    UndecodableNamesProxy* names = new UndecodableNamesProxy(this);
    QListView* list = nullptr;
    QLineEdit* nameEdit = nullptr;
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
            chosen = dialog.ChosenFile();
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
