#pragma once

// What a modal box shown on a widget's behalf stands on. The widget may be
// short-lived (a cell editor, an in-place rename, a popup) and end while the
// box is open: the box is a child of the widget's lasting window instead, and
// while the box runs its event loop, the widget and the windows around it are
// not deleted by a deferred delete (the code that showed the box still runs
// on them); such a delete is done once the box has closed.

#include <QObject>
#include <QPointer>

#include <vector>

class QWidget;

namespace MFCUtil {

// The window a box shown for owner stands over: owner's own window, past any
// popup (which closes as the box takes the focus); the main window when owner
// is null.
QWidget* ModalParentFor(QWidget* owner);

// Holds the deferred deletes of owner and its parents while it lives, and
// hands them back as it goes.
class CModalHold : public QObject {
public:
    explicit CModalHold(QWidget* owner);
    ~CModalHold() override;
    CModalHold(const CModalHold&) = delete;
    CModalHold& operator=(const CModalHold&) = delete;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Held {
        QPointer<QObject> object;
        bool deleteAsked = false;
    };
    std::vector<Held> held;
};

}  // namespace MFCUtil
