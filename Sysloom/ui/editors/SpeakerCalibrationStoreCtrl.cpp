// The speaker calibration page: its controls, the page interface, the remote
// keys and the end of a run.

#include "ui/editors/SpeakerCalibrationStoreCtrl.h"

#include "document/ConfigDoc.h"
#include "foundation/Exception.h"
#include "foundation/Stream.h"
#include "model/products/Product.h"
#include "model/products/ProductLink.h"
#include "model/system/InteractiveConnection.h"
#include "ui/editors/SpeakerCalibrationList.h"
#include "uiframework/controls/BitmapButton.h"
#include "uiframework/controls/Hyperlink.h"
#include "uiframework/core/StandardIds.h"
#include "uiframework/core/Text.h"
#include "uiframework/core/WindowUtil.h"
#include "uiframework/dialogs/MessageBox.h"
#include "uiframework/dialogs/MessageBoxErrorStream.h"
#include "uiframework/resources/BitmapResource.h"

#include <QFontDatabase>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>

using namespace MFCUtil;

namespace {

// The command is kept without its carriage return, which SendRemoteKey appends. The help text does
// double duty: whole it is the button's tip, and cut at " [" it is the accessible name, so each
// entry needs that separator.
struct KeyInfo {
    int id;
    const char* command;
    const char* help;
};

// BuildControls uses one index for this table, kArrowBitmaps and its grid places, so all three
// must keep the order up, down, left, right. A reordered row would show one arrow and send
// another's command.
const KeyInfo kArrowKeys[] = {
    {CSpeakerCalibrationStoreCtrl::IDC_MENU_UP, "MP", "Menu up [Up arrow]"},
    {CSpeakerCalibrationStoreCtrl::IDC_MENU_DOWN, "MM", "Menu down [Down arrow]"},
    {CSpeakerCalibrationStoreCtrl::IDC_MENU_LEFT, "ML", "Menu left [Left arrow]"},
    {CSpeakerCalibrationStoreCtrl::IDC_MENU_RIGHT, "MR", "Menu right [Right arrow]"},
};

// The arrow pictures of the menu keys, by bitmap id: up, down, left, right.
constexpr int kArrowBitmaps[4] = {217, 219, 221, 218};

// The direction is an index into kArrowBitmaps. The pixmap has 16 * ratio device pixels a side,
// but the painter works in 16 logical units whatever the ratio, so the coordinates below hold on
// every screen.
QPixmap DrawArrow(int direction, qreal ratio)
{
    QPixmap pixmap(QSize(16, 16) * ratio);
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    // With the origin in the middle of the 16 by 16 picture, the rotation turns the arrow about
    // its centre. Rotated about the corner it would leave the pixmap.
    painter.translate(8, 8);
    // The path below points up and positive angles turn clockwise, so down is 180, left 270 and
    // right 90.
    painter.rotate(direction == 0 ? 0 : direction == 1 ? 180 : direction == 2 ? 270 : 90);
    QPainterPath arrow;
    arrow.moveTo(0, -6);
    arrow.lineTo(6, 4);
    arrow.lineTo(-6, 4);
    arrow.closeSubpath();
    painter.fillPath(arrow, Qt::black);
    return pixmap;
}

void RegisterArrowPictures()
{
    // A static local is initialised once, so the pictures are registered by the first page built
    // and later pages skip the work.
    static const bool registered = [] {
        // Each drawing function captures its direction by value, since the loop variable is gone
        // by the time a picture is drawn later.
        for (int direction = 0; direction < 4; ++direction)
            RegisterDrawnBitmap(kArrowBitmaps[direction],
                                [direction](qreal ratio) { return DrawArrow(direction, ratio); });
        return true;
    }();
    (void)registered;
}

// Null means the control has no fixed command. That includes Exit and the digits, which OnCommand
// handles on its own.
const char* CommandOfKey(int id)
{
    for (const KeyInfo& key : kArrowKeys)
        if (key.id == id)
            return key.command;
    if (id == CSpeakerCalibrationStoreCtrl::IDC_ENTER)
        return "EN";
    if (id == CSpeakerCalibrationStoreCtrl::IDC_RETURN)
        return "RT";
    return nullptr;
}

// 0 stands for a key the remote lacks. Each other id returned here must have a command in
// CommandOfKey, because PreTranslateMessage passes that result on without a null check.
int ControlOfPcKey(int key)
{
    switch (key) {
    case Qt::Key_Up: return CSpeakerCalibrationStoreCtrl::IDC_MENU_UP;
    case Qt::Key_Down: return CSpeakerCalibrationStoreCtrl::IDC_MENU_DOWN;
    case Qt::Key_Left: return CSpeakerCalibrationStoreCtrl::IDC_MENU_LEFT;
    case Qt::Key_Right: return CSpeakerCalibrationStoreCtrl::IDC_MENU_RIGHT;
    case Qt::Key_Return:
    case Qt::Key_Enter: return CSpeakerCalibrationStoreCtrl::IDC_ENTER;
    case Qt::Key_Backspace: return CSpeakerCalibrationStoreCtrl::IDC_RETURN;
    default: return 0;
    }
}

}  // namespace

// A key's exchange from the user-interface thread, for the run: what it
// changes in the controller is the run's.
class CSpeakerCalibrationStoreCtrl::UserExchange {
public:
    // The count goes up before the lock is asked for. The worker's Wait and ReadReply look at it
    // and stand back while it is above 0; without it the worker could keep retaking the mutex
    // ahead of a waiting key. The user-interface thread still blocks here until a read already
    // under way has ended.
    explicit UserExchange(CSpeakerCalibrationStoreCtrl& page) : page(page), changes(page.GetChangeRecord())
    {
        ++page.userExchanges;
        page.linkLock.lock();
    }
    // The lock is let go before the count drops, so a worker that sees 0 does not run into a lock
    // this exchange still holds.
    ~UserExchange()
    {
        page.linkLock.unlock();
        --page.userExchanges;
    }
    UserExchange(const UserExchange&) = delete;
    UserExchange& operator=(const UserExchange&) = delete;

private:
    CSpeakerCalibrationStoreCtrl& page;
    Util::CurrentChangeRecordScope changes;
};

// The list is created for the printing base and fetched back from it, which is why the cast to its
// own type holds. BuildControls later makes the page its parent. A null controller gets the layout
// without digits.
CSpeakerCalibrationStoreCtrl::CSpeakerCalibrationStoreCtrl(CProduct* controller, QWidget* parent)
    : COrletDialog(controller,
                   controller && controller->IsFalvoFamily() ? IDD_CALIBRATION_FALVO : IDD_CALIBRATION, parent,
                   "Calibration"),
      CPrintingDelegatedToList(new CSpeakerCalibrationList),
      CPropertyPageInfo(this, controller),
      list(static_cast<CSpeakerCalibrationList*>(GetPrintedList()))
{
    RegisterArrowPictures();
    BuildControls(controller && controller->IsFalvoFamily());
}

CSpeakerCalibrationStoreCtrl::~CSpeakerCalibrationStoreCtrl()
{
    // A worker still polling must not outlive the lock and the state it uses.
    if (HasWorker()) {
        // Cancel is only for a run still going, but the wait is needed in both cases, as a worker
        // may still be on its way out.
        if (IsRunning())
            Cancel();
        WaitForWorkers();
    }
}

// A Falvo gets digits, Enter and Ret but no display line, so display stays null there and its
// users must test it. The other controllers get the display line and only the arrow buttons.
void CSpeakerCalibrationStoreCtrl::BuildControls(bool falvo)
{
    // The page has no Close button; a Falvo has no port options here.
    if (QWidget* close = GetDlgItem(this, IDOK))
        close->hide();
    if (falvo)
        if (QWidget* options = GetDlgItem(this, IDC_OPTIONS))
            options->hide();

    auto* keyRow = new QHBoxLayout;
    auto* arrows = new QGridLayout;
    // Each point is a column and a row, in the order of kArrowKeys: up is {1, 0}, column 1 of row
    // 0, and left is {0, 1}, column 0 of row 1. Together they form a cross with an empty centre.
    const QPoint places[4] = {{1, 0}, {1, 2}, {0, 1}, {2, 1}};
    for (int index = 0; index < 4; ++index) {
        auto* button = new CSimpleBitmapButton(kArrowBitmaps[index], this);
        button->setFixedSize(28, 24);
        button->setToolTip(QString::fromLatin1(kArrowKeys[index].help));
        // The tip without its key: "Menu up".
        button->setAccessibleName(button->toolTip().section(QStringLiteral(" ["), 0, 0));
        SetControlId(button, kArrowKeys[index].id);
        arrows->addWidget(button, places[index].y(), places[index].x());
        keys[kArrowKeys[index].id] = button;
    }
    keyRow->addLayout(arrows);
    if (falvo) {
        auto* digits = new QGridLayout;
        for (int digit = 0; digit < 10; ++digit) {
            auto* button = new QPushButton(QString::number(digit), this);
            button->setFixedWidth(32);
            SetControlId(button, IDC_DIGIT_0 + digit);
            // Two rows of five: digit 7 goes to row 7 / 5 = 1, column 7 % 5 = 2.
            digits->addWidget(button, digit / 5, digit % 5);
            keys[IDC_DIGIT_0 + digit] = button;
        }
        keyRow->addLayout(digits);
        auto* enter = new QPushButton(QStringLiteral("Enter"), this);
        enter->setToolTip(QStringLiteral("Enter [Enter]"));
        SetControlId(enter, IDC_ENTER);
        keys[IDC_ENTER] = enter;
        auto* back = new QPushButton(QStringLiteral("Ret"), this);
        back->setToolTip(QStringLiteral("Return [Backspace]"));
        SetControlId(back, IDC_RETURN);
        keys[IDC_RETURN] = back;
        auto* column = new QVBoxLayout;
        column->addWidget(enter);
        column->addWidget(back);
        keyRow->addLayout(column);
    } else {
        display = new QLabel(this);
        SetControlId(display, IDC_DISPLAY);
        // Without this the label would not paint the black Window colour set below.
        display->setAutoFillBackground(true);
        QPalette colours = display->palette();
        colours.setColor(QPalette::Window, Qt::black);
        colours.setColor(QPalette::WindowText, QColor(204, 255, 255));
        display->setPalette(colours);
        // The controller's display is a row of character cells.
        display->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
        display->setMinimumWidth(220);
        display->setMargin(4);
        keyRow->addWidget(display, 1, Qt::AlignVCenter);
    }
    // Exit is not entered in keys, so ShowRemoteKeys has to switch it separately and GetKey does
    // not find it.
    exitButton = new QPushButton(QStringLiteral("Exit"), this);
    SetControlId(exitButton, IDC_EXIT);
    keyRow->addWidget(exitButton, 0, Qt::AlignVCenter);
    keyRow->addStretch(1);
    GetMainColumn()->addLayout(keyRow);

    list->setParent(this);
    SetControlId(list, IDC_LIST);
    list->setWindowTitle(QStringLiteral("Speaker Calibration"));
    list->setAccessibleName(list->windowTitle());
    list->setMinimumHeight(140);
    GetMainColumn()->addWidget(list, 2);
}

bool CSpeakerCalibrationStoreCtrl::OnInitDialog()
{
    COrletDialog::OnInitDialog();
    list->OnCreate();
    // The page opens idle, with the list shown and the keys hidden; the run shows the keys once
    // the controller can take them.
    ShowRemoteKeys(false);
    return true;
}

// Null for a control this layout lacks, such as a digit on a page that is not a Falvo's.
QAbstractButton* CSpeakerCalibrationStoreCtrl::GetKey(int id) const
{
    const auto found = keys.find(id);
    return found == keys.end() ? nullptr : found->second;
}

Util::String CSpeakerCalibrationStoreCtrl::ControllerName() const
{
    return GetProduct() ? GetProduct()->GetDefaultName() : Util::String();
}

// --- the page ---

Util::String CSpeakerCalibrationStoreCtrl::GetInfoText() const
{
    return InfoTextFor(GetProduct());
}

Util::String CSpeakerCalibrationStoreCtrl::InfoTextFor(const CProduct* controller)
{
    // The text is markup with a link in it, so the name is escaped before it goes in. A null
    // controller gives an empty name.
    const Util::String name = CHyperlink::Escape(controller ? controller->GetDefaultName() : Util::String());
    return Util::String::Format(
        "This page is used to calibrate the speakers attached to the %s while listening to the product. To begin "
        "calibration, click <strong>Start</strong>. Once current settings are stored to the %s, you can change "
        "speaker properties using the front panel, the Pexil or the controls on this page. You can also change "
        "speaker settings offline by editing the values in the list control at the bottom of the page. If you "
        "prefer not to calibrate your speakers at this stage, you may proceed to the <a cmdid=\"%d\">next page</a>.",
        name.c_str(), name.c_str(), ID_NEXT_PAGE);
}

bool CSpeakerCalibrationStoreCtrl::IsAvailable() const
{
    return IsAvailableFor(GetProduct());
}

bool CSpeakerCalibrationStoreCtrl::IsAvailableFor(const CProduct* controller)
{
    return !IsRefusedFalvo(controller);
}

Util::String CSpeakerCalibrationStoreCtrl::GetTitle() const
{
    return Title();
}

Util::String CSpeakerCalibrationStoreCtrl::Title()
{
    return "Speaker calibration";
}

bool CSpeakerCalibrationStoreCtrl::OnEnter(int)
{
    SetDone(true);
    // The main window enters a page before it shows it: the list's columns are
    // made first, so that making them does not empty the rows shown.
    InitDialog();
    list->Refresh();
    setFocus();
    return true;
}

// --- keys ---

void CSpeakerCalibrationStoreCtrl::ShowRemoteKeys(bool show)
{
    if (display)
        display->setVisible(show);
    // The list and the keys take turns: the list edits offline values, and the keys act on the
    // controller during a run.
    list->setVisible(!show);
    for (const auto& [id, key] : keys) {
        key->setVisible(show);
        // Enabling matters beyond the look: PreTranslateMessage forwards PC keys only while the Up
        // button is enabled.
        key->setEnabled(show);
    }
    exitButton->setVisible(show);
    exitButton->setEnabled(show);
    update();
}

bool CSpeakerCalibrationStoreCtrl::SendRemoteKey(const Util::String& command)
{
    Util::String answer;
    try {
        // The exchange lives only inside the try block, so the link is free again before
        // ProcessReply interprets the answer.
        UserExchange exchange(*this);
        answer = GetSerialLine().Command(command + "\r", 500);
    } catch (const Util::Exception&) {
        return false;  // the key is lost
    }
    // The answer to a key can itself be the line that moves the state on, for example from
    // Calibrating to Finished, so it takes the same path as the lines the worker reads.
    if (!answer.empty())
        ProcessReply(answer);
    return true;
}

bool CSpeakerCalibrationStoreCtrl::OnCommand(int id)
{
    if (id == IDC_EXIT) {
        OnExit();
        return true;
    }
    if (const char* command = CommandOfKey(id)) {
        SendRemoteKey(command);
        return true;
    }
    // The id carries the digit: 2627 - 2620 = 7 sends "N7". The command counts as handled even
    // when the exchange fails and the key is lost.
    if (id >= IDC_DIGIT_0 && id <= IDC_DIGIT_0 + 9) {
        SendRemoteKey(Util::String::Format("N%d", id - IDC_DIGIT_0));
        return true;
    }
    return COrletDialog::OnCommand(id);
}

bool CSpeakerCalibrationStoreCtrl::PreTranslateMessage(QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        const int control = ControlOfPcKey(static_cast<QKeyEvent*>(event)->key());
        QAbstractButton* up = GetKey(IDC_MENU_UP);
        // The Up button exists in both layouts and stands for the whole set, so Enter and
        // Backspace reach the controller even where the page has no button for them. While the
        // keys are off, the event goes on to the base and keeps its usual meaning.
        if (control && up && up->isEnabled()) {
            SendRemoteKey(CommandOfKey(control));
            return true;
        }
    }
    return COrletDialog::PreTranslateMessage(event);
}

void CSpeakerCalibrationStoreCtrl::OnExit()
{
    try {
        UserExchange exchange(*this);
        GetSerialLine().Command("SB", 500);
        GetSerialLine().Write("\r", 1);
        // Still under the lock, so that the worker reads the controller's
        // answer in the new state; a controller that has already reset
        // (Finished) stays so.
        int calibrating = Calibrating;
        // This is the last step of the exchange, so a failed one leaves the state as it was.
        state.compare_exchange_strong(calibrating, Exiting);
    } catch (const Util::Exception& exception) {
        // At error level, so that the run counts it, in the program's box.
        Util::PushCurrentStream reports(GetMessageBoxErrorStream());
        Util::ReportError(exception.GetMessage());
        // The keys and Exit stay shown, so the user can click Exit again.
        return;
    }
    AddStatus(Util::String::Format("Please wait for the Orvane %s to reset...", ControllerName().c_str()).c_str(), 3);
    ShowRemoteKeys(false);
    if (display)
        display->clear();
}

// --- the run ---

bool CSpeakerCalibrationStoreCtrl::Start(int phase)
{
    if (RefusedByAnotherOperation())
        return false;
    if (CConfigDoc* document = CConfigDoc::GetCurrent()) {
        document->UpdateProducts(true, true);
        // The update may have placed or taken away loudspeakers the list shows.
        list->Refresh();
    }
    // The state is set before the base starts the run, because the worker may read it or move it
    // on at once; set afterwards, it could overwrite Calibrating. If the start is refused, the
    // former state is put back.
    const int before = state.exchange(EnteringCalibration);
    // Counted before the start, so that an error the worker reports early still counts as this
    // run's.
    const unsigned errors = Util::GetReportCounts().errors;
    if (!COrletDialog::Start(phase)) {
        state = before;
        return false;
    }
    errorsAtStart = errors;
    return true;
}

void CSpeakerCalibrationStoreCtrl::EnableControls(bool running, bool clearStatus)
{
    COrletDialog::EnableControls(running, clearStatus);
    // A starting run does not show the keys here. The worker posts that itself once calibration is
    // under way, so that no key goes out during the store.
    if (!running)
        ShowRemoteKeys(false);
    setFocus();
}

void CSpeakerCalibrationStoreCtrl::OnFinished()
{
    ShowRemoteKeys(false);
    COrletDialog::OnFinished();
    // The report counts run on from one operation to the next, so only the difference tells: 2
    // errors at the start and 3 now mean this run failed. A stop counts as a failure too.
    const bool failed = Util::GetReportCounts().errors != errorsAtStart || IsCancelling();
    // This relies on the order of CalibrationState: Calibrating, Exiting and Finished lie above
    // EnteringCalibration. A run that ended while still storing or entering has no results to
    // fetch, so it gets no hint. The test has to come before the state returns to Idle.
    if (failed && state.load() > EnteringCalibration)
        MessageBoxNoRemind("You can fetch the results of calibration by fetching manually.", "Fetch Failed",
                           MB_OK | MB_ICONEXCLAMATION);
    state = Idle;
    setFocus();
}

#include "moc_SpeakerCalibrationStoreCtrl.cpp"
