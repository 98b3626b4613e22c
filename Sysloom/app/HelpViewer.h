#pragma once

// The program's own viewer of its help pages (a desktop need not have a web
// browser): the help file and the pages it links to in the help folder, with
// back and forward. Links to anything outside that folder are not followed.

#include <QDialog>

class QTextBrowser;

class CHelpViewer : public QDialog {
    Q_OBJECT
public:
    explicit CHelpViewer(QWidget* parent);

    // Shows the file (a page of the help folder) and brings the viewer up.
    void Open(const QString& path);
    QTextBrowser* GetBrowser() const { return browser; }

private:
    QTextBrowser* browser;
    QString folder;
};
