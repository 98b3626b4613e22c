#include "uicheck/AccessibleWalk.h"

#include "uiframework/dialogs/PropertySheet.h"

#include <QWidget>

#include <algorithm>

namespace UiCheck {

namespace {

bool Acts(QAccessible::Role role)
{
    switch (role) {
    case QAccessible::Button:
    case QAccessible::ButtonMenu:
    case QAccessible::ButtonDropDown:
    case QAccessible::CheckBox:
    case QAccessible::RadioButton:
    case QAccessible::ComboBox:
    case QAccessible::SpinBox:
    case QAccessible::Slider:
    case QAccessible::EditableText:
    case QAccessible::Link:
    case QAccessible::Cell:
    case QAccessible::ListItem:
    case QAccessible::TreeItem:
    case QAccessible::Canvas:
        return true;
    default:
        return false;
    }
}

// The widget the keys must reach for the node: its own, or for a part (a
// cell, a row) the widget that holds it.
const QWidget* Holder(QAccessibleInterface* node)
{
    for (; node; node = node->parent())
        if (const auto* widget = qobject_cast<const QWidget*>(node->object()))
            return widget;
    return nullptr;
}

bool TakesTab(const QWidget& widget)
{
    const QWidget* proxy = widget.focusProxy() ? widget.focusProxy() : &widget;
    return (proxy->focusPolicy() & Qt::TabFocus) != 0;
}

}  // namespace

AccessibleWalk::AccessibleWalk(QWidget& window)
{
    Visit(QAccessible::queryAccessibleInterface(&window), "");
}

void AccessibleWalk::Visit(QAccessibleInterface* node, const std::string& path)
{
    if (!node || !node->isValid() || node->state().invisible || node->state().offscreen)
        return;
    nodes.push_back(node);
    const QAccessible::Role role = node->role();
    const QString name = node->text(QAccessible::Name).trimmed();
    const std::string here = path + "/" + std::to_string(role) +
                             (node->object() ? std::string(":") + node->object()->metaObject()->className() : "");
    const bool container = role == QAccessible::Window || role == QAccessible::Client || role == QAccessible::Pane ||
                           role == QAccessible::Grouping || role == QAccessible::ToolBar ||
                           role == QAccessible::StatusBar || role == QAccessible::MenuBar ||
                           role == QAccessible::PageTabList || role == QAccessible::LayeredPane ||
                           role == QAccessible::PropertyPage || role == QAccessible::Dialog;
    const bool separator = node->object() && node->object()->inherits("QToolBarSeparator");
    // An icon says nothing a reader needs; a picture as large as a control
    // does (the cards in their slots).
    const QRect area = node->rect();
    const bool icon = role == QAccessible::Graphic && area.width() <= 48 && area.height() <= 48;
    // An empty line that cannot be chosen only sets a list's lines apart.
    const bool gap = role == QAccessible::ListItem && name.isEmpty() && !node->state().selectable;
    const bool decoration = separator || icon || gap || role == QAccessible::Separator || role == QAccessible::Border ||
                            role == QAccessible::ScrollBar || role == QAccessible::Grip ||
                            role == QAccessible::Splitter || role == QAccessible::Indicator ||
                            (role == QAccessible::StaticText && name.isEmpty() && node->childCount() == 0 &&
                             node->text(QAccessible::Value).trimmed().isEmpty());
    // A cell past a row's first says nothing when its value is empty; the row
    // is named by its first.
    QAccessibleTableCellInterface* cell = node->tableCellInterface();
    const bool emptyValue = cell && cell->columnIndex() > 0 && name.isEmpty();
    const int children = node->childCount();
    if (!decoration && !emptyValue && (!container || children == 0 || role == QAccessible::Grouping)) {
        if (name.isEmpty())
            unnamed.push_back(here);
        else
            ++named[role];
    }
    if (Acts(role) && !decoration && !node->state().disabled)
        if (const QWidget* holder = Holder(node); holder && holder->isEnabled() && !TakesTab(*holder))
            mouseOnly.push_back(here + (name.isEmpty() ? "" : " \"" + name.toStdString() + "\""));
    // An item view's rows: only the first few, a palette holds hundreds.
    const bool view = role == QAccessible::List || role == QAccessible::Tree || role == QAccessible::Table;
    for (int index = 0; index < children && (!view || index < 12); ++index)
        Visit(node->child(index), here);
}

std::vector<std::string> UnnamedFocusable(QWidget& window)
{
    std::vector<std::string> unnamed;
    // An area of a window (a page) may take the focus itself.
    QList<QWidget*> controls = window.findChildren<QWidget*>();
    if (!window.isWindow())
        controls.prepend(&window);
    for (QWidget* control : controls) {
        // What Tab reaches; a box's popup list is left to the box's own tests.
        if (!(control->focusPolicy() & Qt::TabFocus) || control->focusProxy() ||
            control->inherits("QComboBoxListView"))
            continue;
        QAccessibleInterface* node = QAccessible::queryAccessibleInterface(control);
        const QString name = node ? node->text(QAccessible::Name) : QString();
        if (std::none_of(name.begin(), name.end(), [](QChar c) { return c.isLetterOrNumber(); }))
            unnamed.push_back(std::string(control->metaObject()->className()) + " \"" +
                              control->objectName().toStdString() + "\" in \"" +
                              control->window()->windowTitle().toStdString() + "\"");
    }
    return unnamed;
}

std::vector<std::string> UnnamedFocusableOnEveryPage(MFCUtil::CPropertySheetBase& sheet,
                                                     const std::function<void(QWidget& page)>& shown)
{
    std::vector<std::string> unnamed;
    for (int index = 0; index < sheet.GetPageCount(); ++index) {
        sheet.SetActivePage(index);
        MFCUtil::CPropertyPageBase& page = *sheet.GetActivePage();
        if (shown)
            shown(page);
        for (const std::string& control : UnnamedFocusable(page))
            unnamed.push_back(page.GetTitle() + std::string(": ") + control);
    }
    return unnamed;
}

}  // namespace UiCheck
