// Making output folders: every failure names the part of the path that failed and why.
#include "FileOperations.h"
#include "ReferenceTestSupport.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <ostream>
#include <string>
#include <sys/stat.h>

namespace
{
using referencetest::TempDir;

bool IsFolder(const std::string& path)
{
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

struct FolderCase
{
    const char* name;
    const char* folder;   // below the test folder
    const char* expected; // the reason after the test folder; empty when the folder is made
};

void PrintTo(const FolderCase& c, std::ostream* os)
{
    *os << c.folder;
}

class MakeFolderTest : public ::testing::TestWithParam<FolderCase>
{
};

TEST_P(MakeFolderTest, MakesTheFolderOrNamesThePartThatFailed)
{
    const FolderCase& c = GetParam();
    TempDir dir;
    ASSERT_FALSE(dir.path().empty());
    dir.Write("file", "a file where a folder belongs");
    ASSERT_TRUE(std::filesystem::create_directory(dir.File("there")));

    const std::string folder = dir.File(c.folder);
    const std::string why = FileOperations::MakeFolder(folder);
    if (*c.expected == '\0') {
        EXPECT_EQ(why, "");
        EXPECT_TRUE(IsFolder(folder));
    } else {
        EXPECT_EQ(why, dir.path() + "/" + c.expected);
        EXPECT_FALSE(IsFolder(folder));
    }
    std::filesystem::remove_all(dir.File("new"));
    std::filesystem::remove_all(dir.File("there"));
}

INSTANTIATE_TEST_SUITE_P(
    Folders, MakeFolderTest,
    ::testing::Values(FolderCase{"Existing", "there", ""}, FolderCase{"New", "new", ""},
                      FolderCase{"NewWithParents", "new/Chart/Targets", ""},
                      FolderCase{"TrailingSeparator", "new/Chart/", ""},
                      FolderCase{"FileInPlace", "file", "file is a file, not a folder"},
                      FolderCase{"FileAsParent", "file/Chart/Targets", "file is a file, not a folder"},
                      FolderCase{"FileBelowFolder", "there/../file/Targets", "there/../file is a file, not a folder"}),
    [](const ::testing::TestParamInfo<FolderCase>& info) { return std::string(info.param.name); });

// A part the system refuses is named with the system's text.
TEST(MakeFolder, SystemRefusalGivesTheSystemText)
{
    // No user can make folders in /proc.
    EXPECT_EQ(FileOperations::MakeFolder("/proc/vantrel-test/Targets"), "/proc/vantrel-test: " + std::string(std::strerror(ENOENT)));
    EXPECT_EQ(FileOperations::MakeFolder(""), "no folder named");
}
} // namespace
