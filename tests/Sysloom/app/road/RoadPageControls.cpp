// The controls of a page that edit something, each with the way a user
// changes it and changes it back: tick boxes and radio buttons clicked,
// choices and spin boxes stepped with the keys, edits typed into, the rows of
// lists ticked with Space, property values stepped with Ctrl+Up (texts typed
// after F2), the soft-key grid filled by dragging a function onto a key and
// by the keys (Space on the function, Space on the key), its Reset, and the
// loudspeakers of the distance plan dragged; and what the page shows of them.

#include "RoadMarkWalk.h"

#include "catalogues/ButtonInfo.h"
#include "model/items/Item.h"
#include "ui/editors/AvailableTab.h"
#include "ui/editors/ButtonCtrl.h"
#include "ui/editors/ButtonSplitter.h"
#include "ui/editors/SoftKeyWindows.h"
#include "ui/editors/SpeakerDistanceCell.h"
#include "ui/editors/SpeakerDistanceCtrl.h"
#include "ui/pageinfo/PropertyPageInfo.h"
#include "ui/properties/PropertyList.h"
#include "uiframework/lists/CellEdit.h"
#include "uiframework/lists/ListCtrlBase.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <map>
#include <memory>
#include <set>
#include <vector>

namespace Road {
namespace {

void Press(QWidget& widget, Qt::Key key, Qt::KeyboardModifiers modifiers = {})
{
    widget.setFocus();
    QTest::keyClick(&widget, key, modifiers);
    QApplication::processEvents();
}

void SelectRow(MFCUtil::CListCtrlBase& list, int row)
{
    list.SelectRow(row);
    list.setFocus();
    QApplication::processEvents();
}

// The edits inside a choice or a spin box are theirs.
bool IsPartOfAnother(const QWidget& widget)
{
    return qobject_cast<QComboBox*>(widget.parentWidget()) || qobject_cast<QAbstractSpinBox*>(widget.parentWidget());
}

std::string Text(const QString& text)
{
    return text.toStdString();
}

std::string WidgetName(const std::string& title, const QWidget& widget)
{
    return title + " / " + widget.metaObject()->className() + " \"" + Text(widget.accessibleName()) + "\"";
}

// A property list's row name carries a "*" while the value differs from the
// one last saved: no part of what the row shows.
std::string RowName(MFCUtil::CListCtrlBase& list, int row)
{
    std::string name = list.GetCellText(row, 0).c_str();
    if (dynamic_cast<CPropertyList*>(&list) && !name.empty() && name.back() == '*')
        name.pop_back();
    return name;
}

// A list's in-place editor, open for a moment, is the list's.
bool InCellEditor(QWidget& widget, QWidget& page)
{
    for (QWidget* at = &widget; at && at != &page; at = at->parentWidget())
        if (dynamic_cast<MFCUtil::CCellEdit*>(at))
            return true;
    return false;
}

// The walked widgets of the page in the order of its children, each named
// once (a second of the same name gets its number).
template <class Visit>
void EachWidget(const std::string& title, QWidget& page, Visit visit)
{
    std::map<std::string, int> seen;
    for (QWidget* widget : page.findChildren<QWidget*>()) {
        if (!widget->isVisibleTo(&page) || !widget->isEnabled() || InCellEditor(*widget, page))
            continue;
        std::string name = WidgetName(title, *widget);
        if (const int count = seen[name]++; count > 0)
            name += " #" + std::to_string(count + 1);
        visit(*widget, name);
    }
}

// An in-place editor left open (a text it refused) is closed as Escape
// closes it.
void CloseCellEditor()
{
    if (MFCUtil::CCellEdit* editor = MFCUtil::GetCurrentCellEdit())
        editor->CancelEdit();
    QApplication::processEvents();
}

// A property value stepped with Ctrl+Up (Ctrl+Down at the top of its
// range) and back, round the choices to the value shown; a value that does
// not step (a text) typed after F2, and typed back.
void AddValueSteps(CPropertyList& properties, int row, PageControl& control)
{
    enum class Way { None, Up, Down, Typed };
    struct Before {
        Util::String value;
        Way way = Way::None;
    };
    auto before = std::make_shared<Before>();
    CPropertyList* list = &properties;
    const auto value = [list, row] { return list->GetCellText(row, list->GetValueColumn()); };
    const auto step = [list, row](bool up) {
        SelectRow(*list, row);
        Press(*list, up ? Qt::Key_Up : Qt::Key_Down, Qt::ControlModifier);
    };
    const auto typeInto = [list, row](const Util::String& text) {
        TypeIntoRow(*list, row, QString::fromLatin1(text.c_str()));
    };
    control.change = [=] {
        before->value = value();
        before->way = Way::None;
        for (const bool up : {true, false}) {
            step(up);
            if (value() != before->value) {
                before->way = up ? Way::Up : Way::Down;
                return;
            }
        }
        CItem* item = list->GetCellItem(row, list->GetValueColumn());
        if (item && !item->AsEnum() && !item->AsInteger()) {
            before->way = Way::Typed;
            typeInto(before->value + "7");
        }
    };
    control.changeBack = [=] {
        switch (before->way) {
        case Way::None: return;
        case Way::Typed: typeInto(before->value); return;
        case Way::Up:
        case Way::Down: break;
        }
        // Back one step; a choice steps on round its choices until it is
        // back, or shows one it showed already.
        step(before->way == Way::Down);
        std::set<std::string> seen;
        while (value() != before->value && seen.insert(value()).second)
            step(true);
    };
}

void AddListRows(MFCUtil::CListCtrlBase& list, const std::string& name, std::vector<PageControl>& controls)
{
    auto* properties = dynamic_cast<CPropertyList*>(&list);
    for (int row = 0; row < list.GetRowCount(); ++row) {
        const std::string rowName = name + " row " + RowName(list, row);
        if (list.AreCheckImagesShown()) {
            if (!list.GetItemEnabled(row))
                continue;
            const auto toggle = [&list, row] {
                SelectRow(list, row);
                Press(list, Qt::Key_Space);
            };
            controls.push_back({rowName + " tick", rowName, toggle, toggle});
            continue;
        }
        if (!properties || !properties->CanEditCell(row, properties->GetValueColumn()))
            continue;
        controls.push_back({rowName, rowName, [] {}, [] {}});
        AddValueSteps(*properties, row, controls.back());
    }
}

// The first empty key of the grid wide enough for the function.
CButtonCell* EmptyKeyFor(CButtonCtrl& grid, const CButtonInfo* function)
{
    const int width = function && function->GetPartner() ? 2 : 1;
    for (int row = 0; row < grid.GetRowCount(); ++row)
        for (int column = 0; column + width <= 5; ++column) {
            bool free = true;
            for (int part = 0; part < width; ++part) {
                CButtonCell* cell = grid.GetCell(column + part, row);
                free = free && cell && cell->isEnabled() && !cell->GetKey();
            }
            if (free)
                return grid.GetCell(column, row);
        }
    return nullptr;
}

// The grid of the soft-keys page: the first source function and the first
// other function offered, each dragged onto the first empty key and taken
// away with Delete; the first other function put there with the keys; and
// Reset (answered Yes), undone with Ctrl+Z.
void AddSoftKeys(CButtonSplitter& page, const std::string& title, std::vector<PageControl>& controls)
{
    CButtonCtrl& grid = page.GetGrid();
    const std::vector<CAvailableButton*>& offered = page.GetAvailableTab().GetButtons();
    const auto first = [&offered](bool source) -> CAvailableButton* {
        for (CAvailableButton* button : offered)
            if (button->isEnabled() && button->GetKey() && IsSourceFunction(button->GetKey()) == source)
                return button;
        return nullptr;
    };
    const auto removeAgain = [](std::shared_ptr<QPointer<CButtonCell>> placed) {
        return [placed] {
            if (*placed)
                Press(**placed, Qt::Key_Delete);
        };
    };
    for (const bool source : {true, false}) {
        CAvailableButton* function = first(source);
        if (!function)
            continue;
        const std::string name = title + " / soft key \"" + Text(function->GetSpokenName()) + "\"";
        auto placed = std::make_shared<QPointer<CButtonCell>>();
        controls.push_back({name + " dragged onto an empty key", title + " / soft key",
                            [&grid, function, placed] {
                                *placed = EmptyKeyFor(grid, function->GetKey());
                                if (*placed)
                                    DragBetween(*function, function->rect().center(), **placed,
                                                (*placed)->rect().center());
                            },
                            removeAgain(placed)});
        if (source)
            continue;
        auto chosen = std::make_shared<QPointer<CButtonCell>>();
        controls.push_back({name + " put on an empty key with Space", title + " / soft key",
                            [&grid, function, chosen] {
                                *chosen = EmptyKeyFor(grid, function->GetKey());
                                Press(*function, Qt::Key_Space);
                                if (*chosen)
                                    Press(**chosen, Qt::Key_Space);
                            },
                            removeAgain(chosen)});
    }
    for (QPushButton* reset : grid.findChildren<QPushButton*>())
        if (reset->isVisibleTo(&grid) && reset->isEnabled())
            controls.push_back({title + " / soft keys \"" + Text(reset->text()) + "\"", title + " / soft key",
                                [reset] {
                                    QTest::mouseClick(reset, Qt::LeftButton);
                                    QApplication::processEvents();
                                },
                                [&grid] {
                                    if (CButtonCell* cell = grid.GetCell(0, 0))
                                        Press(*cell, Qt::Key_Z, Qt::ControlModifier);
                                }});
}

// Each loudspeaker of the plan dragged a little way, the first way the plan
// takes, and back.
void AddPlanCells(CSpeakerDistanceCtrl& plan, const std::string& title, std::vector<PageControl>& controls)
{
    for (const CSpeakerDistanceCtrl::Info& info : plan.GetCells()) {
        CSpeakerDistanceCell* cell = info.cell;
        if (!cell || !cell->isVisible())
            continue;
        auto moved = std::make_shared<QPoint>();
        const auto drag = [&plan, cell](QPoint by) {
            const QPoint from = CSpeakerDistanceCtrl::GetCentre(*cell);
            DragBetween(*cell, from - cell->pos(), plan, from + by);
            return CSpeakerDistanceCtrl::GetCentre(*cell) - from;
        };
        controls.push_back({title + " / plan \"" + cell->GetCaption().c_str() + "\" dragged", title + " / plan",
                            [drag, moved] {
                                *moved = {};
                                for (const QPoint by : {QPoint(0, -12), QPoint(0, 12), QPoint(-12, 0), QPoint(12, 0)})
                                    if ((*moved = drag(by)) != QPoint())
                                        return;
                            },
                            [drag, moved] {
                                if (*moved != QPoint())
                                    drag(-*moved);
                            }});
    }
}

}  // namespace

void TypeOver(QLineEdit& edit, const QString& text)
{
    QTest::mouseClick(&edit, Qt::LeftButton);
    QTest::keyClick(&edit, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(&edit, Qt::Key_Delete);
    QTest::keyClicks(&edit, text);
    QTest::keyClick(&edit, Qt::Key_Return);
    QApplication::processEvents();
}

void TypeIntoRow(CPropertyList& list, int row, const QString& text)
{
    SelectRow(list, row);
    Press(list, Qt::Key_F2);
    if (auto* edit = dynamic_cast<QLineEdit*>(MFCUtil::GetCurrentCellEdit()))
        TypeOver(*edit, text);
    CloseCellEditor();
}

std::vector<CPropertyList*> PropertyListsOf(CPropertyPageInfo& page)
{
    std::vector<CPropertyList*> lists;
    if (auto* own = dynamic_cast<CPropertyList*>(page.GetWnd()))
        lists.push_back(own);
    for (CPropertyList* list : page.GetWnd()->findChildren<CPropertyList*>())
        if (list->isVisibleTo(page.GetWnd()))
            lists.push_back(list);
    return lists;
}

bool EditsAValue(CPropertyPageInfo& page)
{
    for (CPropertyList* list : PropertyListsOf(page))
        for (int row = 0; row < list->GetRowCount(); ++row)
            if (list->CanEditCell(row, list->GetValueColumn()))
                return true;
    return false;
}

std::vector<PageControl> ControlsOf(const std::string& title, QWidget& page)
{
    std::vector<PageControl> controls;
    EachWidget(title, page, [&](QWidget& widget, const std::string& name) {
        if (auto* radio = qobject_cast<QRadioButton*>(&widget)) {
            if (radio->isChecked())
                return;
            // The one it takes the place of is clicked again.
            auto before = std::make_shared<QPointer<QRadioButton>>();
            controls.push_back({name + " " + Text(radio->text()), WidgetName(title, *radio->parentWidget()) + " radio",
                                [radio, before] {
                                    for (QRadioButton* other : radio->parentWidget()->findChildren<QRadioButton*>())
                                        if (other->isChecked() && other->group() == radio->group())
                                            *before = other;
                                    RoadTest::Click(radio);
                                },
                                [before] {
                                    QRadioButton* previous = *before;
                                    if (previous && previous->isEnabled() && !previous->isChecked())
                                        RoadTest::Click(previous);
                                }});
        } else if (auto* box = qobject_cast<QCheckBox*>(&widget)) {
            const auto click = [box] { RoadTest::Click(box); };
            controls.push_back({name + " " + Text(box->text()), name, click, click});
        } else if (auto* combo = qobject_cast<QComboBox*>(&widget); combo && combo->count() > 1) {
            const bool atEnd = combo->currentIndex() == combo->count() - 1;
            controls.push_back({name, name, [combo, atEnd] { Press(*combo, atEnd ? Qt::Key_Up : Qt::Key_Down); },
                                [combo, atEnd] { Press(*combo, atEnd ? Qt::Key_Down : Qt::Key_Up); }});
        } else if (auto* spin = qobject_cast<QAbstractSpinBox*>(&widget); spin && !spin->isReadOnly()) {
            // Up, or down from the top of the range.
            auto down = std::make_shared<bool>(false);
            controls.push_back({name, name,
                                [spin, down] {
                                    const QString before = spin->text();
                                    Press(*spin, Qt::Key_Up);
                                    *down = spin->text() == before;
                                    if (*down)
                                        Press(*spin, Qt::Key_Down);
                                },
                                [spin, down] { Press(*spin, *down ? Qt::Key_Up : Qt::Key_Down); }});
        } else if (auto* edit = qobject_cast<QLineEdit*>(&widget); edit && !edit->isReadOnly() && !IsPartOfAnother(*edit)) {
            const QString text = edit->text();
            controls.push_back({name, name, [edit, text] { TypeOver(*edit, text + "7"); }, [edit, text] { TypeOver(*edit, text); }});
        } else if (auto* list = dynamic_cast<MFCUtil::CListCtrlBase*>(&widget)) {
            AddListRows(*list, name, controls);
        } else if (auto* plan = dynamic_cast<CSpeakerDistanceCtrl*>(&widget)) {
            AddPlanCells(*plan, title, controls);
        }
    });
    if (auto* softKeys = dynamic_cast<CButtonSplitter*>(&page))
        AddSoftKeys(*softKeys, title, controls);
    return controls;
}

std::vector<std::string> FaceOf(const std::string& title, QWidget& page)
{
    std::vector<std::string> face;
    EachWidget(title, page, [&](QWidget& widget, const std::string& name) {
        if (auto* radio = qobject_cast<QRadioButton*>(&widget)) {
            face.push_back(WidgetName(title, *radio->parentWidget()) + " radio " + Text(radio->text()) +
                           (radio->isChecked() ? ": on" : ": off"));
        } else if (auto* button = qobject_cast<QAbstractButton*>(&widget); button && button->isCheckable()) {
            face.push_back(name + " " + Text(button->text()) + (button->isChecked() ? ": on" : ": off"));
        } else if (auto* combo = qobject_cast<QComboBox*>(&widget)) {
            face.push_back(name + ": " + Text(combo->currentText()));
        } else if (auto* spin = qobject_cast<QAbstractSpinBox*>(&widget)) {
            face.push_back(name + ": " + Text(spin->text()));
        } else if (auto* edit = qobject_cast<QLineEdit*>(&widget); edit && !IsPartOfAnother(*edit)) {
            face.push_back(name + ": " + Text(edit->text()));
        } else if (auto* list = dynamic_cast<MFCUtil::CListCtrlBase*>(&widget)) {
            for (int row = 0; row < list->GetRowCount(); ++row) {
                std::string line = name + " row " + RowName(*list, row) + ":";
                for (int column = 1; column < list->GetColumnCount(); ++column)
                    line += std::string(" ") + list->GetCellText(row, column).c_str();
                if (list->AreCheckImagesShown())
                    line += list->GetItemCheck(row) ? " [ticked]" : " [not ticked]";
                face.push_back(line);
            }
        } else if (auto* key = dynamic_cast<CButtonCell*>(&widget)) {
            face.push_back(title + " / soft key " + Text(key->GetSpokenName()));
        } else if (auto* cell = dynamic_cast<CSpeakerDistanceCell*>(&widget)) {
            face.push_back(title + " / plan " + cell->GetCaption().c_str());
        }
    });
    return face;
}

}  // namespace Road
