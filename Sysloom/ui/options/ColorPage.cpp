/*
 * Edits the diagram's colour table through three rows, each pairing a list with a swatch. The
 * constructor ties a row to its remembered selection and to the table entry its item data counts
 * from; OnInitDialog then fills the lists and restores the selections. From there the selected
 * item's data leads to one table entry, which ShowColour reads and ChangeColour writes. A new
 * colour goes into the table at once, while the selections wait for OnApply.
 */
#include "ui/options/ColorPage.h"

#include "model/system/ConnectionType.h"
#include "ui/options/ColorBox.h"
#include "ui/options/ColourTable.h"
#include "uiframework/core/DataExchange.h"
#include "uiframework/core/Framework.h"
#include "uiframework/core/Text.h"
#include "uiframework/core/WindowUtil.h"
#include "model/products/ProgramSettings.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>

#include <array>
#include <cstdint>

using namespace MFCUtil;

namespace {

// In the order of ColourTable::Category: the position here becomes the item data, and so picks the
// table entry.
const std::array<const char*, ColourTable::kCategoryCount> kCategoryNames = {
    "Source", "Controller", "Amplifier", "Other",
    "Digital Loudspeaker", "Analogue Loudspeaker", "Digital Subwoofer", "Analogue Subwoofer",
};

QComboBox* MakeList(QWidget* page, int id)
{
    auto* list = new QComboBox(page);
    SetControlId(list, id);
    list->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    return list;
}

CColorBox* MakeBox(QWidget* page, int entry, int id)
{
    auto* box = new CColorBox(ColourTable::ToColour(static_cast<std::uint32_t>(ColourTable::Entry(entry))), page);
    SetControlId(box, id);
    return box;
}

}  // namespace

// Each row holds a reference to its remembered setting, so assigning to it in OnApply changes the
// setting itself. The boxes start with the colour of their row's first entry: 8, 0 and 16.
CColorPage::CColorPage(CPropertySheetBase* sheet)
    : CPropertyPageBase(sheet, IDD, "Colours"),
      swatches{
          {MakeList(this, IDC_ORVANE_LIST), MakeBox(this, ColourTable::kCategoryCount, IDC_ORVANE_BOX),
           ProgramSettings::LastMakerColour(), ColourTable::kCategoryCount},
          {MakeList(this, IDC_GENERIC_LIST), MakeBox(this, 0, IDC_GENERIC_BOX), ProgramSettings::LastGenericColour(), 0},
          {MakeList(this, IDC_CONNECTOR_LIST), MakeBox(this, 2 * ColourTable::kCategoryCount, IDC_CONNECTOR_BOX),
           ProgramSettings::LastConnectorColour(), 2 * ColourTable::kCategoryCount},
      }
{
    const char* const labels[] = {"Orvane products:", "Generic products:", "Connectors:"};
    auto* grid = new QGridLayout(this);
    for (int row = 0; row < 3; ++row) {
        Swatch& swatch = swatches[row];
        auto* label = new QLabel(QString::fromLatin1(labels[row]), this);
        label->setBuddy(swatch.list);
        // The swatch shows no text: a screen reader reads whose colour it is.
        swatch.box->setAccessibleName(label->text().chopped(1) + tr(" colour"));
        grid->addWidget(label, row, 0);
        grid->addWidget(swatch.list, row, 1);
        grid->addWidget(swatch.box, row, 2);
        // Captures the row number by value, because the local reference ends with the loop pass.
        connect(swatch.list, &QComboBox::currentIndexChanged, this, [this, row] { ShowColour(swatches[row]); });
    }
    grid->setColumnStretch(3, 1);
    grid->setRowStretch(3, 1);
}

bool CColorPage::OnInitDialog()
{
    for (int category = 0; category < ColourTable::kCategoryCount; ++category) {
        const QString name = QString::fromLatin1(kCategoryNames[static_cast<size_t>(category)]);
        swatches[0].list->addItem(name, category);
        // Other makers have no controllers and no digital loudspeakers.
        if (category != ColourTable::Controller && category != ColourTable::DigitalLoudspeaker &&
            category != ColourTable::DigitalSubwoofer)
            swatches[1].list->addItem(name, category);
    }
    // The item data is the bit number, not the mask: bit 3 leads to entry 16 + 3 = 19.
    for (int bit = 0; bit < ColourTable::kKindCount; ++bit)
        swatches[2].list->addItem(ToQString(CConnectionType::KindName(1u << bit)), bit);
    for (Swatch& swatch : swatches) {
        // A stored index may not fit the list. The generic list has five items, so a remembered 6
        // falls back to 0.
        const int index = swatch.remembered >= 0 && swatch.remembered < swatch.list->count() ? swatch.remembered : 0;
        swatch.list->setCurrentIndex(index);
        // Needed although the list has a change handler: setting the index it already has emits no
        // signal.
        ShowColour(swatch);
    }
    return CPropertyPageBase::OnInitDialog();
}

int CColorPage::EntryOf(const Swatch& swatch)
{
    // Uses item data because the generic list leaves categories out. Amplifier is at index 1 there
    // but carries 2, giving entry 0 + 2; in the first list it gives 8 + 2 = 10.
    return swatch.firstEntry + swatch.list->currentData().toInt();
}

void CColorPage::ShowColour(Swatch& swatch)
{
    // With nothing selected the item data would read as 0 and show the first entry's colour.
    if (swatch.list->currentIndex() < 0)
        return;
    swatch.box->SetColor(ColourTable::ToColour(static_cast<std::uint32_t>(ColourTable::Entry(EntryOf(swatch)))));
}

CColorPage::Swatch& CColorPage::SwatchOf(int boxId)
{
    for (Swatch& swatch : swatches)
        if (GetControlId(swatch.box) == boxId)
            return swatch;
    return swatches[0];
}

bool CColorPage::OnCommand(int id)
{
    if (id == IDC_ORVANE_BOX || id == IDC_GENERIC_BOX || id == IDC_CONNECTOR_BOX) {
        ChangeColour(SwatchOf(id));
        return true;
    }
    return CPropertyPageBase::OnCommand(id);
}

void CColorPage::ChangeColour(Swatch& swatch)
{
    // A copy for the dialog to change; the box and the table keep the old colour unless it ends
    // with OK.
    QColor colour = swatch.box->GetColor();
    if (swatch.list->currentIndex() < 0 || !CColorBox::ChooseColour(colour, this))
        return;
    // Entry returns a reference to the setting, so this assignment is the store.
    ColourTable::Entry(EntryOf(swatch)) = static_cast<int>(ColourTable::FromColour(colour));
    swatch.box->SetColor(colour);
    if (QWidget* main = GetMainWnd())
        InvalidateTree(main);
}

void CColorPage::OnApply()
{
    // Saves the list index, not the item data, to match setCurrentIndex in OnInitDialog.
    for (Swatch& swatch : swatches)
        swatch.remembered = swatch.list->currentIndex();
}

#include "moc_ColorPage.cpp"
