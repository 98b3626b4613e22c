/*
 * Fills a pane with one key for each soft-key function that the product's model offers and flows
 * the keys into rows. The constructor chooses and orders the keys, then has the source keys
 * refreshed; each resize lays them out again for the new width. Labels and descriptions are
 * written into the shared function table rather than kept here. The refresh relies on the first
 * twelve keys standing for table rows 0 to 11, in that order.
 */
#include "ui/editors/AvailableTab.h"

#include "catalogues/Catalogues.h"
#include "catalogues/Roles.h"
#include "model/products/Product.h"
#include "model/products/ProductType.h"
#include "model/products/SoftButtons.h"
#include "model/products/SourceTable.h"
#include "ui/editors/SoftKeyWindows.h"
#include "uiframework/core/WindowUtil.h"

#include <QPainter>
#include <QResizeEvent>

using namespace MFCUtil;

namespace {

// The row that Lurvo products call "Copy" and the Hovan family "Zone2".
constexpr int kCopyOrZone2Row = 13;
constexpr int kZone3FunctionRow = 14;

}  // namespace

CAvailableTab::CAvailableTab(CButtonCtrl* grid, CSoftButtons& keys, CProduct& product, QWidget* parent)
    : CWndBase(parent), keys(keys), product(product)
{
    setWindowTitle(QStringLiteral("Button tab"));
    SetControlId(this, IDC_TAB);
    // The table is a view of shared rows: a label set through it changes the row itself, not a
    // copy.
    const auto table = SoftKeyFunctions();
    const CProductType* type = product.GetProductType();
    if (const char* word = CSoftButtons::Zone2RowWord(type))
        table[kCopyOrZone2Row].SetLabel(word);
    // Single functions first, then the pairs, each in table order.
    for (const bool pairs : {false, true}) {
        for (int row = 0; row < static_cast<int>(table.size()); ++row) {
            // Either bit of 0x30 marks half of a pair.
            const bool pairHalf = (table[static_cast<std::size_t>(row)].GetKind() & 0x30) != 0;
            if (pairHalf != pairs || !IsOffered(type, row))
                continue;
            auto* button = new CAvailableButton(grid, this);
            SetControlId(button, IDC_FIRST_BUTTON + static_cast<int>(buttons.size()));
            button->resize(KEY_WIDTH, KEY_HEIGHT);
            buttons.push_back(button);
            button->SetKey(&table[static_cast<std::size_t>(row)]);
        }
    }
    UpdateSourceKeys();
}

// Each test strikes out a row for some models, and what is left still needs the 0x80 bit. A kind
// of 0x280, for example, is offered to every type outside the Falvo family, apart from the extra
// limits on rows 13 and 14. Without a type nothing is offered.
bool CAvailableTab::IsOffered(const CProductType* type, int row)
{
    if (!type)
        return false;
    const std::uint32_t kind = SoftKeyFunctions()[static_cast<std::size_t>(row)].GetKind();
    if ((kind & 0x100) && !type->IsHovanFamily())
        return false;
    if ((kind & 0x400) && !type->IsLurvoModel3())
        return false;
    if ((kind & 0x200) && type->IsFalvoFamily())
        return false;
    if (row == kCopyOrZone2Row && (type->IsFalvoFamily() || type->IsGreltFamily()))
        return false;
    if ((row == kCopyOrZone2Row || row == kZone3FunctionRow) &&
        (type == ProductRoles::FirstHovanVariant() || type->IsHovanModel2() || type->IsHovanModel3()))
        return false;
    return (kind & 0x80) != 0;
}

void CAvailableTab::UpdateSourceKeys()
{
    const auto table = SoftKeyFunctions();
    // The second bound matters for a product without a type, which has no keys at all.
    for (int source = 0; source < 12 && source < static_cast<int>(buttons.size()); ++source) {
        CButtonInfo& row = table[static_cast<std::size_t>(source)];
        const Util::String legend = GetPexilKeyLegend(source);
        row.SetLabel(legend);
        const CProduct* assigned = CProduct::GetPexilKeyProduct(source);
        row.SetDescription(Util::String::Format("Select %s as music source",
                                                assigned ? assigned->GetTypeName().c_str() : legend.c_str()));
        buttons[static_cast<std::size_t>(source)]->setEnabled(IsSourceInUse(source));
        buttons[static_cast<std::size_t>(source)]->update();
    }
}

int CAvailableTab::LayOutButtons(int width)
{
    // At least two pitches are kept, so a pair fits even in a very narrow pane. A width of 209
    // gives a right edge of 207 and five single keys, at 2, 43, 84, 125 and 166.
    const int right = MARGIN + std::max<int>(MIN_WIDTH, width - 2 * MARGIN);
    int x = MARGIN;
    int y = MARGIN;
    for (std::size_t at = 0; at < buttons.size(); ++at) {
        CAvailableButton* button = buttons[at];
        const bool leftHalf = IsLeftPairHalf(button->GetKey());
        const bool rightHalf = IsRightPairHalf(button->GetKey());
        // No wrap is tested here, as the left half has already claimed room for both. This needs
        // the halves to be neighbours in the list, left one first.
        if (rightHalf) {
            // Right after its left half, touching it: the pair fills its two pitches.
            button->setGeometry(x, y, PITCH_X, KEY_HEIGHT);
            x += PITCH_X;
            continue;
        }
        const int needed = leftHalf ? 2 * PITCH_X : PITCH_X;
        // The first key of a row does not wrap, so no row stays empty. With the edge at 207, a
        // pair at 125 just fits and one at 166 moves down.
        if (x > MARGIN && x + needed > right) {
            x = MARGIN;
            y += PITCH_Y;
        }
        // A pair's left half reaches its partner; a single key leaves a gap.
        button->setGeometry(x, y, leftHalf ? PITCH_X : KEY_WIDTH, KEY_HEIGHT);
        x += PITCH_X;
    }
    // The last row's top plus a pitch and a margin: 30 for one row, 56 for two.
    return y + PITCH_Y + MARGIN;
}

QSize CAvailableTab::sizeHint() const
{
    return QSize(5 * PITCH_X + 2 * MARGIN, 8 * PITCH_Y);
}

void CAvailableTab::resizeEvent(QResizeEvent* event)
{
    if (!event->size().isEmpty())
        LayOutButtons(event->size().width());
    CWndBase::resizeEvent(event);
}

void CAvailableTab::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), palette().button());
}

int CAvailableTab::GetHelpText(const QPoint&, Util::String& text)
{
    text = "You can drag soft keys from here to one of the locations in the right-hand pane to assign a function to "
           "a soft key on the front panel.";
    return 1;
}

#include "moc_AvailableTab.cpp"
