#pragma once

// The program's print and print set-up dialogs over the toolkit's. Print
// offers, besides all pages or a range, only the current page when that page
// can print ("Current (<title>) page only"). Print set-up adds the program's
// own option: landscape for the diagram-like pages (the Products and Speaker
// distances pages) while the other pages print portrait; the option is offered
// only while portrait is chosen.

#include "foundation/String.h"

#include <memory>

class QCheckBox;
class QDialog;
class QPrinter;
class QWidget;

class CConfigPrintDialog {
public:
    enum : int { IDD_PRINT = 475, IDD_PRINT_SETUP = 477, IDC_LANDSCAPE_OPTION = 1033 };

    CConfigPrintDialog(bool printSetupOnly, QPrinter& printer, QWidget* parent);
    ~CConfigPrintDialog();
    CConfigPrintDialog(const CConfigPrintDialog&) = delete;
    CConfigPrintDialog& operator=(const CConfigPrintDialog&) = delete;

    // Print: the page range the job can print.
    void SetMinMax(int minimum, int maximum);
    // Print: offers the current page, under its title.
    void OfferCurrentPage(const Util::String& title);
    // Runs the dialog (tests answer it through the responder); true for OK.
    // Set-up stores the landscape option with OK.
    bool DoModal();
    // Print, after OK: whether the user chose the current page only.
    bool IsCurrentPageChosen() const;

    QDialog& GetDialog() { return *dialog; }

    // "Options"/"Use landscape as necessary": the diagram-like pages print
    // landscape whatever the dialog's orientation.
    static bool& UseLandscapeAsNecessary();

private:
    bool setup;
    QPrinter& printer;
    std::unique_ptr<QDialog> dialog;
    QCheckBox* landscapeOption = nullptr;
};
