/*
 * Fills a table of connector counts, a key choice and a legend from the template picked in a combo
 * box, and lets the user change them before OK. The table keeps its numbers by kind bit, not by
 * row, so RowKinds links the two when cells are painted, edited and checked. A change of template
 * goes through ApplyTemplate, which replaces all three parts. OnOK asks about a source without
 * connectors; while saving, DoDataExchange checks counts, key and legend and only then stores the
 * choice for the getters. The counts themselves stay in the list and are read from there.
 */
#include "ui/productspage/insert/InsertSourceDialog.h"

#include "catalogues/Catalogues.h"
#include "model/products/ProductType.h"
#include "model/products/SystemState.h"
#include "model/system/Connection.h"
#include "model/system/ConnectionType.h"
#include "ui/operations/TypeChoiceParts.h"
#include "ui/productspage/insert/InsertParts.h"
#include "ui/properties/LabelEdit.h"
#include "uiframework/controls/WndIcon.h"
#include "uiframework/core/StandardIds.h"
#include "uiframework/core/Text.h"
#include "uiframework/core/WindowUtil.h"
#include "uiframework/dialogs/SystemMessageBox.h"
#include "uiframework/lists/CellEditors.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <bit>

using namespace MFCUtil;
using namespace InsertParts;

namespace {

// Rows of SourceTypes with this flag are left out of the template list.
constexpr std::uint32_t kNotATemplate = 0x1000000;

}  // namespace

// --- the connector counts ---

CInsertSourceConnectionList::CInsertSourceConnectionList(QWidget* parent) : CListCtrlBase(parent)
{
    // Cells are looked up by row number through RowKinds, so the rows have to stay in that order;
    // sorting them would show and edit the counts of other kinds.
    SetNoSortHeader(true);
    InsertColumn(COLUMN_TYPE, "Type");
    InsertColumn(COLUMN_INPUTS, "Inputs", LVCFMT_RIGHT);
    InsertColumn(COLUMN_OUTPUTS, "Outputs", LVCFMT_RIGHT);
    for (int row = 0; row < static_cast<int>(RowKinds().size()); ++row)
        AddItem(reinterpret_cast<void*>(static_cast<std::uintptr_t>(RowKinds()[static_cast<std::size_t>(row)])));
}

// Walks the 24 kind bits from the lowest and leaves out two, which gives the 22 entries. The array
// size, kKinds and the number of kinds left out must change together: with one exclusion fewer,
// the loop would write past the end of the array.
std::array<std::uint32_t, 22> CInsertSourceConnectionList::RowKinds()
{
    std::array<std::uint32_t, 22> kinds{};
    std::size_t row = 0;
    for (int bit = 0; bit < kKinds; ++bit) {
        const std::uint32_t kind = 1u << bit;
        if (kind != ConnectionKind::Comms && kind != ConnectionKind::KestraBridge)
            kinds[row++] = kind;
    }
    return kinds;
}

// Row and bit part ways after the first kind left out, so a row number must never be used as a bit
// index. The row is not checked here; callers first make sure that it is within the list.
int CInsertSourceConnectionList::BitOfRow(int row)
{
    return std::countr_zero(RowKinds()[static_cast<std::size_t>(row)]);
}

void CInsertSourceConnectionList::SetCount(int bit, bool input, int count)
{
    // Each kind has two neighbouring places, outputs first: bit 5 keeps its outputs at index 10
    // and its inputs at 11. GetCount uses the same formula. No limit is applied here; SetCellText
    // and DoDataExchange do that.
    counts[static_cast<std::size_t>(2 * bit + (input ? 1 : 0))] = count;
    viewport()->update();
}

// Looks only at the kinds that have a row. Counts that ApplyTemplate stored for the two kinds
// without a row do not make this true.
bool CInsertSourceConnectionList::HasConnectors() const
{
    for (std::uint32_t kind : RowKinds()) {
        const int bit = std::countr_zero(kind);
        if (GetCount(bit, true) > 0 || GetCount(bit, false) > 0)
            return true;
    }
    return false;
}

Util::String CInsertSourceConnectionList::GetCellText(int row, int column)
{
    if (row < 0 || row >= GetRowCount())
        return {};
    const int bit = BitOfRow(row);
    switch (column) {
    case COLUMN_TYPE:
        return CConnectionType::KindName(1u << bit);
    case COLUMN_INPUTS:
        return Util::String::Format("%d", GetCount(bit, true));
    case COLUMN_OUTPUTS:
        return Util::String::Format("%d", GetCount(bit, false));
    default:
        return {};
    }
}

// The type column is fixed. SetCellText relies on this test too, both for the row range and for
// knowing that a column other than the inputs is the outputs.
bool CInsertSourceConnectionList::CanEditCell(int row, int column)
{
    return row >= 0 && row < GetRowCount() && (column == COLUMN_INPUTS || column == COLUMN_OUTPUTS);
}

void CInsertSourceConnectionList::EditCell(int row, int column)
{
    // No editor may come back, in which case there is nothing to limit.
    if (CIntCellEdit* editor = EditCellAsInteger(row, column))
        editor->SetLimits(0, kMaxCount);
}

bool CInsertSourceConnectionList::ValidateCellText(int, int, const Util::String& text)
{
    int value = 0;
    return text.ToInt(value) && value >= 0 && value <= kMaxCount;
}

void CInsertSourceConnectionList::SetCellText(int row, int column, const Util::String& text)
{
    int value = 0;
    // The range is tested again because this method does not depend on ValidateCellText having
    // run: 32 is stored, while 33 or -1 leaves the old count.
    if (CanEditCell(row, column) && text.ToInt(value) && value >= 0 && value <= kMaxCount)
        SetCount(BitOfRow(row), column == COLUMN_INPUTS, value);
}

// --- the dialog ---

CInsertSourceDialog::CInsertSourceDialog(QWidget* parent)
    : CAdvancedDialog(IDD, parent),
      templateCombo(MakeCombo(SimplePart(), IDC_TEMPLATE)),
      legend(new CLabelEdit(SimplePart())),
      keyCombo(MakeCombo(SimplePart(), IDC_KEY)),
      list(new CInsertSourceConnectionList(AdvancedSection()))
{
    setWindowTitle(QStringLiteral("Insert Source"));
    SetControlId(legend, IDC_LEGEND);
    SetControlId(list, IDC_CONNECTIONS);
    GetToggleButton()->setText(QStringLiteral("&Connections"));

    auto* simple = new QGridLayout(SimplePart());
    simple->setContentsMargins(0, 0, 0, 0);
    simple->addWidget(MakeInfoIcon(SimplePart()), 0, 0, 2, 1, Qt::AlignTop);
    simple->addWidget(MakeText(QStringLiteral("Please select a template and/or modify the input and output connections "
                                              "and other properties as required. Orvane products may be inserted by "
                                              "dragging from the resource bar."),
                               SimplePart(), 52),
                      0, 1);
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Template:"), templateCombo);
    form->addRow(QStringLiteral("Legend:"), legend);
    form->addRow(QStringLiteral("Pexil+ key:"), keyCombo);
    simple->addLayout(form, 1, 1);
    simple->addLayout(MakeOkCancelRow(SimplePart()), 2, 0, 1, 2);

    auto* advanced = new QGridLayout(AdvancedSection());
    advanced->setContentsMargins(0, 0, 0, 0);
    auto* secondIcon = new CWndInfo(AdvancedSection());
    secondIcon->SetDefaultSize();
    SetControlId(secondIcon, IDC_SECOND_ICON);
    advanced->addWidget(secondIcon, 0, 0, Qt::AlignTop);
    advanced->addWidget(MakeText(QStringLiteral("The template selected above corresponds to a suggested set of "
                                                "connections. You can change these by clicking on the entries in the "
                                                "input and output columns in the list below."),
                                 AdvancedSection(), 52),
                        0, 1);
    list->setMinimumHeight(DialogUnitsToPixelsY(120));
    advanced->addWidget(list, 1, 0, 1, 2);

    // Picking another template replaces the counts, key and legend, including what the user has
    // changed by hand.
    connect(templateCombo, &QComboBox::currentIndexChanged, this, [this] { ApplyTemplate(); });
}

bool CInsertSourceDialog::OnInitDialog()
{
    const bool result = CAdvancedDialog::OnInitDialog();
    // Adding the first entry to an empty combo box makes it current and would signal a change,
    // running ApplyTemplate before the keys are filled in. The signals stay blocked to the end of
    // this method, hence the direct call of ApplyTemplate below.
    const QSignalBlocker quiet(templateCombo);
    AddEntry(*templateCombo, QStringLiteral("<generic>"), CProductType::GetDefault());
    for (const CProductType* row : SourceTypes())
        if (row && !row->HasFlag(kNotATemplate))
            AddEntry(*templateCombo, ToQString(row->GetLongName()), row);
    // The keys must be listed before ApplyTemplate, because ProposeKey selects one of the entries.
    FillFreeKeys(*keyCombo);
    templateCombo->setCurrentIndex(0);
    ApplyTemplate();
    list->AutoSizeColumns(false);
    return result;
}

void CInsertSourceDialog::ApplyTemplate()
{
    const CProductType* row = SelectedEntry<CProductType>(*templateCombo);
    // Counts are built up one connector at a time below, so they have to start at zero or the
    // former template's connectors would be added in.
    list->ClearCounts();
    if (row)
        for (const CConnection* connector : row->GetConnections()) {
            // The lowest set bit of the kind is its index. A kind of 0 gives 32 and is dropped by
            // the test below, as is a kind whose lowest bit is 24 or above, since the counts have
            // no place for it.
            const int bit = std::countr_zero(connector->GetKind());
            if (bit < CInsertSourceConnectionList::kKinds) {
                const bool input = connector->IsInput();
                list->SetCount(bit, input, list->GetCount(bit, input) + 1);
            }
        }
    // ClearCounts does not repaint, so a template without connectors would otherwise leave the old
    // numbers on the screen.
    list->viewport()->update();
    ProposeKey(*keyCombo, row);
    legend->setText(row ? ToQString(row->GetShortCode()) : QString());
}

void CInsertSourceDialog::OnOK()
{
    // An answer other than OK returns before the base class is called, so the dialog stays open
    // with its entries unchanged.
    if (!list->HasConnectors() &&
        ShowMessageBox(QStringLiteral("The source you are inserting has no input or output connections."),
                       QStringLiteral("No Connection"), MB_OKCANCEL | MB_ICONWARNING, this) != IDOK)
        return;
    CAdvancedDialog::OnOK();
}

void CInsertSourceDialog::DoDataExchange(CDataExchange* exchange)
{
    // Only saving does work here; the controls get their first values from OnInitDialog.
    if (!exchange->saveAndValidate)
        return;
    // The counts are bounded by the cell editor; a count that came another way
    // is refused here as well.
    for (std::uint32_t kind : CInsertSourceConnectionList::RowKinds())
        for (bool input : {true, false}) {
            const int count = list->GetCount(std::countr_zero(kind), input);
            if (count < 0 || count > CInsertSourceConnectionList::kMaxCount) {
                exchange->PrepareCtrl(IDC_CONNECTIONS);
                ShowMessageBox(ShownText(Util::String::Format(
                                   "A source can have at most %d %s %s connections.",
                                   CInsertSourceConnectionList::kMaxCount, CConnectionType::KindName(kind).c_str(),
                                   input ? "input" : "output")),
                               QStringLiteral("Insert Source"), MB_OK | MB_ICONWARNING, this);
                exchange->Fail();
            }
        }
    const int key = SelectedNumber(*keyCombo, kNoSourceKey);
    // The legend is trimmed before the check, so the text that is checked is also the text that is
    // stored.
    const Util::String text = Util::String(ToLatin1(legend->text())).Trim();
    CheckKeyLegend(exchange, IDC_LEGEND, key, text, this);
    // The results are assigned last, after the checks on the counts and the legend.
    chosenTemplate = SelectedEntry<CProductType>(*templateCombo);
    chosenKey = key;
    chosenLegend = text;
}

#include "moc_InsertSourceDialog.cpp"
