/*
 * Checks the length of a connector's name, escapes text for use as a window title and builds the
 * button row that ends a connector dialog.
 */
#include "ui/productspage/connections/ConnectorDialogParts.h"

#include "uiframework/core/Text.h"
#include "uiframework/core/WindowUtil.h"
#include "uiframework/core/StandardIds.h"
#include "uiframework/dialogs/SystemMessageBox.h"

#include <QHBoxLayout>
#include <QPushButton>

bool AcceptConnectorName(QWidget* parent, const Util::String& name)
{
    // The size is unsigned, so the limit is cast to match; a name of 10 characters passes, one of
    // 11 is refused.
    if (!name.empty() && name.size() <= static_cast<std::size_t>(kMaxConnectorName))
        return true;
    MFCUtil::ShowMessageBox(QStringLiteral("A connector's name must have from 1 to %1 characters.").arg(kMaxConnectorName),
                            QStringLiteral("Connector Name"), MFCUtil::MB_OK | MFCUtil::MB_ICONEXCLAMATION, parent);
    return false;
}

QString PlainWindowTitle(const Util::String& text)
{
    // A doubled placeholder shows as one, literally.
    return MFCUtil::ToQString(text).replace(QStringLiteral("[*]"), QStringLiteral("[*][*]"));
}

QBoxLayout* OkCancelRow(QWidget* dialog, QPushButton* ok)
{
    // No click is connected here: the standard ids are what tell the two buttons apart.
    MFCUtil::SetControlId(ok, MFCUtil::IDOK);
    ok->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), dialog);
    MFCUtil::SetControlId(cancel, MFCUtil::IDCANCEL);
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    row->addWidget(ok);
    row->addWidget(cancel);
    return row;
}
