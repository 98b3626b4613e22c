/*
 * Presents the links of a CHyperlink to a screen reader as children of one static text. Of a link
 * only its place is stored: LinkRuns rebuilds the list from the current tokens on every query, so
 * names, rectangles and validity follow a change of the mark-up by themselves. A press passes the
 * checks of CLeafAccessible::doAction and reaches Act, which queues the command. HyperlinkFactory
 * ties these interfaces to the widgets once it is installed.
 */
#include "uiframework/controls/HyperlinkAccessible.h"

#include "uiframework/app/Commands.h"
#include "uiframework/controls/Hyperlink.h"
#include "uiframework/controls/LeafAccessible.h"
#include "uiframework/controls/WidgetAccessible.h"
#include "uiframework/core/Text.h"

#include <QPointer>

#include <optional>
#include <vector>

namespace MFCUtil {
namespace {

// One link: the run of tokens that share its command or help id.
struct LinkRun {
    int first = 0;
    int last = 0;
};

// Joins neighbouring active tokens with equal ids. If tokens 2, 3 and 4 carry command 32771 and
// tokens 1 and 5 are inactive, the result is one run {2, 4}. An inactive token between two links
// of the same command keeps them apart; with nothing between them they come out as one.
std::vector<LinkRun> LinkRuns(const CHyperlink& text)
{
    std::vector<LinkRun> runs;
    const auto& tokens = text.GetTokens();
    for (int index = 0; index < static_cast<int>(tokens.size()); ++index) {
        const CHyperlink::Token& token = tokens[static_cast<std::size_t>(index)];
        if (!token.IsActive())
            continue;
        if (!runs.empty() && runs.back().last == index - 1) {
            const CHyperlink::Token& previous = tokens[static_cast<std::size_t>(index - 1)];
            if (previous.commandId == token.commandId && previous.helpId == token.helpId) {
                runs.back().last = index;
                continue;
            }
        }
        runs.push_back({index, index});
    }
    return runs;
}

// The link at its place among the text's links, read as the mark-up gives it now.
class LinkAccessible : public CLeafAccessible {
public:
    LinkAccessible(CHyperlink* text, int index) : CLeafAccessible(text), index(index) {}

    // Turns false when the widget is gone or the mark-up now has too few links: index 2 needs at
    // least three runs.
    bool isValid() const override { return Run().has_value(); }
    QAccessible::Role role() const override { return QAccessible::Link; }

    QString text(QAccessible::Text kind) const override
    {
        const std::optional<LinkRun> run = Run();
        if (kind != QAccessible::Name || !run)
            return {};
        QString name;
        for (int token = run->first; token <= run->last; ++token)
            name += ToQString(Text().GetTokens()[static_cast<std::size_t>(token)].text);
        return name.simplified();
    }

    QRect rect() const override
    {
        const std::optional<LinkRun> run = Run();
        if (!run)
            return {};
        QRect united;
        // A link wrapped over two lines gets the box around both pieces, which can also cover text
        // beside it. Token rectangles are in widget coordinates, so the corner is mapped to the
        // screen at the end.
        for (int token = run->first; token <= run->last; ++token)
            united |= Text().GetTokens()[static_cast<std::size_t>(token)].rectangle;
        return QRect(owner->mapToGlobal(united.topLeft()), united.size());
    }

    QAccessible::State state() const override
    {
        QAccessible::State state;
        state.linked = true;
        // The owner pointer becomes null when the widget is destroyed; the link then reports
        // itself invisible and disabled.
        state.invisible = !owner || !owner->isVisible();
        state.disabled = !owner || !owner->isEnabled();
        return state;
    }

private:
    void Act(const QString& action) override
    {
        const std::optional<LinkRun> run = Run();
        if (action != pressAction() || !run)
            return;
        const CHyperlink::Token& token = Text().GetTokens()[static_cast<std::size_t>(run->first)];
        if (!token.commandId)
            return;
        // The reader's call returns first: a command that opens a modal
        // dialog would otherwise hold it until the dialog closes.
        QMetaObject::invokeMethod(
            owner.data(),
            [text = owner, command = token.commandId] {
                // Runs later from the event loop, when the widget may be gone or may no longer
                // take presses, so both are tested again. The lambda holds copies because this
                // interface and the token may not last until then.
                if (text && TakesPress(*text))
                    CCommands::Instance().Press(command, text.data(), text.data());
            },
            Qt::QueuedConnection);
    }

    // Dereferences the owner unchecked, so callers go through Run first, which answers nothing
    // once the widget is gone.
    const CHyperlink& Text() const { return *static_cast<const CHyperlink*>(owner.data()); }
    std::optional<LinkRun> Run() const
    {
        if (!owner)
            return std::nullopt;
        const std::vector<LinkRun> runs = LinkRuns(Text());
        return index < static_cast<int>(runs.size()) ? std::optional(runs[static_cast<std::size_t>(index)])
                                                      : std::nullopt;
    }

    int index;
};

// The text itself; its links are children, each kept for its place among
// them.
class HyperlinkAccessible : public CWidgetAccessible {
public:
    explicit HyperlinkAccessible(CHyperlink* text) : CWidgetAccessible(text, QAccessible::StaticText) {}

    QString text(QAccessible::Text kind) const override
    {
        if (kind == QAccessible::Name) {
            const QString name = CWidgetAccessible::text(kind);
            return name.isEmpty() ? ToQString(Text().GetText()).simplified() : name;
        }
        return CWidgetAccessible::text(kind);
    }
    int childCount() const override { return static_cast<int>(LinkRuns(Text()).size()); }
    QAccessibleInterface* child(int index) const override
    {
        if (index < 0 || index >= childCount())
            return nullptr;
        return links.Get(index, [this, index] { return new LinkAccessible(&Text(), index); });
    }
    int indexOfChild(const QAccessibleInterface* child) const override
    {
        // A kept link can outlast its place when the mark-up shrinks; its key is then not below
        // childCount and it no longer counts as a child.
        const int* index = links.KeyOf(child);
        return index && *index < childCount() ? *index : -1;
    }
    QAccessibleInterface* childAt(int x, int y) const override { return ChildContaining(*this, x, y); }

private:
    CHyperlink& Text() const { return *static_cast<CHyperlink*>(widget()); }

    CAccessibleParts<int> links;
};

// Null for any other object lets Qt go on to the next factory.
QAccessibleInterface* HyperlinkFactory(const QString&, QObject* object)
{
    if (auto* text = qobject_cast<CHyperlink*>(object))
        return new HyperlinkAccessible(text);
    return nullptr;
}

}  // namespace

void InstallHyperlinkAccessibility()
{
    // Installed again for each application: an application that ends takes
    // every factory with it. A factory already installed is not added twice.
    QAccessible::installFactory(HyperlinkFactory);
}

}  // namespace MFCUtil
