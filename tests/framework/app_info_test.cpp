/*
 * Checks that InitAppInfoHeader fills an AppInfoBlock with fixed defaults (text capacity 1024,
 * kind 2, version 1.0.10, empty strings, null driver) and returns the same pointer, that
 * LibraryAppInfo starts with those defaults, and that SwapReal swaps two reals and returns the
 * second pointer.
 */
#include "framework/context/app_info.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace vo;

namespace {

TEST(AppInfo, HeaderDefaults) {
  AppInfoBlock block;
  // Every byte starts at 0x5A, so each zero checked below must have been written by the
  // initializer.
  std::memset(&block, 0x5A, sizeof block);
  EXPECT_EQ(InitAppInfoHeader(&block), &block);
  EXPECT_EQ(block.textCapacity, 1024u);
  EXPECT_EQ(block.kind, 2u);
  EXPECT_EQ(block.appVersion[0], 1u);
  EXPECT_EQ(block.appVersion[1], 0u);
  EXPECT_EQ(block.appVersion[2], 10u);
  EXPECT_EQ(block.title[0], 0);
  EXPECT_EQ(block.programFileName[0], 0);
  EXPECT_EQ(block.programFolder[0], 0);
  EXPECT_EQ(block.graphicsDriver, nullptr);
  EXPECT_EQ(block.libVersion[0] + block.libVersion[1] + block.libVersion[2], 0u);
  EXPECT_EQ(block.libBanner[0], 0);
  EXPECT_EQ(block.spareText[0], 0);
}

TEST(AppInfo, LibraryCopyHasTheHeaderDefaultsAtStartUp) {
  const AppInfoBlock& copy = LibraryAppInfo();
  EXPECT_EQ(copy.kind, 2u);
  EXPECT_EQ(copy.appVersion[2], 10u);
  EXPECT_EQ(copy.graphicsDriver, nullptr);
}

TEST(SwapReal, ExchangesAndReturnsTheSecond) {
  f64 a = 1, b = 2;
  EXPECT_EQ(SwapReal(&a, &b), &b);
  EXPECT_EQ(a, 2);
  EXPECT_EQ(b, 1);
}

}  // namespace
