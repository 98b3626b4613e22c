/*
 * Shows status lines, each a text with an optional icon and flags, in a Qt list view whose rows
 * live in a StatusLineModel. Changes go to the model; AddStatus and AddLine also scroll to the new
 * line and paint it at once, while SetStatus leaves the position alone. The context menu copies,
 * saves or clears the whole list, and its items are disabled while the list is empty or the pane
 * shows progress.
 */
#include "uiframework/StatusListBox.h"

#include "foundation/Stream.h"
#include "platform/AtomicFile.h"
#include "uiframework/AppBase.h"
#include "uiframework/Icon.h"
#include "uiframework/ScrollableStatic.h"
#include "uiframework/StandardIds.h"
#include "uiframework/StatusLineView.h"
#include "uiframework/StatusSaveDialog.h"
#include "uiframework/Text.h"

#include <QContextMenuEvent>
#include <QMenu>

#include <system_error>

namespace MFCUtil {

CStatusListBox::CStatusListBox(CScrollableStatic* pane, QWidget* parent)
    : CWndMixin<QListView>(parent), pane(pane), lines(new StatusLineModel(this))
{
    setModel(lines);
    setItemDelegate(new StatusLineDelegate(*lines, *this));
    setSelectionMode(QAbstractItemView::NoSelection);
    setFocusPolicy(Qt::TabFocus);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setResizeMode(QListView::Adjust);
    setUniformItemSizes(false);
    setWordWrap(true);
    setContextMenuPolicy(Qt::DefaultContextMenu);
}

CStatusListBox::~CStatusListBox() = default;

const CIcon* CStatusListBox::GetLevelIcon(int level)
{
    const CAppBase* app = CAppBase::GetApp();
    // Without an application object, or with a level outside the standard icons, the line simply
    // has no icon. The pointer otherwise returned leads into the application object, so a line
    // does not own its icon.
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
    while (lines->Count() < index)
        lines->Append({});
    lines->Append(std::move(line));
}

void CStatusListBox::DeleteLine(int index)
{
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
    // The index is passed on without a range check, so callers keep it from 0 to GetLineCount() -
    // 1.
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
    // Every line ends in CR LF, the last one too: "a" and "b" give "a\r\nb\r\n".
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
    // repaint draws now, where update would wait for the event loop, so a line shows even while
    // its sender keeps the thread busy.
    viewport()->repaint();
}

bool CStatusListBox::CanEditLines() const
{
    return lines->Count() > 0 && !(pane && pane->IsProgressVisible());
}

void CStatusListBox::contextMenuEvent(QContextMenuEvent* event)
{
    // A menu opened from the keyboard has no mouse position, so (-1, -1) is passed in its place.
    QPoint point = event->reason() == QContextMenuEvent::Keyboard ? QPoint(-1, -1) : event->globalPos();
    QMenu menu(this);
    const bool enabled = CanEditLines();
    auto addItem = [&](const char* text, int id) {
        QAction* action = menu.addAction(ToQString(text));
        action->setData(id);
        action->setEnabled(enabled);
    };
    addItem("&Copy", ID_EDIT_COPY);
    addItem("&Save...", ID_FILE_SAVE);
    menu.addSeparator();
    addItem("C&lear", ID_EDIT_CLEAR);
    switch (ShowContextMenu(&menu, point)) {
    case ID_EDIT_COPY: OnCopy(); break;
    case ID_FILE_SAVE: OnSave(); break;
    case ID_EDIT_CLEAR: OnClear(); break;
    default: break;
    }
}

void CStatusListBox::OnCopy()
{
    CopyToClipboard(GetAllText());
}

void CStatusListBox::OnSave()
{
    const Util::String path = AskStatusFileName(this);
    if (!path.empty())
        SaveToFile(path);
}

void CStatusListBox::SaveToFile(const Util::String& path)
{
    // A failed write is shown to the user here and goes no further, so it does not reach the
    // application's handler for exceptions in events.
    try {
        Platform::WriteFileAtomically(path.c_str(), GetAllText());
    } catch (const std::system_error& error) {
        Util::ReportError(Util::String::Format("Cannot create %s.\n%s", path.c_str(), error.code().message().c_str()).c_str());
    }
}

void CStatusListBox::OnClear()
{
    Clear();
}

}  // namespace MFCUtil
