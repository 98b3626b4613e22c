/*
 * Presents a tab bar to assistive technology as a list of children: the tabs, then the bar's own
 * tool buttons, then the Last() child if there is one. childCount, child and indexOfChild must
 * agree on that order. Tabs are not widgets, so each is described by a TabAccessible that asks the
 * bar anew on each call; Tab() gets these from a cache keyed by index.
 */
#include "uiframework/controls/TabBarAccessible.h"

#include "uiframework/controls/LeafAccessible.h"
#include "uiframework/core/Text.h"

#include <QTabBar>
#include <QToolButton>

namespace MFCUtil {
namespace {

// Knows its tab only by position: after tabs are moved or removed it describes whichever tab now
// stands at that index, and it turns invalid once the index is past the end or the bar is gone.
class TabAccessible : public CLeafAccessible {
public:
    TabAccessible(QTabBar* bar, int index) : CLeafAccessible(bar), index(index) {}

    bool isValid() const override { return owner && index < Bar().count(); }
    QAccessible::Role role() const override { return QAccessible::PageTab; }
    QString text(QAccessible::Text kind) const override
    {
        if (!isValid())
            return {};
        if (kind == QAccessible::Name) {
            const QString name = Bar().accessibleTabName(index);
            return name.isEmpty() ? WithoutMnemonics(Bar().tabText(index)) : name;
        }
        return kind == QAccessible::Description ? Bar().tabToolTip(index) : QString();
    }
    QRect rect() const override
    {
        if (!isValid())
            return {};
        const QRect tab = Bar().tabRect(index);
        // tabRect is relative to the bar, while accessibility rectangles are in screen
        // coordinates.
        return QRect(Bar().mapToGlobal(tab.topLeft()), tab.size());
    }
    QAccessible::State state() const override
    {
        QAccessible::State state;
        if (!isValid()) {
            state.invalid = true;
            return state;
        }
        const bool current = Bar().currentIndex() == index;
        state.selectable = true;
        state.selected = current;
        state.focusable = Bar().focusPolicy() != Qt::NoFocus;
        // The keyboard focus belongs to the bar, so only its current tab reports it.
        state.focused = current && Bar().hasFocus();
        state.disabled = !Bar().isEnabled() || !Bar().isTabEnabled(index);
        state.invisible = !Bar().isVisible() || !Bar().isTabVisible(index);
        return state;
    }
    void Act(const QString& action) override
    {
        if (action == pressAction() && Bar().isTabEnabled(index))
            Bar().setCurrentIndex(index);
    }

private:
    QTabBar& Bar() const { return *static_cast<QTabBar*>(owner.data()); }

    int index;
};

// Qt asks with the object's class name first and then those of its base classes. Comparing the
// name leaves a subclass's own factory its turn first; the cast alone would accept the subclass at
// once.
QAccessibleInterface* TabBarFactory(const QString& className, QObject* object)
{
    auto* bar = qobject_cast<QTabBar*>(object);
    return bar && className == QLatin1String("QTabBar") ? new CTabBarAccessible(bar) : nullptr;
}

}  // namespace

CTabBarAccessible::CTabBarAccessible(QTabBar* bar, const QString& name)
    : CWidgetAccessible(bar, QAccessible::PageTabList, name)
{
}

QTabBar& CTabBarAccessible::Bar() const
{
    return *static_cast<QTabBar*>(widget());
}

// With no current tab the index is -1, Tab() returns null and the name stays empty.
QString CTabBarAccessible::text(QAccessible::Text kind) const
{
    QString text = QAccessibleWidget::text(kind);
    // Unnamed, the bar reads as its current tab, as Qt's own does.
    if (kind == QAccessible::Name && text.isEmpty())
        if (QAccessibleInterface* current = Tab(Bar().currentIndex()))
            text = current->text(kind);
    return text;
}

QList<QToolButton*> CTabBarAccessible::ScrollButtons() const
{
    return Bar().findChildren<QToolButton*>(Qt::FindDirectChildrenOnly);
}

// With 5 tabs, 2 buttons and a last child there are 8 children: tabs 0 to 4, buttons 5 and 6, the
// last at 7.
int CTabBarAccessible::childCount() const
{
    return Bar().count() + static_cast<int>(ScrollButtons().size()) + (Last() ? 1 : 0);
}

QAccessibleInterface* CTabBarAccessible::child(int at) const
{
    if (at < 0)
        return nullptr;
    if (at < Bar().count())
        return Tab(at);
    const QList<QToolButton*> buttons = ScrollButtons();
    at -= Bar().count();
    if (at < static_cast<int>(buttons.size()))
        return QAccessible::queryAccessibleInterface(buttons[at]);
    return at == static_cast<int>(buttons.size()) ? Last() : nullptr;
}

// Inverse of child(). The cache may still know a tab that the bar has since lost, hence the check
// against the count.
int CTabBarAccessible::indexOfChild(const QAccessibleInterface* wanted) const
{
    const int tabCount = Bar().count();
    if (const int* tab = tabs.KeyOf(wanted))
        return *tab < tabCount ? *tab : -1;
    // Needed before wanted is dereferenced, and because null would equal an absent Last().
    if (!wanted)
        return -1;
    const QList<QToolButton*> buttons = ScrollButtons();
    if (const qsizetype button = buttons.indexOf(qobject_cast<QToolButton*>(wanted->object())); button >= 0)
        return tabCount + static_cast<int>(button);
    return wanted == Last() ? tabCount + static_cast<int>(buttons.size()) : -1;
}

QAccessibleInterface* CTabBarAccessible::childAt(int x, int y) const
{
    return ChildContaining(*this, x, y);
}

// indexOfChild finds a tab by its interface, so the same index has to give the cached object
// again. The range check keeps tabs that do not exist out of the cache.
QAccessibleInterface* CTabBarAccessible::Tab(int index) const
{
    if (index < 0 || index >= Bar().count())
        return nullptr;
    return tabs.Get(index, [this, index] { return new TabAccessible(&Bar(), index); });
}

void InstallTabBarAccessibility()
{
    // Installed again for each application: an application that ends takes
    // every factory with it. A factory already installed is not added twice.
    QAccessible::installFactory(TabBarFactory);
}

}  // namespace MFCUtil
