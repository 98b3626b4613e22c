#pragma once

// Accessibility events the programs send of their own (a tick, a chosen card)
// pass through here to the desktop's screen reader. A test listens to them:
// on a platform without a reader Qt drops every event before any handler.

#include <QAccessible>
#include <QPointer>

#include <functional>

class QWidget;

namespace MFCUtil {

using ReaderListener = std::function<void(QAccessibleEvent&)>;

void TellReader(QAccessibleEvent& event);
// Whether a reader or a listener hears the events: the rest of the time an
// event need not be made at all.
bool ReaderListens();
// Hears every event told from now on, besides the reader; an empty listener
// stops listening. While a reader is active it hears the toolkit's own events
// too, as the reader gets them.
void ListenToReader(ReaderListener listener);
// From now on the reader hears nothing of what is not shown (a hidden page's
// controls, a part its widget reads as invisible), save that it goes or is
// hidden, and a focus event only for a widget that holds the keys (or a part
// of it): every application installs it as it starts. A window that a menu
// opens over (the menu bar's, a control's own) tells nothing while the menu
// is up and the command chosen in it runs, and then once where the keys are:
// in a dialog the command opened (the window's own focus once the dialog has
// ended), or in the window.
void TellOnlyWhatHoldsTheKeys();

// A window that changes its page moves the keys through controls that are
// being hidden or are not shown yet. While one of these lives, the window's
// focus events are held back (a question it asks meanwhile is heard); when
// it ends (the page shown), the reader is told once where the keys are in
// the window, when they moved or were told of meanwhile.
class CTellFocusOnceShown {
public:
    explicit CTellFocusOnceShown(QWidget& window);
    ~CTellFocusOnceShown();
    CTellFocusOnceShown(const CTellFocusOnceShown&) = delete;
    CTellFocusOnceShown& operator=(const CTellFocusOnceShown&) = delete;

    // Whether the widget's focus event is held back (noted when it is).
    bool Holds(const QWidget& widget);
    // What comes after this ends moves the keys on (a command chosen in a
    // menu, that may open a dialog or show other controls): the window's
    // focus events stay held while the command runs and then until the keys
    // are back in it (the window active, with no menu or other dialog over
    // it, however late the window system makes it active again); the reader
    // is told once where they are then.
    void TellAfterwards() { afterwards = true; }

private:
    QPointer<QWidget> window;
    QPointer<QWidget> keysBefore;
    bool held = false;
    bool afterwards = false;
    CTellFocusOnceShown* outer;
};

}  // namespace MFCUtil
