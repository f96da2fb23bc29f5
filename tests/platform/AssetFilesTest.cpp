// The data-file search: the working directory before the executable's folder before the
// installed data folder, absolute names as they are, and the message naming every folder.
#include "platform/AssetFiles.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>

namespace ukh::platform {
namespace {

namespace fs = std::filesystem;

class AssetFilesTest : public testing::Test {
 protected:
  void SetUp() override {
    FOld = fs::current_path();
    const std::string id = std::to_string(getpid());
    FWork = fs::temp_directory_path() / ("ukh_assets_" + id);
    FExeDir = fs::read_symlink("/proc/self/exe").parent_path();
    FShare = (FExeDir / cInstalledDataFolder).lexically_normal();
    FName = "ukh_asset_test_" + id + ".dat";
    fs::create_directories(FWork);
    fs::current_path(FWork);
  }
  void TearDown() override {
    fs::current_path(FOld);
    fs::remove_all(FWork);
    // The installed folder this makes in a build tree stays, empty: another test process
    // may be using it.
    for (const fs::path& dir : {FExeDir, FShare}) fs::remove(dir / FName);
  }
  void Put(const fs::path& dir) {
    fs::create_directories(dir);
    std::ofstream(dir / FName) << "x";
  }
  fs::path FOld, FWork, FExeDir, FShare;
  std::string FName;
  TAssetFolders FAssets;
};

TEST_F(AssetFilesTest, TheFirstFolderHoldingTheFileWins) {
  struct TCase {
    bool InWork, BesideExe, Installed;
    int Expected;  // 0 working directory, 1 beside, 2 installed, -1 none
  };
  const TCase cases[] = {
      {true, true, true, 0},  {false, true, true, 1},    {false, false, true, 2},
      {true, false, true, 0}, {false, false, false, -1},
  };
  for (const TCase& c : cases) {
    for (const fs::path& dir : {FWork, FExeDir, FShare}) fs::remove(dir / FName);
    if (c.InWork) Put(FWork);
    if (c.BesideExe) Put(FExeDir);
    if (c.Installed) Put(FShare);
    const std::string expected[] = {FName, (FExeDir / FName).string(), (FShare / FName).string()};
    EXPECT_EQ(FAssets.Find(FName), c.Expected < 0 ? "" : expected[c.Expected])
        << c.InWork << c.BesideExe << c.Installed;
  }
}

TEST_F(AssetFilesTest, AbsoluteNamesAreNotSearchedAndFoldersAreNotFiles) {
  Put(FWork);
  EXPECT_EQ(FAssets.Find((FWork / FName).string()), (FWork / FName).string());
  EXPECT_EQ(FAssets.Find((FWork / "missing.dat").string()), "");
  fs::create_directories(FWork / "folder.3ds");
  EXPECT_EQ(FAssets.Find("folder.3ds"), "");
  EXPECT_EQ(FAssets.Find(""), "");
}

TEST_F(AssetFilesTest, TheMessageNamesTheFileAndEveryFolderInOrder) {
  const std::string message = FAssets.NotFoundMessage("Car_02.3ds");
  EXPECT_EQ(message, "Cannot open file \"Car_02.3ds\": it is not in the working directory " +
                         fs::canonical(FWork).string() + ", " + FExeDir.string() + " and " +
                         FShare.string() + ".");
  // Started from its own folder, the program names that folder once.
  fs::current_path(FExeDir);
  EXPECT_EQ(FAssets.FoldersText(),
            "the working directory " + FExeDir.string() + " and " + FShare.string());
}

}  // namespace
}  // namespace ukh::platform
