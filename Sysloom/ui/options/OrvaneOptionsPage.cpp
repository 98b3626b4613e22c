/*
 * Edits the simulation settings and offers one immediate action on the speakers. DoDataExchange
 * fills the controls on the first load and checks them on save; OnApply then writes the settings
 * and calls the options host. Which controls are enabled is decided by handlers registered per
 * control id, so a change they depend on has to be followed by UpdateDialogControls: typing a
 * product does this through textChanged, the check box and radio buttons through OnCommand.
 * OnSpeakers12 stands apart and changes the model at once.
 */
#include "ui/options/OrvaneOptionsPage.h"

#include "foundation/ProductID.h"
#include "foundation/Settings.h"
#include "model/items/Item.h"
#include "model/products/Product.h"
#include "model/products/ProgramSettings.h"
#include "model/system/Speaker.h"
#include "model/system/SpeakerPositions.h"
#include "ui/options/OptionsHost.h"
#include "uiframework/app/Commands.h"
#include "uiframework/core/DataExchange.h"
#include "uiframework/core/StandardIds.h"
#include "uiframework/core/Text.h"
#include "uiframework/core/WindowUtil.h"
#include "uiframework/dialogs/FileDialogBase.h"
#include "uiframework/dialogs/SystemMessageBox.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <cmath>
#include <numbers>

using namespace MFCUtil;

namespace {

using ProgramSettings::FollowDocument;
using ProgramSettings::OvfFile;
using ProgramSettings::SimulatedProduct;
using ProgramSettings::UseOvfs;

template <class Control>
Control* Make(QWidget* parent, const char* text, int id)
{
    auto* control = new Control(QString::fromUtf8(text), parent);
    SetControlId(control, id);
    return control;
}

// Looks at the first product only, and needs at least one speaker in the system. The null test
// must come first, as the family tests go through the pointer.
bool CanSetSpeakers12()
{
    const CProduct* first = GetFirstProduct();
    return first && CountSpeakers() > 0 && (first->IsHovanFamily() || first->IsTavin() || first->IsFalvoFamily());
}

}  // namespace

// Without a host, or with its callback unset, the answer is false and the identity is not even
// parsed.
bool IsSimulatedModel(const Util::String& identity)
{
    const OptionsHost& host = GetOptionsHost();
    return host.isSimulatedModel && host.isSimulatedModel(Util::ProductID(identity).GetModelNumber());
}

COrvaneOptionsPage::COrvaneOptionsPage(CPropertySheetBase* sheet)
    : CPropertyPageBase(sheet, IDD, "Orvane"),
      product(new QLineEdit(this)),
      useOvfs(Make<QCheckBox>(this, "Use OVFs", IDC_USE_OVFS)),
      followDocument(Make<QRadioButton>(this, "Follow document", IDC_FOLLOW_DOCUMENT)),
      useFile(Make<QRadioButton>(this, "Use this OVF file:", IDC_USE_FILE)),
      file(new QLineEdit(this)),
      browse(Make<QPushButton>(this, "...", IDC_BROWSE)),
      speakers12(Make<QPushButton>(this, "Speakers 12'", IDC_SPEAKERS_12)),
      processAfterLoad(Make<QCheckBox>(this, "Process settings after load", IDC_PROCESS_AFTER_LOAD))
{
    // The two line edits have no caption and so are not built by Make; they need their ids here
    // because the update handlers and PrepareCtrl address them by id.
    SetControlId(product, IDC_SIMULATED_PRODUCT);
    SetControlId(file, IDC_FILE);
    // Named by the radio button beside it, not by its group's title.
    file->setAccessibleName(QStringLiteral("OVF file"));
    // The button says only "...": a reader tells what it is for.
    browse->setAccessibleName(QStringLiteral("Browse for the OVF file"));
    // Room for the text with the mnemonic the dialog adds, and the margins.
    speakers12->setMinimumWidth(speakers12->fontMetrics().horizontalAdvance(speakers12->text()) +
                                DialogUnitsToPixelsX(14));
    browse->setMaximumWidth(browse->fontMetrics().horizontalAdvance(QStringLiteral("...")) + DialogUnitsToPixelsX(14));

    auto* productLabel = new QLabel(QStringLiteral("Simulated product:"), this);
    productLabel->setBuddy(product);
    auto* productRow = new QHBoxLayout;
    productRow->addWidget(productLabel);
    productRow->addWidget(product, 1);

    auto* simulation = new QGroupBox(QStringLiteral("Simulation"), this);
    auto* simulationLayout = new QGridLayout(simulation);
    simulationLayout->addWidget(useOvfs, 0, 0, 1, 3);
    simulationLayout->addWidget(followDocument, 1, 0, 1, 3);
    simulationLayout->addWidget(useFile, 2, 0);
    simulationLayout->addWidget(file, 2, 1);
    simulationLayout->addWidget(browse, 2, 2);
    simulationLayout->setColumnStretch(1, 1);
    // The two radio buttons have to share a parent: Qt makes radio buttons exclude each other only
    // among siblings.
    for (QWidget* control : {static_cast<QWidget*>(useOvfs), static_cast<QWidget*>(followDocument),
                             static_cast<QWidget*>(useFile), static_cast<QWidget*>(file), static_cast<QWidget*>(browse)})
        control->setParent(simulation);

    auto* other = new QGroupBox(QStringLiteral("Other"), this);
    auto* otherLayout = new QHBoxLayout(other);
    speakers12->setParent(other);
    processAfterLoad->setParent(other);
    otherLayout->addWidget(speakers12);
    otherLayout->addWidget(processAfterLoad);
    otherLayout->addStretch();

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(productRow);
    layout->addWidget(simulation);
    layout->addWidget(other);
    layout->addStretch();
    RegisterUpdateHandlers();
    // The handlers read the product text, so each edit runs them again.
    connect(product, &QLineEdit::textChanged, this, [this] { UpdateDialogControls(); });
}

bool COrvaneOptionsPage::HasSimulatedProduct() const
{
    return !product->text().isEmpty();
}

// Ties the enabled state of the controls to the product text and to the other controls. The
// handlers capture this and read the controls at the time they run, so they see unsaved input.
void COrvaneOptionsPage::RegisterUpdateHandlers()
{
    CCommands& commands = CCommands::Instance();
    commands.SetUpdateHandler(IDC_USE_OVFS, this, [this](CCmdUI& state) {
        const bool known = IsSimulatedModel(ToLatin1(product->text()));
        state.Enable(known);
        // An unknown model also clears the tick, which in turn disables the radio buttons, the
        // file name and the browse button. Typing on to a known model enables the box again but
        // does not bring the tick back.
        if (!known)
            state.SetCheck(0);
    });
    const auto whileOvfs = [this](CCmdUI& state) { state.Enable(useOvfs->isChecked() && HasSimulatedProduct()); };
    commands.SetUpdateHandler(IDC_FOLLOW_DOCUMENT, this, whileOvfs);
    commands.SetUpdateHandler(IDC_USE_FILE, this, whileOvfs);
    // The file controls need one condition more than the radio buttons: the "Use this OVF file"
    // choice itself.
    const auto whileFile = [this](CCmdUI& state) {
        state.Enable(useOvfs->isChecked() && useFile->isChecked() && HasSimulatedProduct());
    };
    commands.SetUpdateHandler(IDC_FILE, this, whileFile);
    commands.SetUpdateHandler(IDC_BROWSE, this, whileFile);
    commands.SetUpdateHandler(IDC_SPEAKERS_12, this, [](CCmdUI& state) { state.Enable(CanSetSpeakers12()); });
}

bool COrvaneOptionsPage::OnInitDialog()
{
    CPropertyPageBase::OnInitDialog();
    product->setFocus();
    // By the MFC convention, false says that the focus was set here and must not be moved to the
    // first control.
    return false;
}

void COrvaneOptionsPage::DoDataExchange(CDataExchange* exchange)
{
    CPropertyPageBase::DoDataExchange(exchange);
    // Leaving the tab checks the page and keeps it as the user left it; only
    // the sheet's OK writes the settings and applies the simulation (OnApply).
    if (!exchange->saveAndValidate) {
        // Later loads return here; otherwise coming back to the tab would overwrite the user's
        // unsaved input with the stored settings.
        if (settingsRead)
            return;
        settingsRead = true;
        processAfterLoad->hide();
        useOvfs->setChecked(UseOvfs());
        followDocument->setChecked(FollowDocument());
        // Set to the opposite of the other button, so exactly one of the two is checked.
        useFile->setChecked(!FollowDocument());
        file->setText(PathToQString(OvfFile()));
        product->setText(ToQString(SimulatedProduct()));
        // Called directly because setText sends no textChanged when the text stays the same, as
        // with an empty stored product.
        UpdateDialogControls();
        return;
    }
    const Util::String identity = ToLatin1(product->text());
    // A file name is demanded only when it would be used: a product is named, OVFs are on and the
    // document is not followed. An empty product passes both checks.
    if (!identity.empty() && useOvfs->isChecked() && !followDocument->isChecked() &&
        EditedPath(file->text(), OvfFile()).empty()) {
        // PrepareCtrl names the control at fault before Fail ends the exchange. The message comes
        // before Fail too, since in MFC Fail throws and does not return.
        exchange->PrepareCtrl(IDC_FILE);
        ShowMessageBox(QStringLiteral("You must provide a filename"), QStringLiteral("Filename Required"),
                       MB_OK | MB_ICONEXCLAMATION, this);
        exchange->Fail();
    }
    if (!identity.empty() && !Util::ProductID(identity).IsIdentified()) {
        exchange->PrepareCtrl(IDC_SIMULATED_PRODUCT);
        ShowMessageBox(QStringLiteral("Illegal product.\nFor example: TAV40, HOVAN12 or FALVO20."), QString(), MB_OK,
                       this);
        exchange->Fail();
    }
}

// Does no checking of its own and relies on the save pass of DoDataExchange. All four settings are
// written before the host is called, so its callback finds the new values.
void COrvaneOptionsPage::OnApply()
{
    // The old path is read as an argument before the assignment replaces it.
    OvfFile() = EditedPath(file->text(), OvfFile());
    UseOvfs() = useOvfs->isChecked();
    FollowDocument() = followDocument->isChecked();
    SimulatedProduct() = ToLatin1(product->text());
    if (const OptionsHost& host = GetOptionsHost(); host.applySimulatedProduct)
        host.applySimulatedProduct();
}

bool COrvaneOptionsPage::OnCommand(int id)
{
    switch (id) {
    case IDC_BROWSE:
        OnBrowse();
        return true;
    case IDC_SPEAKERS_12:
        OnSpeakers12();
        return true;
    case IDC_USE_OVFS:
    case IDC_FOLLOW_DOCUMENT:
    case IDC_USE_FILE:
        UpdateDialogControls();
        return true;
    default:
        return CPropertyPageBase::OnCommand(id);
    }
}

// Puts the chosen path into the edit field only; the setting changes in OnApply. Cancelling the
// file dialog leaves the field as it was.
void COrvaneOptionsPage::OnBrowse()
{
    CFileDialogBase dialog(true, nullptr, nullptr, 0, CFileDialogBase::FT_RAW | CFileDialogBase::FT_FIRMWARE, this);
    if (dialog.DoModal() == IDOK)
        file->setText(PathToQString(dialog.GetPathName()));
}

// Writes straight to the speakers' items and angles, without waiting for OnApply. Positions
// without a speaker or subwoofer, and outputs without the named item, are passed over.
void COrvaneOptionsPage::OnSpeakers12()
{
    const CProduct* first = GetFirstProduct();
    if (!first)
        return;
    // The Falvo family counts the distance in inches, the others in half feet
    // with a delay beside it.
    const bool inches = first->IsFalvoFamily();
    for (int position = 0; position < kPositionCount; ++position) {
        for (CSpeaker* speaker : {CSpeaker::GetSpeakerAt(position), CSpeaker::GetSubwooferAt(position)}) {
            if (!speaker)
                continue;
            if (CItem* outputs = speaker->GetOutputItem()) {
                if (CItem* distance = outputs->Find("Distance"))
                    distance->SetValue(inches ? 144 : 24);
                // For the Falvo family the pointer is null by choice, so a delay is neither looked
                // up nor changed.
                if (CItem* delay = inches ? nullptr : outputs->Find("Delay"))
                    delay->SetValue(0);
            }
            // Adding a full turn before the remainder brings a negative angle into 0 up to 2 pi:
            // -pi/2 becomes 3 pi/2, while pi/2 stays as it is.
            speaker->SetAngle(std::fmod(DefaultSpeakerAngles[position] + 2 * std::numbers::pi, 2 * std::numbers::pi));
        }
    }
    ShowMessageBox(QStringLiteral("All speakers set to 12' 0\""), QStringLiteral("12' Setting"),
                   MB_OK | MB_ICONINFORMATION, this);
    // Has to follow the loop, which would otherwise overwrite the fitted angles with the defaults.
    // The Falvo family keeps the defaults.
    if (first->IsTavin() || first->IsHovanFamily())
        FitSpeakerAnglesToAspect(2);
}

#include "moc_OrvaneOptionsPage.cpp"
