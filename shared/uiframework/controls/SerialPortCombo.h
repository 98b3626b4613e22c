#pragma once

// The serial-port chooser: a drop-down list of the ports products are reached
// through. Monitoring on, it lists the ports that exist, tries to open each of
// them on every drop-down and every 10 seconds while enabled, marks the ones
// that cannot be opened with the warning icon and says why in its help text;
// it follows device arrival and removal (WM_DEVICECHANGE). Monitoring off, it
// offers COM1 to COM16 and touches no port. A port whose device is known shows
// it ("COM1 (/dev/ttyS0)"); any other device can be typed by its path.

#include "foundation/String.h"
#include "foundation/Vector.h"
#include "uiframework/controls/ComboBoxBase.h"

#include <QBasicTimer>

#include <functional>

namespace MFCUtil {

enum : WPARAM {
    DBT_DEVICEARRIVAL = 0x8000,
    DBT_DEVICEREMOVECOMPLETE = 0x8004,
};

class CSerialPortCombo : public CComboBoxBase {
    Q_OBJECT

public:
    struct PortInfo {
        Util::String portName;
        // Empty while the port could be opened at the last test, else why not.
        Util::String unavailable;
        bool operator==(const PortInfo&) const = default;
    };

    // How often the marks are checked while enabled; 10 seconds.
    void SetCheckPeriod(int milliseconds) { checkPeriodMs = milliseconds; }

    explicit CSerialPortCombo(QWidget* parent = nullptr);
    Q_DISABLE_COPY_MOVE(CSerialPortCombo)

    // Stores the mode; once the window exists also fills the list again.
    int Refresh(bool monitor);
    bool IsMonitoring() const { return monitor; }
    // The chosen entry's port, or the port typed into the box.
    Util::String GetSelectedPortName() const;
    // Selects the first entry of that name; false (selection unchanged) when none.
    bool SelectPort(const char* name);
    // Selects the port, listing it as an entry of its own while the port list
    // does not hold it (an unplugged device), so that a chosen port is never
    // replaced by another; its mark says why it cannot be opened.
    void KeepPort(const Util::String& name);
    // Why the chosen entry could not be opened at the last test; "" when it
    // could, or for a typed port.
    Util::String GetSelectedProblem() const;
    // Lists the ports again; an unchanged list keeps its marks and selection.
    void RefillPorts();
    // Tries to open every listed port; not while dropped down or with monitoring off.
    void CheckAvailability();
    const Util::Vector<PortInfo>& GetEntries() const { return entries; }
    bool IsChecking() const { return timer.isActive(); }

    int GetHelpText(const QPoint& point, Util::String& text) override;
    bool OnWndMsg(unsigned message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;

    // Where the ports come from and how one is tried ("" when it opens); the
    // port enumeration and a link's open unless replaced (tests).
    using Enumerator = std::function<Util::Vector<Util::String>()>;
    using Prober = std::function<Util::String(const Util::String& portName)>;
    void SetPortSource(Enumerator enumerate, Prober probe);

    // Opening the list checks the marks first, under the wait cursor.
    void showPopup() override;

protected:
    void showEvent(QShowEvent* event) override;
    void timerEvent(QTimerEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    bool WindowExists() const;
    void Clear();
    void Append(const Util::String& name);
    void ShowMark(int index);

    bool monitor = true;
    int checkPeriodMs = 10000;
    Util::Vector<PortInfo> entries;
    Util::String kept;
    QBasicTimer timer;
    Enumerator enumerate;
    Prober probe;
};

}  // namespace MFCUtil
