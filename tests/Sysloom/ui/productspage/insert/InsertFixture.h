#pragma once

// The insert dialogs over the model's fakes and a document (the candidate
// lists come from it): dialogs run modally and are driven while they are up
// with the mouse and the keyboard, as a user would.

#include "document/ConfigDoc.h"
#include "model/ModelTest.h"

#include <QStringList>

#include <functional>
#include <memory>

class QAbstractButton;
class QComboBox;
class QWidget;
namespace MFCUtil {
class CDialogBase;
}

class InsertDialogTest : public ModelTest {
protected:
    static void SetUpTestSuite();
    void SetUp() override;
    void TearDown() override;

    // Runs the dialog; act drives it while it is up. A dialog act leaves open
    // ends with Cancel. Answers DoModal's result.
    static int Run(MFCUtil::CDialogBase& dialog, const std::function<void(QWidget&)>& act);
    // A mouse click on the dialog's control with the id.
    static void Click(QWidget& dialog, int id);
    static void Click(QAbstractButton* button);
    static void ClickOk(QWidget& dialog);
    static QComboBox* Combo(const QWidget& dialog, int id);
    static QStringList Entries(const QComboBox* combo);
    // Picks the entry with the text by keyboard: Home, then Down until it is current.
    static void Pick(QComboBox* combo, const QString& text);

    std::unique_ptr<CConfigDoc> configDoc;
};
