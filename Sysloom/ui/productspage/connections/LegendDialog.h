#pragma once

// The legend of the diagram's connection lines: one row per connection kind,
// a sample line in the kind's colour, its code and its name. The Products page
// shows it modeless and toggles it with its View > Legend command; the legend's
// Hide button, close box and Escape send that command back instead of closing,
// so the page always knows whether the legend is shown. "Modify..." opens the
// options sheet at its colours page.

#include "uiframework/dialogs/DialogBase.h"

#include <QPoint>
#include <QPointer>

#include <functional>

class QLabel;
class QPushButton;

class CLegendDialog : public MFCUtil::CDialogBase {
    Q_OBJECT
public:
    enum : int { IDD = 604, IDC_TEXT = 2368, IDC_HIDE = 2480, IDC_MODIFY = 2483 };
    // The Products page's View > Legend command.
    enum : int { ID_VIEW_LEGEND = 32274 };
    // The options sheet's colours page.
    enum : int { COLOURS_PAGE = 2 };
    enum : int { KIND_COUNT = 24, ROW_HEIGHT = 20, LINE_LENGTH = 50, TEXT_OFFSET = 60, ROWS_MARGIN = 7 };

    // Opens the options sheet modally over the parent at the page. The
    // application provides it; without one "Modify..." is not offered.
    using OptionsSheet = std::function<void(QWidget* parent, int startPage)>;
    static void SetOptionsSheet(OptionsSheet sheet);

    // parent: the Products page's window, which takes the toggle command.
    explicit CLegendDialog(QWidget* parent);

    bool OnInitDialog() override;
    void OnCancel() override;
    void OnKickIdle() override;
    void OnHide();
    void OnModify();

    // Where the first row's line starts, in the dialog's coordinates.
    QPoint RowsOrigin() const;
    // The row's text: the kind's code and name.
    static QString RowText(int row);

protected:
    void paintEvent(QPaintEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    // Sends the Products page its toggle command; without a page to take it
    // the legend hides itself.
    void SendToggle();

    QPointer<QWidget> page;
    QLabel* text;
    QPushButton* modifyButton;
};
