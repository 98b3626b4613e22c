#pragma once

// Dialog data exchange: moving values between a dialog's controls and its
// member variables in one place (a dialog's DoDataExchange), in either
// direction, with validation that can refuse the dialog's OK.

#include "foundation/String.h"

#include <set>

class QString;
class QWidget;

namespace MFCUtil {

class CDataExchange {
public:
    CDataExchange(QWidget* dialog, bool saveAndValidate) : dialog(dialog), saveAndValidate(saveAndValidate) {}

    // The control with the id; remembered as the one to focus on failure.
    QWidget* PrepareCtrl(int id);
    // Ends the exchange as failed: the focus goes back to the last prepared
    // control and the exchange unwinds (CDataExchange::Failure).
    [[noreturn]] void Fail();

    struct Failure {};

    // While saving, whether the control (or one inside it) holds the user's
    // word: always, unless the dialog shows data owned elsewhere, where only
    // the controls the user changed since the data was last shown do (see
    // CDialogBase::ShowsOwnedData). Loading answers false.
    bool UserChanged(const QWidget* control) const;
    bool UserChanged(int id) const;

    QWidget* dialog;
    bool saveAndValidate;
    QWidget* lastControl = nullptr;
    // The controls the user changed, when the dialog keeps count of them.
    const std::set<const QWidget*>* changed = nullptr;
};

// Saving copies the control's whole text into text; loading sets the control's text.
void DDX_Text(CDataExchange* exchange, int id, Util::String& text);
// The same for a file name: the control shows it decoded, and saving keeps
// the file system's bytes (see EditedPath).
void DDX_Path(CDataExchange* exchange, int id, Util::String& path);
// While saving, a text longer than the maximum (positive) fails the exchange.
void DDV_MaxChars(CDataExchange* exchange, const Util::String& text, int maximum);

// The text a control shows, in the programs' Latin-1. While saving, a text
// with a character Latin-1 cannot hold is refused with a message and fails the
// exchange: nothing is stored with the character lost.
Util::String DDX_Latin1(CDataExchange* exchange, int id, const QString& text);

// Tells the user which characters of the text Latin-1 cannot hold, in a box
// over owner's window (the main window when null).
void RefuseNotLatin1(const QString& text, QWidget* owner = nullptr);

}  // namespace MFCUtil
