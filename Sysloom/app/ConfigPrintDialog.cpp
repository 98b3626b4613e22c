/*
 * Wraps one of two toolkit dialogs, picked in the constructor, behind one modal call. Both work on
 * the caller's QPrinter, held by reference, so the printer must outlive this object. SetMinMax and
 * OfferCurrentPage find the print dialog by a cast and do nothing in set-up mode. The landscape
 * choice lives in ProgramSettings: the constructor reads it and DoModal writes it back through the
 * same reference, only after OK.
 */
#include "app/ConfigPrintDialog.h"

#include "uiframework/core/Responder.h"
#include "uiframework/core/Text.h"
#include "uiframework/core/WindowUtil.h"
#include "uiframework/printing/PrintView.h"
#include "model/products/ProgramSettings.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrinter>
#include <QRadioButton>

namespace {

// The toolkit's own controls in its dialogs, by their object names.
constexpr const char* kCurrentPageChoice = "printCurrentPage";
constexpr const char* kPortraitChoice = "portrait";

}  // namespace

bool& CConfigPrintDialog::UseLandscapeAsNecessary()
{
    return ProgramSettings::UseLandscape();
}

CConfigPrintDialog::CConfigPrintDialog(bool printSetupOnly, QPrinter& printer, QWidget* parent)
    : setup(printSetupOnly), printer(printer)
{
    if (!setup) {
        auto* print = new QPrintDialog(&printer, parent);
        print->setOption(QAbstractPrintDialog::PrintToFile, true);
        print->setOption(QAbstractPrintDialog::PrintCurrentPage, false);
        print->setOption(QAbstractPrintDialog::PrintSelection, false);
        MFCUtil::ProposePrintFile(*print);
        // The unique_ptr owns the dialog although it also has a parent, so this object must go
        // before the parent does.
        dialog.reset(print);
        MFCUtil::SetControlId(dialog.get(), IDD_PRINT);
        return;
    }
    auto* pageSetup = new QPageSetupDialog(&printer, parent);
    pageSetup->setWindowTitle(QStringLiteral("Print Setup"));
    dialog.reset(pageSetup);
    MFCUtil::SetControlId(dialog.get(), IDD_PRINT_SETUP);
    landscapeOption =
        new QCheckBox(QStringLiteral("Use landscape orientation for Products and Speaker distance pages"), pageSetup);
    MFCUtil::SetControlId(landscapeOption, IDC_LANDSCAPE_OPTION);
    landscapeOption->setStatusTip(QStringLiteral("Print the Products and Speaker distances page in landscape "
                                                 "orientation. Other pages will be printed in the orientation "
                                                 "selected."));
    landscapeOption->setToolTip(landscapeOption->statusTip());
    landscapeOption->setChecked(UseLandscapeAsNecessary());
    if (auto* layout = qobject_cast<QBoxLayout*>(pageSetup->layout())) {
        // indexOf gives -1 when the layout does not hold the button box itself; the option then
        // goes last. With the buttons at index 2, the option takes 2 and they move to 3.
        const int buttons = layout->indexOf(pageSetup->findChild<QDialogButtonBox*>());
        layout->insertWidget(buttons < 0 ? layout->count() : buttons, landscapeOption);
    }
    // The option means something only while the other pages print portrait.
    if (auto* portrait = pageSetup->findChild<QRadioButton*>(QLatin1String(kPortraitChoice))) {
        // toggled reports only later changes, so the opening state is set by hand. Disabling keeps
        // the check mark, and OK stores it even then.
        landscapeOption->setEnabled(portrait->isChecked());
        QObject::connect(portrait, &QRadioButton::toggled, landscapeOption, &QCheckBox::setEnabled);
    }
}

CConfigPrintDialog::~CConfigPrintDialog() = default;

void CConfigPrintDialog::SetMinMax(int minimum, int maximum)
{
    if (auto* print = qobject_cast<QPrintDialog*>(dialog.get()))
        print->setMinMax(minimum, maximum);
}

void CConfigPrintDialog::OfferCurrentPage(const Util::String& title)
{
    auto* print = qobject_cast<QPrintDialog*>(dialog.get());
    if (!print)
        return;
    print->setOption(QAbstractPrintDialog::PrintCurrentPage, true);
    // The title "Products" gives "&Current (Products) page only". If no button has that name, the
    // option is still on and only the caption stays unchanged.
    if (auto* choice = print->findChild<QRadioButton*>(QLatin1String(kCurrentPageChoice)))
        choice->setText(MFCUtil::ToQString(Util::String::Format("&Current (%s) page only", title.c_str())));
}

bool CConfigPrintDialog::DoModal()
{
    if (!MFCUtil::RunDialog(*dialog))
        return false;
    if (setup && landscapeOption)
        UseLandscapeAsNecessary() = landscapeOption->isChecked();
    return true;
}

bool CConfigPrintDialog::IsCurrentPageChosen() const
{
    // The range comes from the printer, so it reflects the user's choice only once DoModal has
    // returned true.
    return !setup && printer.printRange() == QPrinter::CurrentPage;
}
