#pragma once

// What the connector dialogs share: the rule for a connector's name, the
// plain-text form of texts that come from products, and the OK and Cancel row.

#include "foundation/String.h"

#include <QString>

class QBoxLayout;
class QPushButton;
class QWidget;

inline constexpr int kMaxConnectorName = 10;

// Whether the name may be given to a connector: 1 to 10 characters. A refused
// name is told to the user over the parent, and nothing changes.
bool AcceptConnectorName(QWidget* parent, const Util::String& name);

// A window title that shows the text as it stands: Qt reads "[*]" in a title
// as the place of the modified mark.
QString PlainWindowTitle(const Util::String& text);

// The dialog's OK button (made default) and a Cancel button, right-aligned in
// a row; the dialog's layout takes the row.
QBoxLayout* OkCancelRow(QWidget* dialog, QPushButton* ok);
