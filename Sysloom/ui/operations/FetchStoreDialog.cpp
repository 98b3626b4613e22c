/*
 * Settles which product a fetch or store works on and whether the "Use types" box is shown and
 * enabled. With a chooser in the template, opening the dialog fills it, and a selection hands its
 * product to the base dialog and takes the port anew. Without a chooser and without a given
 * product, a comms product found in the system is taken. The box is loaded from and saved to a
 * program setting through the data exchange.
 */
#include "ui/operations/FetchStoreDialog.h"

#include "model/products/Product.h"
#include "uiframework/core/Text.h"
#include "uiframework/core/WindowUtil.h"
#include "model/products/ProgramSettings.h"

#include <QCheckBox>
#include <QComboBox>
#include <QStandardItemModel>

using namespace MFCUtil;

namespace {

bool& UseTypesSetting()
{
    return ProgramSettings::FetchStoreAdvanced();
}

bool IsCommsProduct(const CProduct* product)
{
    return product && !product->HasTypeFlag(TypeFlags::Loudspeaker) &&
           product->HasTypeFlag(TypeFlags::Comms);
}

}  // namespace

CFetchStoreDialog::CFetchStoreDialog(CProduct* product, int templateId, QWidget* parent, const char* operationName,
                                     bool userTypesAllowed)
    : COrletDialog(product, templateId, parent, operationName), userTypesAllowed(userTypesAllowed)
{
    if (QComboBox* chooser = Chooser())
        connect(chooser, &QComboBox::currentIndexChanged, this, [this] { OnProductSelected(); });
}

// With at most one comms product there is nothing to ask: the opening finds that product itself.
int CFetchStoreDialog::ChooseTemplate(const CProduct* product)
{
    return product || CountCommsProducts() <= 1 ? IDD_OPERATION : IDD_OPERATION_CHOOSER;
}

QCheckBox* CFetchStoreDialog::UseTypesBox() const
{
    return qobject_cast<QCheckBox*>(GetDlgItem(this, IDC_USE_TYPES));
}

QComboBox* CFetchStoreDialog::Chooser() const
{
    return qobject_cast<QComboBox*>(GetDlgItem(this, IDC_CHOOSER));
}

bool CFetchStoreDialog::IsUseTypesChecked() const
{
    const QCheckBox* box = UseTypesBox();
    return box && box->isChecked();
}

bool CFetchStoreDialog::OnInitDialog()
{
    COrletDialog::OnInitDialog();
    if (QComboBox* chooser = Chooser()) {
        FillChooser(*chooser);
    } else if (!GetProduct()) {
        // Several matches would leave the last one here; ChooseTemplate answers that case with the
        // chooser template.
        CProduct* single = nullptr;
        for (CProduct* candidate : SystemProducts())
            if (IsCommsProduct(candidate))
                single = candidate;
        if (single)
            SetProduct(single);
    }
    UpdateData(false);
    EnableControls(false, true);
    return false;
}

void CFetchStoreDialog::FillChooser(QComboBox& chooser)
{
    {
        // Clearing and adding items would raise currentIndexChanged while the rows are still being
        // built. The blocker ends with this block, and the first row is then taken by a direct
        // call.
        const QSignalBlocker quiet(&chooser);
        chooser.clear();
        listed.clear();
        for (CProduct* candidate : SystemProducts())
            if (IsCommsProduct(candidate))
                listed.push_back({candidate, CProductWatch(candidate)});
        std::stable_sort(listed.begin(), listed.end(), [](const Listed& a, const Listed& b) {
            return a.product->GetDescription().compare(b.product->GetDescription()) < 0;
        });
        // Added in sorted order, so chooser row n is listed[n], which OnProductSelected relies on.
        for (const Listed& entry : listed)
            chooser.addItem(ToQString(entry.product->GetDescription()));
        if (chooser.count() > 0)
            chooser.setCurrentIndex(0);
    }
    if (chooser.count() > 0)
        OnProductSelected();
}

void CFetchStoreDialog::OnProductSelected()
{
    QComboBox* chooser = Chooser();
    if (!chooser || chooser->currentIndex() < 0 || static_cast<std::size_t>(chooser->currentIndex()) >= listed.size())
        return;
    const Listed& chosen = listed[static_cast<std::size_t>(chooser->currentIndex())];
    // The list was made when the window opened: a product gone since
    // leaves it, and the list shows the system as it is now.
    if (chosen.watch.IsGone()) {
        // The refill clears listed, which chosen refers into, and takes the first row of the new
        // list itself, so nothing may follow it here.
        FillChooser(*chooser);
        return;
    }
    SetProduct(chosen.product);
    TakePort();
    UpdateUseTypes();
}

void CFetchStoreDialog::UpdateUseTypes()
{
    // Enabled while no product is set, since only a product's flags can rule user types out.
    if (QCheckBox* box = UseTypesBox())
        box->setEnabled(!GetProduct() || GetProduct()->HasTypeFlag(TypeFlags::UserTypes));
}

void CFetchStoreDialog::DoDataExchange(CDataExchange* exchange)
{
    COrletDialog::DoDataExchange(exchange);
    QCheckBox* box = UseTypesBox();
    if (!box)
        return;
    // The setting is reached by reference, so this assignment writes it; UpdateData(false) at the
    // opening takes the other branch.
    if (exchange->saveAndValidate)
        UseTypesSetting() = box->isChecked();
    else
        box->setChecked(UseTypesSetting());
}

void CFetchStoreDialog::EnableControls(bool running, bool clearStatus)
{
    COrletDialog::EnableControls(running, clearStatus);
    QCheckBox* box = UseTypesBox();
    if (!box)
        return;
    // After a clean run the box has served; a warning or an error shows it again.
    const bool cleanRunBehind = HasStartedOnce() && !IsCancelling() && GetWorstReportLevel() == 0;
    // HasStartedOnce keeps a dialog that has not run yet from counting as cleanly finished; a
    // cancelled run shows the box again too.
    box->setVisible(userTypesAllowed && !running && !cleanRunBehind);
    if (!running)
        UpdateUseTypes();
}

#include "moc_FetchStoreDialog.cpp"
