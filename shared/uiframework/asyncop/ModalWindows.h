#pragma once

// The modal windows open at one moment, so that the ones opened after it can
// be closed again wherever they are parented (a message box stands on its
// owner's lasting window, often the main window, not on the widget that asked).

#include <QPointer>
#include <QWidget>

#include <vector>

namespace MFCUtil {

class CModalWindowsSince {
public:
    // Notes the modal windows open now.
    CModalWindowsSince();

    // Closes, newest first, every modal window opened since and still open: a
    // dialog is rejected (a message box answers as closed), any other window
    // is closed.
    void CloseOpened() const;

private:
    bool WasOpen(const QWidget* window) const;

    std::vector<QPointer<QWidget>> open;
};

}  // namespace MFCUtil
