// MoveFileAsNew: a file, or a link as such, goes to a free name; a name that is taken stays
// as it was, and so does the file.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "runtime/os/file_calls.h"
#include "runtime/os/last_error.h"
#include "tests/runtime/file_fixture.h"

namespace {

using vo_test::NamesIn;
using vo_test::ReadWhole;
using vo_test::TempFolder;
using vo_test::WriteWhole;
namespace fs = std::filesystem;

TEST(MoveFileAsNew, GoesOnlyToAFreeName) {
  const struct {
    const char* what;
    bool taken;  // "to" holds a file already
    bool moved;
    std::vector<std::string> names;
  } cases[] = {
      {"a free name", false, true, {"to"}},
      {"a name taken by a file", true, false, {"from", "to"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const TempFolder folder;
    WriteWhole(folder.At("from"), "content");
    if (c.taken) WriteWhole(folder.At("to"), "first");
    vo::OsSetThreadLastError(0);
    EXPECT_EQ(vo::os::MoveFileAsNew(folder.At("from"), folder.At("to")), c.moved);
    EXPECT_EQ(NamesIn(folder.path), c.names);
    EXPECT_EQ(ReadWhole(folder.At("to")), c.taken ? "first" : "content");
    if (!c.moved) {
      EXPECT_EQ(vo::OsThreadLastError(), static_cast<u32>(OS_ERROR_FILE_EXISTS));
      EXPECT_EQ(ReadWhole(folder.At("from")), "content");
    }
  }
}

// A link is moved as the link it is: what it leads to stays where it is, and a link that
// leads nowhere is moved too.
TEST(MoveFileAsNew, ALinkIsMovedAsALink) {
  for (const bool dangling : {false, true}) {
    SCOPED_TRACE(dangling ? "a link that leads nowhere" : "a link to a file");
    const TempFolder folder;
    if (!dangling) WriteWhole(folder.At("target"), "content");
    fs::create_symlink(folder.path / "target", folder.path / "link");
    ASSERT_TRUE(vo::os::MoveFileAsNew(folder.At("link"), folder.At("moved")));
    EXPECT_TRUE(fs::is_symlink(folder.path / "moved"));
    EXPECT_EQ(fs::read_symlink(folder.path / "moved"), folder.path / "target");
    EXPECT_FALSE(fs::exists(fs::symlink_status(folder.path / "link")));
    if (!dangling) {
      EXPECT_EQ(ReadWhole(folder.At("target")), "content");
    }
  }
}

}  // namespace
