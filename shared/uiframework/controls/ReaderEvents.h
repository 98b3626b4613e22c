#pragma once

// Accessibility events the programs send of their own (a tick, a chosen card)
// pass through here to the desktop's screen reader. A test listens to them:
// on a platform without a reader Qt drops every event before any handler.

#include <QAccessible>

#include <functional>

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
// From now on a focus event reaches the reader only for a widget that is
// shown and holds the keys (or a part of it): every application installs it
// as it starts.
void TellOnlyWhatHoldsTheKeys();

}  // namespace MFCUtil
