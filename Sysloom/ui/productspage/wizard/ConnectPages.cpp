/*
 * Shows the pages of a wizard that connects a product and passes every answer to the CConnectSheet
 * they share. The product page sets the sheet's target, the scenario page records whether defaults
 * are wanted, and the video page applies only if they are. Connections are made when the wizard
 * finishes, by whichever page handles Finish: the scenario page applies the defaults, the video
 * page connects according to its three choices. Since an answer on one page affects the others,
 * the pages refresh their texts or buttons in OnSetActive and not just once at the start.
 */
#include "ui/productspage/wizard/ConnectPages.h"

#include <cctype>

#include "model/products/ModelPrompt.h"
#include "model/products/Product.h"
#include "model/system/Connection.h"
#include "ui/productspage/wizard/ConnectSheet.h"
#include "ui/productspage/wizard/WizardPictures.h"
#include "uiframework/core/StandardIds.h"
#include "uiframework/core/Text.h"
#include "uiframework/core/WindowUtil.h"
#include "uiframework/dialogs/SystemMessageBox.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

using namespace MFCUtil;

namespace {

QLabel* MakeText(QWidget* page, const QString& text = {}, int id = 0)
{
    auto* label = new QLabel(text, page);
    label->setWordWrap(true);
    // Product names are put into some of these labels. As plain text, a name with angle brackets
    // is shown as it is and not read as markup.
    label->setTextFormat(Qt::PlainText);
    // An id of 0 means that the label needs none.
    if (id)
        SetControlId(label, id);
    return label;
}

QString DefaultNameOf(const CProduct* product)
{
    // A null product gives an empty name, so a page can build its question even when the sheet has
    // no such product.
    return product ? ToQString(product->GetDefaultName()) : QString();
}

}  // namespace

// --- the pages' common part ---

CConnectWizardPage::CConnectWizardPage(CConnectSheet* sheet, int templateId, int picture)
    : CPropertyPageBase(sheet, templateId), controls(new QVBoxLayout)
{
    auto* layout = new QHBoxLayout(this);
    auto* side = new QLabel(this);
    // Drawn for the screen's pixel ratio, so that the picture stays sharp on a scaled display.
    side->setPixmap(DrawWizardPicture(static_cast<WizardPicture>(picture), devicePixelRatioF()));
    // The label has only a picture, so a screen reader needs this description in its place.
    side->setAccessibleName(DescribeWizardPicture(static_cast<WizardPicture>(picture)));
    side->setAlignment(Qt::AlignTop);
    layout->addWidget(side);
    // The outer layout takes ownership of controls, which was created without a parent. The
    // stretch gives the spare width to the controls and not to the picture.
    layout->addLayout(controls, 1);
}

CConnectSheet* CConnectWizardPage::GetConnectSheet() const
{
    // The cast holds because the constructor accepts nothing but a CConnectSheet as the page's
    // sheet.
    return static_cast<CConnectSheet*>(GetSheet());
}

// --- the scenario page ---

CConnectChooseScenarioPage::CConnectChooseScenarioPage(CConnectSheet* sheet)
    : CConnectWizardPage(sheet, IDD, static_cast<int>(WizardPicture::Scenario)),
      question(MakeText(this, {}, IDC_QUESTION)),
      hint(MakeText(this, {}, IDC_HINT)),
      yes(new QRadioButton(QStringLiteral("Yes (recommended)"), this)),
      no(new QRadioButton(QStringLiteral("No (advanced)"), this)),
      details(new QPushButton(QStringLiteral("Details..."), this))
{
    setWindowTitle(QStringLiteral("Connect Using Orvane Defaults"));
    SetControlId(yes, IDC_YES);
    SetControlId(no, IDC_NO);
    SetControlId(details, IDC_DETAILS);
    QVBoxLayout* column = Controls();
    column->addWidget(MakeText(this,
                               QStringLiteral("This wizard will help you connect products to your controller. You "
                                              "can use the Orvane default connections (as labelled on the back "
                                              "panel) or specify your own connections."),
                               IDC_INTRO));
    column->addWidget(question);
    auto* yesRow = new QHBoxLayout;
    yesRow->addWidget(yes);
    yesRow->addStretch(1);
    yesRow->addWidget(details);
    column->addLayout(yesRow);
    column->addWidget(hint);
    column->addWidget(no);
    column->addWidget(MakeText(this, QStringLiteral("Let me specify my own connections.\nTo continue, click Next.")));
    column->addStretch(1);
    // On the choice however it is made: a click, a key or a screen reader's
    // toggle (which sends no click).
    connect(yes, &QRadioButton::toggled, this, [this](bool chosen) {
        if (chosen)
            OnYes();
    });
    connect(no, &QRadioButton::toggled, this, [this](bool chosen) {
        if (chosen)
            OnNo();
    });
    connect(details, &QPushButton::clicked, this, [this] { OnShowDetails(); });
}

// Sets up what depends on whether the sheet has a video-switching page. With one, Yes leads on to
// that page, so the hint speaks of Next; without one, Yes ends the wizard, so the hint speaks of
// Finish and warns that existing connections go.
bool CConnectChooseScenarioPage::OnInitDialog()
{
    CConnectWizardPage::OnInitDialog();
    const CConnectSheet* sheet = GetConnectSheet();
    const bool videoPage = sheet->GetVideoSwitchingPage() != nullptr;
    hint->setText(videoPage ? QStringLiteral("Use the Orvane default connections.\nClick Next to continue.")
                            : QStringLiteral("To remove existing connections, apply the Orvane defaults, and exit "
                                             "the wizard, click Finish."));
    // Details is shown only where Yes finishes the wizard directly, and not when the sheet reports
    // IsNotASource.
    details->setVisible(!videoPage && !sheet->IsNotASource());
    yes->setChecked(true);
    // toggled is emitted only when the state changes, so this direct call makes sure that the
    // sheet starts with defaults on, whatever state the button had.
    OnYes();
    return true;
}

bool CConnectChooseScenarioPage::OnSetActive()
{
    const bool result = CConnectWizardPage::OnSetActive();
    // Set on each activation because the target may have been changed on the product page in the
    // meantime.
    question->setText(QStringLiteral("Do you wish to use Orvane defaults to connect to the %1?")
                          .arg(DefaultNameOf(GetConnectSheet()->GetTarget())));
    // The wizard buttons belong to the sheet and are changed by other pages, such as the video
    // page, so the current answer is applied again to restore them.
    if (yes->isChecked())
        OnYes();
    else
        OnNo();
    // The choice has the focus, so that Enter takes it (Finish or Next), not Details.
    (yes->isChecked() ? yes : no)->setFocus();
    return result;
}

// Records the choice in the sheet and sets the wizard buttons to match. It is reached from the
// toggled handler as well as by direct calls from OnInitDialog and OnSetActive.
void CConnectChooseScenarioPage::OnYes()
{
    CConnectSheet* sheet = GetConnectSheet();
    sheet->SetUseDefaults(true);
    // This does not loop back through the handler: setting a button to the state it already has
    // emits nothing, and the handlers ignore toggled(false).
    yes->setChecked(true);
    no->setChecked(false);
    // With a video page there is more to ask, so the usual buttons apply. Without one this is the
    // last step: Finish is offered, plus Back if a page comes before, so a wizard that starts here
    // gets Finish alone.
    if (sheet->GetVideoSwitchingPage())
        UpdateWizardButtons();
    else
        sheet->SetWizardButtons(PSWIZB_FINISH | (sheet->GetPrevPage() ? PSWIZB_BACK : 0u));
}

void CConnectChooseScenarioPage::OnNo()
{
    // With defaults off, the video page's IsPageApplicable returns false and that page drops out
    // of the sequence.
    GetConnectSheet()->SetUseDefaults(false);
    no->setChecked(true);
    yes->setChecked(false);
    UpdateWizardButtons();
}

// Keeps Details in step with the answer from the idle call, so neither OnYes nor OnNo has to set
// it. The button describes the defaults and has no use when No is chosen.
void CConnectChooseScenarioPage::OnKickIdle()
{
    // The base would enable Next, which Yes without a video page hides.
    details->setEnabled(yes->isChecked());
}

// Builds the text of the Details box in two parts: first the outputs that lose their present
// connection, then what the defaults would connect. The second part comes from the same sheet call
// that OnWizardFinish makes, only in Describe mode, so the preview and the action go through one
// routine.
Util::String CConnectChooseScenarioPage::DescribeDefaults() const
{
    CConnectSheet* sheet = GetConnectSheet();
    Util::String text;
    if (const CProduct* product = sheet->GetWizardProduct())
        for (const CConnection* connection : product->GetConnections())
            if (connection->IsOutput() && !connection->IsComms() && connection->IsConnected())
                text += Util::String::Format("Output %s will be disconnected.\n", connection->GetName().c_str());
    // Adds to the lines already in text, so it must come after the loop for the disconnections to
    // be listed first.
    sheet->ApplyDefaultConnections(CDefaultConnections::Describe, &text);
    // Removes the line break left by the last entry. The cast is needed because isspace is
    // undefined for negative values, which a char above 127 can have.
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back())))
        text.pop_back();
    // Nothing to disconnect and nothing to connect leaves the text empty, and the box then says
    // so.
    return text.empty() ? Util::String("No default connections are available.") : text;
}

void CConnectChooseScenarioPage::OnShowDetails()
{
    ShowMessageBox(ShownText(DescribeDefaults()), QStringLiteral("Orvane Defaults"), MB_ICONINFORMATION, this);
}

bool CConnectChooseScenarioPage::OnWizardFinish()
{
    CConnectSheet* sheet = GetConnectSheet();
    // The text argument is null because nothing is described here; the connections are made.
    sheet->ApplyDefaultConnections(CDefaultConnections::Connect, nullptr);
    return true;
}

// --- the video-switching page ---

CConnectChooseVideoSwitching::CConnectChooseVideoSwitching(CConnectSheet* sheet)
    : CConnectWizardPage(sheet, IDD, static_cast<int>(WizardPicture::VideoSwitching)),
      controller(new QRadioButton(QStringLiteral("Hovan"), this)),
      product(new QRadioButton(QStringLiteral("Falvo/Grelt"), this)),
      none(new QRadioButton(QStringLiteral("There are no video sources to connect"), this))
{
    setWindowTitle(QStringLiteral("Video Switching"));
    SetControlId(controller, IDC_CONTROLLER);
    SetControlId(product, IDC_PRODUCT);
    SetControlId(none, IDC_NONE);
    QVBoxLayout* column = Controls();
    column->addWidget(MakeText(this,
                               QStringLiteral("Both Hovan and Falvo/Grelt products have video switching "
                                              "capabilities. To which product do you wish to connect your video "
                                              "sources?"),
                               IDC_QUESTION));
    column->addWidget(controller);
    column->addWidget(MakeText(
        this, QStringLiteral("Composite, S and component outputs from the Hovan will be connected to the Falvo/Grelt.")));
    column->addWidget(product);
    column->addWidget(MakeText(
        this, QStringLiteral("Composite, S and component outputs from the Falvo/Grelt will be connected to the Hovan.")));
    column->addWidget(none);
    column->addWidget(MakeText(this, QStringLiteral("In each case a single Composite, S, Component or HDMI connection "
                                                    "is used to connect to the display device and the audio will be "
                                                    "connected to the Hovan.\n\nTo set the Hovan up in the manner you "
                                                    "have selected, Click Finish.")));
    column->addStretch(1);
    // Connected to clicked, which setChecked does not emit, so Check can set the buttons without
    // calling these handlers again.
    connect(controller, &QRadioButton::clicked, this, [this] { OnChooseController(); });
    connect(product, &QRadioButton::clicked, this, [this] { OnChooseProduct(); });
    connect(none, &QRadioButton::clicked, this, [this] { OnChooseNone(); });
}

bool CConnectChooseVideoSwitching::OnInitDialog()
{
    CConnectWizardPage::OnInitDialog();
    // The first choice is the default, so finishing without touching the page passes 0 to the
    // sheet.
    Check(controller);
    return true;
}

// Leaves exactly the given button checked, whichever was checked before. OnInitDialog and the
// three click handlers all go through here.
void CConnectChooseVideoSwitching::Check(QRadioButton* chosen)
{
    for (QRadioButton* button : {controller, product, none})
        button->setChecked(button == chosen);
}

void CConnectChooseVideoSwitching::OnChooseController()
{
    Check(controller);
}

void CConnectChooseVideoSwitching::OnChooseProduct()
{
    Check(product);
}

void CConnectChooseVideoSwitching::OnChooseNone()
{
    Check(none);
}

bool CConnectChooseVideoSwitching::IsPageApplicable()
{
    // The scenario page sets this flag in OnYes and OnNo, so going back and changing the answer
    // brings this page in or takes it out.
    return GetConnectSheet()->GetUseDefaults();
}

bool CConnectChooseVideoSwitching::OnSetActive()
{
    const bool result = CConnectWizardPage::OnSetActive();
    // Nothing follows this page, so it offers Finish and no Next.
    GetSheet()->SetWizardButtons(PSWIZB_BACK | PSWIZB_FINISH);
    // The texts name the product itself, with fresh mnemonics.
    const QString name = DefaultNameOf(GetConnectSheet()->FindVideoSwitchingProduct());
    // Goes over all the page's controls, so a label or button added in the constructor gets the
    // product's name without further code, provided that it uses the same placeholder.
    for (QWidget* control : DialogControls(this)) {
        QString text = WindowText(control);
        if (text.isEmpty())
            continue;
        // The mnemonic marks are removed before the replacement, because a mark inside the
        // placeholder would keep it from being found. AssignMnemonics hands out new ones once all
        // the texts are final.
        text.remove(QLatin1Char('&'));
        text.replace(QStringLiteral("Falvo/Grelt"), name);
        SetWindowText(control, text);
    }
    // Must follow the loop, since the letters have to be picked from the finished texts.
    AssignMnemonics();
    return result;
}

bool CConnectChooseVideoSwitching::OnWizardFinish()
{
    // Turns the buttons into the number the sheet expects: 0 for the controller, 1 for the other
    // product, 2 for no video sources. With product checked, the first test fails and the second
    // gives 1; the 2 also stands for no button checked.
    GetConnectSheet()->ConnectVideoSwitching(controller->isChecked() ? 0 : product->isChecked() ? 1 : 2);
    return true;
}

// --- the product page ---

CConnectChooseProductPage::CConnectChooseProductPage(CConnectSheet* sheet)
    : CConnectWizardPage(sheet, IDD, static_cast<int>(WizardPicture::Product)),
      question(MakeText(this, {}, IDC_QUESTION)),
      products(new QComboBox(this))
{
    setWindowTitle(QStringLiteral("Choose a Product"));
    SetControlId(products, IDC_PRODUCT);
    QVBoxLayout* column = Controls();
    column->addWidget(question);
    column->addWidget(products);
    column->addWidget(MakeText(this, QStringLiteral("By default, connections are made to the Orvane controller. You "
                                                    "can, however, select a different product and, if necessary, add "
                                                    "a suitable input to it.")));
    column->addStretch(1);
}

bool CConnectChooseProductPage::OnInitDialog()
{
    CConnectWizardPage::OnInitDialog();
    const CConnectSheet* sheet = GetConnectSheet();
    // Each entry carries its product's pointer as an integer, the form in which FindComboData
    // searches below and DoDataExchange reads it back.
    for (CProduct* candidate : sheet->GetCandidates())
        products->addItem(ToQString(candidate->GetDescription()),
                          QVariant::fromValue(reinterpret_cast<std::uintptr_t>(candidate)));
    const int current = FindComboData(products, reinterpret_cast<std::uintptr_t>(sheet->GetTarget()));
    // The sheet's present target is proposed; if it is not among the candidates, the first one is.
    // With no candidates the combo stays without a selection.
    products->setCurrentIndex(current < 0 ? 0 : current);
    return true;
}

bool CConnectChooseProductPage::OnSetActive()
{
    const bool result = CConnectWizardPage::OnSetActive();
    // Names the product being connected, while the scenario page's question names the target.
    question->setText(QStringLiteral("To which product would you like to connect the %1?")
                          .arg(DefaultNameOf(GetConnectSheet()->GetWizardProduct())));
    return result;
}

void CConnectChooseProductPage::DoDataExchange(CDataExchange* exchange)
{
    // The index check keeps an empty combo from replacing the sheet's target. Otherwise the target
    // is set here, and the scenario page names it the next time it becomes active.
    if (exchange->saveAndValidate && products->currentIndex() >= 0)
        GetConnectSheet()->SetTarget(reinterpret_cast<CProduct*>(GetComboSelectedData(products)));
}

#include "moc_ConnectPages.cpp"
