#include "uiframework/dialogs/PropertySheet.h"

#include "foundation/Settings.h"
#include "uiframework/app/FrameworkSettings.h"
#include "uiframework/asyncop/AsyncOpDialog.h"
#include "uiframework/controls/ReaderEvents.h"
#include "uiframework/core/Framework.h"
#include "uiframework/core/StandardIds.h"
#include "uiframework/core/Text.h"
#include "uiframework/core/WindowUtil.h"

#include <QPointer>
#include <QApplication>
#include <QHBoxLayout>
#include <QFrame>
#include <QKeyEvent>
#include <QShortcut>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QStackedWidget>
#include <QStyle>
#include <QTabWidget>

#include <algorithm>
#include <cctype>
#include <QTimer>
#include <QVBoxLayout>

namespace MFCUtil {

namespace {

const int sheetButtonIds[] = {IDOK, IDCANCEL, ID_WIZBACK, ID_WIZNEXT, ID_WIZFINISH};

// Gives the focus back to the control the page chose when it became active,
// once the sheet's own focus handling is done; not once another page stands
// in front of it, whose control would lose the keys to a hidden one.
void RestoreFocusLater(QWidget* page)
{
    QWidget* chosen = page->window()->focusWidget();
    if (!chosen || !page->isAncestorOf(chosen))
        return;
    QTimer::singleShot(0, page, [focus = QPointer<QWidget>(chosen)] {
        if (focus && focus->isVisible())
            focus->setFocus();
    });
}

// A wizard page area of the classic size, in dialog units.
constexpr int WIZARD_PAGE_WIDTH = 317;
constexpr int WIZARD_PAGE_HEIGHT = 143;

// The wizard's page area: at least the classic size, and never smaller than
// what its largest page needs (an explicit minimum size would override the
// pages' own, and a taller page would be squeezed until its controls overlap).
class CWizardPageArea : public QStackedWidget {
public:
    using QStackedWidget::QStackedWidget;

    void SetLeastSize(const QSize& size)
    {
        least = size;
        updateGeometry();
    }
    QSize minimumSizeHint() const override { return QStackedWidget::minimumSizeHint().expandedTo(least); }
    QSize sizeHint() const override { return QStackedWidget::sizeHint().expandedTo(least); }

private:
    QSize least;
};

}  // namespace

CPropertySheetBase::CPropertySheetBase(const Util::String& caption, QWidget* parent, int selectPage)
    : CDialogBase(0, parent),
      rememberedPage(FrameworkSettings::SheetPage(caption)),
      startPage(selectPage == -1 ? rememberedPage : selectPage),
      titledByPages(caption.empty()),
      tabs(new QTabWidget(this)),
      heading(new QWidget(this)),
      headingTitle(new QLabel(heading)),
      headingLine(new QFrame(this)),
      stack(new CWizardPageArea(this)),
      buttonLine(new QFrame(this)),
      buttonRow(new QHBoxLayout)
{
    if (selectPage != -1)
        rememberedPage = selectPage;
    setWindowTitle(ToQString(caption));
    // The heading strip and the lines run from edge to edge; the pages and the
    // buttons keep the usual margins.
    const int margin = style()->pixelMetric(QStyle::PM_LayoutLeftMargin);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(heading);
    layout->addWidget(headingLine);
    auto* body = new QVBoxLayout;
    body->setContentsMargins(margin, margin, margin, margin);
    body->addWidget(tabs);
    body->addWidget(stack, 1);
    layout->addLayout(body, 1);
    layout->addWidget(buttonLine);
    layout->addLayout(buttonRow);
    buttonRow->setContentsMargins(margin, margin, margin, margin);
    // The outer layout runs its parts edge to edge; the buttons keep the style's gap.
    buttonRow->setSpacing(ButtonSpacing(this, Qt::Horizontal));
    buttonRow->addStretch();
    stack->hide();

    // The heading strip: the page's title in bold on the base colour, the way
    // wizards head their pages.
    heading->setBackgroundRole(QPalette::Base);
    heading->setAutoFillBackground(true);
    auto* headingLayout = new QVBoxLayout(heading);
    headingLayout->setContentsMargins(2 * margin, margin, 2 * margin, margin);
    headingLayout->addWidget(headingTitle);
    QFont bold = headingTitle->font();
    bold.setBold(true);
    headingTitle->setFont(bold);
    headingTitle->setTextFormat(Qt::PlainText);
    for (QFrame* line : {headingLine, buttonLine}) {
        line->setFrameShape(QFrame::HLine);
        line->setFrameShadow(QFrame::Sunken);
    }
    for (QWidget* wizardOnly : {heading, static_cast<QWidget*>(headingLine), static_cast<QWidget*>(buttonLine)})
        wizardOnly->hide();
    // Every tab shows its whole label: the sheet is as wide as its tabs need.
    tabs->setUsesScrollButtons(false);
    tabs->setElideMode(Qt::ElideNone);
    connect(tabs, &QTabWidget::currentChanged, this, &CPropertySheetBase::OnTabChanged);
    // The page keys work whichever control has the focus: a list or a combo
    // box of a page would otherwise take them for itself.
    const std::pair<QKeySequence, int> pageKeys[] = {
        {QKeySequence(Qt::CTRL | Qt::Key_Tab), 1},
        {QKeySequence(Qt::CTRL | Qt::Key_PageDown), 1},
        {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Backtab), -1},
        {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Tab), -1},
        {QKeySequence(Qt::CTRL | Qt::Key_PageUp), -1},
    };
    for (const auto& [keys, step] : pageKeys) {
        auto* shortcut = new QShortcut(keys, this);
        shortcut->setContext(Qt::WidgetWithChildrenShortcut);
        connect(shortcut, &QShortcut::activated, this, [this, step = step] { StepPage(step); });
    }
    BuildButtons();
}

CPropertySheetBase::~CPropertySheetBase()
{
    RememberActivePage();
    // The pages go with the window once this has run: an operation of a page
    // (whose run may reach into the page) ends first.
    CAsyncOpDialog::StopOperationsWithin(this);
}

void CPropertySheetBase::SetWizardMode()
{
    wizard = true;
    tabs->hide();
    stack->show();
    static_cast<CWizardPageArea*>(stack)->SetLeastSize(
        QSize(DialogUnitsToPixelsX(WIZARD_PAGE_WIDTH), DialogUnitsToPixelsY(WIZARD_PAGE_HEIGHT)));
    for (QWidget* wizardPart : {heading, static_cast<QWidget*>(headingLine), static_cast<QWidget*>(buttonLine)})
        wizardPart->show();
    BuildButtons();
}

void CPropertySheetBase::BuildButtons()
{
    // The buttons are the sheet's own children, so that the pages' mnemonics avoid theirs.
    for (int id : sheetButtonIds)
        delete GetDlgItem(this, id);
    auto add = [this](const char* text, int id) {
        auto* button = new QPushButton(ToQString(text), this);
        SetControlId(button, id);
        buttonRow->addWidget(button);
        return button;
    };
    if (wizard) {
        add("< &Back", ID_WIZBACK);
        add("&Next >", ID_WIZNEXT)->setDefault(true);
        add("&Finish", ID_WIZFINISH)->hide();
    } else {
        add("OK", IDOK)->setDefault(true);
    }
    add("Cancel", IDCANCEL);
}

void CPropertySheetBase::AddPage(CPropertyPageBase* page)
{
    if (!Util::Check(page != nullptr))
        return;
    page->SetSheet(this);
    page->setWindowFlags(Qt::Widget);
    pages.push_back(page);
    const QString label = page->GetTitle().empty() ? page->windowTitle() : ToQString(page->GetTitle());
    switching = true;
    if (wizard)
        stack->addWidget(page);
    else
        tabs->addTab(page, label);
    switching = false;
}

bool CPropertySheetBase::SetTabText(const CPropertyPageBase* page, const Util::String& text)
{
    const int index = GetPageIndex(page);
    if (wizard || index < 0)
        return false;
    tabs->setTabText(index, ToQString(text));
    return true;
}

int CPropertyPageBase::SetTabCaption(const Util::String& text)
{
    title = text;
    if (!title.empty())
        title[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(title[0])));
    return sheet && sheet->SetTabText(this, text) ? 1 : 0;
}

void CPropertySheetBase::RemovePage(int index)
{
    CPropertyPageBase* page = GetPage(index);
    if (!page)
        return;
    switching = true;
    pages.erase(pages.begin() + index);
    if (wizard)
        stack->removeWidget(page);
    else
        tabs->removeTab(index);
    switching = false;
    if (activeIndex == index)
        activeIndex = -1;
    else if (activeIndex > index)
        --activeIndex;
    delete page;
}

CPropertyPageBase* CPropertySheetBase::GetPage(int index) const
{
    if (index < 0 || index >= GetPageCount())
        return nullptr;
    return pages[static_cast<std::size_t>(index)];
}

int CPropertySheetBase::GetPageIndex(const CPropertyPageBase* page) const
{
    for (int index = 0; index < GetPageCount(); ++index) {
        if (pages[static_cast<std::size_t>(index)] == page)
            return index;
    }
    return -1;
}

CPropertyPageBase* CPropertySheetBase::GetActivePage() const
{
    return GetPage(activeIndex);
}

void CPropertySheetBase::ShowPage(int index)
{
    switching = true;
    if (wizard)
        stack->setCurrentIndex(index);
    else
        tabs->setCurrentIndex(index);
    switching = false;
    if (const CPropertyPageBase* page = GetPage(index); page && wizard) {
        const QString title = page->GetTitle().empty() ? page->windowTitle() : ToQString(page->GetTitle());
        headingTitle->setText(title);
        // A wizard without a caption of its own is titled by its page.
        if (titledByPages)
            setWindowTitle(title);
    }
}

bool CPropertySheetBase::SetActivePage(int index)
{
    CPropertyPageBase* page = GetPage(index);
    if (!page)
        return false;
    if (index == activeIndex)
        return true;
    // A wizard's page is told it is left too (its base answer there is true).
    CPropertyPageBase* old = GetActivePage();
    if (old && !old->OnKillActive())
        return false;
    const CTellFocusOnceShown tellFocus(*this);
    page->EnsureInitialised();
    ShowPage(index);
    activeIndex = index;
    page->OnSetActive();
    OrderTabs();
    RestoreFocusLater(page);
    return true;
}

void CPropertySheetBase::OrderTabs()
{
    // The tabs first, the buttons last in their row's order, and between
    // them the page's controls as the page ordered them.
    if (!wizard)
        if (QWidget* bar = tabs->focusProxy())
            PutFirstInTabOrder(this, bar);
    // An embedded sheet shows no buttons of its own.
    if (!isWindow())
        return;
    std::vector<QWidget*> buttons;
    for (int index = 0; index < buttonRow->count(); ++index)
        if (QWidget* button = buttonRow->itemAt(index)->widget())
            buttons.push_back(button);
    QWidget* last = previousInFocusChain();
    while (last != this && (last->focusPolicy() == Qt::NoFocus ||
                            std::find(buttons.begin(), buttons.end(), last) != buttons.end()))
        last = last->previousInFocusChain();
    for (QWidget* button : buttons) {
        if (last == this)
            PutFirstInTabOrder(this, button);
        else
            QWidget::setTabOrder(last, button);
        last = button;
    }
}

void CPropertySheetBase::StepPage(int step)
{
    const int count = GetPageCount();
    if (wizard || count < 2)
        return;
    SetActivePage((activeIndex + step + count) % count);
}

bool CPropertySheetBase::SetActivePage(CPropertyPageBase* page)
{
    return SetActivePage(GetPageIndex(page));
}

void CPropertySheetBase::OnTabChanged(int index)
{
    if (switching || index == activeIndex)
        return;
    CPropertyPageBase* old = GetActivePage();
    if (old && !old->OnKillActive()) {
        ShowPage(activeIndex);
        return;
    }
    activeIndex = index;
    if (CPropertyPageBase* page = GetActivePage()) {
        page->EnsureInitialised();
        page->OnSetActive();
        OrderTabs();
        RestoreFocusLater(page);
    }
}

int CPropertySheetBase::FindApplicable(int from, int step) const
{
    for (int index = from; index >= 0 && index < GetPageCount(); index += step) {
        if (pages[static_cast<std::size_t>(index)]->IsPageApplicable())
            return index;
    }
    return -1;
}

CPropertyPageBase* CPropertySheetBase::GetNextPage() const
{
    return GetPage(FindApplicable(activeIndex + 1, 1));
}

CPropertyPageBase* CPropertySheetBase::GetPrevPage() const
{
    return activeIndex > 0 ? GetPage(FindApplicable(activeIndex - 1, -1)) : nullptr;
}

int CPropertySheetBase::GetNextPageId() const
{
    const CPropertyPageBase* page = GetNextPage();
    return page ? page->GetTemplateId() : 0;
}

int CPropertySheetBase::GetPrevPageId() const
{
    const CPropertyPageBase* page = GetPrevPage();
    return page ? page->GetTemplateId() : 0;
}

QPushButton* CPropertySheetBase::GetWizardButton(int id) const
{
    return qobject_cast<QPushButton*>(GetDlgItem(this, id));
}

void CPropertySheetBase::SetWizardButtons(unsigned flags)
{
    QPushButton* back = GetWizardButton(ID_WIZBACK);
    QPushButton* next = GetWizardButton(ID_WIZNEXT);
    QPushButton* finish = GetWizardButton(ID_WIZFINISH);
    if (!back || !next || !finish)
        return;
    const bool finishShown = flags & (PSWIZB_FINISH | PSWIZB_DISABLEDFINISH);
    back->setEnabled(flags & PSWIZB_BACK);
    next->setEnabled(flags & PSWIZB_NEXT);
    // The button going away is hidden first: with both shown for a moment the
    // row would need a third button's room and widen the sheet for good.
    (finishShown ? next : finish)->hide();
    (finishShown ? finish : next)->show();
    finish->setEnabled(flags & PSWIZB_FINISH);
    (finishShown ? finish : next)->setDefault(true);
}

void CPropertySheetBase::PressButton(int button)
{
    const int id = button == PSBTN_BACK ? ID_WIZBACK : button == PSBTN_NEXT ? ID_WIZNEXT : ID_WIZFINISH;
    if (QPushButton* pushed = GetWizardButton(id); pushed && pushed->isEnabled())
        OnCommand(id);
}

bool CPropertySheetBase::OnCommand(int id)
{
    CPropertyPageBase* page = GetActivePage();
    switch (id) {
    case ID_WIZBACK:
        if (page)
            page->OnWizardBack();
        return true;
    case ID_WIZNEXT:
        if (page)
            page->OnWizardNext();
        return true;
    case ID_WIZFINISH:
        OnWizardFinish();
        return true;
    default:
        return CDialogBase::OnCommand(id);
    }
}

void CPropertySheetBase::OnWizardFinish()
{
    CPropertyPageBase* page = GetActivePage();
    if (page && !page->UpdateData(true))
        return;
    if (GetMode() == MODAL)
        EndDialog(ID_WIZFINISH);
    else
        CDialogBase::OnOK();
}

bool CPropertySheetBase::OnAppCommand(int command)
{
    if (!wizard || IsContextMenuOpen())
        return false;
    const int id = command == APPCOMMAND_BROWSER_BACKWARD  ? ID_WIZBACK
                   : command == APPCOMMAND_BROWSER_FORWARD ? ID_WIZNEXT
                                                           : 0;
    QPushButton* button = id ? GetWizardButton(id) : nullptr;
    if (!button || button->isHidden() || !button->isEnabled())
        return false;
    PressButton(id == ID_WIZBACK ? PSBTN_BACK : PSBTN_NEXT);
    return true;
}

int CPropertySheetBase::DoModal()
{
    const int result = CDialogBase::DoModal();
    // The pages go from the last, the shown one last: taking out the shown
    // page would show the next, and set it up from what it edits, which may
    // be gone by now.
    for (int index = GetPageCount() - 1; index >= 0; --index)
        if (index != activeIndex)
            RemovePage(index);
    while (GetPageCount() > 0)
        RemovePage(0);
    return result;
}

bool CPropertySheetBase::CreateEmbedded(int controlId)
{
    SetControlId(this, controlId);
    for (int id : sheetButtonIds) {
        if (QWidget* button = GetDlgItem(this, id))
            button->hide();
    }
    return CDialogBase::CreateEmbedded();
}

void CPropertySheetBase::OnOK()
{
    CPropertyPageBase* page = GetActivePage();
    if (!wizard && page && !page->OnKillActive())
        return;
    for (CPropertyPageBase* each : pages)
        if (each->initialised)
            each->OnApply();
    CDialogBase::OnOK();
}

bool CPropertySheetBase::OnInitDialog()
{
    const bool result = CDialogBase::OnInitDialog();
    int first = startPage;
    if (first < 0 || first >= GetPageCount())
        first = wizard ? 0 : FindApplicable(0, 1);
    SetActivePage(first);
    return result;
}

void CPropertySheetBase::RememberActivePage()
{
    if (activeIndex >= 0)
        rememberedPage = activeIndex;
}

void CPropertySheetBase::done(int result)
{
    RememberActivePage();
    CDialogBase::done(result);
}

void CPropertySheetBase::ShowCloseOnly()
{
    closeOnly = true;
    if (QWidget* cancel = GetDlgItem(this, IDCANCEL))
        cancel->hide();
    if (auto* close = qobject_cast<QPushButton*>(GetDlgItem(this, IDOK)))
        close->setText(tr("&Close"));
}

void CPropertySheetBase::closeEvent(QCloseEvent* event)
{
    if (closeOnly && isVisible()) {
        event->ignore();
        OnCommand(IDOK);
        return;
    }
    CDialogBase::closeEvent(event);
}

void CPropertySheetBase::keyPressEvent(QKeyEvent* event)
{
    if (closeOnly && event->key() == Qt::Key_Escape && !event->modifiers()) {
        OnCommand(IDOK);
        return;
    }
    const int command = event->key() == Qt::Key_Back      ? APPCOMMAND_BROWSER_BACKWARD
                        : event->key() == Qt::Key_Forward ? APPCOMMAND_BROWSER_FORWARD
                                                          : 0;
    if (command && OnAppCommand(command))
        return;
    CDialogBase::keyPressEvent(event);
}

void CPropertySheetBase::mousePressEvent(QMouseEvent* event)
{
    const int command = event->button() == Qt::BackButton      ? APPCOMMAND_BROWSER_BACKWARD
                        : event->button() == Qt::ForwardButton ? APPCOMMAND_BROWSER_FORWARD
                                                               : 0;
    if (command && OnAppCommand(command))
        return;
    CDialogBase::mousePressEvent(event);
}

CPropertyPageBase::CPropertyPageBase(CPropertySheetBase* sheet, int templateId, const char* title)
    : CDialogBase(templateId, nullptr), sheet(sheet), title(title ? title : "")
{
    if (title)
        setWindowTitle(ToQString(title));
}

bool CPropertyPageBase::OnSetActive()
{
    bool result = true;
    if (sheet && sheet->IsWizard())
        UpdateWizardButtons();
    else
        result = UpdateData(false);
    if (result)
        FocusInside(this);
    OnKickIdle();
    return result;
}

bool CPropertyPageBase::OnKillActive()
{
    if (sheet && sheet->IsWizard())
        return true;
    return UpdateData(true);
}

int CPropertyPageBase::OnWizardNext()
{
    if (!sheet)
        return -1;
    sheet->direction = 1;
    if (!IsPageComplete() || !UpdateData(true))
        return -1;
    if (CPropertyPageBase* next = sheet->GetNextPage()) {
        if (next->initialised)
            next->UpdateData(false);
        sheet->SetActivePage(next);
    }
    return -1;
}

int CPropertyPageBase::OnWizardBack()
{
    if (!sheet)
        return -1;
    sheet->direction = -1;
    if (!UpdateData(true))
        return -1;
    if (CPropertyPageBase* previous = sheet->GetPrevPage()) {
        if (previous->initialised)
            previous->UpdateData(false);
        sheet->SetActivePage(previous);
    }
    return -1;
}

void CPropertyPageBase::UpdateWizardButtons()
{
    if (!sheet)
        return;
    unsigned flags = sheet->GetNextPageId() != 0 ? PSWIZB_NEXT : PSWIZB_FINISH;
    if (sheet->GetPrevPageId() != 0)
        flags |= PSWIZB_BACK;
    sheet->SetWizardButtons(flags);
}

void CPropertyPageBase::OnKickIdle()
{
    if (!sheet || sheet->GetActivePage() != this)
        return;
    if (QPushButton* next = sheet->GetWizardButton(ID_WIZNEXT))
        next->setEnabled(IsPageComplete());
}

bool CPropertyPageBase::focusNextPrevChild(bool next)
{
    // Passed on as the page is hidden, the keys would rest on the sheet's
    // first button until the page coming takes them, and a reader would
    // announce that button first.
    if (sheet && sheet->IsSwitchingPages() && !sheet->IsWizard() && !isVisible())
        return true;
    return CDialogBase::focusNextPrevChild(next);
}

void CPropertyPageBase::keyPressEvent(QKeyEvent* event)
{
    const int key = event->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Escape) {
        event->ignore();  // the sheet's buttons answer these
        return;
    }
    CDialogBase::keyPressEvent(event);
}

}  // namespace MFCUtil

#include "moc_PropertySheet.cpp"
