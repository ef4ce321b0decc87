// The view preferences: how the projection quantifies each block, the 2D map's trace options
// and the frequency units of the read-outs. They are never stored, so every start begins with
// the defaults.
#pragma once

#include "app/core/processing_setup.h"

enum : u32 { PROJECTION_INTEGRAL = 0, PROJECTION_MAX = 1 };
enum : u32 { REGION_ALL_SPECTRUM = 0, REGION_BETWEEN_CURSORS = 1 };
enum : u32 { UNITS_PPM = 0, UNITS_PPM_AND_HZ = 1 };

// Each value follows the pointer of the Preferences dialog's widget that shows it.
struct ViewPrefs {
  void* preferencesDialog;
  SingleSetting<u8> showProjection;  // stored only
  SingleSetting<u32> projectionMode;
  SingleSetting<u32> region;
  SingleSetting<f64> mapAngle;       // degrees, stored only
  SingleSetting<u32> maxTraces;      // handed to every canvas
  SingleSetting<u8> traceChoice;     // 0 first traces, 1 distributed traces; stored only
  SingleSetting<u32> frequencyUnits;
};

inline ViewPrefs DefaultViewPrefs() {
  ViewPrefs p{};
  p.showProjection.value = 1;
  p.projectionMode.value = PROJECTION_INTEGRAL;
  p.region.value = REGION_BETWEEN_CURSORS;
  p.mapAngle.value = 0.0;
  p.maxTraces.value = 0;
  p.traceChoice.value = 0;
  p.frequencyUnits.value = UNITS_PPM_AND_HZ;
  return p;
}

// What taking new preference values asks of the program.
struct ViewPrefsEffects {
  bool refresh = false;          // the plots are drawn anew (RefreshAll)
  bool quantify = false;         // the projections are quantified anew (RunQArray of every set)
  bool referenceFrequency = false;  // the read-outs change units at once
};

// Takes the values of `taken` (its widget pointers are not read) into `prefs` and says what
// they ask for: a new angle, trace count or trace choice a refresh; a new projection mode or
// region a new quantification, and so does the mode "Max" even unchanged; new frequency units
// the reference frequency of the read-outs.
ViewPrefsEffects TakeViewPrefs(ViewPrefs* prefs, const ViewPrefs& taken);
