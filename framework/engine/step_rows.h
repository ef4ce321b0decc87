// The processing steps, one row each: the task id (its name in evp.h and its number), the name
// a task line calls it by, and what the dispatch needs of it. The task ids, the task table and
// the dispatch table are all made from this list, so a new step is one row here, its bodies
// (declared in steps.h, defined in step_<name>.cpp) and, when an application writes its lines,
// its named parameters in step_fields.h.
//
// A row: ROW(EVP_NAME, id, "NAME", designators of StepRow in step_dispatch.cpp...). A step
// without a pre-pass leaves .prePass out; the other designators, in their declared order:
// .main (the main step), .mainWithContext (a main step that reports progress and so needs the
// context), .dataUse, .mainOnChildren, .checkTargets and .fields (the step's named parameters).
//
// The order is the task table's: a name field selects the first row whose name it begins with.
// Id 0 (EVP_NONE, no step) is not a row: it ends the task table.
#pragma once

#define VO_STEP_ROWS(ROW)                                                                                        \
  ROW(EVP_FUNCTION, 2, "FUNCTION", .main = FunctionStep)                                                         \
  ROW(EVP_WINDOW, 1, "WINDOW", .main = WindowStep)                                                               \
  ROW(EVP_PHASOR, 3, "PHASOR", .prePass = PhasorPrePass, .main = PhasorStep)                                     \
  ROW(EVP_QUANTIFY, 4, "QUANTIFY", .main = QuantifyStep)                                                         \
  ROW(EVP_QARRAY, 5, "QARRAY", .main = QArrayStep, .fields = kQArrayFields)                                      \
  ROW(EVP_FIT, 6, "FIT", .mainWithContext = FitStep)                                                             \
  ROW(EVP_ILT, 7, "ILT", .mainWithContext = IltStep)                                                             \
  ROW(EVP_FFCPROFILE, 8, "FFCPROFILE", .mainWithContext = FfcProfileStep)                                        \
  ROW(EVP_DENOISING, 20, "DENOISING", .main = DenoisingStep)                                                     \
  ROW(EVP_APODIZE, 22, "APODIZE", .prePass = ApodizePrePass, .main = ApodizeStep,                                \
      .mainOnChildren = ApodizeOnChildren, .fields = kApodizeFields)                                             \
  ROW(EVP_NORMALIZE, 23, "NORMALIZE", .prePass = NormalizePrePass, .main = NormalizeStep,                        \
      .dataUse = DataUse::CopiesWhatItWrites, .fields = kNormalizeFields)                                        \
  ROW(EVP_GROUPDELAY, 24, "GROUPDELAY", .main = GroupDelayStep)                                                  \
  ROW(EVP_ZEROFILL, 25, "ZEROFILL", .main = ZeroFillStep, .checkTargets = ZeroFillTargetsFit,                    \
      .fields = kZeroFillFields)                                                                                 \
  ROW(EVP_FOURIER, 26, "FOURIER", .main = FourierStep)                                                           \
  ROW(EVP_PHASING, 27, "PHASING", .prePass = PhasingPrePass, .main = PhasingStep)                                \
  ROW(EVP_BASELINE, 28, "BASELINE", .prePass = BaselinePrePass, .main = BaselineStep,                            \
      .mainOnChildren = BaselineOnChildren, .fields = kBaselineFields)                                           \
  ROW(EVP_VIZA, 29, "VIZA", .main = VizaStep, .dataUse = DataUse::ReadsThenReplaces, .fields = kVizaFields)      \
  ROW(EVP_DERIVATIVE, 21, "DERIVATIVE", .main = DerivativeStep)                                                  \
  ROW(EVP_EXPORT, 100, "EXPORT")                                                                                 \
  ROW(EVP_REPORT, 101, "REPORT")
