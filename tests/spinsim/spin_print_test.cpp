// The console lines of a configuration and of a profile.
#include <gtest/gtest.h>

#include <string>

#include "runtime/console_capture.h"
#include "runtime/number_text.h"
#include "spinsim/spin_interface.h"

namespace {

// A real as the console writes it: every digit, radix 10.
std::string Real(f64 x) {
  char buffer[64];
  RealToBufferA(x, buffer, 0, 10);
  return buffer;
}

TEST(SpinPrint, Configuration) {
  SpinConfiguration* c = nullptr;
  cSpinForest* instance = ssOpenInstance(&c);
  ASSERT_NE(instance, nullptr);
  c->MaxNumberOfTransitions = 1234;
  // StickOversampling is set but the expected text has no line for it, so the printout leaves it
  // out.
  c->StickOversampling = 77;
  // The console is piped before the print so that Output returns exactly what
  // CoutSpinConfiguration wrote.
  vo_test::PipeConsole console;
  CoutSpinConfiguration(u"\n Title", c);
  const std::string text = console.Output();
  // Only MaxNumberOfTransitions differs from the values set on opening; the title comes first as
  // given, then each field on its own line.
  EXPECT_EQ(text, "\n Title\n MaxExecutionTime: " + Real(600.0) + "\n TransitionsIntensityThresholdOverride: " +
                      Real(1e-8) +
                      "\n MaxNumberOfTransitions: 1234\n MaxManifoldDimension: 65535"
                      "\n DesiredFragmentationOrder: 1\n FragmentIfEqvSizeExceeds: 11");
  // No request was run, so nothing is passed for release.
  ssCloseInstance(&instance, nullptr);
}

TEST(SpinPrint, Profile) {
  // Value-initialised, so any field not set below prints as zero.
  SpinForestProfile p{};
  p.ParentUserId = 3;
  p.ParentSubId = 4;
  p.WeightFactor = 0.375;
  p.SplittingLevel = 7;
  p.Branches = 2;
  p.EquivalentSize = 9;
  p.TopManifoldIndex = 99;  // not printed
  p.EnabledEqvGroups = 5;
  p.Subsystems = 6;
  p.ExeSubsystems = 8;
  p.NumberOfManifolds = 10;
  p.LargestManifoldDimension = 126;
  p.NumberOfStates = 512;
  p.MainTransitions = 2304;
  p.C1Transitions = 1008;
  p.AllTransitions = 48620;
  p.ExecutionTime = 0.25;
  p.BytesOfRAM = 65536;
  vo_test::PipeConsole console;
  // A null title prints no title, so the text starts with the first field.
  CoutSpinProfile(nullptr, &p);
  // A null profile prints the title alone, which is why the expected text ends in "|".
  CoutSpinProfile(u"|", nullptr);
  const std::string text = console.Output();
  // The fields from LargestManifoldDimension on, ExecutionTime and BytesOfRAM included, print as
  // reals and the earlier counts as integers.
  EXPECT_EQ(text, "\n ParentUserId: 3\n ParentSubId: 4\n WeightFactor: " + Real(0.375) +
                      "\n SplittingLevel: 7\n Branches: 2\n EquivalentSize: 9\n EnabledEqvGroups: 5\n Subsystems: 6"
                      "\n ExeSubsystems: 8\n NumberOfManifolds: 10\n LargestManifoldDimension: " +
                      Real(126) + "\n NumberOfStates: " + Real(512) + "\n MainTransitions: " + Real(2304) +
                      "\n C1Transitions: " + Real(1008) + "\n AllTransitions: " + Real(48620) +
                      "\n ExecutionTime: " + Real(0.25) + "\n BytesOfRAM: " + Real(65536) + "|");
}

}  // namespace
