// Draws the icons of the installed programs and of their documents for the
// release: the same drawings the programs show in their windows, as PNG files
// in every size of the icon theme, in a folder per component:
//   <output>/<program>/icons/hicolor/<n>x<n>/<context>/<name>.png
// Usage: MakeIcons <output folder>

#include "app/ProgramIcon.h"
#include "setup/engine/ThemeIcons.h"
#include "setup/wizard/WizardPage.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QIcon>
#include <QPixmap>
#include <QTemporaryDir>

#include <cstdio>
#include <functional>

namespace {

QIcon Drawing(std::string_view name)
{
    const std::pair<const char*, std::function<QIcon()>> drawings[] = {
        {Setup::sysloomIconName, ProgramIcon},
        {Setup::setupIconName, Setup::ComputerIcon},
        {Setup::layoutIconName, DocumentIcon},
    };
    for (const auto& [iconName, draw] : drawings) {
        if (name == iconName)
            return draw();
    }
    return {};
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "Usage: MakeIcons <output folder>\n");
        return 2;
    }
    // Drawing needs no display, nor a session (the offscreen platform asks for
    // a runtime folder).
    qputenv("QT_QPA_PLATFORM", "offscreen");
    const QTemporaryDir runtime;
    if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR") && runtime.isValid())
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
    QApplication application(argc, argv);
    const QDir output(QString::fromLocal8Bit(argv[1]));
    for (const Setup::ThemeIcon& icon : Setup::themeIcons) {
        const QIcon drawing = Drawing(icon.name);
        if (drawing.isNull()) {
            std::fprintf(stderr, "MakeIcons: no drawing for the icon %s\n", icon.name);
            return 1;
        }
        for (int size : Setup::themeIconSizes) {
            const std::filesystem::path relative = std::filesystem::path(icon.program) /
                                                   Setup::InstalledIconTheme("") / Setup::ThemeIconPath(icon, size);
            const QString file = output.filePath(QString::fromStdString(relative.string()));
            if (!QDir().mkpath(QFileInfo(file).path()) || !drawing.pixmap(QSize(size, size), 1.0).save(file, "PNG")) {
                std::fprintf(stderr, "MakeIcons: cannot write %s\n", qPrintable(file));
                return 1;
            }
        }
    }
    return 0;
}
