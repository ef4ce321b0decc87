// The spin simulator as other programs reach it: an instance is opened, configured, given spin
// systems and run; each run fills a request with a transition list, stick spectra, synthetic
// FIDs or the spectrum. The records are in spinsim/spin_records.h.
//
// A run computes every fragment of the selected system (UserId with SubId) or, for UserId 0,
// of all added systems. Statuses: 37 the estimated time exceeds the configuration, 38 a
// manifold or the transition list is too large, 44 no system with the requested ids, 47 an
// internal failure, 0x80001 no memory, and the Fourier transform's status (26 for a spectrum
// whose point count is not a power of two). A failed run leaves no results in the request.
#pragma once

#include "runtime/vo_types.h"
#include "spinsim/spin_records.h"

class cSpinForest;  // the instance; opaque to callers

// A new instance with the default configuration; its configuration's address goes through
// `configuration` when given. Null when there is no memory.
VO_API cSpinForest* ssOpenInstance(SpinConfiguration** configuration);
VO_API SpinConfiguration* ssAccessConfiguration(cSpinForest* instance);
// Copies, splits and estimates the system; answers the instance's profile (valid until the
// next add, run or close), or null for a refused description, a UserId already present or no
// memory.
VO_API const SpinForestProfile* ssAddSpinSystem(cSpinForest* instance, const SpinSystemDescription* description);
VO_API u32 ssRunSimulation(cSpinForest* instance, SpinRunRequest* request);
// Releases the request's results (when given), destroys the instance and nulls the handle; a
// null handle address or handle does nothing.
VO_API void ssCloseInstance(cSpinForest** instance, SpinRunRequest* request);

// The configuration and a profile as console lines, after the title (when given).
VO_API void CoutSpinConfiguration(const wch* title, const SpinConfiguration* configuration);
VO_API void CoutSpinProfile(const wch* title, const SpinForestProfile* profile);

namespace vo::spin {
// Why the instance's last ssAddSpinSystem answered null (0 after a success).
ErrorCode LastAddStatus(const cSpinForest* instance);
}  // namespace vo::spin
