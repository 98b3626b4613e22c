/*
 * Builds the wizard's plain pages: what setup is to do, whether to check for updates, the licence
 * and the user's details, plus a dialog that shows HTML text. The pages pass their answers on
 * through the application object, above all its mode, which decides whether some of them appear.
 * Choices are radio buttons made by one helper and found again by control id. A page that hides or
 * relabels a sheet button when it becomes active undoes this when it is left, because the sheet's
 * other pages use the same buttons.
 */
#include "setup/wizard/SimplePages.h"

#include "setup/app/SetupApp.h"
#include "uiframework/app/StringTable.h"
#include "uiframework/controls/HtmlCtrl.h"
#include "uiframework/core/DataExchange.h"
#include "uiframework/core/Text.h"
#include "uiframework/core/WindowUtil.h"

#include <QApplication>
#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QVBoxLayout>

namespace Setup {

// Splits text at the first blank line: what stands before it labels the button, the rest becomes
// the explanation. For "&Copy files only [advanced].\n\nSelect..." the gap is at 28, so the label
// takes 28 characters and the explanation starts at 30. Without a blank line the whole text is the
// label.
QAbstractButton* AddChoice(QWidget* page, QGridLayout* grid, int row, int id, int iconId, const char* text,
                           const QIcon& icon)
{
    const QString whole = QString::fromLatin1(text);
    const qsizetype gap = whole.indexOf(QStringLiteral("\n\n"));
    // The icon is captured by value: callers pass temporaries, and a reference would dangle if the
    // picture were drawn again after this call.
    QLabel* picture = MakeSharpPicture(page, [icon](qreal ratio) { return icon.pixmap(QSize(32, 32), ratio); });
    picture->setFixedSize(32, 32);
    picture->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    MFCUtil::SetControlId(picture, iconId);
    auto* button = new QRadioButton(gap < 0 ? whole : whole.left(gap), page);
    MFCUtil::SetControlId(button, id);
    // A radio button does not wrap its text. The full width as minimum keeps it from being cut
    // off, and the sheet widens itself to the largest page minimum.
    button->setMinimumWidth(button->sizeHint().width());
    auto* column = new QVBoxLayout;
    column->setSpacing(2);
    column->addWidget(button);
    if (gap >= 0) {
        auto* explanation = new QLabel(whole.mid(gap + 2), page);
        explanation->setWordWrap(true);
        // Indented by a margin: a label's own indent would also push top-aligned text down.
        explanation->setContentsMargins(20, 0, 0, 0);
        // A one-line explanation sits under its button, not in the middle of its two lines' room.
        explanation->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        // Room for two lines even if the text needs one, which keeps the choices evenly spaced: a
        // line spacing of 15 gives 34 pixels.
        explanation->setMinimumHeight(explanation->fontMetrics().lineSpacing() * 2 + 4);
        // The explanation has no control id; HideChoice finds it by this name, built from the
        // button's id.
        explanation->setObjectName(QStringLiteral("explanation%1").arg(id));
        column->addWidget(explanation);
    }
    grid->addWidget(picture, row, 1, Qt::AlignTop);
    grid->addLayout(column, row, 2);
    return button;
}

// A control that is missing or is not a button counts as not checked.
bool IsChecked(const QWidget* page, int id)
{
    const auto* button = qobject_cast<const QAbstractButton*>(MFCUtil::GetDlgItem(page, id));
    return button && button->isChecked();
}

// Does nothing if the id belongs to no button on the page.
void SetChecked(QWidget* page, int id, bool checked)
{
    if (auto* button = qobject_cast<QAbstractButton*>(MFCUtil::GetDlgItem(page, id)))
        button->setChecked(checked);
}

namespace {

QIcon StandardIcon(QStyle::StandardPixmap which)
{
    return QApplication::style()->standardIcon(which);
}

// Hides a choice: its icon, its button and its explanation.
void HideChoice(QWidget* page, int id, int iconId)
{
    // The first two are found by control id, the explanation by the object name AddChoice gave it.
    for (QWidget* control : {MFCUtil::GetDlgItem(page, id), MFCUtil::GetDlgItem(page, iconId),
                             page->findChild<QWidget*>(QStringLiteral("explanation%1").arg(id))})
        MFCUtil::HideWindow(control, true);
}

}  // namespace

}  // namespace Setup

using Setup::IsChecked;

// All three choices are made whatever the mode is; OnInitDialog then hides or marks them to suit
// it.
CWelcomePage::CWelcomePage(MFCUtil::CPropertySheetBase* sheet) : CWizardPage(sheet, IDD, "Welcome")
{
    MFCUtil::AddStrings({
        {IDC_REPAIR, "Re-install the software on your computer. This option is useful if you are upgrading to a "
                     "more recent version, or if your existing installation is damaged in some way."},
        {IDC_REMOVE, "Remove the Orvane components from your computer."},
    });
    SetPageText("Welcome to the Orvane installation program. Please choose one of the options below, then click "
                "Next.");
    Setup::AddChoice(this, Grid(), 1, IDC_REPAIR, IDC_REPAIR_ICON,
                     "&Repair or update the installation.\n\nYou will have the opportunity to reinstall or update "
                     "your installation. Your preferences will be preserved.",
                     Setup::RepairIcon());
    Setup::AddChoice(this, Grid(), 2, IDC_REMOVE, IDC_REMOVE_ICON,
                     "Re&move the installation.\n\nAll files and preferences will be removed from your computer.",
                     Setup::StandardIcon(QStyle::SP_TrashIcon));
    Setup::AddChoice(this, Grid(), 3, IDC_COPY_ONLY, IDC_COPY_ICON,
                     "&Copy files only [advanced].\n\nSelect this option only if you wish to install more than one "
                     "version of the software.",
                     Setup::StandardIcon(QStyle::SP_DialogSaveButton));
    // The empty row below the choices takes the spare height, so they stay together at the top.
    Grid()->setRowStretch(4, 1);
}

// A first installation has nothing to repair or remove, so only the copy choice stays, unmarked.
// In maintenance mode all three stay and Repair is marked. Any other mode keeps the constructor's
// text and marks nothing.
bool CWelcomePage::OnInitDialog()
{
    CWizardPage::OnInitDialog();
    CSetupApp& app = App();
    if (app.mode == CSetupEngine::MODE_INSTALL) {
        SetPageText("Welcome to the Orvane installation program. When you are ready to install the software, click "
                    "Next.");
        Setup::HideChoice(this, IDC_REMOVE, IDC_REMOVE_ICON);
        Setup::HideChoice(this, IDC_REPAIR, IDC_REPAIR_ICON);
    } else if (app.mode == CSetupEngine::MODE_MAINTENANCE) {
        SetPageText("Welcome to the Orvane installation program.\n\nYou can use this program to update or remove the "
                    "Orvane components installed on your computer.");
        Setup::SetChecked(this, IDC_REPAIR, true);
    }
    return true;
}

// A choice takes effect when it is clicked, not at Next, so the mode is already right when the
// wizard looks for the next applicable page.
bool CWelcomePage::OnCommand(int id)
{
    CSetupApp& app = App();
    switch (id) {
    case IDC_REPAIR:
        app.mode = CSetupEngine::MODE_MAINTENANCE;
        // Turns on again what an earlier click on the copy choice turned off.
        app.createStartMenuEntries = app.registerPrograms = app.writeUninstallEntry = app.writeRegistryBlocks = true;
        return true;
    case IDC_REMOVE:
        app.mode = CSetupEngine::MODE_REMOVE;
        return true;
    case IDC_COPY_ONLY:
        app.createStartMenuEntries = app.registerPrograms = app.writeUninstallEntry = app.writeRegistryBlocks =
            false;
        // The four switches are already off when this runs, and the mode is set after it, so the
        // mode ends as install whatever the call leaves there.
        app.FindInstallation();
        app.mode = CSetupEngine::MODE_INSTALL;
        return true;
    default:
        return CWizardPage::OnCommand(id);
    }
}

bool CWelcomePage::OnSetActive()
{
    const bool result = CWizardPage::OnSetActive();
    GetSheet()->SetWizardButtons(MFCUtil::PSWIZB_NEXT);
    // Hidden, not just greyed, while this page is up; OnKillActive shows it again for the pages
    // that follow.
    MFCUtil::HideWindow(SheetButton(MFCUtil::ID_WIZBACK), true);
    return result;
}

bool CWelcomePage::OnKillActive()
{
    MFCUtil::HideWindow(SheetButton(MFCUtil::ID_WIZBACK), false);
    return CWizardPage::OnKillActive();
}

CChooseCheckPage::CChooseCheckPage(MFCUtil::CPropertySheetBase* sheet)
    : CWizardPage(sheet, IDD, "Choose Update Check")
{
    Setup::AddChoice(this, Grid(), 1, IDC_LOCAL_ONLY, IDC_LOCAL_ICON,
                     "Install only files available &locally.\n\nClick Next to continue.", Setup::LocalFilesIcon());
    Setup::AddChoice(this, Grid(), 2, IDC_CHECK_WEB, IDC_WEB_ICON,
                     "Check for latest updates available from the Orvane &web site.\n\nClick Start to begin the "
                     "check.",
                     Setup::WebSiteIcon());
    Grid()->setRowStretch(3, 1);
}

bool CChooseCheckPage::IsPageApplicable()
{
    return App().mode != CSetupEngine::MODE_REMOVE;
}

bool CChooseCheckPage::OnInitDialog()
{
    CWizardPage::OnInitDialog();
    // The web check has to be chosen: without a click the page stays with the local files.
    Setup::SetChecked(this, IDC_LOCAL_ONLY, true);
    return true;
}

bool CChooseCheckPage::IsWebChosen() const
{
    return IsChecked(this, IDC_CHECK_WEB);
}

bool CChooseCheckPage::OnSetActive()
{
    Util::String text = "If your computer is connected to the Internet, the installation program can access the "
                        "Orvane web site to check for available software updates.";
    // No page came before this one, so the user has not been greeted yet and the welcome goes in
    // front of the text.
    if (GetSheet()->GetPrevPageId() == 0)
        text = "Welcome to the Orvane installation program.\n\n" + text;
    SetPageText(text);
    // Set anew at each visit, because a progress page clears the flag when it starts its run.
    App().startAtOnce = IsWebChosen();
    const bool result = CWizardPage::OnSetActive();
    // Coming back with the web choice still marked must show Start again, as OnKillActive has put
    // the usual label back.
    SetNextText(IsWebChosen() ? "&Start" : "&Next >");
    return result;
}

// Keeps the Next button's label in step with the choice as it is clicked. It goes by the id of the
// click, not by the state of the buttons.
bool CChooseCheckPage::OnCommand(int id)
{
    if (id == IDC_CHECK_WEB || id == IDC_LOCAL_ONLY) {
        SetNextText(id == IDC_CHECK_WEB ? "&Start" : "&Next >");
        return true;
    }
    return CWizardPage::OnCommand(id);
}

int CChooseCheckPage::OnWizardNext()
{
    // The marked button has the last word when the page is left: the web choice sets both flags,
    // so the next progress page starts by itself, while the local choice clears both.
    App().checkWeb = App().startAtOnce = IsWebChosen();
    return CWizardPage::OnWizardNext();
}

bool CChooseCheckPage::OnKillActive()
{
    // The label belongs to the sheet; left alone, the next page would show "&Start" on its Next
    // button.
    SetNextText("&Next >");
    return CWizardPage::OnKillActive();
}

CLicencePage::CLicencePage(MFCUtil::CPropertySheetBase* sheet) : CWizardPage(sheet, IDD, "Welcome")
{
    SetPageText("Please read the following agreement. If you agree, click Accept, otherwise click Cancel to abandon "
                "the installation.");
    html = new MFCUtil::CHtmlCtrl(this);
    MFCUtil::SetControlId(html, IDC_LICENCE);
    html->setMinimumSize(360, 220);
    Grid()->addWidget(html, 1, 1, 1, 2);
    Grid()->setRowStretch(1, 1);
}

// Once accepted, the agreement is not shown again when the user goes back and forth. A removal
// does not ask for it at all.
bool CLicencePage::IsPageApplicable()
{
    return !accepted && App().mode != CSetupEngine::MODE_REMOVE;
}

bool CLicencePage::OnInitDialog()
{
    CWizardPage::OnInitDialog();
    // The text is fetched when the page is first set up, not when it is constructed, so
    // licenceText may be filled in between.
    html->SetWindowText(App().licenceText);
    return true;
}

bool CLicencePage::OnSetActive()
{
    const bool result = CWizardPage::OnSetActive();
    SetNextText("&Accept");
    return result;
}

bool CLicencePage::OnKillActive()
{
    SetNextText("&Next >");
    return CWizardPage::OnKillActive();
}

int CLicencePage::OnWizardNext()
{
    const int result = CWizardPage::OnWizardNext();
    // Set after the base call, so the page still counts as applicable while that call works.
    accepted = true;
    return result;
}

CDetailsPage::CDetailsPage(MFCUtil::CPropertySheetBase* sheet) : CWizardPage(sheet, IDD, "Details")
{
    MFCUtil::AddStrings({
        {IDC_NAME, "Your name. This information will be used only to create an entry in the Add/Remove programs "
                   "applet in the Contol Panel."},
        {IDC_COMPANY, "The name of your company or organization. This information will be used only to create an "
                      "entry in the Add/Remove programs applet in the Contol Panel."},
        {IDC_ALL_USERS, "Install for all users of this computer. If this option is not checked, the software will "
                        "be installed only for the current user."},
    });
    // Set before the first data exchange, which copies it into the box, so the box starts out
    // checked.
    App().allUsers = 1;
    SetPageText("Please provide your personal details.\n\nThe information you provide below will be used in the "
                "installation record for the software.");
    auto* fields = new QGridLayout;
    const auto addField = [this, fields](int row, const char* label, int id) {
        auto* edit = new QLineEdit(this);
        MFCUtil::SetControlId(edit, id);
        auto* caption = new QLabel(QString::fromLatin1(label), this);
        // Ties the caption's shortcut to its field: Alt+N puts the cursor into the name.
        caption->setBuddy(edit);
        fields->addWidget(caption, row, 0);
        fields->addWidget(edit, row, 1);
    };
    addField(0, "&Name:", IDC_NAME);
    addField(1, "&Company:", IDC_COMPANY);
    auto* allUsers = new QCheckBox(QStringLiteral("Install for &all users"), this);
    MFCUtil::SetControlId(allUsers, IDC_ALL_USERS);
    fields->addWidget(allUsers, 2, 1);
    Grid()->addLayout(fields, 1, 1, 1, 2);
    Grid()->setRowStretch(2, 1);
}

// Works in both directions: with saveAndValidate set, the fields go into the application object,
// otherwise the object fills the fields. Text typed here is therefore kept when the page is shown
// again.
void CDetailsPage::DoDataExchange(MFCUtil::CDataExchange* exchange)
{
    CWizardPage::DoDataExchange(exchange);
    CSetupApp& app = App();
    MFCUtil::DDX_Text(exchange, IDC_NAME, app.user);
    MFCUtil::DDX_Text(exchange, IDC_COMPANY, app.company);
    // The box is saved as 1 or 0; in the other direction any value but 0 checks it.
    if (exchange->saveAndValidate)
        app.allUsers = IsChecked(this, IDC_ALL_USERS) ? 1 : 0;
    else
        Setup::SetChecked(this, IDC_ALL_USERS, app.allUsers != 0);
}

CDetailsDialog::CDetailsDialog(const Util::String& html, const Util::String& caption, QWidget* parent)
    : MFCUtil::CDialogBase(IDD, parent), text(html), caption(caption)
{
    setWindowTitle(MFCUtil::ToQString(caption));
    control = new MFCUtil::CHtmlCtrl(this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(control);
    // Given in dialog units and converted to pixels, so the start size is not a fixed number of
    // pixels.
    resize(MFCUtil::DialogUnitsToPixelsX(300), MFCUtil::DialogUnitsToPixelsY(200));
}

// The HTML kept since construction goes into the control only now; until the dialog opens it has
// its title but no content.
bool CDetailsDialog::OnInitDialog()
{
    MFCUtil::CDialogBase::OnInitDialog();
    setWindowTitle(MFCUtil::ToQString(caption));
    control->SetWindowText(text);
    return true;
}

#include "moc_SimplePages.cpp"
