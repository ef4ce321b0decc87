#include "runtime/os/replacement_file.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "runtime/os/file_calls.h"
#include "runtime/os/last_error.h"
#include "tests/runtime/file_fixture.h"

namespace {

using vo::os::ReplacementFile;
using vo_test::NamesIn;
using vo_test::ReadWhole;
using vo_test::TempFolder;
using vo_test::WriteWhole;
namespace fs = std::filesystem;

bool WriteText(const ReplacementFile& file, const std::string& text) {
  return vo::os::WriteFile(file.Handle(), text.data(), text.size());
}

TEST(ReplacementFile, TheTargetChangesOnlyAtCommit) {
  TempFolder dir;
  const std::string target = dir.At("t.txt");
  WriteWhole(target, "old");
  {
    ReplacementFile file;
    ASSERT_TRUE(file.Begin(target));
    ASSERT_TRUE(WriteText(file, "new content"));
    EXPECT_EQ(ReadWhole(target), "old");
    EXPECT_EQ(NamesIn(dir.path), (std::vector<std::string>{"t.txt", "t.txt.~tmp"}));
  }  // given up
  EXPECT_EQ(ReadWhole(target), "old");
  EXPECT_EQ(NamesIn(dir.path), std::vector<std::string>{"t.txt"});

  ReplacementFile file;
  ASSERT_TRUE(file.Begin(target));
  ASSERT_TRUE(WriteText(file, "new content"));
  ASSERT_TRUE(file.Commit());
  EXPECT_EQ(ReadWhole(target), "new content");
  EXPECT_EQ(NamesIn(dir.path), std::vector<std::string>{"t.txt"});
  EXPECT_FALSE(file.Commit());  // once only
}

// Only what is certainly the leftover of a replacement that never finished is removed: a
// regular file of this user by the temporary's name that no live writer holds. Anything else
// by that name stays as it is, and the replacement is refused.
TEST(ReplacementFile, OnlyAStaleLeftoverIsRemoved) {
  TempFolder dir, outside;
  const std::string target = dir.At("t.txt"), temporary = target + ".~tmp";
  const std::string precious = outside.At("precious");
  WriteWhole(precious, "keep me");
  ReplacementFile live;
  const struct {
    const char* what;
    std::function<void()> plant;
    bool removed;
    u32 error;
  } cases[] = {
      {"a leftover", [&] { WriteWhole(temporary, "half of it"); }, true, 0},
      {"an empty leftover", [&] { WriteWhole(temporary, ""); }, true, 0},
      {"a live writer's file", [&] { ASSERT_TRUE(live.Begin(target)); }, false, OS_ERROR_SHARING_VIOLATION},
      {"a link to a file", [&] { fs::create_symlink(precious, temporary); }, false, OS_ERROR_SHARING_VIOLATION},
      {"a folder", [&] { fs::create_directory(temporary); }, false, OS_ERROR_SHARING_VIOLATION},
      {"another user's file",
       [&] {
         WriteWhole(temporary, "theirs");
         ASSERT_EQ(::chown(temporary.c_str(), ::geteuid() + 1, ::getegid()), 0);
       },
       false, OS_ERROR_SHARING_VIOLATION},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    if (std::string(c.what) == "another user's file" && !vo_test::RunningAsRoot()) continue;
    WriteWhole(target, "old");
    c.plant();
    const auto before = fs::symlink_status(temporary).type();
    ReplacementFile file;
    EXPECT_EQ(file.Begin(target), c.removed);
    if (c.removed) {
      ASSERT_TRUE(WriteText(file, "new"));
      ASSERT_TRUE(file.Commit());
      EXPECT_EQ(ReadWhole(target), "new");
      EXPECT_EQ(NamesIn(dir.path), std::vector<std::string>{"t.txt"});
      continue;
    }
    EXPECT_EQ(vo::OsThreadLastError(), c.error);
    EXPECT_EQ(ReadWhole(target), "old");
    EXPECT_EQ(fs::symlink_status(temporary).type(), before);
    EXPECT_EQ(ReadWhole(precious), "keep me");
    live.Abandon();
    std::error_code ignored;
    fs::remove_all(temporary, ignored);
  }
}

// What stands at the target: a file is replaced, a folder or a device never; a link is
// followed to its file, or replaced itself when it is not to be followed.
TEST(ReplacementFile, WhatStandsAtTheTarget) {
  TempFolder dir, outside;
  const std::string linked = outside.At("linked");
  fs::create_symlink(linked, dir.At("link"));
  fs::create_directory(dir.At("folder"));
  const struct {
    std::string target;
    bool followLink;
    bool begun;
    u32 error;
  } cases[] = {
      {dir.At("missing/t.txt"), true, false, OS_ERROR_PATH_NOT_FOUND},
      {dir.At("folder"), true, false, OS_ERROR_ACCESS_DENIED},
      {"/dev/null", true, false, OS_ERROR_ACCESS_DENIED},
      {dir.At("link"), true, true, 0},
      {dir.At("link"), false, true, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.target + (c.followLink ? "" : " (link not followed)"));
    WriteWhole(linked, "linked file");
    ReplacementFile file;
    EXPECT_EQ(file.Begin(c.target, c.followLink), c.begun);
    if (!c.begun) {
      EXPECT_EQ(vo::OsThreadLastError(), c.error);
      continue;
    }
    ASSERT_TRUE(WriteText(file, "new"));
    ASSERT_TRUE(file.Commit());
    EXPECT_EQ(ReadWhole(linked), c.followLink ? "new" : "linked file");
    EXPECT_EQ(fs::is_symlink(dir.At("link")), c.followLink);
    EXPECT_EQ(ReadWhole(dir.At("link")), "new");
  }
  EXPECT_EQ(NamesIn(dir.path), (std::vector<std::string>{"folder", "link"}));
}

}  // namespace
