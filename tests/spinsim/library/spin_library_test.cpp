// The simulator as another program reaches it: libvelmora.so opened at run time and the five
// instance functions found by name, with nothing of the library linked in.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include "spinsim/spin_records.h"

namespace {

using OpenInstance = void* (*)(SpinConfiguration**);
using AccessConfiguration = SpinConfiguration* (*)(void*);
using AddSpinSystem = const SpinForestProfile* (*)(void*, const SpinSystemDescription*);
using RunSimulation = u32 (*)(void*, SpinRunRequest*);
using CloseInstance = void (*)(void**, SpinRunRequest*);

// Find casts whatever address dlsym returns to the function pointer type F. A name the library
// does not export yields a null pointer, which the test checks once for all five functions.
template <typename F>
F Find(void* library, const char* name) {
  return reinterpret_cast<F>(dlsym(library, name));
}

TEST(SpinLibrary, InstanceFunctionsByName) {
  // RTLD_NOW resolves every symbol at load time, so a library with unresolved references fails
  // here with dlerror's message rather than inside a later call.
  void* library = dlopen(VELMORA_SO, RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(library, nullptr) << dlerror();
  const auto open = Find<OpenInstance>(library, "ssOpenInstance");
  const auto access = Find<AccessConfiguration>(library, "ssAccessConfiguration");
  const auto add = Find<AddSpinSystem>(library, "ssAddSpinSystem");
  const auto run = Find<RunSimulation>(library, "ssRunSimulation");
  const auto close = Find<CloseInstance>(library, "ssCloseInstance");
  ASSERT_TRUE(open && access && add && run && close);
  // The two print helpers are only looked up by name, never called.
  EXPECT_NE(dlsym(library, "CoutSpinConfiguration"), nullptr);
  EXPECT_NE(dlsym(library, "CoutSpinProfile"), nullptr);

  SpinConfiguration* configuration = nullptr;
  // open hands back the configuration through its out-parameter, and access must return that same
  // pointer for the instance.
  void* instance = open(&configuration);
  ASSERT_NE(instance, nullptr);
  EXPECT_EQ(access(instance), configuration);
  EXPECT_EQ(configuration->MaxManifoldDimension, 65535u);

  // Three coupled spin-1/2: shifts 10, 30 and 40, couplings 2, 1.5 and 5.
  f64 values[6] = {10.0, 2.0, 30.0, 1.5, 5.0, 40.0};  // (0,0) (1,0) (1,1) (2,0) (2,1) (2,2)
  // The table holds one address per entry of the lower triangle, row by row, so the shifts sit on
  // the diagonal; for example, the coupling of groups 2 and 1 is entry 4, the value 5.
  f64* table[6];
  for (int e = 0; e < 6; ++e) table[e] = &values[e];
  f64 scale = 1.0;
  // A TwiceSpin of 1 is 2I for a spin-1/2. All three groups share species key 0, so nothing is
  // separated by species.
  u32 flags[3] = {0, 0, 0}, spins[3] = {1, 1, 1}, twice[3] = {1, 1, 1}, species[3] = {0, 0, 0};
  SpinSystemDescription description{};
  description.UserId = 666;
  description.IntensityScale = &scale;
  description.GroupCount = 3;
  description.GroupFlags = flags;
  description.EquivalentSpins = spins;
  description.TwiceSpin = twice;
  description.SpeciesKey = species;
  description.ShiftsAndCouplings = table;
  const SpinForestProfile* profile = add(instance, &description);
  ASSERT_NE(profile, nullptr);
  EXPECT_EQ(profile->Branches, 1u);
  // A second add with the same UserId 666 is refused and returns null.
  EXPECT_EQ(add(instance, &description), nullptr);  // the id is taken

  SpinRunRequest request{};
  request.Flags = 0x2540;  // spectrum, list sorted by decreasing frequency
  request.MaxListedTransitions = 100000;
  request.IntensityThreshold = 1e-5;
  request.LineWidth = 0.1;
  request.Points = 8192;
  request.WindowStart = -20.0;
  request.WindowEnd = 100.0;
  // A zero return means the run succeeded. The listed transitions must then come in non-increasing
  // frequency order.
  ASSERT_EQ(run(instance, &request), 0u);
  ASSERT_GT(request.TransitionCount, 10u);
  for (u32 i = 1; i < request.TransitionCount; ++i)
    EXPECT_GE(request.Transitions[i - 1].Frequency, request.Transitions[i].Frequency);
  EXPECT_NE(request.Signal, nullptr);
  // The test expects code 44 when the request names id 5, which no added system has.
  request.UserId = 5;
  EXPECT_EQ(run(instance, &request), 44u);

  // close takes the instance's address so that it can null it, and it also leaves the request's
  // Transitions and Signal pointers null.
  close(&instance, &request);
  EXPECT_EQ(instance, nullptr);
  EXPECT_EQ(request.Transitions, nullptr);
  EXPECT_EQ(request.Signal, nullptr);
  dlclose(library);
}

}  // namespace
