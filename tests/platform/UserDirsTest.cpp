// The pictures folder: the environment first, then user-dirs.dirs as xdg-user-dir reads it,
// then ~/Pictures.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "platform/UserDirs.h"

namespace ukh::platform {
namespace {

// Each test gets its own home folder under the temp directory, named by process id and test name.
// HOME is set only in the fake environment map that Folder hands to UserPicturesFolder.
class UserDirsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    FHome = std::filesystem::temp_directory_path() /
            ("ukh_userdirs_" + std::to_string(::getpid()) + "_" +
             testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(FHome / ".config");
    FEnv["HOME"] = FHome.string();
  }
  void TearDown() override { std::filesystem::remove_all(FHome); }

  void WriteUserDirs(const std::filesystem::path& folder, const std::string& text) {
    std::filesystem::create_directories(folder);
    // The ofstream is a temporary, so the file is closed and flushed at the end of this statement,
    // before Folder reads it.
    std::ofstream(folder / "user-dirs.dirs") << text;
  }
  std::string Folder() {
    return UserPicturesFolder([this](const char* name) -> const char* {
      auto it = FEnv.find(name);
      // Names missing from the map read as unset. The returned pointer stays valid while the map
      // entry is unchanged.
      return it == FEnv.end() ? nullptr : it->second.c_str();
    });
  }

  std::filesystem::path FHome;
  std::map<std::string, std::string> FEnv;
};

TEST_F(UserDirsTest, UserDirsFileAsXdgUserDirReadsIt) {
  const std::string home = FHome.string();
  struct {
    const char* file;
    std::string folder;
  } const cases[] = {
      {"", home + "/Pictures"},
      {"# written by xdg-user-dirs-update\nXDG_PICTURES_DIR=\"$HOME/Bilder\"\n", home + "/Bilder"},
      {"XDG_DESKTOP_DIR=\"$HOME/Desktop\"\n  XDG_PICTURES_DIR=\"/srv/shots\"\n", "/srv/shots"},
      {"XDG_PICTURES_DIR=\"$HOME/Фото\"\nXDG_PICTURES_DIR=\"$HOME/Later\"\n", home + "/Later"},
      // Not allowed in the file: skipped.
      {"XDG_PICTURES_DIR=\"shots\"\nXDG_PICTURES_DIR=\"$HOME/unclosed\n", home + "/Pictures"},
      {"#XDG_PICTURES_DIR=\"/commented\"\nXDG_PICTURES_DIRS=\"/other\"\n", home + "/Pictures"},
      {"XDG_PICTURES_DIR=\"$HOME\"\n", home},
  };
  // Every case overwrites the same file. A later line overrides an earlier one, while relative
  // paths, unclosed quotes, commented lines and other keys are skipped, leaving ~/Pictures when
  // nothing valid remains.
  for (const auto& c : cases) {
    WriteUserDirs(FHome / ".config", c.file);
    EXPECT_EQ(Folder(), c.folder) << c.file;
  }
}

TEST_F(UserDirsTest, EnvironmentAndConfigHome) {
  WriteUserDirs(FHome / ".config", "XDG_PICTURES_DIR=\"$HOME/FromHomeConfig\"\n");
  WriteUserDirs(FHome / "cfg", "XDG_PICTURES_DIR=\"$HOME/FromConfigHome\"\n");
  FEnv["XDG_CONFIG_HOME"] = (FHome / "cfg").string();
  // A user-dirs.dirs under XDG_CONFIG_HOME is read instead of the one in ~/.config.
  EXPECT_EQ(Folder(), FHome.string() + "/FromConfigHome");
  FEnv["XDG_PICTURES_DIR"] = "/tmp/pictures";
  EXPECT_EQ(Folder(), "/tmp/pictures");
  FEnv["XDG_PICTURES_DIR"] = "relative";  // not a folder the variable may name
  // A relative XDG_PICTURES_DIR is ignored, so the lookup falls back to the config file.
  EXPECT_EQ(Folder(), FHome.string() + "/FromConfigHome");
  FEnv.erase("XDG_CONFIG_HOME");
  FEnv.erase("XDG_PICTURES_DIR");
  // With both variables gone, the file in ~/.config is read.
  EXPECT_EQ(Folder(), FHome.string() + "/FromHomeConfig");
}

}  // namespace
}  // namespace ukh::platform
