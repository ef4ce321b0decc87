// The bodies of the processing steps. Each takes the node the dispatch chose and the task
// record, reads its parameters from the record and the node's parameter set, and returns an
// ErrorCode. A step that changed the data sets EVP_CHANGED.
#pragma once

#include "framework/engine/evp.h"
#include "runtime/vo_types.h"

class cVoData;
struct AppContext;

// Signal blocks have rows 0 (x axis), 1 (real part) and 2 (imaginary part).
inline constexpr u64 kSignalRows = 3;
namespace vo {

// 14 unless the node has a matrix with the three signal rows and at least one point.
ErrorCode RequireSignalRows(const cVoData* node);

// Editing a block over a point window.
ErrorCode WindowStep(cVoData* node, Evp* task);
ErrorCode FunctionStep(cVoData* node, Evp* task);
ErrorCode PhasorPrePass(cVoData* node, Evp* task);
ErrorCode PhasorStep(cVoData* node, Evp* task);
ErrorCode DenoisingStep(cVoData* node, Evp* task);
ErrorCode DerivativeStep(cVoData* node, Evp* task);

// FID preparation.
ErrorCode NormalizePrePass(cVoData* node, Evp* task);
ErrorCode NormalizeStep(cVoData* node, Evp* task);
ErrorCode GroupDelayStep(cVoData* node, Evp* task);
ErrorCode ApodizePrePass(cVoData* node, Evp* task);
ErrorCode ApodizeStep(cVoData* node, Evp* task);
// ApodizeStep on each child of the node in turn, stopping at the first failure; children with
// the same time axis share one window.
ErrorCode ApodizeOnChildren(cVoData* node, Evp* task);
ErrorCode ZeroFillStep(cVoData* node, Evp* task);
// Whether the new arrays of every block the task resizes fit the memory together; refused with
// 0x80001 and a report line before the first block grows.
ErrorCode ZeroFillTargetsFit(cVoData* root, Evp* task);

// Fourier transform between FID and spectrum.
ErrorCode FourierStep(cVoData* node, Evp* task);

// Phasing and baseline.
ErrorCode PhasingPrePass(cVoData* node, Evp* task);
ErrorCode PhasingStep(cVoData* node, Evp* task);
ErrorCode BaselinePrePass(cVoData* node, Evp* task);
ErrorCode BaselineStep(cVoData* node, Evp* task);
// BaselineStep on each child of the node in turn, stopping at the first failure; the ablative
// correction runs on children of one length side by side.
ErrorCode BaselineOnChildren(cVoData* node, Evp* task);
// The automatic phase and baseline correction of a data set's spectra, each series (the
// spectra of one length) corrected as a whole or left as it came.
ErrorCode PcBcStep(cVoData* node, Evp* task);

// Diffusion dimension.
ErrorCode VizaStep(cVoData* node, Evp* task);

// Fits of curves and relaxometry; these steps send progress events through the context.
ErrorCode FitStep(cVoData* node, Evp* task, AppContext* context);
ErrorCode IltStep(cVoData* node, Evp* task, AppContext* context);
ErrorCode FfcProfileStep(cVoData* node, Evp* task, AppContext* context);

// Quantification.
ErrorCode QuantifyStep(cVoData* node, Evp* task);
ErrorCode QArrayStep(cVoData* node, Evp* task);

}  // namespace vo
