#include "ui/productspage/ProductsPageAccessible.h"

#include "model/products/Product.h"
#include "model/system/Speaker.h"
#include "model/system/SpeakerPositions.h"
#include "ui/productspage/Palettes.h"
#include "ui/productspage/ProductCtrl.h"
#include "ui/productspage/ResourceBar.h"
#include "ui/productspage/WndNovraSlots.h"
#include "ui/productspage/WndProduct.h"
#include "uiframework/controls/TabBarAccessible.h"
#include "uiframework/controls/WidgetAccessible.h"
#include "uiframework/core/Text.h"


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

class ProductWindowAccessible : public MFCUtil::CWidgetAccessible {
public:
    explicit ProductWindowAccessible(CWndProduct* window) : CWidgetAccessible(window, QAccessible::Grouping) {}

    // Each window under the title it shows; windows of one title are told
    // apart by their order on the diagram, "Veltra, rear left (2)".
    QString text(QAccessible::Text kind) const override
    {
        QString text = CWidgetAccessible::text(kind);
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
        QAccessible::State state = CWidgetAccessible::state();
        const CProductCtrl& canvas = Window().GetCanvas();
        state.focusable = true;
        state.focused = canvas.hasFocus() && canvas.GetKeyboardWindow() == &Window();
        return state;
    }

private:
    CWndProduct& Window() const { return *static_cast<CWndProduct*>(widget()); }
};

// The diagram; its focused child is the product window the keys chose.
class DiagramAccessible : public MFCUtil::CWidgetAccessible {
public:
    explicit DiagramAccessible(CProductCtrl* canvas)
        : CWidgetAccessible(canvas, QAccessible::Chart, QStringLiteral("System diagram"))
    {
    }

    QAccessibleInterface* focusChild() const override
    {
        const auto* canvas = static_cast<CProductCtrl*>(widget());
        if (canvas->hasFocus() && canvas->GetKeyboardWindow())
            return QAccessible::queryAccessibleInterface(canvas->GetKeyboardWindow());
        return CWidgetAccessible::focusChild();
    }
};

// The cards in their slots, as the picture shows them, and the card the keys
// chose.
class CardSlotsAccessible : public MFCUtil::CWidgetAccessible {
public:
    explicit CardSlotsAccessible(CWndNovraSlots* picture)
        : CWidgetAccessible(picture, QAccessible::Graphic, QStringLiteral("Card slots"))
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
            return CWidgetAccessible::text(kind) + QStringLiteral(", ") + chosen;
        return CWidgetAccessible::text(kind);
    }
};

// The bar's tabs, then the palette shown under them.
class ResourceBarAccessible : public MFCUtil::CTabBarAccessible {
public:
    explicit ResourceBarAccessible(CResourceBar* bar) : CTabBarAccessible(bar, QStringLiteral("What can be inserted"))
    {
    }

protected:
    QAccessibleInterface* Last() const override
    {
        CProductPalette* palette = static_cast<CResourceBar&>(Bar()).GetCurrentPalette();
        return palette && palette->isVisible() ? QAccessible::queryAccessibleInterface(palette) : nullptr;
    }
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
