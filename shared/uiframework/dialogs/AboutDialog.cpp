/*
 * Fills the about box in two steps. The constructor lays out an empty icon, text and OK button and
 * tags them with control ids; OnInitDialog, run once before the dialog is shown, finds the icon
 * and text by id and puts in their content. OK needs no connection here, because CDialogBase
 * connects the buttons that carry an id before it calls OnInitDialog.
 */
#include "uiframework/dialogs/AboutDialog.h"

#include "foundation/TimeStamp.h"
#include "foundation/Version.h"
#include "uiframework/app/AppBase.h"
#include "uiframework/core/Framework.h"
#include "uiframework/core/StandardIds.h"
#include "uiframework/core/Text.h"
#include "uiframework/core/WindowUtil.h"

#include <QApplication>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

namespace MFCUtil {

CAboutDialog::CAboutDialog(QWidget* parent, int templateId) : CDialogBase(templateId, parent)
{
    auto* icon = new QLabel(this);
    icon->setFixedSize(32, 32);
    SetControlId(icon, IDC_ABOUT_ICON);
    auto* text = new QLabel(this);
    text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    SetControlId(text, IDC_ABOUT_TEXT);
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setDefault(true);
    SetControlId(ok, IDOK);

    auto* layout = new QGridLayout(this);
    layout->addWidget(icon, 0, 0, Qt::AlignTop);
    layout->addWidget(text, 0, 1);
    layout->addWidget(ok, 1, 1, Qt::AlignRight);
}

bool CAboutDialog::OnInitDialog()
{
    CDialogBase::OnInitDialog();
    const Util::String name = CAppBase::GetAppName();
    setWindowTitle(ToQString(Util::String::Format("About %s", name.c_str())));

    if (auto* icon = qobject_cast<QLabel*>(GetDlgItem(this, IDC_ABOUT_ICON))) {
        // For a widget without an icon of its own windowIcon() falls back to the application's, so
        // only the attribute tells whether the main window set one.
        const QWidget* main = GetMainWnd();
        // The main window's own icon; without one, the program's.
        QIcon large = main && main->testAttribute(Qt::WA_SetWindowIcon) ? main->windowIcon() : QIcon();
        if (large.isNull())
            large = QApplication::windowIcon();
        // The last resort, so that the label is not left blank when neither the window nor the
        // program has an icon.
        if (large.isNull())
            large = GetSystemIcon(SystemIcon::Application).GetHandle();
        icon->setPixmap(large.pixmap(32, 32));
    }
    const Util::String year = Util::GetBuildTime().Format("%Y");
    const Util::String text = Util::String::Format(
        "Orvane %s\nVersion %s\n\nCopyright \xA9 Orvane. All rights reserved. %s", name.c_str(),
        Util::Version::GetProgramVersionText().c_str(), year.empty() ? "0" : year.c_str());
    SetWindowText(GetDlgItem(this, IDC_ABOUT_TEXT), ToQString(text));
    return true;
}

}  // namespace MFCUtil

#include "moc_AboutDialog.cpp"
