#include "ui/productspage/ProductsPageAccessible.h"

#include "model/products/Product.h"
#include "model/system/Speaker.h"
#include "model/system/SpeakerPositions.h"
#include "ui/productspage/Palettes.h"
#include "ui/productspage/ProductCtrl.h"
#include "ui/productspage/ResourceBar.h"
#include "ui/productspage/WndNovraSlots.h"
#include "ui/productspage/WndProduct.h"
#include "uiframework/controls/LeafAccessible.h"
#include "uiframework/core/Text.h"

#include <QAccessibleWidget>

namespace {

// The title as the window shows it, and for a loudspeaker the position it
// stands for in the room.
QString TitleOf(const CWndProduct& window)
{
    QString title = window.GetTitleLines().join(QLatin1Char(' ')).simplified();
    if (const auto* speaker = dynamic_cast<const CSpeaker*>(&window.GetProduct())) {
        const int position = static_cast<int>(speaker->GetPosition());
        if (position >= 0 && position < kPositionCount)
            title += QStringLiteral(", ") + QString::fromLatin1(SpeakerPositionNames[position]).toLower();
    }
    return title;
}

class ProductWindowAccessible : public QAccessibleWidget {
public:
    explicit ProductWindowAccessible(CWndProduct* window) : QAccessibleWidget(window, QAccessible::Grouping) {}

    // Each window under the title it shows; windows of one title are told
    // apart by their order on the diagram, "Veltra, rear left (2)".
    QString text(QAccessible::Text kind) const override
    {
        QString text = QAccessibleWidget::text(kind);
        if (kind != QAccessible::Name || !text.isEmpty())
            return text;
        const QString title = TitleOf(Window());
        int same = 0;
        int mine = 0;
        for (const CWndProduct* other : Window().GetCanvas().GetProductWindows())
            if (TitleOf(*other) == title) {
                ++same;
                if (other == &Window())
                    mine = same;
            }
        return same > 1 ? QStringLiteral("%1 (%2)").arg(title).arg(mine) : title;
    }

    // The arrow keys choose a window while the diagram has the focus: that
    // window is the one a reader is told is focused.
    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        const CProductCtrl& canvas = Window().GetCanvas();
        state.focusable = true;
        state.focused = canvas.hasFocus() && canvas.GetKeyboardWindow() == &Window();
        return state;
    }

private:
    CWndProduct& Window() const { return *static_cast<CWndProduct*>(widget()); }
};

// The diagram; its focused child is the product window the keys chose.
class DiagramAccessible : public QAccessibleWidget {
public:
    explicit DiagramAccessible(CProductCtrl* canvas)
        : QAccessibleWidget(canvas, QAccessible::Chart, QStringLiteral("System diagram"))
    {
    }

    QAccessibleInterface* focusChild() const override
    {
        const auto* canvas = static_cast<CProductCtrl*>(widget());
        if (canvas->hasFocus() && canvas->GetKeyboardWindow())
            return QAccessible::queryAccessibleInterface(canvas->GetKeyboardWindow());
        return QAccessibleWidget::focusChild();
    }
};

// The cards in their slots, as the picture shows them, and the card the keys
// chose.
class CardSlotsAccessible : public QAccessibleWidget {
public:
    explicit CardSlotsAccessible(CWndNovraSlots* picture)
        : QAccessibleWidget(picture, QAccessible::Graphic, QStringLiteral("Card slots"))
    {
    }

    QString text(QAccessible::Text kind) const override
    {
        if (kind == QAccessible::Description)
            return static_cast<CWndNovraSlots*>(widget())->DescribeSlots();
        // The card the arrow keys chose.
        const QString chosen = static_cast<CWndNovraSlots*>(widget())->DescribeKeyboardCard();
        if (kind == QAccessible::Value)
            return chosen;
        // The value of a picture does not reach a reader: its name does.
        if (kind == QAccessible::Name && !chosen.isEmpty())
            return QAccessibleWidget::text(kind) + QStringLiteral(", ") + chosen;
        return QAccessibleWidget::text(kind);
    }
};

// One tab of the resource bar.
class PaletteTabAccessible : public MFCUtil::CLeafAccessible {
public:
    PaletteTabAccessible(CResourceBar* bar, int index) : CLeafAccessible(bar), index(index) {}

    bool isValid() const override { return owner && index < Bar().count(); }
    QAccessible::Role role() const override { return QAccessible::PageTab; }
    QString text(QAccessible::Text kind) const override
    {
        if (kind != QAccessible::Name || !isValid())
            return {};
        return QString::fromStdString(MFCUtil::WithoutAmpersands(MFCUtil::ToLatin1(Bar().tabText(index))));
    }
    QRect rect() const override
    {
        if (!isValid())
            return {};
        const QRect tab = Bar().tabRect(index);
        return QRect(Bar().mapToGlobal(tab.topLeft()), tab.size());
    }
    QAccessible::State state() const override
    {
        QAccessible::State state;
        state.selectable = true;
        state.selected = isValid() && Bar().currentIndex() == index;
        state.invisible = !owner || !owner->isVisible();
        return state;
    }
    void doAction(const QString& action) override
    {
        if (action == pressAction() && isValid())
            Bar().setCurrentIndex(index);
    }

private:
    CResourceBar& Bar() const { return *static_cast<CResourceBar*>(owner.data()); }

    int index;
};

// The bar's tabs, then the palette shown under them.
class ResourceBarAccessible : public QAccessibleWidget {
public:
    explicit ResourceBarAccessible(CResourceBar* bar)
        : QAccessibleWidget(bar, QAccessible::PageTabList, QStringLiteral("What can be inserted"))
    {
    }

    int childCount() const override { return Tabs().Count() + (Palette() ? 1 : 0); }
    QAccessibleInterface* child(int at) const override
    {
        const MFCUtil::CLeafChildren& tabs = Tabs();
        if (at >= 0 && at < tabs.Count())
            return tabs.At(at);
        return at == tabs.Count() && Palette() ? QAccessible::queryAccessibleInterface(Palette()) : nullptr;
    }
    int indexOfChild(const QAccessibleInterface* wanted) const override
    {
        for (int at = 0; at < childCount(); ++at)
            if (child(at) == wanted)
                return at;
        return -1;
    }
    QAccessibleInterface* childAt(int x, int y) const override { return MFCUtil::ChildContaining(*this, x, y); }

private:
    CResourceBar& Bar() const { return *static_cast<CResourceBar*>(widget()); }
    CProductPalette* Palette() const
    {
        CProductPalette* palette = Bar().GetCurrentPalette();
        return palette && palette->isVisible() ? palette : nullptr;
    }
    const MFCUtil::CLeafChildren& Tabs() const
    {
        if (tabs.Count() != Bar().count())
            tabs.Remake(Bar().count(), [this](int index) { return new PaletteTabAccessible(&Bar(), index); });
        return tabs;
    }

    mutable MFCUtil::CLeafChildren tabs;
};

QAccessibleInterface* ProductsPageFactory(const QString&, QObject* object)
{
    if (auto* window = qobject_cast<CWndProduct*>(object))
        return new ProductWindowAccessible(window);
    if (auto* canvas = qobject_cast<CProductCtrl*>(object))
        return new DiagramAccessible(canvas);
    if (auto* picture = qobject_cast<CWndNovraSlots*>(object))
        return new CardSlotsAccessible(picture);
    if (auto* bar = qobject_cast<CResourceBar*>(object))
        return new ResourceBarAccessible(bar);
    return nullptr;
}

}  // namespace

void InstallProductsPageAccessibility()
{
    // Installed again for each application: an application that ends takes
    // every factory with it. A factory already installed is not added twice.
    QAccessible::installFactory(ProductsPageFactory);
}
