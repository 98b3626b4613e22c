#pragma once

// A read-only HTML view used as a control inside a page. Setting its text
// shows that HTML directly: no file is written, no script runs and nothing is
// loaded from elsewhere. Web and file links open in the user's browser; the
// pages shown can be gone back and forth through.

#include "foundation/String.h"
#include "uiframework/core/WndHelper.h"

#include <QStringList>
#include <QTextBrowser>

namespace MFCUtil {

class CHtmlCtrl : public CWndMixin<QTextBrowser> {
    Q_OBJECT
public:
    enum : int { APPCOMMAND_BROWSER_BACKWARD = 1, APPCOMMAND_BROWSER_FORWARD = 2 };

    explicit CHtmlCtrl(QWidget* parent = nullptr);

    // Shows the HTML.
    void OnSetText(const Util::String& html);
    void SetWindowText(const Util::String& html) { OnSetText(html); }
    // Back and forward through the pages shown; false for any other command.
    bool OnAppCommand(int command);

    QVariant loadResource(int type, const QUrl& name) override;

protected:
    // The back and forward buttons of mice that have them.
    void mousePressEvent(QMouseEvent* event) override;

private:
    void OnLinkClicked(const QUrl& link);
    void ShowPage(int index);

    QStringList pages;
    int current = -1;
};

}  // namespace MFCUtil
