// The spin forest of one simulator instance and its trees of spin systems. Every system the
// caller adds becomes the root of a tree; before anything is simulated it is split, stage by
// stage, into fragments that can be simulated independently:
//   0 inactive groups dropped, 1 species separated, 2 coupling components, 3 fragments of
//   limited coupling distance (large systems only), 4 equivalent groups replaced by composite
//   spins, 5 inactive composite spins dropped, 6 components again, 7 executable fragment.
// A node either passes itself on to the next stage or creates children that continue one stage
// later; the stage-7 leaves are estimated and simulated (spin_manifold.h).
#pragma once

#include "runtime/lists.h"
#include "runtime/vo_types.h"
#include "spinsim/spin_records.h"

class cVoKgraph;
class cSpinManifold;
class cSpinSystem;

// One instance: its configuration, its profile and, in its list, the added systems (roots).
class cSpinForest : public cVoForest {
 public:
  cSpinForest();
  ~cSpinForest() override = default;

  SpinConfiguration configuration;
  SpinForestProfile profile;
  ErrorCode addStatus = VO_OK;  // why the last ssAddSpinSystem answered null (0 after success)
};

class cSpinSystem : public cVoTreeNode {
 public:
  enum : u32 {
    CMD_RELEASE_MANIFOLDS = 0x80000001u,  // argument: SpinRunContext*, its release mask applies
    CMD_SIMULATE = 0x80000002u,           // argument: SpinRunContext*
    CMD_EXECUTABLE_ONLY = 0x80000000u,    // commands with this bit go to stage-7 nodes only
  };

  explicit cSpinSystem(cSpinSystem* parentSystem);
  ~cSpinSystem() override;

  u32 Command(u32 command, u64 argument) override;

  u32 Stage() const { return profile.SplittingLevel; }
  u32 GroupCount() const { return description.GroupCount; }
  cSpinSystem* ParentSystem() const { return static_cast<cSpinSystem*>(parent); }
  cSpinSystem* FirstChildSystem() const { return static_cast<cSpinSystem*>(FirstChild()); }
  cSpinSystem* NextSiblingSystem() const { return static_cast<cSpinSystem*>(NextSibling()); }
  cSpinForest* Instance() const;
  void ReleaseManifolds();

  SpinSystemDescription description{};  // owned copy: the arrays are the node's own
  SpinForestProfile profile{};
  cSpinSystem* root;
  u32 fragmentCounter = 0;  // in a root: the last SubId handed out
  u32* rootMap = nullptr;   // index of each group in the root's description
  u32 classCount = 0;       // species classes (stage 1)
  u32* classKeys = nullptr;
  u32* classSizes = nullptr;
  cVoKgraph* graph = nullptr;           // built at stage 2, kept for stage 3
  cSpinManifold* manifolds = nullptr;   // TopManifoldIndex + 1 of them, at stage 7
};

namespace vo::spin {

// Entry i(i+1)/2 + j (j <= i) of a lower-triangle table, for either order of the two groups.
inline u64 PairIndex(u32 i, u32 j) {
  const u64 a = i > j ? i : j, b = i > j ? j : i;
  return a * (a + 1) / 2 + b;
}
// The value an address table entry points at; absent tables and null entries read as 0.
inline f64 TableValue(f64* const* table, u64 entry) {
  return table && table[entry] ? *table[entry] : 0.0;
}

// Refuses descriptions the engine cannot hold: missing group arrays, an id outside 1..65535,
// more than 65535 groups or more than 65535 quanta in all (indices travel in 16 bits).
ErrorCode CheckDescription(const SpinSystemDescription* d);
ErrorCode CopyDescription(SpinSystemDescription* destination, const SpinSystemDescription* source);
void ReleaseDescription(SpinSystemDescription* d);
// A new root for the caller's description, appended to the instance; null on failure.
cSpinSystem* AddRootSystem(cSpinForest* instance, const SpinSystemDescription* description, ErrorCode* status);
// A child of `parent` holding groups idx[0..k) of the parent (idx increasing), or the given
// description. Takes ownership of idx, which becomes the child's root map; null on failure.
cSpinSystem* CreateFragment(cSpinSystem* parent, u32 k, u32* idx, const SpinSystemDescription* given,
                            bool takeWeight, ErrorCode* status);
ErrorCode SubDescription(const cSpinSystem* parent, u32 k, const u32* idx, SpinSystemDescription* destination);
void SetProfile(cSpinSystem* node, f64 weight);
u32 EquivalentSize(const SpinSystemDescription& d);

// CountUp codes: what is added to the profile of a node and of every ancestor.
enum CountUpCode : u32 {
  COUNT_SUBSYSTEMS = 1,
  COUNT_EXE_SUBSYSTEMS = 2,
  COUNT_MANIFOLDS = 3,
  COUNT_LARGEST_DIMENSION = 4,  // maximum
  COUNT_STATES = 5,
  COUNT_MAIN_TRANSITIONS = 6,
  COUNT_C1_TRANSITIONS = 7,
  COUNT_ALL_TRANSITIONS = 8,
  COUNT_EXECUTION_TIME = 9,
  COUNT_BYTES_OF_RAM = 10,  // maximum
};
void CountUp(cSpinSystem* node, u32 code, f64 value);

// Runs the node's stage; the node may delete itself (a system with no active group).
ErrorCode Fragment(cSpinSystem* node);
// The root with that id (the last added first), then the node of its tree whose SubId matches.
cSpinSystem* FindSystem(cSpinForest* instance, u32 userId, u32 subId);
// The instance profile: Branches the number of systems, sums and maxima over their profiles.
void RebuildInstanceProfile(cSpinForest* instance);

}  // namespace vo::spin
