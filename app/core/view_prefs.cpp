#include "app/core/view_prefs.h"

namespace {

// Takes one value; true when it differs from the one held.
template <typename T>
bool Take(SingleSetting<T>* setting, T value) {
  const bool changed = setting->value != value;
  setting->value = value;
  return changed;
}

}  // namespace

ViewPrefsEffects TakeViewPrefs(ViewPrefs* prefs, const ViewPrefs& taken) {
  ViewPrefsEffects effects;
  if (!prefs) return effects;
  // Every value is taken, whatever the others did: no short-circuit between them.
  const bool angle = Take(&prefs->mapAngle, taken.mapAngle.value);
  const bool traces = Take(&prefs->maxTraces, taken.maxTraces.value);
  const bool choice = Take(&prefs->traceChoice, taken.traceChoice.value);
  effects.refresh = angle || traces || choice;
  Take(&prefs->showProjection, taken.showProjection.value);
  const bool mode = Take(&prefs->projectionMode, taken.projectionMode.value);
  const bool region = Take(&prefs->region, taken.region.value);
  effects.quantify = mode || region || prefs->projectionMode.value == PROJECTION_MAX;
  effects.referenceFrequency = Take(&prefs->frequencyUnits, taken.frequencyUnits.value);
  return effects;
}
