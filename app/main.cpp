// The program's entry. It reads no command line: everything is chosen in its windows.
#include "app/core/app_descriptor.h"
#include "app/desktop_ui_hooks.h"
#include "app/desktop_view.h"
#include "app/label_symbols.h"

int main() {
  InstallDesktopUiHooks();
  AddLabelSymbols();
  cDesktopView windows;
  return RunTarnik(&windows, DrawOnCanvas);
}
