#pragma once

// The open and save dialogs of the programs. The filter is built from a set of
// file types (bit n: row n of the file-type table); the filter chosen last is
// remembered for each set of extensions in the settings (section "OpenFile").
// Every dialog starts in the folder where the last successful one ended; the
// process's current folder is never changed.

#include "foundation/FileName.h"
#include "foundation/String.h"

#include <QString>

#include <utility>
#include <vector>

class QWidget;

namespace MFCUtil {

// The file system's name of a path that a Qt file dialog gave. Qt shows a name
// whose bytes are not UTF-8 with U+FFFD in their place and gives it back so:
// each such part of the path is the one entry of its folder that Qt shows
// alike (a name with no such entry, or several, stays as Qt gave it).
Util::String ChosenPath(const QString& chosen);

class CFileDialogBase {
public:
    // OFN_ flags the dialog reads.
    enum : unsigned { OFN_OVERWRITEPROMPT = 0x2, OFN_NOCHANGEDIR = 0x8, OFN_FILEMUSTEXIST = 0x1000 };
    enum : unsigned {
        FT_XML = 1u << 0, FT_TEXT = 1u << 1, FT_CSV = 1u << 2, FT_HTML = 1u << 3, FT_RAW = 1u << 6,
        FT_FIRMWARE = 1u << 14, FT_PACKAGE = 1u << 15, FT_LAYOUT = 1u << 16, FT_BITMAP = 1u << 17,
        FT_TUNER_PRESET = 1u << 21, FT_MEASUREMENT = 1u << 22,
    };

    CFileDialogBase(bool openDialog, const char* defaultExtension, const char* fileName, unsigned flags,
                    unsigned fileTypes, QWidget* parent = nullptr);

    // Builds the filter of the types, ending with All Files.
    void BuildFilter(unsigned fileTypes);
    // IDOK or IDCANCEL.
    int DoModal();
    Util::FileName GetPathName() const { return pathName; }

    // The filters as (description, patterns), e.g. ("CSV Files (*.csv)", "*.csv").
    const std::vector<std::pair<Util::String, Util::String>>& GetFilters() const { return filters; }
    // The filter text the dialog shows, "CSV Files (*.csv);;All Files (*.*)".
    QString GetFilterText() const;
    // The extension key, e.g. "csv_*".
    const Util::String& GetKey() const { return key; }
    // The chosen filter, from 1; 0 for none.
    int GetFilterIndex() const { return filterIndex; }
    void SetFilterIndex(int index) { filterIndex = index; }

    // The folder the next dialog starts in.
    static Util::FileName GetStartFolder();

private:
    bool openDialog;
    Util::String defaultExtension;
    Util::String fileName;
    unsigned flags;
    QWidget* parent;
    std::vector<std::pair<Util::String, Util::String>> filters;
    Util::String key;
    int filterIndex = 0;
    Util::FileName pathName;
};

}  // namespace MFCUtil
