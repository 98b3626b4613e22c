/*
 * Keeps an editable drop-down of serial ports in step with a parallel list of entries, where row n
 * of the box and entry n describe the same port. Refresh either fills a fixed COM1 to COM16 list
 * or, when monitoring, enumerates the ports and starts a timer that probes them again. Each probe
 * tries to open a port; the error text it yields becomes the row's warning icon, its tooltip and
 * the help text. Device-change messages and re-enabling the control lead back to the same refill,
 * which leaves the list alone if the names have not changed.
 */
#include "uiframework/controls/SerialPortCombo.h"

#include "foundation/Serial.h"
#include "foundation/SerialPorts.h"
#include "uiframework/controls/WndIcon.h"
#include "uiframework/core/StandardIds.h"
#include "uiframework/core/Text.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QEvent>
#include <QLineEdit>
#include <QTimerEvent>

#include <algorithm>

namespace MFCUtil {
namespace {

// Override cursors form a stack in Qt, so each set needs exactly one restore. Tying the pair to a
// scope keeps them balanced on early exits, and a copy would restore twice.
class WaitCursor {
public:
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

// An empty result means the port opened; otherwise it is the reason shown to the user.
Util::String OpenFailure(const Util::String& portName)
{
    WinUtil::CSerial link;
    if (link.Open(portName.c_str(), 9600, false))
        return {};
    return link.GetErrorText();
}

}  // namespace

CSerialPortCombo::CSerialPortCombo(QWidget* parent)
    : CComboBoxBase(parent), enumerate([] { return WinUtil::EnumerateSerialPorts(); }), probe(OpenFailure)
{
    setIconSize(QSize(16, 16));
    setEditable(true);
    setInsertPolicy(QComboBox::NoInsert);
    // A chosen path wider than the box shows from its start: its leading "/"
    // says it is a path, and the device's name follows it.
    connect(this, &QComboBox::currentIndexChanged, this, [this] {
        if (QLineEdit* edit = lineEdit())
            edit->setCursorPosition(0);
    });
}

// Takes effect at the next refill or probe; the rows already listed stay as they are.
void CSerialPortCombo::SetPortSource(Enumerator enumerator, Prober prober)
{
    enumerate = std::move(enumerator);
    probe = std::move(prober);
}

bool CSerialPortCombo::WindowExists() const
{
    return testAttribute(Qt::WA_WState_Created);
}

void CSerialPortCombo::Clear()
{
    clear();
    entries.clear();
}

// The entry goes in before the row, because adding the first row can change the current index and
// signal it, and listeners must then find a matching entry.
void CSerialPortCombo::Append(const Util::String& name)
{
    entries.push_back({name, {}});
    addItem(ToQString(WinUtil::PortDisplayName(name)));
}

int CSerialPortCombo::Refresh(bool monitorPorts)
{
    // Stored even when there is no window yet, so that the first showing fills the list in the
    // requested mode.
    monitor = monitorPorts;
    if (!WindowExists())
        return 0;
    Clear();
    if (monitor) {
        WaitCursor waiting;
        RefillPorts();
        timer.start(checkPeriodMs, this);
    } else {
        timer.stop();
        for (int n = 1; n <= 16; ++n)
            Append(Util::String::Format("COM%d", n));
        setCurrentIndex(0);
    }
    return 0;
}

void CSerialPortCombo::showEvent(QShowEvent* event)
{
    // The first showing creates the window: the list is filled now.
    bool first = entries.empty() && count() == 0;
    CComboBoxBase::showEvent(event);
    if (first)
        Refresh(monitor);
}

Util::String CSerialPortCombo::GetSelectedPortName() const
{
    if (!WindowExists())
        return {};
    const int index = currentIndex();
    const QString text = currentText().trimmed();
    // An index alone is not proof of a choice: the user may have edited the text since, so the row
    // counts only while its text still matches.
    if (index >= 0 && index < static_cast<int>(entries.size()) && text == itemText(index))
        return entries[static_cast<std::size_t>(index)].portName;
    // Typed: a port name, a device's name or its path, without a shown
    // device after it.
    const qsizetype device = text.indexOf(QStringLiteral(" ("));
    // With "COM3 (Adapter)" the bracket is found at 4, and the first four characters, "COM3", are
    // passed on.
    return WinUtil::TypedPortName(ToLatin1(device > 0 && text.endsWith(QLatin1Char(')')) ? text.left(device) : text));
}

Util::String CSerialPortCombo::GetSelectedProblem() const
{
    const int index = currentIndex();
    if (!WindowExists() || index < 0 || index >= static_cast<int>(entries.size()) ||
        currentText().trimmed() != itemText(index))
        return {};
    return entries[static_cast<std::size_t>(index)].unavailable;
}

void CSerialPortCombo::KeepPort(const Util::String& name)
{
    if (name.empty() || SelectPort(name.c_str()))
        return;
    // Remembered so that later refills add the port again when enumeration does not report it. A
    // port that was already listed is merely selected and not remembered.
    kept = name;
    Append(name);
    const int index = count() - 1;
    if (monitor) {
        entries.back().unavailable = probe(name);
        ShowMark(index);
    }
    setCurrentIndex(index);
}

bool CSerialPortCombo::SelectPort(const char* name)
{
    if (entries.empty() || !name)
        return false;
    for (std::size_t index = 0; index < entries.size(); ++index)
        if (entries[index].portName == name) {
            setCurrentIndex(static_cast<int>(index));
            return true;
        }
    return false;
}

void CSerialPortCombo::RefillPorts()
{
    if (!monitor)
        return;
    Util::Vector<Util::String> names = enumerate();
    if (!kept.empty() && std::find(names.begin(), names.end(), kept) == names.end())
        names.push_back(kept);
    // The comparison depends on order: the same names in another sequence count as a change and
    // rebuild the list.
    bool same = names.size() == entries.size();
    for (std::size_t index = 0; same && index < names.size(); ++index)
        same = names[index] == entries[index].portName;
    if (same)
        return;
    // Read before Clear, which wipes both the rows and the entries the name comes from. If that
    // port is gone afterwards, the first row is selected.
    Util::String selected = GetSelectedPortName();
    Clear();
    for (const Util::String& name : names)
        Append(name);
    CheckAvailability();
    if (!SelectPort(selected.c_str()) && count() > 0)
        setCurrentIndex(0);
}

void CSerialPortCombo::ShowMark(int index)
{
    const PortInfo& entry = entries[static_cast<std::size_t>(index)];
    setItemIcon(index, entry.unavailable.empty() ? QIcon() : StandardIcon(ICON_WARNING));
    setItemData(index, entry.unavailable.empty() ? QVariant() : QVariant(ToQString(entry.unavailable)),
                Qt::ToolTipRole);
}

// Skipped while the drop-down is open, so marks do not change under the user. Fresh entries start
// with an empty reason and no icon, so only a differing result needs ShowMark.
void CSerialPortCombo::CheckAvailability()
{
    if (!monitor || (view() && view()->isVisible()) || entries.empty())
        return;
    for (int index = 0; index < count() && index < static_cast<int>(entries.size()); ++index) {
        PortInfo& entry = entries[static_cast<std::size_t>(index)];
        Util::String reason = probe(entry.portName);
        if (reason != entry.unavailable) {
            entry.unavailable = reason;
            ShowMark(index);
            update();
        }
    }
}

void CSerialPortCombo::showPopup()
{
    {
        WaitCursor waiting;
        // Must run before the base call opens the list, since an open list makes the check return
        // at once.
        CheckAvailability();
    }
    CComboBoxBase::showPopup();
}

void CSerialPortCombo::timerEvent(QTimerEvent* event)
{
    if (event->timerId() == timer.timerId() && isEnabled()) {
        // Stopped during the probes and restarted after them, so a full period passes between the
        // end of one round and the next, however slow the ports are.
        timer.stop();
        CheckAvailability();
        timer.start(checkPeriodMs, this);
    }
    CComboBoxBase::timerEvent(event);
}

void CSerialPortCombo::changeEvent(QEvent* event)
{
    CComboBoxBase::changeEvent(event);
    // Timer ticks do no probing while the control is disabled, but device messages still refill
    // it. Enabling compares the names again at once.
    if (event->type() == QEvent::EnabledChange && isEnabled() && WindowExists())
        RefillPorts();
}

bool CSerialPortCombo::OnWndMsg(unsigned message, WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    if (message == WM_DEVICECHANGE) {
        if (wParam == DBT_DEVICEARRIVAL || wParam == DBT_DEVICEREMOVECOMPLETE)
            RefillPorts();
        *result = 0;
        return true;
    }
    return CComboBoxBase::OnWndMsg(message, wParam, lParam, result);
}

int CSerialPortCombo::GetHelpText(const QPoint&, Util::String& text)
{
    text = "The serial port used to communicate with products. ";
    int index = currentIndex();
    if (index >= 0 && index < static_cast<int>(entries.size()) &&
        !entries[static_cast<std::size_t>(index)].unavailable.empty()) {
        const PortInfo& entry = entries[static_cast<std::size_t>(index)];
        text += Util::String::Format("%s is not available. %s", WinUtil::PortDisplayName(entry.portName).c_str(),
                                     entry.unavailable.c_str());
    } else {
        text += "Any port marked with an exclamation icon cannot be opened now; choose it to read why. A device "
                "that is not listed can be typed by its path.";
    }
    // One-based row number, 0 when no row is current: the third port has index 2 and gives 3.
    return index + 1;
}

}  // namespace MFCUtil

#include "moc_SerialPortCombo.cpp"
