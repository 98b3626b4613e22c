// Shows every framework window with realistic content and saves a picture of
// each: gallery <output folder>.

#include "Gallery.h"

#include "uiframework/app/AppBase.h"
#include "uiframework/core/Responder.h"

#include <QApplication>
#include <QFile>
#include <QTextStream>
#include <QWidget>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

namespace Gallery {

Pictures::Pictures(const QString& path) : folder(path)
{
    folder.mkpath(".");
}

void Pictures::Save(QWidget& window, const QString& name, const UiCheck::Options& options)
{
    for (const std::string& fault : UiCheck::FindFaults(window, options))
        faults.push_back(name.toStdString() + ": " + fault);
    SaveImage(window.grab().toImage(), name);
}

void Pictures::SaveImage(const QImage& image, const QString& name)
{
    if (image.save(folder.filePath(name + ".png")))
        ++count;
    else
        faults.push_back(name.toStdString() + ": the picture could not be saved");
}

void Pictures::WhileModal(const std::function<int()>& run, const std::function<void(QWidget&)>& act, int answer)
{
    MFCUtil::CResponder::Instance().ScriptDialog(answer, [act](QWidget* window) { act(*window); });
    run();
}

}  // namespace Gallery

int main(int argc, char** argv)
{
    const QString output = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("gallery");
    // Settings the windows remember stay inside the output folder.
    const std::filesystem::path sandbox = std::filesystem::absolute(output.toStdString()) / "sandbox";
    std::filesystem::create_directories(sandbox);
    setenv("ORVANE_SANDBOX", sandbox.c_str(), 0);
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);

    MFCUtil::CAppBase app(argc, argv, MFCUtil::CAppBase::ROW_SYSLOOM);
    app.InitResources();
    QApplication::setStyle(QStringLiteral("Fusion"));
    MFCUtil::CResponder::Instance().SetUnattended(true);

    Gallery::Pictures pictures(output);
    Gallery::ShowLists(pictures);
    Gallery::ShowDialogs(pictures);
    Gallery::ShowControls(pictures);
    Gallery::ShowPrinting(pictures);
    Gallery::ShowTypeChoiceDialogs(pictures);
    Gallery::ShowOptionsPages(pictures);
    Gallery::ShowOperationDialogs(pictures);
    Gallery::ShowDiagram(pictures);

    QFile list(pictures.Folder().filePath("faults.txt"));
    if (list.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        QTextStream out(&list);
        for (const std::string& fault : pictures.Faults())
            out << QString::fromStdString(fault) << "\n";
    }
    for (const std::string& fault : pictures.Faults())
        std::printf("fault: %s\n", fault.c_str());
    std::printf("%d pictures in %s\n", pictures.Count(), qPrintable(pictures.Folder().absolutePath()));
    return 0;
}
