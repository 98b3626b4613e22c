#include "uiframework/dialogs/DialogHelper.h"

#include "uiframework/app/Commands.h"
#include "uiframework/core/Framework.h"
#include "uiframework/core/StandardIds.h"
#include "uiframework/core/Text.h"
#include "uiframework/controls/TooltipBase.h"
#include "uiframework/core/WindowUtil.h"
#include "uiframework/status/ScrollableStatic.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QDialogButtonBox>
#include <QEvent>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLayout>
#include <QMainWindow>
#include <QMenuBar>
#include <QSizeGrip>
#include <QStyle>
#include <QTimerEvent>

#include <algorithm>

namespace MFCUtil {

namespace {

bool IsAsciiAlnum(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

char Lowered(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

void MarkMnemonic(const QString& text, MnemonicTable& used)
{
    const qsizetype amp = text.indexOf('&');
    if (amp >= 0 && amp + 1 < text.size()) {
        const QByteArray mnemonic = text.mid(amp + 1, 1).toLatin1();
        used[static_cast<unsigned char>(Lowered(mnemonic.at(0)))] = true;
    }
}

// A widget that only holds controls. A button box is one: its buttons are the
// dialog's own, with their ids, commands and mnemonics.
bool IsPlainContainer(const QWidget* widget)
{
    const char* className = widget->metaObject()->className();
    return qstrcmp(className, "QWidget") == 0 || qstrcmp(className, "QFrame") == 0 ||
           qobject_cast<const QDialogButtonBox*>(widget) != nullptr;
}

void CollectControls(const QWidget* parent, std::vector<QWidget*>& controls)
{
    for (QWidget* child : ChildWindows(parent)) {
        if (qobject_cast<QSizeGrip*>(child))
            continue;
        const bool container = IsPlainContainer(child);
        if (!container)
            controls.push_back(child);
        if (container || IsGroupBox(child))
            CollectControls(child, controls);
    }
}

// Lays out the window and every container in it now, so that positions are
// known before the window is first shown.
void ActivateLayouts(QWidget* window)
{
    if (QLayout* layout = window->layout())
        layout->activate();
    for (QWidget* child : ChildWindows(window))
        ActivateLayouts(child);
}

QRect RectIn(const QWidget* window, const QWidget* control)
{
    return QRect(control->mapTo(window, QPoint(0, 0)), control->size());
}

// Each one's middle lies within the other's height.
bool OnOneLine(const QRect& a, const QRect& b)
{
    const int middleA = a.top() + a.height() / 2;
    const int middleB = b.top() + b.height() / 2;
    return middleA >= b.top() && middleA <= b.bottom() && middleB >= a.top() && middleB <= a.bottom();
}

bool TakesFocus(const QWidget* control)
{
    const QWidget* taker = control->focusPolicy() == Qt::NoFocus ? control->focusProxy() : control;
    return taker && (taker->focusPolicy() & Qt::TabFocus);
}

// The status pane takes the focus so that Tab reaches its lines, but the
// sentence above it describes the operation rather than naming the pane: only
// a label that asks for a mnemonic with "&" names it.
bool NamedOnlyOnRequest(const QWidget* control)
{
    return qobject_cast<const CScrollableStatic*>(control) != nullptr;
}

// Marks a label's target set by the mnemonic pass, which a later pass may
// choose again; a target set otherwise is the window's own choice.
constexpr const char* kAutomaticBuddy = "orvaneAutomaticBuddy";

bool IsLabel(const QWidget* control)
{
    const Util::String className = GetWindowClassName(control);
    return className == "Static" || (className == "Button" && IsGroupBox(control));
}

}  // namespace

void PutFirstInTabOrder(QWidget* window, QWidget* control)
{
    // Qt moves only controls that take the focus: the window takes it for the moment.
    const Qt::FocusPolicy policy = window->focusPolicy();
    if (policy == Qt::NoFocus)
        window->setFocusPolicy(Qt::TabFocus);
    QWidget::setTabOrder(window, control);
    window->setFocusPolicy(policy);
}

char GetMnemonic(const QWidget* control)
{
    const Util::String text = GetWindowText(control);
    const size_t amp = text.find('&');
    if (amp == std::string::npos || amp + 1 >= text.size())
        return 0;
    return Lowered(text[amp + 1]);
}

bool AddMnemonic(QWidget* control, MnemonicTable& used)
{
    Util::String text = GetWindowText(control);
    if (text.find('&') != std::string::npos)
        return false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = Lowered(text[i]);
        if (IsAsciiAlnum(c) && !used[static_cast<unsigned char>(c)]) {
            used[static_cast<unsigned char>(c)] = true;
            text.insert(i, 1, '&');
            SetWindowText(control, ToQString(text));
            return true;
        }
    }
    return false;
}

std::vector<QWidget*> DialogControls(const QWidget* dialog)
{
    std::vector<QWidget*> controls;
    if (dialog)
        CollectControls(dialog, controls);
    return controls;
}

CDialogHelper::CDialogHelper(QWidget* window, int templateId, QWidget* parent)
    : CWndHelper(window), templateId(templateId), parentWindow(parent)
{
}

CDialogHelper::~CDialogHelper()
{
    if (GetCurrentDialog() == GetWindow())
        SetCurrentDialog(nullptr);
}

void CDialogHelper::InitLayout()
{
    QWidget* window = GetWindow();
    if (resizable && !sizeGrip) {
        sizeGrip = new QSizeGrip(window);
        SetControlId(sizeGrip, IDC_SIZE_GRIP);
        PlaceSizeGrip();
        sizeGrip->raise();
        sizeGrip->show();
    }
    AssignMnemonics();
    owningSheet = nullptr;
    if (mode == EMBEDDED) {
        if (CDialogHelper* parent = dynamic_cast<CDialogHelper*>(parentWindow.data()))
            owningSheet = parent->AsPropertySheet();
    }
    TakeOver(IDC_BANNER_WARNING, warnBanner);
    TakeOver(IDC_BANNER_INFO, infoBanner);
    for (const auto& [id, icon] : {std::pair{IDC_STATUS_WARNING, ICON_WARNING}, std::pair{IDC_STATUS_INFO, ICON_INFORMATION}}) {
        const Util::String text = MFCUtil::GetWindowText(GetDlgItem(GetWindow(), id));
        if (!TakeOver(id, statusBox))
            continue;
        statusBox.SetStandardIcon(icon);
        statusBox.SetFrameStyle(Qt::NoPen);
        statusBox.SetText(text);
        statusBox.setVisible(!text.empty());
    }
    UpdateDialogControls();
}

// The control with the id among the window's own controls: the controls of a
// dialog inside it (a property sheet's pages) are that dialog's.
static QWidget* FindOwnControl(const QWidget* window, int id)
{
    for (QWidget* child : ChildWindows(window))
        if (GetControlId(child) == id)
            return child;
    for (QWidget* child : ChildWindows(window))
        if (!dynamic_cast<CDialogHelper*>(child))
            if (QWidget* found = FindOwnControl(child, id))
                return found;
    return nullptr;
}

bool CDialogHelper::TakeOver(int id, CWndIcon& member)
{
    QWidget* placeholder = FindOwnControl(GetWindow(), id);
    if (!placeholder || placeholder == &member)
        return false;
    QWidget* parent = placeholder->parentWidget();
    member.setParent(parent);
    member.setGeometry(placeholder->geometry());
    // The member stands in for the placeholder with its size as well.
    member.setMinimumSize(placeholder->minimumSize());
    member.setMaximumSize(placeholder->maximumSize());
    member.setSizePolicy(placeholder->sizePolicy());
    SetControlId(&member, id);
    if (QLayout* layout = parent->layout())
        delete layout->replaceWidget(placeholder, &member);
    member.setVisible(!placeholder->isHidden());
    delete placeholder;
    return true;
}

void CDialogHelper::PlaceSizeGrip()
{
    if (!sizeGrip)
        return;
    const QWidget* window = GetWindow();
    const int width = window->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    sizeGrip->setGeometry(window->width() - width, window->height() - width, width, width);
}

void CDialogHelper::SortTabOrder()
{
    QWidget* window = GetWindow();
    ActivateLayouts(window);
    std::vector<QWidget*> controls = DialogControls(window);
    std::stable_sort(controls.begin(), controls.end(), [window](const QWidget* a, const QWidget* b) {
        const QRect ra = RectIn(window, a);
        const QRect rb = RectIn(window, b);
        return ra.top() != rb.top() ? ra.top() < rb.top() : ra.left() < rb.left();
    });
    // A layout centres a short control (a radio button) on the line of a
    // taller one (a list box beside it), so its top lies lower: controls on
    // one line still follow each other from left to right.
    for (size_t i = 1; i < controls.size(); ++i) {
        for (size_t j = i; j > 0 && OnOneLine(RectIn(window, controls[j - 1]), RectIn(window, controls[j])) &&
                           RectIn(window, controls[j]).left() < RectIn(window, controls[j - 1]).left();
             --j)
            std::swap(controls[j - 1], controls[j]);
    }

    std::vector<QWidget*> order;
    for (size_t i = 0; i < controls.size(); ++i) {
        QWidget* control = controls[i];
        if (!control)
            continue;
        order.push_back(control);
        if (!IsRadioButton(control))
            continue;
        const QRect radio = RectIn(window, control);
        const auto box = std::find_if(controls.begin(), controls.end(), [&](const QWidget* candidate) {
            return candidate && IsGroupBox(candidate) && (RectIn(window, candidate) & radio) == radio;
        });
        if (box == controls.end())
            continue;
        // The radio buttons of one group box follow each other and form one
        // exclusive group, whatever lies between them.
        control->setProperty("orvaneGroupStart", true);
        auto* group = new QButtonGroup(control);
        group->addButton(static_cast<QAbstractButton*>(control));
        const QRect boxRect = RectIn(window, *box);
        for (size_t j = i + 1; j < controls.size(); ++j) {
            QWidget* later = controls[j];
            if (later && IsRadioButton(later) && (boxRect & RectIn(window, later)) == RectIn(window, later)) {
                order.push_back(later);
                group->addButton(static_cast<QAbstractButton*>(later));
                controls[j] = nullptr;
            }
        }
    }
    QWidget* previous = nullptr;
    for (QWidget* control : order) {
        // A compound control (the status pane) takes its place in the tab
        // order through the part inside it that takes the focus.
        QWidget* focusTaker = control->focusPolicy() == Qt::NoFocus ? control->focusProxy() : control;
        if (!focusTaker || focusTaker->focusPolicy() == Qt::NoFocus)
            continue;
        if (focusTaker != control) {
            // The compound control goes just before the part that takes its
            // focus: left behind later in the chain, Tab from the control
            // before it would go back to that part and never get past.
            control->setFocusProxy(nullptr);
            control->setFocusPolicy(Qt::TabFocus);
            if (previous)
                QWidget::setTabOrder(previous, control);
            else
                PutFirstInTabOrder(window, control);
            QWidget::setTabOrder(control, focusTaker);
            control->setFocusPolicy(Qt::NoFocus);
            control->setFocusProxy(focusTaker);
        } else if (previous) {
            QWidget::setTabOrder(previous, focusTaker);
        } else {
            PutFirstInTabOrder(window, focusTaker);
        }
        previous = focusTaker;
    }
    window->setProperty("orvaneTabOrder", QVariant::fromValue(QList<QWidget*>(order.begin(), order.end())));
}

void CDialogHelper::AssignMnemonics()
{
    QWidget* window = GetWindow();
    MnemonicTable used{};
    if (mode == EMBEDDED) {
        if (auto* mainWindow = qobject_cast<QMainWindow*>(GetMainWnd())) {
            for (const QAction* item : mainWindow->menuBar()->actions())
                MarkMnemonic(item->text().toLower(), used);
        }
    }
    if (QWidget* sheet = OwningSheetWindow()) {
        // Hidden ones too: a wizard shows Next or Finish as the page asks.
        for (QWidget* child : ChildWindows(sheet)) {
            if (GetWindowClassName(child) == "Button")
                MarkMnemonic(WindowText(child), used);
        }
    }
    SortTabOrder();
    const QList<QWidget*> tabOrder = window->property("orvaneTabOrder").value<QList<QWidget*>>();
    for (const QWidget* control : tabOrder) {
        if (const char mnemonic = GetMnemonic(control))
            used[static_cast<unsigned char>(mnemonic)] = true;
    }
    std::vector<QWidget*> byLength(tabOrder.begin(), tabOrder.end());
    std::stable_sort(byLength.begin(), byLength.end(), [](const QWidget* a, const QWidget* b) {
        return MFCUtil::GetWindowText(a).size() < MFCUtil::GetWindowText(b).size();
    });
    for (QWidget* control : byLength) {
        const Util::String className = GetWindowClassName(control);
        if (IsLabel(control)) {
            auto* label = qobject_cast<QLabel*>(control);
            // A label whose target its window chose names that control; else
            // it names the control after it in the tab order.
            const bool chosen = label && label->buddy() && !label->property(kAutomaticBuddy).toBool();
            QWidget* next = nullptr;
            if (chosen) {
                next = label->buddy();
            } else {
                const qsizetype position = tabOrder.indexOf(control);
                if (position + 1 >= tabOrder.size())
                    continue;
                next = tabOrder[position + 1];
                const Util::String nextClass = GetWindowClassName(next);
                if (next->isHidden() != control->isHidden() || nextClass == "Static" || nextClass == "Button")
                    continue;
            }
            // A label names its control only when that control takes the
            // keyboard focus; a plain label keeps its text as it is.
            if (!TakesFocus(next) || (NamedOnlyOnRequest(next) && !GetMnemonic(control)))
                continue;
            AddMnemonic(control, used);
            if (label && !chosen) {
                label->setBuddy(next);
                label->setProperty(kAutomaticBuddy, true);
            }
        } else if (className == "Button") {
            const int id = GetControlId(control);
            const Util::String text = MFCUtil::GetWindowText(control);
            if ((id == IDOK && text == "OK") || (id == IDCANCEL && text == "Cancel"))
                continue;
            AddMnemonic(control, used);
        }
    }
}

QWidget* CDialogHelper::OwningSheetWindow() const
{
    for (QWidget* window = GetWindow()->parentWidget(); window; window = window->parentWidget()) {
        CDialogHelper* helper = dynamic_cast<CDialogHelper*>(window);
        if (helper && helper->AsPropertySheet())
            return window;
    }
    return nullptr;
}

void CDialogHelper::FitHeight()
{
    if (mode == EMBEDDED)
        return;
    QWidget* window = GetWindow();
    int lowest = 0;
    for (QWidget* child : ChildWindows(window)) {
        if (!child->isHidden() && child != sizeGrip)
            lowest = std::max(lowest, child->geometry().bottom() + 1);
    }
    window->resize(window->width(), lowest + DialogUnitsToPixelsY(4));
}

void CDialogHelper::SetBackgroundSource(QWidget* source)
{
    backgroundSource = source;
    backgroundRect = source ? QRect(source->mapToGlobal(QPoint(0, 0)), source->size()) : QRect();
    CaptureBackground();
    for (QWidget* control : DialogControls(GetWindow())) {
        if (IsGroupBox(control)) {
            control->setAutoFillBackground(false);
            control->setAttribute(Qt::WA_TranslucentBackground);
        }
    }
    GetWindow()->update();
}

void CDialogHelper::CaptureBackground()
{
    backgroundBrush = backgroundSource ? QBrush(backgroundSource->grab()) : QBrush();
}

void CDialogHelper::ShowHelpPopup(int x, int y)
{
    CTooltipBase& popup = CTooltipBase::Instance();
    const Util::String text =
        popup.UpdateFromCursor() ? popup.GetFoundText() : Util::String("No help is available for this item");
    popup.Show(text, x, y, 0, CTooltipBase::NEVER_HIDE, ICON_NONE);
}

bool CDialogHelper::OnWndMsg(unsigned message, WPARAM, LPARAM, LRESULT*)
{
    if (message == WM_KICKIDLE)
        OnKickIdle();
    return false;
}

bool CDialogHelper::OnEvent(QEvent* event)
{
    if (event->type() == QEvent::Timer && static_cast<QTimerEvent*>(event)->timerId() == updateTimer.timerId()) {
        if (GetWindow()->isVisible()) {
            UpdateDialogControls();
            OnKickIdle();
        }
        return true;
    }
    if (event->type() == QEvent::Resize)
        PlaceSizeGrip();
    return CWndHelper::OnEvent(event);
}

void CDialogHelper::OnInitDialogMessage()
{
    if (mode == MODAL)
        SetCurrentDialog(GetWindow());
    InitLayout();
    updateTimer.start(100, GetWindow());
}

void CDialogHelper::UpdateDialogControls()
{
    QWidget* window = GetWindow();
    for (QWidget* control : DialogControls(window)) {
        const int id = GetControlId(control);
        if (id == 0)
            continue;
        CCmdUI state(id);
        if (CCommands::Instance().Update(state, window))
            state.ApplyTo(control);
    }
}

}  // namespace MFCUtil
