/*
 * Shows help pages in a text browser whose own link handling is off, so each click passes one
 * folder check before a page loads. Open sets that folder and the first page; following a link
 * leaves the folder as it is. Back and Forward use the browser's own history.
 */
#include "app/HelpViewer.h"

#include <QDialogButtonBox>
#include <QFileInfo>
#include <QPushButton>
#include <QTextBrowser>
#include <QVBoxLayout>

CHelpViewer::CHelpViewer(QWidget* parent) : QDialog(parent), browser(new QTextBrowser(this))
{
    setObjectName(QStringLiteral("HelpViewer"));
    setWindowTitle(tr("Configuration Program Help"));
    browser->setAccessibleName(windowTitle());
    browser->setOpenExternalLinks(false);
    browser->setOpenLinks(false);
    connect(browser, &QTextBrowser::anchorClicked, this, [this](const QUrl& link) {
        // Relative links resolve against the page shown. From /help/a.html, "b.html" passes, while
        // "sub/b.html" and "../b.html" land in other directories and are ignored.
        const QUrl target = browser->source().resolved(link);
        if (target.isLocalFile() && QFileInfo(target.toLocalFile()).absolutePath() == folder)
            browser->setSource(target);
    });
    auto* buttons = new QDialogButtonBox(this);
    QPushButton* back = buttons->addButton(tr("&Back"), QDialogButtonBox::ActionRole);
    QPushButton* forward = buttons->addButton(tr("&Forward"), QDialogButtonBox::ActionRole);
    QPushButton* close = buttons->addButton(QDialogButtonBox::Close);
    close->setDefault(true);
    back->setEnabled(false);
    forward->setEnabled(false);
    connect(back, &QPushButton::clicked, browser, &QTextBrowser::backward);
    connect(forward, &QPushButton::clicked, browser, &QTextBrowser::forward);
    connect(browser, &QTextBrowser::backwardAvailable, back, &QPushButton::setEnabled);
    connect(browser, &QTextBrowser::forwardAvailable, forward, &QPushButton::setEnabled);
    // The Close button has the reject role, so the box reports it as rejected.
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::close);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(browser, 1);
    layout->addWidget(buttons);
    resize(640, 480);
}

void CHelpViewer::Open(const QString& path)
{
    const QFileInfo file(path);
    folder = file.absolutePath();
    browser->setSource(QUrl::fromLocalFile(file.absoluteFilePath()));
    // If the viewer is already visible, show() changes nothing and the next two calls bring it
    // forward.
    show();
    raise();
    activateWindow();
}

#include "moc_HelpViewer.cpp"
