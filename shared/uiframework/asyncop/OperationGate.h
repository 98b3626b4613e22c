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
// name, for as long as the owner lives: holds answers, without changing
// anything, whether it holds back a start; giveWay, called only when a start
// (or a command that waits for operations) goes ahead, may end it and answers
// whether it has let the start go.
void CountAsOperation(QObject* owner, const char* name, std::function<bool()> holds,
                      std::function<bool()> giveWay = {});

// The name of an operation in progress other than the one given; empty when
// none. Asking changes nothing.
Util::String OperationInProgress(const CAsyncOpDialog* besides = nullptr);

// When an operation other than the one given is in progress, tells the user
// so (over the owner's window) and answers true; asking changes nothing.
bool TellWhileOperationRuns(QWidget* owner, const CAsyncOpDialog* besides = nullptr);

// For a start that goes ahead unless refused: as TellWhileOperationRuns, and
// when nothing refuses, what counts as an operation gives way to the start
// (refused after all, and told, when one does not).
bool RefuseWhileOperationRuns(QWidget* owner, const CAsyncOpDialog* besides = nullptr);

// Whether a modal window other than the widget's own window (or one it
// stands in) is open: a press on the widget then comes past the modal window
// (a screen reader's) and is not the user's answer to it.
bool IsBehindModalWindow(const QWidget* widget);

// A modal window means wait: when one stands in front of the widget, a press
// that reached the widget past it is refused, told over the modal window
// (the operation in progress, when one runs, or the window that waits), and
// the answer is true. While that word is up, any press refused meanwhile
// only beeps: one word at a time, naming the window that waits.
bool RefuseBehindModalWindow(const QWidget* widget);

}  // namespace MFCUtil
