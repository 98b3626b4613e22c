// The floor a Qt-only program reaches that shows a window comparable with
// Sysloom's main window: a main window of the same size with a menu bar, a
// toolbar of standard pictures, a status bar and a page of formatted text,
// linking the same Qt modules (Widgets and PrintSupport: File > Print opens
// Qt's print dialog). Nothing of the program's own is linked. It runs until it
// is closed; the start-up benchmark ends it through the probe that times it.

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMainWindow>
#include <QMenuBar>
#include <QPrintDialog>
#include <QPrinter>
#include <QStatusBar>
#include <QStyle>
#include <QTextBrowser>
#include <QToolBar>

namespace {

constexpr const char* kPage = R"(<h2>Welcome</h2>
<p>This window stands in for a program's main window: a menu bar, a toolbar, a
status bar and a page of formatted text, at the size the program's window opens.</p>
<p>The pages of a configuration follow one another. Use <b>Next page</b> in the
toolbar, or the links in the trail at the top, to move through them.</p>
<h3>How to begin</h3>
<ul>
<li><a href="#fetch">Fetch the settings</a> from a product connected to this computer.</li>
<li><a href="#open">Open a configuration</a> that you saved earlier.</li>
<li><a href="#new">Start a new configuration</a> and place its products.</li>
</ul>
<h3>Before you connect a product</h3>
<p>Connect the product to a serial port of this computer and choose that port in
the options.</p>)";

struct MenuEntry {
    const char* text;
    QStyle::StandardPixmap picture;
};

void AddMenu(QMainWindow& window, QToolBar& toolBar, const char* title, std::initializer_list<MenuEntry> entries)
{
    QMenu* menu = window.menuBar()->addMenu(QString::fromLatin1(title));
    for (const MenuEntry& entry : entries) {
        QAction* action = menu->addAction(window.style()->standardIcon(entry.picture), QString::fromLatin1(entry.text));
        toolBar.addAction(action);
    }
    toolBar.addSeparator();
}

}  // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Comparable window"));
    window.resize(1024, 720);

    QToolBar* toolBar = window.addToolBar(QStringLiteral("Standard"));
    toolBar->setMovable(false);
    toolBar->setIconSize(QSize(16, 16));
    AddMenu(window, *toolBar, "&File",
            {{"&New", QStyle::SP_FileIcon},
             {"&Open...", QStyle::SP_DialogOpenButton},
             {"&Save", QStyle::SP_DialogSaveButton},
             {"Save &As...", QStyle::SP_DriveFDIcon}});
    AddMenu(window, *toolBar, "&Edit",
            {{"&Undo", QStyle::SP_ArrowBack}, {"&Redo", QStyle::SP_ArrowForward}, {"&Delete", QStyle::SP_TrashIcon}});
    AddMenu(window, *toolBar, "&View",
            {{"&Previous Page", QStyle::SP_MediaSeekBackward},
             {"&Next Page", QStyle::SP_MediaSeekForward},
             {"&Refresh", QStyle::SP_BrowserReload}});
    AddMenu(window, *toolBar, "&Product",
            {{"&Fetch", QStyle::SP_ArrowDown}, {"&Store", QStyle::SP_ArrowUp}, {"&Connect", QStyle::SP_DriveNetIcon}});
    AddMenu(window, *toolBar, "&Help", {{"&Contents", QStyle::SP_DialogHelpButton}});
    QAction* print = window.menuBar()->actions().front()->menu()->addAction(QStringLiteral("&Print..."));
    QObject::connect(print, &QAction::triggered, &window, [&window] {
        QPrinter printer;
        QPrintDialog(&printer, &window).exec();
    });

    auto* page = new QTextBrowser(&window);
    page->setHtml(QString::fromLatin1(kPage));
    window.setCentralWidget(page);
    window.statusBar()->addWidget(new QLabel(QStringLiteral("Ready"), window.statusBar()), 1);

    window.show();
    return app.exec();
}
