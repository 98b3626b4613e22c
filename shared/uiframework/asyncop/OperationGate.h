#pragma once

// Whether an operation runs, asked in one place: the operation dialogs whose
// run is under way, and what else counts as an operation (a print preview, a
// scan of the ports). While one runs no other operation starts, and the
// commands that wait for operations are refused, all with the same word.

#include "foundation/String.h"

#include <functional>

class QObject;
class QWidget;

namespace MFCUtil {

class CAsyncOpDialog;

// Counts something besides the operation dialogs as an operation, under its
// name, for as long as the owner lives: holds answers, when asked, whether it
// holds the asker back (it may end itself there and let the asker go).
void CountAsOperation(QObject* owner, const char* name, std::function<bool()> holds);

// The name of an operation in progress other than the one given; empty when
// none.
Util::String OperationInProgress(const CAsyncOpDialog* besides = nullptr);

// When an operation other than the one given is in progress, tells the user
// so (over the owner's window) and answers true.
bool RefuseWhileOperationRuns(QWidget* owner, const CAsyncOpDialog* besides = nullptr);

// Whether a modal window other than the widget's own window (or one it
// stands in) is open: a press on the widget then comes past the modal window
// (a screen reader's) and is not the user's answer to it.
bool IsBehindModalWindow(const QWidget* widget);

}  // namespace MFCUtil
