// The viewer's command line and the text of a file drop.
#include <gtest/gtest.h>

#include "tools/viewer/ViewerArguments.h"

namespace ukh {
namespace {

// Plain file names are kept in the order given and no snapshot is set; an empty argument list
// yields no files rather than an error.
TEST(ViewerArguments, FilesAndSnapshotOptions) {
  const TViewerArguments plain = ParseViewerArguments({"a.3ds", "b.3ds"});
  EXPECT_EQ(plain.Files, (std::vector<std::string>{"a.3ds", "b.3ds"}));
  EXPECT_FALSE(plain.Snapshot);
  EXPECT_TRUE(ParseViewerArguments({}).Files.empty());

  // "-30.5" begins with a dash yet is read as the value of --yaw, not as an option; "320x200"
  // splits at the x into width 320 and height 200.
  const TViewerArguments shot = ParseViewerArguments(
      {"--snapshot", "out.png", "--size", "320x200", "--yaw", "-30.5", "--pitch", "45", "car.3ds"});
  EXPECT_EQ(*shot.Snapshot, "out.png");
  EXPECT_EQ(shot.Width, 320);
  EXPECT_EQ(shot.Height, 200);
  EXPECT_FLOAT_EQ(shot.Yaw, -30.5f);
  EXPECT_FLOAT_EQ(shot.Pitch, 45);
  EXPECT_EQ(shot.Files, std::vector<std::string>{"car.3ds"});

  // A lone "-" counts as a file name. Leaving out --size, --yaw and --pitch gives 800x600 and the
  // class's default angles.
  const TViewerArguments defaults = ParseViewerArguments({"--snapshot", "o.png", "-"});
  EXPECT_EQ(defaults.Width, 800);
  EXPECT_EQ(defaults.Height, 600);
  EXPECT_FLOAT_EQ(defaults.Yaw, TViewerArguments::cDefaultYaw);
  EXPECT_FLOAT_EQ(defaults.Pitch, TViewerArguments::cDefaultPitch);
  // After "--", a word starting with dashes is taken as a file, not an option.
  EXPECT_EQ(ParseViewerArguments({"--", "--odd-name.3ds"}).Files,
            std::vector<std::string>{"--odd-name.3ds"});
  EXPECT_TRUE(ParseViewerArguments({"--help"}).Help);
}

// Each case must throw EViewerUsage, and its message need only contain the expected text. The
// cases cover a missing value, snapshot file counts of zero and two, sizes that are bare, zero,
// too large or trailing an x, a yaw that is a word or nan, a pitch of 90, snapshot-only options
// used without --snapshot, and an unknown option.
TEST(ViewerArguments, MistakesAreNamed) {
  struct TCase {
    std::vector<std::string> Arguments;
    std::string Message;
  };
  const TCase cases[] = {
      {{"--snapshot"}, "--snapshot wants a value"},
      {{"--snapshot", "o.png"}, "--snapshot renders exactly one FILE.3ds"},
      {{"--snapshot", "o.png", "a.3ds", "b.3ds"}, "--snapshot renders exactly one FILE.3ds"},
      {{"--snapshot", "o.png", "--size", "640", "a.3ds"}, "--size wants WIDTHxHEIGHT"},
      {{"--snapshot", "o.png", "--size", "0x10", "a.3ds"}, "--size wants WIDTHxHEIGHT"},
      {{"--snapshot", "o.png", "--size", "99999x10", "a.3ds"}, "--size wants WIDTHxHEIGHT"},
      {{"--snapshot", "o.png", "--size", "10x10x", "a.3ds"}, "--size wants WIDTHxHEIGHT"},
      {{"--snapshot", "o.png", "--yaw", "left", "a.3ds"}, "--yaw wants a number"},
      {{"--snapshot", "o.png", "--yaw", "nan", "a.3ds"}, "--yaw wants a number"},
      {{"--snapshot", "o.png", "--pitch", "90", "a.3ds"}, "--pitch must lie between"},
      {{"--yaw", "10", "a.3ds"}, "go with --snapshot"},
      {{"--wireframe", "a.3ds"}, "unknown option --wireframe"},
  };
  for (const TCase& c : cases) {
    try {
      ParseViewerArguments(c.Arguments);
      // Reached only when parsing returns normally; an exception of any other type escapes the
      // loop and fails the test.
      ADD_FAILURE() << "accepted: " << testing::PrintToString(c.Arguments);
    } catch (const EViewerUsage& e) {
      EXPECT_NE(std::string(e.what()).find(c.Message), std::string::npos)
          << e.what() << " for " << testing::PrintToString(c.Arguments);
    }
  }
}

// In a URI list, comment lines, foreign hosts and non-file schemes are dropped, while an empty
// host and localhost are kept. Escapes decode bytewise, so %C3%BC becomes ü and %2e becomes a dot;
// %zz and a trailing %4 stay as written.
TEST(ViewerArguments, DroppedFilesFromAUriListOrPlainPaths) {
  EXPECT_EQ(DroppedFiles("file:///home/m%C3%BC/my%20car.3ds\r\n"
                         "# a comment\r\n"
                         "file://localhost/tmp/house.3ds\r\n"
                         "file://otherhost/tmp/x.3ds\r\n"
                         "http://example.invalid/y.3ds\r\n"
                         "file:///bad%2escape%zz%4\r\n"),
            (std::vector<std::string>{"/home/mü/my car.3ds", "/tmp/house.3ds", "/bad.scape%zz%4"}));
  // Text without file: URIs is read as one path per line, with bare \n line ends and no final
  // newline needed.
  EXPECT_EQ(DroppedFiles("/tmp/a.3ds\n/tmp/b.3ds"),
            (std::vector<std::string>{"/tmp/a.3ds", "/tmp/b.3ds"}));
  // A NUL spelled out cannot name a file.
  EXPECT_TRUE(DroppedFiles("file:///tmp/a%00b.3ds\n").empty());
  EXPECT_TRUE(DroppedFiles("").empty());
}

}  // namespace
}  // namespace ukh
