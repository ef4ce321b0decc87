/*
 * Reads the settings when the view is built, and takes a set's NUC parameter quietly as its
 * nucleus label.
 */
#include "app/core/app_view.h"

#include "app/core/app_descriptor.h"

void cAppView::BuildMainWindow() { SetupFromText(App().context, &App().setup); }

std::string cAppView::NucleusLabel(u64 set) { return GetDataParamText(set, "NUC", true); }
