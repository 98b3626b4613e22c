// The baseline of the start-up benchmarks: a program that links Qt Widgets and
// nothing else and shows one empty window of a main window's size. It runs
// until it is closed; the benchmarks end it through the probe that times it.

#include <QApplication>
#include <QWidget>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("Empty window"));
    window.resize(1024, 720);
    window.show();
    return app.exec();
}
