/*
 * Gives a label separate texts for the eye and for the screen reader.
 */
#include "uiframework/controls/WrappedLabel.h"

#include <QLabel>
#include <QString>

namespace MFCUtil {

void SetWrappedText(QLabel& label, const QString& plain, const QString& wrapped)
{
    label.setText(wrapped);
    label.setAccessibleName(plain);
}

}  // namespace MFCUtil
