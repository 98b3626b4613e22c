/*
 * Fills a status list from one component record and checks the label and value text of its four
 * rows for known, zero and negative sizes.
 */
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
    // Units are decimal: 1500000 bytes read "1.5 MB". Zero differs by column: a download of 0 is
    // "0 bytes", an installed size of 0 is "Unknown".
    const struct {
        std::int64_t download, installed;
        const char *downloadShown, *installedShown;
    } sizes[] = {
        {1500000, 2500, "1.5 MB", "2.5 kB"},
        {0, 0, "0 bytes", "Unknown"},
        {-1, 999, "Unknown", "999 bytes"},  // a size the server does not tell
    };
    // List and record are reused, so each SetRecord must replace the texts of the case before.
    for (const auto& size : sizes) {
        record.downloadSize = size.download;
        record.installedSize = size.installed;
        list.SetRecord(&record);
        const std::vector<std::pair<Util::String, Util::String>> expected{
            {"Installed Version", "None"},
            {"Available Version", Util::Version(2, 1, 0, 7).ToString(true)},
            {"Download", size.downloadShown},
            {"Size", size.installedShown},
        };
        // The bound must match the entries in expected; a larger one would read past the vector's
        // end.
        for (int row = 0; row < 4; ++row) {
            EXPECT_EQ(list.GetCellText(row, 0), expected[static_cast<size_t>(row)].first);
            EXPECT_EQ(list.GetCellText(row, 1), expected[static_cast<size_t>(row)].second) << row;
        }
    }
}

}  // namespace
