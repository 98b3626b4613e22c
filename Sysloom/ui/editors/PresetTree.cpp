/*
 * Shows DSP presets as a tree of groups and turns keys, clicks and menu commands on its entries
 * into changes of the presets. Refresh builds the entries, each carrying its folder as item data,
 * and a selection hands that folder to the list. A copy takes over a hidden preset's place, and a
 * deletion hides the preset again so that its place can be reused. A rename runs from
 * BeginLabelEdit to EndLabelEdit or OnLabelEditCancelled, which share editedPreset and
 * pendingName. The list has to let go of a preset before its items are deleted or replaced.
 */
#include "ui/editors/PresetTree.h"

#include "foundation/Bits.h"
#include "model/items/FolderItem.h"
#include "model/items/ItemType.h"
#include "model/items/StringItemType.h"
#include "model/products/PresetProduct.h"
#include "model/products/Product.h"
#include "model/system/BassConfig.h"
#include "ui/editors/PresetGroups.h"
#include "ui/editors/PresetImages.h"
#include "ui/editors/PresetList.h"
#include "ui/editors/PresetMappingList.h"
#include "ui/properties/ItemEditors.h"
#include "ui/properties/MenuStates.h"
#include "uiframework/app/Menus.h"
#include "uiframework/core/StandardIds.h"
#include "uiframework/core/Text.h"
#include "uiframework/dialogs/SystemMessageBox.h"

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QTreeWidgetItemIterator>

#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <memory>

using namespace MFCUtil;

namespace {

// The most digits at the end of a name that count as its counter.
constexpr std::size_t kCounterDigits = 9;

// Finds the item that holds the preset's name by following the name path of its folder. Null for
// no preset, for an item that is no folder and for a folder with an empty path, so callers test
// the result.
CItem* NameItem(CItem* preset)
{
    CFolderItem* folder = preset ? preset->AsFolder() : nullptr;
    return folder && !folder->GetNamePath().empty() ? folder->FindRelative(folder->GetNamePath()) : nullptr;
}

// A user preset keeps its name in the product; a built-in one's is fixed.
bool IsUserPreset(CItem* preset)
{
    CItem* label = preset ? preset->Find("Label") : nullptr;
    return label && label->GetAddressCount() > 0;
}

// Every stored item of the preset but its name back to its default.
void RestoreDefaults(CItem& preset)
{
    for (CItem* child = preset.GetFirstChild(); child; child = child->GetNextSibling()) {
        // Items without an address are passed over, and "Label" is skipped so that a reverted user
        // preset keeps its name.
        if (child->GetAddressCount() > 0 && child->GetName().CompareNoCase("Label") != 0)
            child->RestoreDefault();
    }
}

int Ask(const Util::String& text, const char* caption, unsigned type, QWidget* owner)
{
    return ShowMessageBox(ShownText(text), QString::fromLatin1(caption), type, owner);
}

}  // namespace

CPresetTree::CPresetTree(CPresetProduct& presets, CProduct& controller, CPresetList* list, QWidget* parent)
    : CLabelEditTree(parent), presets(presets), controller(controller), list(list)
{
    setRootIsDecorated(false);
    setFocusPolicy(Qt::StrongFocus);
    // Qt's own editing is off, so a rename goes through BeginLabelEdit, which checks that the
    // preset can be renamed.
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    connect(this, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem* current, QTreeWidgetItem*) { OnSelectionChanged(current); });
}

CPresetTree::~CPresetTree()
{
    // Closed here, while this class's members and overrides still exist: once the base destructor
    // runs, a virtual call no longer reaches them.
    CloseLabelEditor();
}

CItem* CPresetTree::GetFolder(const QTreeWidgetItem* item)
{
    return static_cast<CItem*>(GetItemData(item));
}

QTreeWidgetItem* CPresetTree::GetGroupItem(int index) const
{
    // An index out of range gives null, so GroupItemFor may ask for a group that the product does
    // not have.
    return index >= 0 && index < static_cast<int>(groupItems.size()) ? groupItems[static_cast<std::size_t>(index)]
                                                                     : nullptr;
}

QTreeWidgetItem* CPresetTree::FindTreeItem(const CItem* folder) const
{
    // Walks the whole tree and compares folder pointers. The entries inserted here all carry a
    // folder, so null finds none; EndLabelEdit counts on that when no edit is open.
    for (QTreeWidgetItemIterator at(const_cast<CPresetTree*>(this)); *at; ++at) {
        if (GetFolder(*at) == folder)
            return *at;
    }
    return nullptr;
}

int CPresetTree::GetPresetPosition(const CItem* preset) const
{
    for (int position = 0; preset && position < presets.GetPresetCount(); ++position) {
        if (presets.GetPreset(position) == preset)
            return position;
    }
    return -1;
}

// Layout 0 is shared by two groups: multichannel music goes to group 1 and the rest to group 0.
// Layouts 1 and 2 go to groups 2 and 3. These indexes follow the order of the folders under the
// root group, so reordering those folders would put presets under the wrong entry.
QTreeWidgetItem* CPresetTree::GroupItemFor(int position) const
{
    switch (presets.GetPresetLayout(position)) {
    case 0: return GetGroupItem(presets.IsMultichannelMusic(position) ? 1 : 0);
    case 1: return GetGroupItem(2);
    case 2: return GetGroupItem(3);
    default: return nullptr;
    }
}

// --- building ---

void CPresetTree::Refresh()
{
    // Has to come before clear(), which deletes the entry an open editor belongs to.
    CloseLabelEditor();
    // While this is set, OnSelectionChanged ignores the changes of the current entry that clearing
    // and filling the tree can cause, so the list is not sent folders of a half-built tree.
    rebuilding = true;
    clear();
    groupItems.clear();
    rootItem = nullptr;
    if (CItem* rootGroup = FindRootPresetGroup(controller)) {
        rootItem = InsertItem(rootGroup->GetName(), rootGroup, 0);
        rootItem->setIcon(0, PresetImage(IDB_PRESET_GROUP));
        for (CItem* group = rootGroup->GetFirstChild(); group; group = group->GetNextSibling()) {
            if (!group->IsFolder())
                continue;
            groupItems.push_back(InsertItem(group->GetName(), group, 0, rootItem));
            groupItems.back()->setIcon(0, PresetImage(IDB_PRESET_GROUP));
        }
        for (int layout = 0; layout < 3; ++layout) {
            for (int position = 0; position < presets.GetPresetCount(); ++position) {
                CFolderItem* preset = presets.GetPreset(position);
                // Null when the layout has no group in this product; such a preset is left out of
                // the tree.
                QTreeWidgetItem* group = GroupItemFor(position);
                if (!preset || !preset->IsVisible() || presets.GetPresetLayout(position) != layout || !group)
                    continue;
                // Positions below kBuiltInPresetCount are labelled with their mode's name, later
                // ones with the name kept in the preset.
                const Util::String text =
                    position < kBuiltInPresetCount ? presets.GetPresetModeName(position) : preset->GetName();
                QTreeWidgetItem* entry = InsertItem(text, preset, 0, group);
                entry->setIcon(0, PresetImage(IsUserPreset(preset) ? IDB_USER_PRESET : IDB_BUILT_IN_PRESET));
            }
        }
        expandAll();
    }
    rebuilding = false;
    setCurrentItem(rootItem);
    // Called directly as well, because setCurrentItem signals nothing when the current entry stays
    // the same, as with an empty tree, where this clears the list.
    ShowInList(rootItem);
}

void CPresetTree::OnSelectionChanged(QTreeWidgetItem* current)
{
    if (rebuilding)
        return;
    ShowInList(current);
    if (current)
        setFocus();
}

void CPresetTree::ShowInList(QTreeWidgetItem* item)
{
    if (list)
        list->SetFolder(GetFolder(item));
}

void CPresetTree::NotifyPresetsChanged()
{
    if (presetsChanged)
        presetsChanged();
}

int CPresetTree::GetHelpText(const QPoint& point, Util::String& text)
{
    // The point is relative to the widget, while itemAt expects viewport coordinates.
    QTreeWidgetItem* item = itemAt(viewport()->mapFrom(this, point));
    CItem* folder = GetFolder(item);
    if (!folder)
        return 0;
    if (item == rootItem) {
        text = "Changing this item's values will affect all presets.";
    } else if (item->parent() == rootItem) {
        CItem* mask = folder->Find("Layout mask");
        // The highest bit set in the mask selects the layout named in the text. Without a "Layout
        // mask" item the value is -1 and the name stays empty.
        const int layout = mask ? Util::HighestBit(static_cast<unsigned>(mask->GetValue())) : -1;
        Util::String group = folder->GetName();
        group.MakeLower();
        text = Util::String::Format(
            "Presets in this group use the %s speaker layout. Changing this item's values will affect all %s presets.",
            layout >= 0 ? CBassConfig::GetLayoutName(layout) : "", group.c_str());
    } else {
        text = folder->GetDescription();
    }
    // The result doubles as an identifier of the entry, made from its folder's address. The mask
    // keeps it from being negative and the set low bit keeps it from being 0, which stands for no
    // help: an address ending in 40 hex gives 41.
    return text.empty() ? 0 : static_cast<int>(reinterpret_cast<std::uintptr_t>(folder) & 0x7FFFFFFF) | 1;
}

// --- the menu ---

std::vector<QTreeWidgetItem*> CPresetTree::PasteTargets(QTreeWidgetItem* item) const
{
    // Looks only at the entry's siblings, so a preset can be copied over another one of its own
    // group but not across groups. An entry without a parent gets an empty result.
    std::vector<QTreeWidgetItem*> targets;
    QTreeWidgetItem* group = item ? item->parent() : nullptr;
    for (int at = 0; group && at < group->childCount(); ++at) {
        QTreeWidgetItem* other = group->child(at);
        CFolderItem* folder = GetFolder(other) ? GetFolder(other)->AsFolder() : nullptr;
        if (other != item && folder && folder->IsPasteable())
            targets.push_back(other);
    }
    return targets;
}

void CPresetTree::BuildMenu(QTreeWidgetItem* item, QMenu& menu)
{
    CItem* folder = GetFolder(item);
    if (!folder)
        return;
    if (IsPresetGroup(folder)) {
        AppendMenuItem(&menu, 0, ID_REVERT_ALL, QStringLiteral("Revert &All to Defaults..."));
        return;
    }
    CFolderItem* preset = folder->AsFolder();
    if (!preset)
        return;
    // Reverting is offered only if the type accepts the preset's default text. The search stops at
    // the first visible child whose text differs from its default; if there is none, the command
    // is greyed.
    if (preset->GetType() && preset->GetType()->IsValidText(preset->GetDefaultText(), nullptr)) {
        bool differs = false;
        for (CItem* child = preset->GetFirstChild(); child && !differs; child = child->GetNextSibling())
            differs = child->IsVisible() && child->GetText() != child->GetDefaultText();
        AppendMenuItem(&menu, 0, ID_REVERT, QStringLiteral("Re&vert to Defaults"))->setEnabled(differs);
    }
    // Worked out once for both forms of the copy command: with no free preset left, copying to a
    // new one is greyed, while copying over another stays possible.
    const bool free = FindFreeUserPreset(preset) != nullptr;
    if (preset->IsCopyable()) {
        const std::vector<QTreeWidgetItem*> targets = PasteTargets(item);
        if (targets.empty()) {
            AppendMenuItem(&menu, 0, ID_COPY, QStringLiteral("&Copy to New Preset"))->setEnabled(free);
        } else {
            QMenu* copyTo = menu.addMenu(QStringLiteral("&Copy to"));
            AppendMenuItem(copyTo, 0, ID_COPY, QStringLiteral("&New Preset"))->setEnabled(free);
            AppendMenuSeparator(copyTo);
            for (QTreeWidgetItem* target : targets) {
                Util::String text = Util::String::Format("Preset \"%s\"", GetFolder(target)->GetName().c_str());
                // A doubled ampersand is shown as one; a single one would be taken as the mark of
                // a mnemonic.
                text.ReplaceAll("&", "&&");
                // The target's place is packed into the command: the third child has index 2 and
                // gets 0x1000 + 2 + 1 = 0x1003. OnCommand reverses this, so the group's entries
                // must not change order while the menu is open.
                AppendMenuItem(copyTo, 0, ID_COPY + item->parent()->indexOfChild(target) + 1, ToQString(text));
            }
            AssignMenuMnemonics(copyTo, QString());
        }
    }
    if (preset->IsDeletable())
        AppendMenuItem(&menu, 0, ID_DELETE, QStringLiteral("&Delete"));
    if (preset->IsRenamable())
        AppendMenuItem(&menu, 0, ID_RENAME, QStringLiteral("&Rename"));
}

void CPresetTree::contextMenuEvent(QContextMenuEvent* event)
{
    // A menu opened from the keyboard has no mouse position, which (-1, -1) tells
    // GetContextMenuPoint.
    QPoint point = event->reason() == QContextMenuEvent::Keyboard ? QPoint(-1, -1) : event->globalPos();
    QTreeWidgetItem* item = GetContextMenuPoint(point);
    if (!item)
        return;
    // Makes the entry current first, so that the list shows the preset the command will act on.
    setCurrentItem(item);
    const std::unique_ptr<QMenu> menu(NewPopupMenu());
    BuildMenu(item, *menu);
    if (menu->isEmpty())
        return;
    KeepMenuStates(*menu);
    OnCommand(ShowContextMenu(menu.get(), point), item);
}

void CPresetTree::OnCommand(int command, QTreeWidgetItem* item)
{
    // Command 0 carries out nothing.
    if (!item || command == 0)
        return;
    if (command == ID_REVERT_ALL) {
        RevertAll(item);
    } else if (command == ID_REVERT) {
        RevertPreset(item);
    } else if (command == ID_COPY) {
        CopyToNew(item);
    } else if (command > ID_COPY && command < ID_RENAME && item->parent()) {
        // Undoes the packing in BuildMenu: 0x1003 - 0x1000 - 1 gives index 2. The range between
        // ID_COPY and ID_RENAME leaves room for 4095 targets.
        QTreeWidgetItem* target = item->parent()->child(command - ID_COPY - 1);
        CItem* folder = GetFolder(target);
        // An entry is not copied over itself, since CopyOver deletes the target's entry. The
        // question is asked here because CopyOver asks nothing.
        if (folder && folder != GetFolder(item) &&
            Ask(Util::String::Format("This will overwrite all existing settings in %s \"%s\".\nAre you sure you "
                                     "wish to continue?",
                                     "Preset", folder->GetName().c_str()),
                "Overwrite Preset", MB_YESNO | MB_ICONEXCLAMATION, this) == IDYES)
            CopyOver(item, target);
    } else if (command == ID_DELETE) {
        DeletePreset(item);
    } else if (command == ID_RENAME) {
        BeginLabelEdit(item);
    }
    viewport()->update();
}

// --- copies ---

CFolderItem* CPresetTree::FindFreeUserPreset(CItem* preset) const
{
    CItem* parent = preset ? preset->GetParent() : nullptr;
    for (CItem* child = parent ? parent->GetFirstChild() : nullptr; child; child = child->GetNextSibling()) {
        CFolderItem* folder = child->IsFolder() ? child->AsFolder() : nullptr;
        // A preset that can be pasted over but is hidden counts as free, and the first such
        // sibling is taken. DeletePreset hides a preset for this reason.
        if (folder && folder->IsPasteable() && !folder->IsVisible())
            return folder;
    }
    return nullptr;
}

std::optional<Util::String> CPresetTree::MakeUniqueName(const Util::String& base, int maxLength) const
{
    // Moves back to where the digits at the end begin. For "Movie 9" it stops at 6, so the counter
    // starts at 10 and the stem becomes "Movie ", giving "Movie 10". "Movie" has no digits and
    // gives "Movie 2". At most nine digits are taken, which strtoll reads without overflow;
    // earlier ones stay in the stem.
    std::size_t digits = base.size();
    while (digits > 0 && base.size() - digits < kCounterDigits &&
           std::isdigit(static_cast<unsigned char>(base[digits - 1])))
        --digits;
    long long counter = 2;
    Util::String stem = base;
    if (digits < base.size()) {
        counter = std::strtoll(base.c_str() + digits, nullptr, 10) + 1;
        stem = base.substr(0, digits);
    }
    if (!base.empty()) {
        stem.Trim();
        stem += ' ';
    }
    auto taken = [this](const Util::String& name) {
        for (int position = 0; position < presets.GetPresetCount(); ++position) {
            if (presets.GetPreset(position)->GetName().CompareNoCase(name.c_str()) == 0)
                return true;
        }
        return false;
    };
    // Among as many counters as there are presets one is free: past them the
    // search ends, as it does once the counter alone is too long.
    for (const long long last = counter + presets.GetPresetCount(); counter <= last;) {
        const Util::String name = Util::String::Format("%s%lld", stem.c_str(), counter);
        // A name that is too long costs the stem one character and the same counter is tried
        // again. With a limit of 8, "Cinema 10" has 9 characters, so the space goes and "Cinema10"
        // fits. The stem stays shortened for later counters.
        if (maxLength > 0 && static_cast<int>(name.size()) > maxLength) {
            if (stem.empty())
                break;
            stem.pop_back();
        } else if (taken(name)) {
            ++counter;
        } else {
            return name;
        }
    }
    return std::nullopt;
}

void CPresetTree::NameNewPreset(CFolderItem& preset, const Util::String& name)
{
    preset.SetName(name);
    // The name is also saved as the revert value and the default, so that it does not count as a
    // change against the defaults.
    if (CItem* nameItem = NameItem(&preset)) {
        nameItem->SaveRevertValue();
        nameItem->SaveDefault();
    }
    // The same text that DeletePreset writes to mark a preset without a mode, if the type accepts
    // it.
    if (CItem* mode = preset.Find("DSP mode"))
        mode->SetRevertText("Undefined");
    if (CItem* used = preset.Find("Used"))
        used->SetRevertText("No");
}

QTreeWidgetItem* CPresetTree::CopyToNew(QTreeWidgetItem* item)
{
    CItem* folder = GetFolder(item);
    CFolderItem* preset = folder && !IsPresetGroup(folder) ? folder->AsFolder() : nullptr;
    // Groups are refused, and so is an entry without a parent, because the copy is placed under
    // the same parent.
    if (!preset || !item->parent()) {
        Ask("No suitable preset is currently selected.", "", MB_OK, this);
        return nullptr;
    }
    CFolderItem* free = FindFreeUserPreset(preset);
    if (!free) {
        Ask(Util::String::Format("No more copies of %s can be made", preset->GetName().c_str()), "",
            MB_OK | MB_ICONEXCLAMATION, this);
        return nullptr;
    }
    CItem* nameItem = NameItem(preset);
    // The name's text type sets the length limit; without such a type 0 is passed, which means no
    // limit.
    const auto* textType = nameItem ? dynamic_cast<const CStringItemType*>(nameItem->GetType()) : nullptr;
    const std::optional<Util::String> name = MakeUniqueName(preset->GetName(), textType ? textType->GetMaxLength() : 0);
    if (!name) {
        Ask(Util::String::Format("No unique name can be found for a copy of \"%s\".", preset->GetName().c_str()), "",
            MB_OK | MB_ICONEXCLAMATION, this);
        return nullptr;
    }
    // Comes after the free place and the name are settled, so that the failures above leave the
    // presets as they were. Both presets are passed by position, the source first.
    CFolderItem* copy = presets.CreateUserPreset(GetPresetPosition(preset), GetPresetPosition(free), false);
    if (!copy)
        return nullptr;
    QTreeWidgetItem* entry = InsertItem(*name, copy, 0, item->parent());
    entry->setIcon(0, PresetImage(IDB_USER_PRESET));
    NameNewPreset(*copy, *name);
    // The next edit of this copy starts with this name, and EndLabelEdit falls back on it when the
    // typed name is empty or in use.
    pendingName = *name;
    pendingPreset = copy;
    setCurrentItem(entry);
    ShowInList(entry);
    // Stays set from the first copy on: from then, clicking the entry that is already selected
    // opens its name.
    labelsEditedByClick = true;
    NotifyPresetsChanged();
    return entry;
}

QTreeWidgetItem* CPresetTree::CopyOver(QTreeWidgetItem* source, QTreeWidgetItem* target)
{
    CItem* from = GetFolder(source);
    CItem* to = GetFolder(target);
    QTreeWidgetItem* group = target ? target->parent() : nullptr;
    if (!from || !to || !group)
        return nullptr;
    // Copied before CreateUserPreset replaces the target, because the new preset takes over this
    // name.
    const Util::String name = to->GetName();
    // The target's items go with it.
    if (list && list->GetFolder() == to)
        list->SetFolder(nullptr);
    CFolderItem* copy = presets.CreateUserPreset(GetPresetPosition(from), GetPresetPosition(to), false);
    if (!copy)
        return nullptr;
    // Inserted right after the old entry, which is deleted next, so the copy keeps the target's
    // place in the group.
    QTreeWidgetItem* entry = InsertItem(name, copy, 0, group, target);
    entry->setIcon(0, PresetImage(IDB_USER_PRESET));
    delete target;
    setCurrentItem(entry);
    NameNewPreset(*copy, name);
    entry->setText(0, ToQString(name));
    ShowInList(entry);
    NotifyPresetsChanged();
    // The target's old name is kept, and the editor opens at once so that the user can change it.
    BeginLabelEdit(entry);
    return entry;
}

// --- delete and revert ---

bool CPresetTree::DeletePreset(QTreeWidgetItem* item)
{
    CItem* preset = GetFolder(item);
    // The Delete key calls this for whatever entry is current, so groups and built-in presets have
    // to be turned away here.
    if (!IsUserPreset(preset) || IsPresetGroup(preset))
        return false;
    if (Ask(Util::String::Format("Are you sure you wish to delete preset \"%s\"?", preset->GetName().c_str()),
            "Confirm Delete", MB_YESNO | MB_ICONEXCLAMATION, this) != IDYES)
        return false;
    const int number = PresetPositionToNumber(GetPresetPosition(preset));
    // The list has to let go of the preset now, since the loop below deletes the items it shows.
    if (list && list->GetFolder() == preset)
        list->SetFolder(nullptr);
    CloseLabelEditor();
    for (CItem* child = preset->GetFirstChild(); child;) {
        // Read before the child may be deleted. The preset's folder itself stays, along with
        // "Used" and "DSP mode", which are set to mark it as unused; the other children go.
        CItem* next = child->GetNextSibling();
        if (child->GetName().CompareNoCase("Used") == 0) {
            child->SetValue(0);
        } else if (child->GetName().CompareNoCase("DSP mode") == 0) {
            // The product's mark of a mode no preset has.
            if (child->GetType() && child->GetType()->IsValidText("Undefined", nullptr))
                child->SetText("Undefined");
            else
                child->SetValue(255);
        } else {
            DeleteItemTree(child);
        }
        child = next;
    }
    // Hiding the preset lets FindFreeUserPreset offer its place to a later copy.
    preset->SetVisible(false);
    delete item;
    // Done before NotifyPresetsChanged, so that whoever listens already sees the mapping without
    // this preset.
    CPresetMappingList::ReleasePreset(controller, number);
    // Deleting the entry can make another one current, so the list follows whichever is current
    // now.
    ShowInList(currentItem());
    NotifyPresetsChanged();
    setFocus();
    return true;
}

void CPresetTree::RevertPreset(QTreeWidgetItem* item)
{
    CItem* preset = GetFolder(item);
    if (!preset || IsPresetGroup(preset))
        return;
    // Asks nothing first, unlike RevertAll. Items that depend on the speakers are updated after
    // the values are back, and only then is the list filled again.
    RestoreDefaults(*preset);
    presets.UpdateSpeakerDependentItems();
    ShowInList(item);
}

void CPresetTree::RevertAll(QTreeWidgetItem* item)
{
    CItem* group = GetFolder(item);
    if (!IsPresetGroup(group))
        return;
    // Builds the middle of the question: "all presets" for the root, or for a group named "Music"
    // the text "all music presets" once it is in lower case.
    Util::String name = item == rootItem ? Util::String("all presets")
                                         : Util::String::Format("all %s presets", group->GetName().c_str());
    name.MakeLower();
    if (Ask(Util::String::Format("Revert %s to their default values?", name.c_str()), "Revert All",
            MB_YESNO | MB_ICONQUESTION, this) != IDYES)
        return;
    // The names survive, as RestoreDefaults skips them. The speaker-dependent items are updated
    // once, after the last preset.
    for (CFolderItem* preset : PresetGroupMembers(presets, *group, false))
        RestoreDefaults(*preset);
    presets.UpdateSpeakerDependentItems();
    ShowInList(item);
}

// --- keys and names ---

void CPresetTree::keyPressEvent(QKeyEvent* event)
{
    QTreeWidgetItem* item = currentItem();
    if (item && event->key() == Qt::Key_Delete) {
        DeletePreset(item);
        return;
    }
    if (item && event->key() == Qt::Key_F2) {
        BeginLabelEdit(item);
        return;
    }
    CTreeCtrlBase::keyPressEvent(event);
}

void CPresetTree::mousePressEvent(QMouseEvent* event)
{
    // Read before the base class handles the press, which can move the current entry. Comparing
    // with it afterwards means that the click selecting an entry does not also start a rename.
    QTreeWidgetItem* selected = currentItem();
    CTreeCtrlBase::mousePressEvent(event);
    QTreeWidgetItem* hit = itemAt(event->position().toPoint());
    if (labelsEditedByClick && event->button() == Qt::LeftButton && hit && hit == selected)
        BeginLabelEdit(hit);
}

bool CPresetTree::BeginLabelEdit(QTreeWidgetItem* item)
{
    CItem* folder = GetFolder(item);
    CFolderItem* preset = folder && !IsPresetGroup(folder) ? folder->AsFolder() : nullptr;
    if (!preset || !preset->IsRenamable())
        return false;
    CItem* nameItem = NameItem(preset);
    // The callback supplies the editor's starting text and sets editedPreset, which is what
    // IsLabelEditOpen tests.
    OpenLabelEditor(item, preset, nameItem ? nameItem->GetType() : nullptr, [this, preset, item] {
        editedPreset = preset;
        // A pending name is the name of the copy just made, for that copy only.
        if (pendingName.empty() || pendingPreset != preset)
            pendingName = ToLatin1(item->text(0));
        pendingPreset = preset;
        return pendingName;
    });
    return true;
}

void CPresetTree::OnLabelEditCancelled()
{
    // The preset keeps its name, since an edit writes nothing until EndLabelEdit. Clearing the
    // pending name makes the next edit start from the entry's text.
    pendingName.clear();
    editedPreset = nullptr;
}

void CPresetTree::EndLabelEdit(const Util::String& typed)
{
    QTreeWidgetItem* item = FindTreeItem(editedPreset);
    if (!item)
        return;
    Util::String name = typed;
    name.Trim();
    bool clash = false;
    // Compares without regard to case and only with visible presets, so "movie" clashes with a
    // visible "Movie" but not with a hidden one. MakeUniqueName is stricter and avoids hidden
    // names too. An empty name skips the search.
    for (int position = 0; position < presets.GetPresetCount() && !clash && !name.empty(); ++position) {
        CFolderItem* other = presets.GetPreset(position);
        clash = other != editedPreset && other->IsVisible() && other->GetName().CompareNoCase(name.c_str()) == 0;
    }
    if (clash) {
        const Util::String text = Util::String::Format(
            "The preset name \"%s\" is already in use.\nPlease choose a unique name.", name.c_str());
        if (Ask(text, "", MB_OKCANCEL | MB_ICONEXCLAMATION, this) == IDOK) {
            // Captures the preset and looks its entry up again, as the entry may be gone by the
            // time this runs. The pending name is left set, so the reopened editor starts from the
            // name before the edit.
            RetryLabelEdit([this, preset = editedPreset] {
                if (QTreeWidgetItem* again = FindTreeItem(preset))
                    BeginLabelEdit(again);
            });
            return;
        }
    }
    if (clash || name.empty()) {
        // The name the preset had before the edit.
        name = pendingName;
    }
    pendingName.clear();
    editedPreset->SetName(name);
    // Read back from the preset, so that the entry shows the name as it was stored.
    item->setText(0, ToQString(editedPreset->GetName()));
    // The edit counts as over from here, before the list is refreshed and the listener is called.
    editedPreset = nullptr;
    if (list)
        list->Refresh();
    NotifyPresetsChanged();
    setFocus();
}

#include "moc_PresetTree.cpp"
