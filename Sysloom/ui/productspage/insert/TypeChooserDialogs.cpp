/*
 * Offers rows of the document's catalogue lists in a combo and returns the selected one as a
 * pointer. The base class fixes the sequence: OnInitDialog calls the virtual Fill, which takes the
 * rows from GetRows and their texts from EntryText, and DoDataExchange reads the selected entry
 * back into chosen. Derived dialogs supply the rows through Candidates and may extend Fill or the
 * exchange, calling the base version first or, where the signals demand it, after some
 * preparation. Entries hold the row pointers themselves, so the rows must outlive the dialog.
 */
#include "ui/productspage/insert/TypeChooserDialogs.h"

#include "catalogues/Roles.h"
#include "document/ConfigDoc.h"
#include "model/products/Product.h"
#include "model/products/ProductType.h"
#include "model/products/SystemState.h"
#include "model/system/Connection.h"
#include "model/system/Speaker.h"
#include "ui/operations/TypeChoiceParts.h"
#include "ui/productspage/insert/InsertParts.h"
#include "ui/properties/LabelEdit.h"
#include "uiframework/core/Text.h"
#include "uiframework/core/WindowUtil.h"
#include "model/products/ProgramSettings.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <algorithm>

using namespace MFCUtil;
using namespace InsertParts;

namespace {

using Rows = Util::Vector<const CProductType*>;

// Calls the given list method on the current document and keeps the rows that pass keep, in the
// list's order. Without a current document the result is empty, and the dialog then opens with
// nothing to choose.
template <class Keep>
Rows Candidates(Rows (CConfigDoc::*list)() const, Keep keep)
{
    Rows kept;
    const CConfigDoc* document = CConfigDoc::GetCurrent();
    if (!document)
        return kept;
    // Null rows are dropped before keep is called, which is why the predicates can take a
    // reference.
    for (const CProductType* row : (document->*list)())
        if (row && keep(*row))
            kept.push_back(row);
    return kept;
}

// The subwoofer that only the Dravik amplifier drives.
bool IsDravikOnly(const CProduct* product)
{
    // Compares by name, not by row pointer, so another row of the same name counts too. A null
    // product, as when an amplifier is inserted for no particular loudspeaker, gives false.
    return product && CProductType::GetName(product->GetProductType()) ==
                          CProductType::GetName(SpeakerRoles::YorrinSubwoofer());
}

}  // namespace

// --- the common chooser ---

CInsertTypeDialog::CInsertTypeDialog(int templateId, const char* title, int comboId, QWidget* parent)
    : CDialogBase(templateId, parent), typeCombo(MakeCombo(this, comboId))
{
    setWindowTitle(QString::fromLatin1(title));
}

bool CInsertTypeDialog::OnInitDialog()
{
    // Fill is called here and not in the constructor because it reaches GetRows, which is pure
    // virtual in this class: during base construction the derived overrides are not yet in effect.
    Fill();
    return CDialogBase::OnInitDialog();
}

void CInsertTypeDialog::Fill()
{
    // Clearing first lets Fill run again without doubling the entries.
    typeCombo->clear();
    for (const CProductType* row : GetRows())
        AddEntry(*typeCombo, EntryText(*row), row);
    if (typeCombo->count() > 0)
        typeCombo->setCurrentIndex(0);
}

QString CInsertTypeDialog::EntryText(const CProductType& row) const
{
    return ToQString(CProductType::GetName(&row));
}

void CInsertTypeDialog::DoDataExchange(CDataExchange* exchange)
{
    // Only the saving direction does anything, since Fill has already selected an entry.
    if (exchange->saveAndValidate)
        chosen = SelectedEntry<CProductType>(*typeCombo);
}

namespace {

// Icon at the left; label and combo, then the explanation; OK and Cancel.
void LayOutChooser(QDialog* dialog, QComboBox* combo, const char* label, const char* explanation)
{
    auto* grid = new QGridLayout(dialog);
    grid->addWidget(MakeInfoIcon(dialog), 0, 0, 2, 1, Qt::AlignTop);
    auto* form = new QFormLayout;
    form->addRow(QString::fromLatin1(label), combo);
    grid->addLayout(form, 0, 1);
    grid->addWidget(MakeText(QString::fromLatin1(explanation), dialog), 1, 1);
    // Row 2 is left free between the explanation and the buttons in row 3 and takes the spare
    // height. CInsertAmplifierDialog puts its check box there.
    grid->setRowStretch(2, 1);
    grid->addLayout(MakeOkCancelRow(dialog), 3, 0, 1, 2);
}

}  // namespace

// --- controllers, Hovan variants and other products ---

CInsertControllerDialog::CInsertControllerDialog(QWidget* parent)
    : CInsertTypeDialog(IDD, "Insert Controller", IDC_TYPE, parent)
{
    LayOutChooser(this, typeCombo, "Controller type:",
                  "You can also insert controllers by dragging or double-clicking the controller you wish to insert "
                  "from the resource bar.");
}

Util::Vector<const CProductType*> CInsertControllerDialog::GetRows() const
{
    // Rows flagged as Hovan variants are left out here; CInsertHovanDialog draws on a separate
    // list for them.
    Rows rows = Candidates(&CConfigDoc::GetControllerTypes, [](const CProductType& row) {
        return row.HasFlag(TypeFlags::ControllerKinds) && !(row.GetFlags2() & TypeFlags2::HovanVariant);
    });
    // In the order of their codes, so that a controller is found by name.
    std::stable_sort(rows.begin(), rows.end(), [](const CProductType* a, const CProductType* b) {
        // The comparison ignores case and goes character by character, so a code "ab10" comes
        // before "AB2" because '1' sorts before '2'. Codes that differ only in case keep the
        // document's order, as the sort is stable.
        return QString::fromLatin1(a->GetCode()).compare(QString::fromLatin1(b->GetCode()), Qt::CaseInsensitive) < 0;
    });
    return rows;
}

CInsertHovanDialog::CInsertHovanDialog(QWidget* parent, const CProductType* requested)
    : CInsertTypeDialog(IDD, "Insert Hovan", IDC_HOVAN_TYPE, parent), requested(requested)
{
    auto* grid = new QGridLayout(this);
    grid->addWidget(MakeInfoIcon(this), 0, 0, 2, 1, Qt::AlignTop);
    grid->addWidget(MakeText(QStringLiteral("Please select the type of Hovan you wish to insert from the list below."),
                             this),
                    0, 1);
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Type:"), typeCombo);
    grid->addLayout(form, 1, 1);
    grid->setRowStretch(2, 1);
    grid->addLayout(MakeOkCancelRow(this), 3, 0, 1, 2);
}

Util::Vector<const CProductType*> CInsertHovanDialog::GetRows() const
{
    // Both tests must hold: a row of the family that is not flagged as a controller kind is not
    // offered. CInsertHovanDialog::Fill can still add such a row when it was asked for.
    return Candidates(&CConfigDoc::GetHovanControllerTypes, [](const CProductType& row) {
        return row.HasFlag(TypeFlags::ControllerKinds) && row.IsHovanFamily();
    });
}

void CInsertHovanDialog::Fill()
{
    CInsertTypeDialog::Fill();
    if (requested) {
        // Rows are matched by pointer value, stored in the item data as an integer, so the very
        // same row object has to be in the list to be found.
        int asked = FindComboData(typeCombo, reinterpret_cast<std::uintptr_t>(requested));
        if (asked < 0) {
            // The filter in GetRows may have dropped the requested row. It is then put at the top
            // in the same data form as the other entries, so that DoDataExchange can read it back;
            // a list of four becomes five, with the request at index 0.
            typeCombo->insertItem(0, EntryText(*requested), QVariant::fromValue(reinterpret_cast<std::uintptr_t>(requested)));
            asked = 0;
        }
        typeCombo->setCurrentIndex(asked);
        // Returning here keeps the default below from overriding the request.
        return;
    }
    const int tessaro = FindComboData(typeCombo, reinterpret_cast<std::uintptr_t>(ProductRoles::HovanTessaroVariant()));
    // If that variant is not listed, the first entry stays selected, as the base Fill left it.
    if (tessaro >= 0)
        typeCombo->setCurrentIndex(tessaro);
}

CInsertOtherDialog::CInsertOtherDialog(QWidget* parent) : CInsertTypeDialog(IDD, "Insert Product", IDC_TYPE, parent)
{
    LayOutChooser(this, typeCombo, "Product type:",
                  "You can also insert products by dragging or double-clicking the one you wish to insert from the "
                  "resource bar.");
}

Util::Vector<const CProductType*> CInsertOtherDialog::GetRows() const
{
    // Accepts the whole list; only null rows fall out, in Candidates.
    return Candidates(&CConfigDoc::GetOtherProductTypes, [](const CProductType&) { return true; });
}

// --- amplifiers ---

CInsertAmplifierDialog::CInsertAmplifierDialog(const CProduct* forProduct, QWidget* parent)
    : CInsertTypeDialog(IDD, "Insert Amplifier", IDC_TYPE, parent),
      forProduct(forProduct),
      autoConnect(new QCheckBox(QStringLiteral("Automatically connect to the controller"), this))
{
    SetControlId(autoConnect, IDC_AUTO_CONNECT);
    LayOutChooser(this, typeCombo, "Amplifier type:",
                  "You can also insert amplifiers by dragging or double-clicking the one you wish to insert from the "
                  "resource bar.");
    // The cast relies on LayOutChooser having installed a QGridLayout on this dialog, so this line
    // must come after that call. Row 2 is the one it leaves free.
    static_cast<QGridLayout*>(layout())->addWidget(autoConnect, 2, 1);
}

// Decides whether an amplifier row can serve forProduct; with no product, every row fits. Both
// comparisons are equalities and so exclude in both directions: a loudspeaker with an amplifier
// module gets only rows with a modular output and others never see them, and a Dravik goes only
// with the subwoofer that needs it. For a plain loudspeaker both left sides are false, so a row
// passes only if it has no modular output and is not a Dravik.
bool CInsertAmplifierDialog::Fits(const CProductType& row) const
{
    if (!forProduct)
        return true;
    const bool needsAmplifiedFeeds = forProduct->HasTypeFlag(SpeakerTypeFlags::AmplifierModule);
    const bool feedsAmplified = row.GetConnections().Find(ConnectionKind::Modular, static_cast<std::uint32_t>(ConnectorFlag::Output), "") != nullptr;
    return needsAmplifiedFeeds == feedsAmplified && IsDravikOnly(forProduct) == row.IsDravik();
}

Util::Vector<const CProductType*> CInsertAmplifierDialog::GetRows() const
{
    // Mono amplifiers are held back here because Fill appends them itself, after the others and
    // with their own text.
    return Candidates(&CConfigDoc::GetAmplifierTypes,
                      [this](const CProductType& row) { return !row.HasFlag(TypeFlags::MonoAmplifier) && Fits(row); });
}

void CInsertAmplifierDialog::Fill()
{
    CInsertTypeDialog::Fill();
    // The cast gives null when there is no product or it is not a loudspeaker; the mono entries
    // are then listed without the pair mark.
    const auto* speaker = dynamic_cast<const CSpeaker*>(forProduct);
    // For the Dravik-only subwoofer no mono rows are added at all.
    if (!IsDravikOnly(forProduct)) {
        const bool pairing = speaker && speaker->GetPartner();
        const Rows mono = Candidates(&CConfigDoc::GetAmplifierTypes, [this](const CProductType& row) {
            return row.HasFlag(TypeFlags::MonoAmplifier) && Fits(row);
        });
        // The mark is part of the text only. The entry still carries the plain row, so chosen does
        // not tell whether a pair was announced.
        for (const CProductType* row : mono)
            AddEntry(*typeCombo, EntryText(*row) + (pairing ? QStringLiteral(" [pair]") : QString()), row);
    }
    // Also covers the case where the base found no rows and the mono ones are the first entries.
    if (typeCombo->count() > 0)
        typeCombo->setCurrentIndex(0);
}

void CInsertAmplifierDialog::DoDataExchange(CDataExchange* exchange)
{
    CInsertTypeDialog::DoDataExchange(exchange);
    // A reference to the program setting itself: saving writes straight into it, and the next time
    // the dialog opens the check box starts from that value.
    int& setting = ProgramSettings::AmplifierAutoConnect();
    if (exchange->saveAndValidate)
        setting = autoConnect->isChecked() ? 1 : 0;
    else
        autoConnect->setChecked(setting != 0);
}

bool CInsertAmplifierDialog::GetAutoConnect() const
{
    // Reads the setting and not the check box, so the answer does not depend on the widget. Before
    // the saving pass it is still the previous value.
    return ProgramSettings::AmplifierAutoConnect() != 0;
}

// --- the maker's sources ---

CInsertOrvaneSourceDialog::CInsertOrvaneSourceDialog(QWidget* parent)
    : CInsertTypeDialog(IDD, "Insert Orvane Source", IDC_TYPE, parent),
      legend(new CLabelEdit(this)),
      keyCombo(MakeCombo(this, IDC_KEY))
{
    SetControlId(legend, IDC_LEGEND);
    auto* grid = new QGridLayout(this);
    grid->addWidget(MakeInfoIcon(this), 0, 0, 2, 1, Qt::AlignTop);
    grid->addWidget(MakeText(QStringLiteral("Please select an Orvane source product. Orvane source products may also be "
                                            "inserted by dragging from the resource bar."),
                             this),
                    0, 1);
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Source:"), typeCombo);
    form->addRow(QStringLiteral("Legend:"), legend);
    form->addRow(QStringLiteral("Pexil+ key:"), keyCombo);
    grid->addLayout(form, 1, 1);
    grid->setRowStretch(2, 1);
    grid->addLayout(MakeOkCancelRow(this), 3, 0, 1, 2);
    connect(typeCombo, &QComboBox::currentIndexChanged, this, [this] { OnTypeChanged(); });
}

Util::Vector<const CProductType*> CInsertOrvaneSourceDialog::GetRows() const
{
    return Candidates(&CConfigDoc::GetSourceTypes, [](const CProductType&) { return true; });
}

QString CInsertOrvaneSourceDialog::EntryText(const CProductType& row) const
{
    // Sources are listed by their long name, where the base would show the short one.
    return ToQString(row.GetLongName());
}

void CInsertOrvaneSourceDialog::Fill()
{
    // The keys must be there first: filling the type combo changes its selection, which calls
    // OnTypeChanged, and that proposes a key from this combo.
    FillFreeKeys(*keyCombo);
    CInsertTypeDialog::Fill();
    // With an empty source list no selection signal comes, so this call makes sure that the legend
    // is set in that case too.
    OnTypeChanged();
}

// Brings key and legend into line with the selected source. ProposeKey settles the key, and the
// legend follows from the result: with a key, the legend made for that key; without one, the row's
// short code; with no row either, an empty text.
void CInsertOrvaneSourceDialog::OnTypeChanged()
{
    const CProductType* row = SelectedEntry<CProductType>(*typeCombo);
    const int key = ProposeKey(*keyCombo, row);
    // The legend a source dropped from the resource bar gets for the key.
    legend->setText(key != kNoSourceKey ? ToQString(CProduct::MakeKeyLegend(key, kNoSourceKey))
                    : row               ? ToQString(row->GetShortCode())
                                        : QString());
    // Without a key the legend can't be edited.
    legend->setEnabled(key != kNoSourceKey);
}

void CInsertOrvaneSourceDialog::DoDataExchange(CDataExchange* exchange)
{
    CInsertTypeDialog::DoDataExchange(exchange);
    if (!exchange->saveAndValidate)
        return;
    const int key = SelectedNumber(*keyCombo, kNoSourceKey);
    // Trimmed before the check, so that surrounding blanks neither count in it nor end up in the
    // stored legend.
    const Util::String text = Util::String(ToLatin1(legend->text())).Trim();
    // The check comes before the assignments, so the two members take only values that have been
    // through it.
    CheckKeyLegend(exchange, IDC_LEGEND, key, text, this);
    chosenKey = key;
    chosenLegend = text;
}

#include "moc_TypeChooserDialogs.cpp"
