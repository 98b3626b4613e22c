/*
 * Shows report lines in a list view whose rows come from a StatusLineModel and are drawn by a
 * StatusLineDelegate. Changes to the lines go through the model, which tells the view about them;
 * AddStatus and AddLine then also scroll to the new line. Copy, save and clear are registered as
 * command handlers, and the context menu sends the user's choice through that same registry.
 * CanEditLines answers for the menu, the command state and the handlers alike, so the three agree
 * on when the commands are open.
 */
#include "uiframework/status/StatusListBox.h"

#include "foundation/File.h"
#include "foundation/Stream.h"
#include "uiframework/app/AppBase.h"
#include "uiframework/app/Commands.h"
#include "uiframework/app/Menus.h"
#include "uiframework/resources/Icon.h"
#include "uiframework/status/ScrollableStatic.h"
#include "uiframework/core/StandardIds.h"
#include "uiframework/status/StatusLineView.h"
#include "uiframework/dialogs/FileDialogBase.h"

#include <QContextMenuEvent>
#include <QMenu>

#include <memory>

namespace MFCUtil {

// The model and the delegate are given this list as their parent, so Qt deletes them with it. The
// pane may be null; CanEditLines then looks at the lines alone.
CStatusListBox::CStatusListBox(CScrollableStatic* pane, QWidget* parent)
    : CWndMixin<QListView>(parent), pane(pane), lines(new StatusLineModel(this))
{
    setModel(lines);
    setItemDelegate(new StatusLineDelegate(*lines, *this));
    setSelectionMode(QAbstractItemView::NoSelection);
    setFocusPolicy(Qt::TabFocus);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // A scroll bar only while the lines need one; scrolled a line at a time, so
    // that the top line shown is never cut.
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    setResizeMode(QListView::Adjust);
    setUniformItemSizes(false);
    setWordWrap(true);
    setContextMenuPolicy(Qt::DefaultContextMenu);

    const std::pair<int, void (CStatusListBox::*)()> commands[] = {
        {ID_EDIT_COPY, &CStatusListBox::OnCopy},
        {ID_FILE_SAVE, &CStatusListBox::OnSave},
        {ID_EDIT_CLEAR, &CStatusListBox::OnClear},
    };
    // The lambda below makes its own copy of handler: a structured binding cannot be captured by
    // its plain name before C++20, and the table is gone once the constructor returns.
    for (const auto& [id, handler] : commands) {
        // The lines' own commands change nothing else: they go on while an
        // operation runs.
        CCommands::Instance().SetHandler(
            id, this,
            [this, handler = handler] {
                // Asked again when the command runs, because the lines or the pane's progress may
                // have changed since the menu was built.
                if (CanEditLines())
                    (this->*handler)();
            },
            CCommands::WhileOperationsRun::GoOn);
        CCommands::Instance().SetUpdateHandler(id, this, [this](CCmdUI& state) { state.Enable(CanEditLines()); });
    }
}

CStatusListBox::~CStatusListBox() = default;

const CIcon* CStatusListBox::GetLevelIcon(int level)
{
    const CAppBase* app = CAppBase::GetApp();
    // Without an application object, or for a level outside the range, the line simply has no
    // icon.
    if (!app || level < ICON_INFORMATION || level > ICON_ERROR)
        return nullptr;
    return &app->GetStandardIcon(level);
}

void CStatusListBox::AddStatus(const char* text, int level, unsigned flags)
{
    if (!text || !*text)
        return;
    lines->Append({text, GetLevelIcon(level), flags});
    ScrollToLast();
}

void CStatusListBox::AddLine(const char* text, const CIcon* icon)
{
    if (!text || !*text)
        return;
    lines->Append({text, icon, 0});
    ScrollToLast();
}

void CStatusListBox::SetStatus(int index, const char* text, int level, unsigned flags)
{
    if (!text || !*text || index < 0)
        return;
    Entry line{text, GetLevelIcon(level), flags};
    if (index < lines->Count()) {
        lines->Replace(index, std::move(line));
        return;
    }
    // Blank lines fill the gap: with 2 lines and index 5, rows 2, 3 and 4 are added empty and the
    // new line becomes row 5. In GetAllText each of them is a bare CR LF.
    while (lines->Count() < index)
        lines->Append({});
    lines->Append(std::move(line));
}

void CStatusListBox::DeleteLine(int index)
{
    // An index outside the list is ignored here, whereas GetLine needs a valid one.
    if (index >= 0 && index < lines->Count())
        lines->Remove(index);
}

void CStatusListBox::Clear()
{
    lines->RemoveAll();
}

int CStatusListBox::GetLineCount() const
{
    return lines->Count();
}

const CStatusListBox::Entry& CStatusListBox::GetLine(int index) const
{
    // The reference points into the model's storage, so read it before the lines change again.
    return lines->At(index);
}

Util::String CStatusListBox::GetLineText(int index) const
{
    return GetLine(index).text;
}

unsigned CStatusListBox::GetLineFlags(int index) const
{
    return GetLine(index).flags;
}

Util::String CStatusListBox::GetAllText() const
{
    Util::String text;
    // The last line gets its line end too: "a" and "b" give "a\r\nb\r\n".
    for (int index = 0; index < lines->Count(); ++index) {
        text += lines->At(index).text;
        text += "\r\n";
    }
    return text;
}

void CStatusListBox::ScrollToLast()
{
    if (lines->Count() == 0)
        return;
    scrollTo(lines->index(lines->Count() - 1), QAbstractItemView::PositionAtTop);
    // Paints at once instead of waiting for the event loop, so that a line added in the middle of
    // long work on this thread is seen while the work goes on.
    viewport()->repaint();
}

bool CStatusListBox::CanEditLines() const
{
    return lines->Count() > 0 && !(pane && pane->IsProgressVisible());
}

void CStatusListBox::contextMenuEvent(QContextMenuEvent* event)
{
    // A request from the keyboard has no mouse position; (-1, -1) stands for that.
    const QPoint point = event->reason() == QContextMenuEvent::Keyboard ? QPoint(-1, -1) : event->globalPos();
    // The menu's items ask the focus window for their state.
    setFocus(Qt::PopupFocusReason);
    const std::unique_ptr<QMenu> menu(NewPopupMenu());
    const unsigned state = CanEditLines() ? MF_STRING : MF_GRAYED | MF_DISABLED;
    AppendMenuItem(menu.get(), state, ID_EDIT_COPY, "&Copy", 20052);
    AppendMenuItem(menu.get(), state, ID_FILE_SAVE, "&Save...", 20064);
    AppendMenuSeparator(menu.get());
    AppendMenuItem(menu.get(), state, ID_EDIT_CLEAR, "C&lear", 20053);
    // Zero means that the menu was closed without a choice.
    if (const int command = ShowContextMenu(menu.get(), point))
        CCommands::Instance().Execute(command, this);
}

void CStatusListBox::OnCopy()
{
    CopyToClipboard(GetAllText());
}

void CStatusListBox::OnSave()
{
    CFileDialogBase dialog(false, "txt", "", CFileDialogBase::OFN_OVERWRITEPROMPT, CFileDialogBase::FT_TEXT, this);
    if (dialog.DoModal() == IDOK)
        SaveToFile(dialog.GetPathName());
}

void CStatusListBox::SaveToFile(const Util::String& path)
{
    try {
        Util::File file(path, Util::Stream::CREATE);
        file.Print(GetAllText().c_str());
        // Reached only when opening and printing have thrown nothing; an exception from any of the
        // three steps ends in the report below.
        file.Commit();
    } catch (const Util::Exception& error) {
        Util::ReportError(error.what());
    }
}

void CStatusListBox::OnClear()
{
    Clear();
}

}  // namespace MFCUtil

#include "moc_StatusListBox.cpp"
