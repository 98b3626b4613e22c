#pragma once

// The status list: report lines, each with an optional 16-pixel icon, on
// alternating white and light grey rows, word-wrapped. Its context menu copies
// the lines, saves them as a text file or clears them.

#include "foundation/String.h"
#include "foundation/Vector.h"
#include "uiframework/core/WndHelper.h"

#include <QColor>
#include <QListView>

namespace MFCUtil {

class CIcon;
class CScrollableStatic;
class StatusLineModel;

class CStatusListBox : public CWndMixin<QListView> {
    Q_OBJECT

public:
    enum : unsigned {
        FLAG_FRAME = 1,     // framed in red
        FLAG_CENTRE = 2,    // centred text
        FLAG_PROGRESS = 4,  // a transient progress line
    };

    struct Entry {
        Util::String text;
        const CIcon* icon = nullptr;  // not owned
        unsigned flags = 0;
    };

    // The context menu's Clear command.
    enum : int { ID_EDIT_CLEAR = 0xE120 };

    // Each line is at most this high.
    static constexpr int MAXIMUM_LINE_HEIGHT = 0x1FF;

    explicit CStatusListBox(CScrollableStatic* pane, QWidget* parent = nullptr);
    ~CStatusListBox() override;

    // Appends a line with the level's icon (none above level 2) and scrolls
    // it to the top as far as the list goes. An empty or null text is ignored.
    void AddStatus(const char* text, int level, unsigned flags = 0);
    // Appends a line with the given icon and no flags.
    void AddLine(const char* text, const CIcon* icon);
    // Replaces the line at index, or inserts one there when the index is past
    // the end. An empty or null text is ignored.
    void SetStatus(int index, const char* text, int level, unsigned flags = 0);
    void DeleteLine(int index);
    void Clear();

    int GetLineCount() const;
    Util::String GetLineText(int index) const;
    unsigned GetLineFlags(int index) const;
    const Entry& GetLine(int index) const;
    // Every line's text followed by CR LF.
    Util::String GetAllText() const;

    // The level icons of the application: 0 information, 1 warning, 2 error;
    // none for any other level.
    static const CIcon* GetLevelIcon(int level);

    // Context-menu commands.
    void OnCopy();
    void OnSave();
    void OnClear();
    // Writes GetAllText to the file; a failure is reported at error level to
    // the current stream.
    void SaveToFile(const Util::String& path);
    // Whether the context menu's commands are offered: the list has lines and
    // no operation runs in the owning pane.
    bool CanEditLines() const;

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void ScrollToLast();

    CScrollableStatic* pane;
    StatusLineModel* lines;
};

}  // namespace MFCUtil
