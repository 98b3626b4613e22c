/*
 * Asks two questions that may come up while products are inserted and acts on, or hands back, the
 * answer. CAddPatchDialog changes the model itself: DoDataExchange turns the checked radio button
 * into an id, and OnOK then creates a product or adds a card. CCreatePhantom changes nothing: it
 * only collects two keys, which the caller fetches after OK. Its second combo depends on its
 * first, so the sources are listed before FillPhantomKeys runs, and the key list is rebuilt
 * whenever another source is selected.
 */
#include "ui/productspage/insert/PatchPhantomDialogs.h"

#include "catalogues/Roles.h"
#include "model/products/Product.h"
#include "model/products/SourceTable.h"
#include "model/system/CardContainer.h"
#include "ui/operations/TypeChoiceParts.h"
#include "ui/productspage/insert/InsertParts.h"
#include "uiframework/core/StandardIds.h"
#include "uiframework/core/Text.h"
#include "uiframework/core/WindowUtil.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QLabel>
#include <QRadioButton>
#include <QVBoxLayout>

using namespace MFCUtil;
using namespace InsertParts;

// --- "Speaker Comms Connections" ---

CAddPatchDialog::CAddPatchDialog(QWidget* parent) : CDialogBase(IDD, parent)
{
    setWindowTitle(QStringLiteral("Speaker Comms Connections"));
    auto* grid = new QGridLayout(this);
    grid->addWidget(MakeInfoIcon(this), 0, 0, 2, 1, Qt::AlignTop);
    grid->addWidget(MakeText(QStringLiteral("A slave patch card or a slave patch box is needed to connect the digital "
                                            "loudspeakers without chaining one loudspeaker to the next."),
                             this),
                    0, 1);
    auto* column = new QVBoxLayout;
    for (const auto& [id, text] :
         {std::pair{IDC_PATCH_BOX, "Add a slave patch box"}, std::pair{IDC_PATCH_CARD, "Add a slave patch card"},
          std::pair{IDC_NEITHER, "Add neither (the loudspeaker wiring may then be less economical)"}}) {
        auto* radio = new QRadioButton(QString::fromLatin1(text), this);
        // The exchange and OnOK know the buttons only by id, so each radio button must carry one
        // of the three ids listed there.
        SetControlId(radio, id);
        column->addWidget(radio);
    }
    grid->addLayout(column, 1, 1);
    grid->addLayout(MakeOkCancelRow(this), 2, 0, 1, 2);
}

void CAddPatchDialog::DoDataExchange(CDataExchange* exchange)
{
    if (!exchange->saveAndValidate) {
        CheckButton(this, IDC_PATCH_CARD);
        return;
    }
    // If no button is checked, choice keeps its earlier value, which starts as IDC_PATCH_CARD.
    for (int id : {IDC_PATCH_BOX, IDC_PATCH_CARD, IDC_NEITHER})
        if (IsButtonChecked(this, id))
            choice = id;
}

void CAddPatchDialog::OnOK()
{
    // UpdateData(true) runs the saving pass of DoDataExchange, so choice is current from here on.
    // When it returns false the dialog stays open and the model is untouched.
    if (!UpdateData(true))
        return;
    EndDialog(IDOK);
    if (choice == IDC_PATCH_BOX) {
        CProduct::Create(ProductRoles::SlavePatchBox(), false, true);
    } else if (choice == IDC_PATCH_CARD) {
        // The card goes to the first product. If there is none, or it has no card container, OK
        // closes the dialog without adding anything.
        CProduct* controller = GetFirstProduct();
        if (CCardContainer* cards = controller ? controller->GetCardContainer() : nullptr) {
            cards->AddCard(CardRoles::SlavePatch(), -1);
            cards->InvalidateWindow();
        }
    }
}

// --- "Create Phantom Source" ---

CCreatePhantom::CCreatePhantom(int initialKey, QWidget* parent)
    : CDialogBase(IDD, parent),
      initialKey(initialKey),
      sourceCombo(MakeCombo(this, IDC_SOURCE)),
      phantomCombo(MakeCombo(this, IDC_PHANTOM_KEY))
{
    setWindowTitle(QStringLiteral("Create Phantom Source"));
    auto* grid = new QGridLayout(this);
    grid->addWidget(MakeInfoIcon(this), 0, 0, 3, 1, Qt::AlignTop);
    grid->addWidget(MakeText(QStringLiteral("A phantom source aliases a physical source using a different Pexil+ key."),
                             this),
                    0, 1);
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Create a phantom of:"), sourceCombo);
    form->addRow(QStringLiteral("Assign the phantom to:"), phantomCombo);
    grid->addLayout(form, 1, 1);
    grid->addWidget(MakeText(QStringLiteral("The phantom will apply to all Orvane products with source inputs. To "
                                            "change phantom properties, visit the Sources tab of the Properties "
                                            "dialog of such products.\n\nPhantom and physical source properties such "
                                            "as triggers may be set independently."),
                             this),
                    2, 1);
    grid->addLayout(MakeOkCancelRow(this), 3, 0, 1, 2);
    connect(sourceCombo, &QComboBox::currentIndexChanged, this, [this] { FillPhantomKeys(); });
}

bool CCreatePhantom::OnInitDialog()
{
    {
        // The first item added to an empty combo becomes current and emits currentIndexChanged, so
        // without the blocker FillPhantomKeys would run in the middle of the filling, before
        // initialKey is selected.
        const QSignalBlocker quiet(sourceCombo);
        // Only keys that a product occupies can be the source of a phantom.
        for (int key = 0; key < kSourceKeyCount; ++key)
            if (CProduct::GetPexilKeyProduct(key))
                AddNumber(*sourceCombo, ToQString(GetPexilKeyLegend(key)), key);
        SelectNumber(*sourceCombo, initialKey);
    }
    // Called by hand because the blocker above swallowed the signal that would have done it.
    FillPhantomKeys();
    // A phantom needs both a source and a free key. When either list is empty there is nothing to
    // ask, so the dialog ends as cancelled and the base initialisation is skipped.
    if (sourceCombo->count() == 0 || phantomCombo->count() == 0) {
        EndDialog(IDCANCEL);
        return true;
    }
    return CDialogBase::OnInitDialog();
}

void CCreatePhantom::FillPhantomKeys()
{
    phantomCombo->clear();
    const int source = SelectedNumber(*sourceCombo, kNoSourceKey);
    // Offers the keys not in use, and leaves out the source's own key in any case. With keys 0 to
    // 3 in use and 3 as the source, the first entry is key 4.
    for (int key = 0; key < kSourceKeyCount; ++key)
        if (key != source && !IsSourceInUse(key))
            AddNumber(*phantomCombo, ToQString(GetPexilKeyLegend(key)), key);
    if (phantomCombo->count() > 0)
        phantomCombo->setCurrentIndex(0);
}

void CCreatePhantom::DoDataExchange(CDataExchange* exchange)
{
    // Nothing to load: OnInitDialog and FillPhantomKeys have already set both combos.
    if (!exchange->saveAndValidate)
        return;
    sourceKey = SelectedNumber(*sourceCombo, kNoSourceKey);
    phantomKey = SelectedNumber(*phantomCombo, kNoSourceKey);
}

#include "moc_PatchPhantomDialogs.cpp"
