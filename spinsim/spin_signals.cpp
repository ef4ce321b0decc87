// FIDs from stick spectra, and the spectrum of the run's FID.
#include <cmath>
#include <numbers>

#include "realarray/rarr.h"
#include "runtime/memory.h"
#include "spectra/sarr.h"
#include "spinsim/spin_memory.h"
#include "spinsim/spin_run.h"
#include "spinsim/spin_system.h"

namespace vo {

// Each point costs one complex rotation per non-empty bin instead of two trigonometric
// evaluations: the amplitudes are rotated by their bin's step from point to point.
ErrorCode SpinFidSynthesis(u32 n, const f64* sticks, f64 start, f64 end, u32 points, f64 centre, f64 t0, f64 dwell,
                           f64 phase0, f64 lineWidth, f64* re, f64* im) {
  if (n == 0 || !sticks) return VO_ERR_MISSING_INPUT;
  if (points == 0 || !re || !im) return VO_ERR_MISSING_OUTPUT;
  // Only non-zero bins get rotation state, so k counts them; with none, re and im stay as they
  // were and the call succeeds.
  u32 k = 0;
  for (u32 i = 0; i < n; ++i)
    if (sticks[i] != 0.0) ++k;
  if (k == 0) return VO_OK;
  ErrorCode status = VO_OK;
  // The four blocks share one status; if any allocation fails nothing is synthesised and every
  // block still goes to Kill.
  f64* c = spin::NewBlock<f64>(&status, k, true);
  f64* s = spin::NewBlock<f64>(&status, k, true);
  f64* rc = spin::NewBlock<f64>(&status, k, true);
  f64* rs = spin::NewBlock<f64>(&status, k, true);
  if (status == VO_OK) {
    constexpr f64 kTwoPi = 2.0 * std::numbers::pi;
    // Bin i sits at start + i (end - start) / n: the grid of the binning and of the spectrum.
    const f64 step = kTwoPi * (end - start) / n;
    f64 omega = kTwoPi * (start - centre);
    for (u32 i = 0, j = 0; i < n; ++i, omega += step) {
      const f64 v = sticks[i];
      if (v == 0.0) continue;
      // Amplitude at the first point time t0, with the zero-order phase added to every bin.
      const f64 phi = omega * t0 + phase0;
      c[j] = v * std::cos(phi);
      s[j] = v * std::sin(phi);
      // Multiplying c + i s by rc + i rs advances the bin's phase by omega·dwell, one point's
      // worth.
      rc[j] = std::cos(omega * dwell);
      rs[j] = std::sin(omega * dwell);
      ++j;
    }
    // A Lorentzian line of full width at half height `lineWidth` decays at pi * lineWidth. The
    // decay applies to this FID only, so syntheses into one array add up.
    const f64 rate = kTwoPi * lineWidth / 2.0;
    // Point p is damped by exp(-rate (t0 + p dwell)); e.g. a width of 1 gives a rate of π.
    f64 decay = std::exp(-rate * t0);
    const f64 ratio = std::exp(-rate * dwell);
    for (u32 p = 0; p < points; ++p) {
      // Point 0 uses the amplitudes at t0; each later point first rotates them by one dwell.
      if (p > 0) {
        for (u32 j = 0; j < k; ++j) {
          const f64 cj = c[j];
          c[j] = cj * rc[j] - s[j] * rs[j];
          s[j] = cj * rs[j] + s[j] * rc[j];
        }
      }
      f64 sumRe = 0.0, sumIm = 0.0;
      for (u32 j = 0; j < k; ++j) {
        sumRe += c[j];
        sumIm += s[j];
      }
      re[p] += sumRe * decay;
      im[p] += sumIm * decay;
      decay *= ratio;
    }
  }
  Kill(c);
  Kill(s);
  Kill(rc);
  Kill(rs);
  return status;
}

ErrorCode SynthesizeSignals(cSpinForest* instance, SpinRunRequest* request) {
  const u32 flags = request->Flags;
  const bool whole = (flags & (SPIN_RUN_FID | SPIN_RUN_SPECTRUM)) != 0;
  const bool perGroup = (flags & SPIN_RUN_GROUP_FIDS) != 0;
  const u32 points = request->FidPoints;
  const u64 values = 2 * u64{points};
  // Checked before any block is taken; each FID holds real then imaginary parts.
  if (!FitsInMemory(BytesOf(values, sizeof(f64)))) return VO_ERR_ALLOC;
  ErrorCode status = VO_OK;
  if (whole) {
    request->Signal = NewRealArray0(&status, values);
    if (status != VO_OK) return status;
  }
  if (perGroup) {
    for (u64 r = 0; r < request->GroupRecordCount; ++r) {
      request->GroupRecords[r].Fid = NewRealArray0(&status, values);
      if (status != VO_OK) return status;
    }
  }
  // Synthesis over the request's window and stick grid; the imaginary half starts at fid + points,
  // and a null fid makes SpinFidSynthesis return 18.
  auto synthesize = [&](const f64* sticks, f64 lineWidth, f64* fid) {
    return SpinFidSynthesis(request->StickCount, sticks, request->WindowStart, request->WindowEnd, points,
                            request->Centre, request->FirstPointTime, request->Dwell, request->Phase0, lineWidth,
                            fid, fid ? fid + points : nullptr);
  };
  if (perGroup) {
    for (u64 r = 0; r < request->GroupRecordCount; ++r) {
      SpinGroupSignal& record = request->GroupRecords[r];
      // Keys are UserId·65536 + group; key 0 marks a free record, which gets no FID.
      const u32 userId = record.Key >> 16, group = record.Key & 0xFFFFu;
      if (userId == 0) continue;
      f64 added = 0.0;
      // The group's added width comes from the system as added (SubId 0); an unknown user or group
      // index adds nothing.
      if (const cSpinSystem* system = spin::FindSystem(instance, userId, 0))
        if (group < system->description.GroupCount)
          added = spin::TableValue(system->description.AddedLineWidths, group);
      if (const ErrorCode e = synthesize(record.Sticks, added + request->LineWidth, record.Fid)) return e;
    }
  }
  if (!whole) return VO_OK;
  // Without group FIDs (flag off or no records) the whole FID comes from the whole stick spectrum;
  // with them it is their sum, so it carries each group's added width.
  if (!request->GroupRecords || !perGroup) return synthesize(request->Sticks, request->LineWidth, request->Signal);
  for (u64 r = 0; r < request->GroupRecordCount; ++r) {
    const SpinGroupSignal& record = request->GroupRecords[r];
    if ((record.Key >> 16) == 0 || !record.Fid) continue;
    for (u64 v = 0; v < values; ++v) request->Signal[v] += record.Fid[v];
  }
  return VO_OK;
}

ErrorCode TransformSignal(SpinRunRequest* request) {
  if (!(request->Flags & SPIN_RUN_SPECTRUM) || !request->Signal) return VO_OK;
  if (request->Points != request->FidPoints) return VO_ERR_SIZE_MISMATCH;
  // Point 0 is halved in its real part (index 0) and its imaginary part (index FidPoints).
  request->Signal[0] *= 0.5;
  request->Signal[request->FidPoints] *= 0.5;
  return SArrFT(request->Points, request->Signal, 0);
}

}  // namespace vo
