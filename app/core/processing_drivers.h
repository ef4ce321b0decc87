// The processing drivers: what the File and Processing menus do with the data. Opening one or
// two Bruker data sets, FID processing and the VIZA transform written as task scripts from
// the settings, the quiet per-block quantification that feeds the projections, undo, restart,
// close and quit. A processing-state word per data set says how far it has come: 0 loaded,
// 1 FID-processed, 2 VIZA-transformed; every script run keeps a snapshot of the data before
// it, so undo brings the earlier state word back too.
#pragma once

#include "app/core/app_view.h"
#include "app/core/processing_setup.h"
#include "framework/context/app_context.h"

enum : u32 { STATE_LOADED = 0, STATE_FID_DONE = 1, STATE_VIZA_DONE = 2 };

inline constexpr char kNoDataLoaded[] = "No data loaded.";
inline constexpr char kFidBeforeViza[] = "Please, run FID processing before VIZA transform.";
inline constexpr char kNotVizaData[] = "Can't load this data. Might be not VIZA data.";
inline constexpr char kQuitQuestion[] = "Are you sure you want to quit?";

// Statuses of the drivers.
inline constexpr ErrorCode DRIVER_NO_SETUP = VO_ERR_MISSING_PARAMETERS;
inline constexpr ErrorCode DRIVER_NOT_VIZA_DATA = VO_ERR_MISSING_PARAMETERS;  // a set without BINI or BEND
inline constexpr ErrorCode DRIVER_NO_DATA = VO_ERR_MISSING_DATA_OBJECT;
inline constexpr ErrorCode DRIVER_FID_FIRST = VO_ERR_IMPOSSIBLE_TASK;

// Loads `sets` data sets of the data type, asking the user for each folder. A set that is no
// VIZA data is refused; on any failure the data loaded before come back unchanged.
void OpenVizaData(u32 type, u32 sets);

// The Processing menu's runs: FID processing, the VIZA transform or both, with the wait
// cursor, and the plots refreshed afterwards; then what the steps told the user, if anything.
void RunProcessing(bool doFid, bool doViza);
// FID processing of every set from the loaded data; 0 when there was nothing to do.
u32 RunFidProcessing(const ProcessingSetup* setup);
// The VIZA transform of every set from the FID-processed data.
u32 RunVizaTransform(const ProcessingSetup* setup);
// The quiet quantification of every block of one set (all ones: every set); its projection
// shows the new amounts at the scale given.
void RunQArray(u64 set, ProjectionScale scale = ProjectionScale::kKept);

// One run undone; every run undone (back to the loaded data).
void UndoLastRun();
void RestartFromLoadedData();

// Closes the data and shows the logo again.
void CloseDataSets();
// Asks whether to quit; on yes closes the data and the windows.
void OnQuitRequested();
void QuitApplication();

// After each task of a script run: keeps the parameters that the group-delay and zero-filling
// steps leave behind consistent, and keeps what a step flags for the user (EVP_NOTICE) to be
// shown once the processing run has succeeded: one warning for all the runs of a menu command,
// each notice under the step's name. A failed run's notices are dropped.
void OnParamHook(AppContext* context);

// The processing-state word of a set, and setting it for a set.
u32 ProcessingState(u64 set);
void SetProcessingState(u64 set, u32 state);
