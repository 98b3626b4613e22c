#pragma once

// What a page's controls showed when it last showed its data: each control
// that takes input, by what a user sees of it (a box's tick, a choice, a text,
// a screen reader's name and value for any other kind). A control whose face
// differs from it now is one the user changed since.

#include <QString>

#include <map>
#include <set>

class QWidget;

namespace MFCUtil {

class CShownControls {
public:
    // Takes the face of every control inside the window as shown.
    void Record(const QWidget& window);
    // The controls inside the window whose face differs from the one
    // recorded; none when nothing was recorded.
    std::set<const QWidget*> Changed(const QWidget& window) const;

private:
    std::map<const QWidget*, QString> faces;
};

// What a user sees of the control, as compared: empty for one that takes no
// input.
QString ControlFace(const QWidget& control);

}  // namespace MFCUtil
