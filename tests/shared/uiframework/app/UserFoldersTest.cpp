// Nothing a test runs writes to the real user's folders: Qt's own settings (the
// file dialogs' history) land in the test process's sandbox.

#include "shared/uiframework/UiTestApp.h"

#include "support/Sandbox.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <pwd.h>
#include <unistd.h>

#include <filesystem>
#include <optional>

namespace {

class UserFoldersTest : public UiTest::UiTest {};

// When and how large the file was last written, or nothing if it is missing.
std::optional<std::pair<qint64, qint64>> Stamp(const QString& path)
{
    const QFileInfo info(path);
    if (!info.exists())
        return std::nullopt;
    return std::make_pair(info.lastModified().toMSecsSinceEpoch(), info.size());
}

TEST_F(UserFoldersTest, QtsOwnSettingsLandInTheSandboxAndTheRealHomeIsUntouched)
{
    const passwd* user = getpwuid(getuid());
    ASSERT_NE(user, nullptr);
    const QString realSettings = QString::fromLocal8Bit(user->pw_dir) + "/.config/QtProject.conf";
    const auto before = Stamp(realSettings);

    const QString config = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    const std::filesystem::path sandbox = TestSupport::ProcessSandboxPath();
    EXPECT_EQ(std::filesystem::path(config.toStdString()).lexically_relative(sandbox).native().rfind("..", 0),
              std::string::npos)
        << config.toStdString() << " lies outside " << sandbox;
    {
        // A file dialog keeps its history in Qt's settings when it closes.
        QFileDialog dialog(nullptr, QStringLiteral("Open"), QString::fromStdString(TestSupport::SandboxPath().string()));
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        dialog.show();
        dialog.reject();
    }
    EXPECT_TRUE(QFileInfo::exists(config + "/QtProject.conf"));
    EXPECT_EQ(Stamp(realSettings), before) << realSettings.toStdString();
}

}  // namespace
