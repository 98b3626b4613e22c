#pragma once

// The fixture of the editors' windows: the model's fakes with the shipped
// definition files, the framework's application object, unattended questions
// that tests answer, and a main window that relays the drags of soft keys the
// way the program's main window does.

#include "model/ModelTest.h"
#include "ui/pageinfo/MainWindowServices.h"

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <vector>

// The drag relay and the page toolbar of the main window.
class FakeMainWindow : public QObject, public IMainWindowServices {
public:
    FakeMainWindow();
    ~FakeMainWindow() override;

    void SetPageToolbar(int set) override { toolbars.push_back(set); }
    bool ShowPage(CPropertyPageInfo*, bool) override { return true; }
    void BeginDrag(QWidget* source, QWidget* target, const CDropObject* object) override;
    void EndDrag() override;
    bool IsDragging() const override { return dragSource != nullptr; }

    // The answers of the drag-over questions, in order.
    std::vector<long> cursorAnswers;
    std::vector<int> toolbars;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPointer<QWidget> dragSource;
    QPointer<QWidget> dragTarget;
};

class EditorsTest : public ModelTest {
protected:
    void SetUp() override;
    void TearDown() override;

    FakeMainWindow mainWindow;
};

// The application object of the suite, made once.
void EnsureApplication();
// Drags with real mouse input: a press on the source at its centre, a
// release at the point of the target widget, Ctrl held when asked.
void DragTo(QWidget& source, QWidget& target, QPoint point, bool control = false);
void DragTo(QWidget& source, QWidget& target, bool control = false);

namespace MFCUtil {
class CPrintable;
}
// Prints the printable with the print command into a PDF file of the
// sandbox and answers the file's path.
QString PrintToPdf(MFCUtil::CPrintable& printable, const char* name);
// Prints as PrintToPdf does and answers how many pages the file holds (-1
// when none was made).
int PrintedPdfPages(MFCUtil::CPrintable& printable, const char* name);
