// The plot export dialog: which plot of which data set, and in which form (the plot's data as
// CSV text, the plot as an SVG image, or the data set back into a Bruker folder).
#include "app/export_dialog.h"

#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Choice.H>
#include <FL/Fl_Double_Window.H>
#include <FL/Fl_Group.H>
#include <FL/Fl_Return_Button.H>
#include <FL/Fl_Round_Button.H>

#include "app/canvas.h"
#include "app/core/app_descriptor.h"
#include "app/core/app_messages.h"
#include "app/core/app_view.h"
#include "app/core/plot_export.h"
#include "app/desktop_widgets.h"

namespace {

constexpr int kWidth = 250, kHeight = 200;
constexpr int kWaitWidth = 200, kWaitHeight = 100;
constexpr char kWaitText[] = "Plase, wait...";

// The dialog's choices; refilled each time the dialog is built.
ExportDialog gDialog;

Fl_Round_Button* RadioButton(const Fl_Group* group, int row, const char* label) {
  auto* button = new Fl_Round_Button(group->x() + 5, group->y() + 5 + 20 * row, group->w() - 10, 20, label);
  button->type(FL_RADIO_BUTTON);
  return button;
}

Fl_Group* ChoiceGroup(int x, const char* label) {
  auto* group = new Fl_Group(x, 30, kWidth / 2 - 20, 70, label);
  group->align(FL_ALIGN_TOP_LEFT);
  group->box(FL_ENGRAVED_BOX);
  return group;
}

// A borderless box in the middle of the main window while the export runs.
Fl_Window* ShowWaitBox() {
  const Fl_Window* main = Widgets().mainWindow;
  const int x = main ? main->x() + main->w() / 2 - kWaitWidth / 2 : 0;
  const int y = main ? main->y() + main->h() / 2 - kWaitHeight / 2 : 0;
  auto* wait = new Fl_Double_Window(x, y, kWaitWidth, kWaitHeight);
  wait->border(0);
  wait->set_modal();
  auto* box = new Fl_Box(0, 0, kWaitWidth, kWaitHeight, kWaitText);
  box->box(FL_UP_BOX);
  wait->end();
  wait->show();
  App().view->ShowWaitCursor(true);
  return wait;
}

void HideWaitBox(Fl_Window* wait) {
  wait->hide();
  Fl::delete_widget(wait);
  App().view->ShowWaitCursor(false);
}

// The canvas the choices name: the 2D map unless 1D or the projection is chosen, of the top or
// the bottom data set.
u64 ChosenCanvasId(const ExportDialog& d) {
  u64 id = CanvasKind2dMap;
  if (d.oneD->value()) id = CanvasKind1d;
  if (d.projection->value()) id = CanvasKindProjection;
  if (d.bottom->value()) id |= 1;
  return id;
}

}  // namespace

void OnExport(Fl_Widget*, void*) {
  if (!App().context || !App().context->dataRoot) {
    AppAlert(kNothingToExport);
    return;
  }
  auto* window = new Fl_Double_Window(kWidth, kHeight, "Export Plot");
  window->set_modal();
  window->size_range(kWidth, kHeight, kWidth, kHeight);

  Fl_Group* plots = ChoiceGroup(10, "Which plot?");
  gDialog.projection = RadioButton(plots, 0, "Projection");
  gDialog.twoD = RadioButton(plots, 1, "2D");
  gDialog.oneD = RadioButton(plots, 2, "1D");
  gDialog.projection->value(1);
  plots->end();

  Fl_Group* sets = ChoiceGroup(kWidth / 2 + 10, nullptr);
  gDialog.top = RadioButton(sets, 0, "Top");
  gDialog.bottom = RadioButton(sets, 1, "Bottom");
  gDialog.top->value(1);
  if (CountDataSets() < 2) gDialog.bottom->deactivate();
  sets->end();

  gDialog.format = new Fl_Choice(kWidth - 170, plots->y() + plots->h() + 10, 160, 25, "Export to: ");
  for (const ExportFormat& format : kExportFormats) gDialog.format->add(format.label);
  gDialog.format->value(static_cast<int>(ExportItemOfFormat(EXPORT_TEXT_CSV)));

  auto* cancel = new Fl_Button(10, kHeight - 50, kWidth / 2 - 20, 30, "Cancel");
  cancel->callback(OnExportCancel, window);
  auto* exportButton = new Fl_Return_Button(kWidth / 2 + 10, kHeight - 50, kWidth / 2 - 20, 30, "Export");
  exportButton->callback(ExportPlot, &gDialog);
  // Closed with its close box or Escape, the window goes as with Cancel.
  window->callback(OnExportCancel, window);
  window->end();
  window->show();
}

// A failed export keeps the dialog open for another try; its command has shown why.
void ExportPlot(Fl_Widget* button, void* data) {
  const auto* dialog = static_cast<const ExportDialog*>(data);
  if (!dialog) return;
  Fl_Window* wait = ShowWaitBox();
  u32 status = VO_ERR_MISSING_DATA_OBJECT;
  const cCanvas* canvas = FindCanvas(ChosenCanvasId(*dialog));
  if (!canvas) {
    AppAlert(kPlotNotShown);
  } else {
    u64 plot = 0;
    App().view->CanvasPlot(canvas->Id(), &plot);
    status = ExportCanvasPlot(canvas->Id(), plot, ExportFormatOfItem(static_cast<u64>(dialog->format->value())));
  }
  if (status == 0 && button && button->window()) OnExportCancel(button, button->window());
  HideWaitBox(wait);
}

void OnExportCancel(Fl_Widget*, void* data) {
  auto* window = static_cast<Fl_Window*>(data);
  if (!window) return;
  window->hide();
  Fl::delete_widget(window);
}
