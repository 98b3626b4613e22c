/*
 * Builds and reads the controls that the type choice dialogs share. The combo carries each type's
 * number as item data, so that the choice is read back as a number, whatever text is shown.
 * Buttons are reached through their control ids, and the widgets made here belong to the dialog
 * passed in.
 */
#include "ui/operations/TypeChoiceParts.h"

#include "model/products/Typeable.h"
#include "uiframework/core/StandardIds.h"
#include "uiframework/core/Text.h"
#include "uiframework/core/WindowUtil.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QLabel>
#include <QStyle>

int FillUserTypeCombo(QComboBox& combo, const CTypeable& typeable, int typeInUse)
{
    combo.clear();
    // One past the last entry: with three stored types the loop ends at firstUserType + 2, and
    // with none it does not run.
    const int last = CTypeable::firstUserType + typeable.GetStoredCount();
    for (int type = CTypeable::firstUserType; type < last; ++type) {
        QString text = MFCUtil::ToQString(typeable.GetTypeName(type));
        if (type == typeInUse)
            text += QStringLiteral(" [in use]");
        combo.addItem(text, type);
        if (type == typeInUse)
            combo.setCurrentIndex(combo.count() - 1);
    }
    // An empty list keeps index -1, which SelectedUserType answers as -1.
    if (combo.currentIndex() < 0 && combo.count() > 0)
        combo.setCurrentIndex(0);
    return combo.count();
}

int SelectedUserType(const QComboBox& combo)
{
    // Without this test an empty selection would read as 0, since toInt gives 0 for missing data.
    return combo.currentIndex() < 0 ? -1 : combo.currentData().toInt();
}

QLabel* MakeChoiceIcon(QWidget* dialog, int id)
{
    auto* icon = new QLabel(dialog);
    icon->setPixmap(dialog->style()->standardIcon(QStyle::SP_MessageBoxQuestion).pixmap(32, 32));
    icon->setFixedSize(32, 32);
    MFCUtil::SetControlId(icon, id);
    return icon;
}

bool IsButtonChecked(const QWidget* dialog, int id)
{
    // A control that is missing or is no button counts as unchecked.
    const auto* button = qobject_cast<const QAbstractButton*>(MFCUtil::GetDlgItem(dialog, id));
    return button && button->isChecked();
}

void CheckButton(QWidget* dialog, int id)
{
    if (auto* button = qobject_cast<QAbstractButton*>(MFCUtil::GetDlgItem(dialog, id)))
        button->setChecked(true);
}

QHBoxLayout* MakeOkCancelRow(QWidget* dialog)
{
    auto* ok = new QPushButton(QStringLiteral("OK"), dialog);
    ok->setDefault(true);
    MFCUtil::SetControlId(ok, MFCUtil::IDOK);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), dialog);
    MFCUtil::SetControlId(cancel, MFCUtil::IDCANCEL);
    // The row has no parent yet; the layout the caller adds it to takes ownership.
    auto* row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(ok);
    row->addWidget(cancel);
    return row;
}
