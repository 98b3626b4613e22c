#pragma once

// The start and finish pages: help files beside the program shown in a text
// browser. A link "action:N" runs the program's command N when a page may send
// it; every other link, scheme or remote address is refused, nothing is
// fetched from the network and no script runs.

#include "ui/pageinfo/PropertyPageInfo.h"

#include <QTextBrowser>

#include <functional>

class CConfigHtmlView : public QTextBrowser, public CPropertyPageInfo {
    Q_OBJECT
public:
    // Runs a command for the page; false when nothing handled it.
    using CommandRunner = std::function<bool(int command)>;
    // Sets the main window's page toolbar.
    using ToolbarSetter = std::function<void(int set)>;

    CConfigHtmlView(QWidget* parent, CommandRunner runCommand, ToolbarSetter setToolbar);

    // Shows the file; false when it cannot be read.
    bool Navigate(const Util::String& path);
    // Shows the file, or says which file could not be read and how to go on.
    void Open(const Util::String& path);
    // Opens the file when the page is first shown (a page never shown reads
    // nothing); an Open before then takes its place.
    void OpenWhenShown(const Util::String& path);
    // What a click on the link does: runs an allowed "action:" command while
    // the page is shown; answers whether it ran one.
    bool FollowLink(const QUrl& link);

    bool OnEnter(int step) override;
    bool OnLeave(int step) override;

protected:
    // Only images of the page's own folder are loaded.
    QVariant loadResource(int type, const QUrl& name) override;
    void showEvent(QShowEvent* event) override;
    bool focusNextPrevChild(bool next) override;

private:
    CommandRunner runCommand;
    ToolbarSetter setToolbar;
    QString folder;
    Util::String openWhenShown;
};

class CStartConfigHtmlView : public CConfigHtmlView {
    Q_OBJECT
public:
    using CConfigHtmlView::CConfigHtmlView;

    Util::String GetInfoText() const override;
    int GetSortOrder() const override { return SORT_START; }
    Util::String GetTitle() const override { return "Start"; }
};

class CFinishConfigHtmlView : public CConfigHtmlView {
    Q_OBJECT
public:
    using CConfigHtmlView::CConfigHtmlView;

    Util::String GetInfoText() const override;
    int GetSortOrder() const override { return SORT_FINISH; }
    Util::String GetTitle() const override { return "Finish"; }
};
