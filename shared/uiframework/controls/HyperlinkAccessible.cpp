#include "uiframework/controls/HyperlinkAccessible.h"

#include "uiframework/app/Commands.h"
#include "uiframework/controls/Hyperlink.h"
#include "uiframework/controls/LeafAccessible.h"
#include "uiframework/controls/PressRule.h"
#include "uiframework/core/Text.h"

#include <QAccessibleWidget>
#include <QPointer>

#include <memory>
#include <vector>

namespace MFCUtil {
namespace {

// One link: the run of tokens that share its command or help id.
struct LinkRun {
    int first = 0;
    int last = 0;
};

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

class LinkAccessible : public CLeafAccessible {
public:
    LinkAccessible(CHyperlink* text, LinkRun run) : CLeafAccessible(text), run(run) {}

    bool isValid() const override { return owner && run.last < static_cast<int>(Text().GetTokens().size()); }
    QAccessible::Role role() const override { return QAccessible::Link; }

    QString text(QAccessible::Text kind) const override
    {
        if (kind != QAccessible::Name || !isValid())
            return {};
        QString name;
        for (int index = run.first; index <= run.last; ++index) {
            const CHyperlink::Token& token = Text().GetTokens()[static_cast<std::size_t>(index)];
            name += ToQString(token.text);
        }
        return name.simplified();
    }

    QRect rect() const override
    {
        if (!isValid())
            return {};
        QRect united;
        for (int index = run.first; index <= run.last; ++index)
            united |= Text().GetTokens()[static_cast<std::size_t>(index)].rectangle;
        return QRect(owner->mapToGlobal(united.topLeft()), united.size());
    }

    QAccessible::State state() const override
    {
        QAccessible::State state;
        state.linked = true;
        state.invisible = !owner || !owner->isVisible();
        state.disabled = !owner || !owner->isEnabled();
        return state;
    }

    void doAction(const QString& action) override
    {
        if (action != pressAction() || !isValid() || !TakesPress(*owner))
            return;
        const CHyperlink::Token& token = Text().GetTokens()[static_cast<std::size_t>(run.first)];
        if (!token.commandId)
            return;
        // The reader's call returns first: a command that opens a modal
        // dialog would otherwise hold it until the dialog closes.
        QMetaObject::invokeMethod(
            owner.data(),
            [text = owner, command = token.commandId] {
                if (text && TakesPress(*text))
                    CCommands::Instance().Press(command, text.data(), text.data());
            },
            Qt::QueuedConnection);
    }

private:
    const CHyperlink& Text() const { return *static_cast<const CHyperlink*>(owner.data()); }

    LinkRun run;
};

// The text itself; its links are children, made again whenever the mark-up
// gives other links.
class HyperlinkAccessible : public QAccessibleWidget {
public:
    explicit HyperlinkAccessible(CHyperlink* text) : QAccessibleWidget(text, QAccessible::StaticText) {}

    QString text(QAccessible::Text kind) const override
    {
        if (kind == QAccessible::Name) {
            const QString name = QAccessibleWidget::text(kind);
            return name.isEmpty() ? ToQString(Text().GetText()).simplified() : name;
        }
        return QAccessibleWidget::text(kind);
    }
    int childCount() const override { return Links().Count(); }
    QAccessibleInterface* child(int index) const override { return Links().At(index); }
    int indexOfChild(const QAccessibleInterface* child) const override { return Links().IndexOf(child); }
    QAccessibleInterface* childAt(int x, int y) const override { return ChildContaining(*this, x, y); }

private:
    CHyperlink& Text() const { return *static_cast<CHyperlink*>(widget()); }

    const CLeafChildren& Links() const
    {
        std::vector<LinkRun> runs = LinkRuns(Text());
        const bool same = runs.size() == made.size() &&
                          std::equal(runs.begin(), runs.end(), made.begin(), [](const LinkRun& a, const LinkRun& b) {
                              return a.first == b.first && a.last == b.last;
                          });
        if (!same) {
            links.Remake(static_cast<int>(runs.size()), [this, &runs](int index) {
                return new LinkAccessible(&Text(), runs[static_cast<std::size_t>(index)]);
            });
            made = std::move(runs);
        }
        return links;
    }

    mutable std::vector<LinkRun> made;
    mutable CLeafChildren links;
};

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
