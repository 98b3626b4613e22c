#include "app/HtmlPageAccessible.h"

#include "app/HtmlPages.h"
#include "uiframework/controls/LeafAccessible.h"
#include "uiframework/controls/WidgetAccessible.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <optional>
#include <vector>

namespace {

// One link of the page: its target and where its text stands in the document.
struct PageLink {
    QString href;
    QString text;
    int start = 0;
    int end = 0;
};

// The links in document order; pieces of one link that follow one another
// (a word in bold inside it) are one link.
std::vector<PageLink> LinksOf(const QTextDocument& document)
{
    std::vector<PageLink> links;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        for (auto piece = block.begin(); !piece.atEnd(); ++piece) {
            const QTextFragment fragment = piece.fragment();
            const QTextCharFormat format = fragment.charFormat();
            if (!fragment.isValid() || !format.isAnchor() || format.anchorHref().isEmpty())
                continue;
            const int start = fragment.position();
            const int end = start + fragment.length();
            if (!links.empty() && links.back().href == format.anchorHref() && links.back().end == start) {
                links.back().text += fragment.text();
                links.back().end = end;
            } else {
                links.push_back({format.anchorHref(), fragment.text(), start, end});
            }
        }
    }
    return links;
}

// The link Tab moved to: the page has the focus and its selection is the
// link's text.
bool HasFocus(const CConfigHtmlView& page, const PageLink& link)
{
    const QTextCursor cursor = page.textCursor();
    return page.hasFocus() && cursor.selectionStart() == link.start && cursor.selectionEnd() == link.end;
}

// The index of the link that has the focus; -1 when none has.
int FocusedLink(const CConfigHtmlView& page)
{
    const std::vector<PageLink> links = LinksOf(*page.document());
    for (std::size_t index = 0; index < links.size(); ++index)
        if (HasFocus(page, links[index]))
            return static_cast<int>(index);
    return -1;
}

// The link at its place among the page's links, read as the page gives it
// now.
class PageLinkAccessible : public MFCUtil::CLeafAccessible {
public:
    PageLinkAccessible(CConfigHtmlView* page, int index) : CLeafAccessible(page), index(index) {}

    bool isValid() const override { return Link().has_value(); }
    QAccessible::Role role() const override { return QAccessible::Link; }
    QString text(QAccessible::Text kind) const override
    {
        const std::optional<PageLink> link = Link();
        if (!link)
            return {};
        if (kind == QAccessible::Name)
            return link->text.simplified();
        if (kind == QAccessible::Value)
            return link->href;
        return {};
    }
    QRect rect() const override
    {
        const std::optional<PageLink> link = Link();
        if (!link)
            return {};
        QTextCursor cursor(Page().document());
        cursor.setPosition(link->start);
        QRect united = Page().cursorRect(cursor);
        cursor.setPosition(link->end);
        united |= Page().cursorRect(cursor);
        return QRect(Page().viewport()->mapToGlobal(united.topLeft()), united.size());
    }
    QAccessible::State state() const override
    {
        QAccessible::State state;
        const std::optional<PageLink> link = Link();
        state.linked = true;
        state.focusable = true;
        state.invisible = !link || !owner->isVisible();
        state.focused = link && HasFocus(Page(), *link);
        return state;
    }

private:
    void Act(const QString& action) override
    {
        const std::optional<PageLink> link = Link();
        if (action != pressAction() || !link)
            return;
        // As a click: the reader's call returns before a dialog can open.
        QMetaObject::invokeMethod(
            owner.data(),
            [page = QPointer<QWidget>(owner), href = link->href] {
                if (page && MFCUtil::TakesPress(*page))
                    static_cast<CConfigHtmlView*>(page.data())->FollowLink(QUrl(href));
            },
            Qt::QueuedConnection);
    }

    CConfigHtmlView& Page() const { return *static_cast<CConfigHtmlView*>(owner.data()); }
    std::optional<PageLink> Link() const
    {
        if (!owner)
            return std::nullopt;
        std::vector<PageLink> links = LinksOf(*Page().document());
        if (index >= static_cast<int>(links.size()))
            return std::nullopt;
        return std::move(links[static_cast<std::size_t>(index)]);
    }

    int index;
};

// The page; its links are children, each kept for its place among them.
class HtmlPageAccessible : public MFCUtil::CWidgetAccessible {
public:
    explicit HtmlPageAccessible(CConfigHtmlView* page) : CWidgetAccessible(page, QAccessible::StaticText) {}

    QString text(QAccessible::Text kind) const override
    {
        if (kind == QAccessible::Name) {
            const QString name = CWidgetAccessible::text(kind);
            return name.isEmpty() ? Page().document()->toPlainText().simplified() : name;
        }
        return CWidgetAccessible::text(kind);
    }
    int childCount() const override { return static_cast<int>(LinksOf(*Page().document()).size()); }
    QAccessibleInterface* child(int index) const override
    {
        if (index < 0 || index >= childCount())
            return nullptr;
        return links.Get(index, [this, index] { return new PageLinkAccessible(&Page(), index); });
    }
    QAccessibleInterface* focusChild() const override
    {
        const int focused = FocusedLink(Page());
        return focused < 0 ? nullptr : child(focused);
    }
    int indexOfChild(const QAccessibleInterface* child) const override
    {
        const int* index = links.KeyOf(child);
        return index && *index < childCount() ? *index : -1;
    }
    QAccessibleInterface* childAt(int x, int y) const override { return MFCUtil::ChildContaining(*this, x, y); }

private:
    CConfigHtmlView& Page() const { return *static_cast<CConfigHtmlView*>(widget()); }

    MFCUtil::CAccessibleParts<int> links;
};

QAccessibleInterface* HtmlPageFactory(const QString&, QObject* object)
{
    if (auto* page = qobject_cast<CConfigHtmlView*>(object))
        return new HtmlPageAccessible(page);
    return nullptr;
}

}  // namespace

void InstallHtmlPageAccessibility()
{
    // Installed again for each application: an application that ends takes
    // every factory with it. A factory already installed is not added twice.
    QAccessible::installFactory(HtmlPageFactory);
}

void AnnounceFocusedLink(CConfigHtmlView& page)
{
    const int focused = FocusedLink(page);
    if (focused < 0)
        return;
    QAccessibleEvent moved(&page, QAccessible::Focus);
    moved.setChild(focused);
    QAccessible::updateAccessibility(&moved);
}
