#include "SetupAppFixture.h"

#include "setup/engine/InstallInfo.h"
#include "setup/wizard/StatusList.h"

namespace {

class StatusListTest : public SetupTest::SetupAppTest {};

TEST_F(StatusListTest, ShowsTheRecordsVersionsAndSizes)
{
    CStatusList list;
    CInstallInfo record("Tool", true);
    record.version = Util::Version(2, 1, 0, 7);
    record.installedSize = 0;
    list.SetRecord(&record);
    const std::vector<std::pair<Util::String, Util::String>> expected{
        {"Installed Version", "None"},
        {"Available Version", Util::Version(2, 1, 0, 7).ToString(true)},
        {"Download", Util::FormatByteSize(static_cast<unsigned long long>(record.GetDownloadSize()), 1)},
        {"Size", "Unknown"},
    };
    for (int row = 0; row < 4; ++row) {
        EXPECT_EQ(list.GetCellText(row, 0), expected[static_cast<size_t>(row)].first);
        EXPECT_EQ(list.GetCellText(row, 1), expected[static_cast<size_t>(row)].second) << row;
    }
}

}  // namespace
