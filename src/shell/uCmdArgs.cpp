/*
 * Reads the command-line arguments into a plan and then carries it out: language, window mode, the
 * project to open, and whether to switch to the Run page and connect. Plan only reads the
 * arguments; Proceed applies the plan to the program's global objects in a fixed order. Project,
 * run mode and connect are read only when the first argument is not an option.
 */
#include "shell/uCmdArgs.h"

#include <QCoreApplication>
#include <filesystem>

#include "channels/uTerminal.h"
#include "widgets/uDialogs.h"
#include "editing/uEditPanel.h"
#include "widgets/uLangStrings.h"
#include "editing/uSheet.h"
#include "editing/uSheetTabs.h"
#include "foundation/uFileLoader.h"
#include "foundation/uSettingLoader.h"
#include "foundation/uStrSearch.h"
#include "shell/uFileHandling.h"
#include "shell/uMain.h"
#include "shell/uSheetSelect.h"
#include "widgets/uTabBar.h"
#include "shell/uWindowMode.h"

namespace qx {

namespace {

// The comparison is case-sensitive.
bool EndsWith(const std::string& text, std::string_view tail) {
  return text.size() >= tail.size() &&
         text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

void SelectRunPage() {
  if (MainForm && MainForm->TabBar) MainForm->TabBar->SelectTab(PageIndexRun);
}

// The first sheet on the Edit page, the title, the edit panel over the
// loaded elements.
void OpenedProjectShown() {
  // The edit panel is lowered and then raised, which leaves it above the sheet's loaded elements.
  if (MainForm && MainForm->TabBar) MainForm->TabBar->SelectTab(PageIndexEdit);
  if (SheetTabs) SheetTabs->SelectTab(0);
  TFileHandling::UpdateTitle(FileLoad && !FileLoad->ProjectFile.empty());
  if (CurrentSheet && CurrentSheet->EditPanel) {
    CurrentSheet->EditPanel->lower();
    CurrentSheet->EditPanel->raise();
  }
}

}  // namespace

// Any position in the list counts, and the first match decides. The length test keeps shorter
// arguments from reaching MatchAtNoCase.
bool TCmdArgs::HasOption(const std::vector<std::string>& args, const std::string& option) {
  for (const std::string& a : args) {
    if (a.size() >= option.size() && MatchAtNoCase(a, option, 1)) return true;
  }
  return false;
}

// An empty list gives the default plan. With {"a.qxproj", "-runmode"}, Project is "a.qxproj" and
// RunMode is true. With {"-runmode", "a.qxproj"}, the first argument is an option, so neither is
// set.
TCmdPlan TCmdArgs::Plan(const std::vector<std::string>& args) {
  TCmdPlan plan;
  if (args.empty()) return plan;
  // Looked at in this order: the last language found wins.
  for (const char* code : {"de", "en", "zh"}) {
    if (HasOption(args, std::string("-lang=") + code)) plan.Language = code;
  }
  plan.Maximize = HasOption(args, "-windowmaximized");
  plan.Minimize = HasOption(args, "-windowminimized");
  plan.FullScreen = HasOption(args, "-fullscreen");
  plan.FullWindow = HasOption(args, "-fullwindow");
  const std::string& first = args.front();
  plan.FirstIsOption = !first.empty() && first[0] == '-';
  if (plan.FirstIsOption) return plan;
  // Only a first argument ending exactly in ".qxproj" is taken as a project.
  if (EndsWith(first, ".qxproj")) plan.Project = first;
  plan.MinimizeToRun = plan.Minimize;
  plan.RunMode = HasOption(args, "-runmode");
  plan.Connect = HasOption(args, "-connect");
  return plan;
}

// A name starting with '/' is kept as it is; any other is joined to the directory and normalised.
// For example, "../p/a.qxproj" from "/work/sub" gives "/work/p/a.qxproj".
void TCmdArgs::ProjectPlace(const std::string& name, const std::string& currentDir,
                            std::string& file, std::string& path) {
  // Absolute, so that the directory stored as the last project's still
  // holds when the program starts from another folder.
  std::string dir = currentDir;
  if (dir.empty() || dir.back() != '/') dir += '/';
  file = name.starts_with('/') ? name
                               : (std::filesystem::path(dir) / name).lexically_normal().string();
  path = ExtractDir(file);
}

void TCmdArgs::Proceed() {
  std::vector<std::string> args;
  const QStringList all = QCoreApplication::arguments();
  // Argument 0 is the program itself and is skipped.
  for (qsizetype i = 1; i < all.size(); ++i) args.push_back(all[i].toStdString());
  Proceed(args);
}

void TCmdArgs::Proceed(const std::vector<std::string>& args) {
  const TCmdPlan plan = Plan(args);
  if (args.empty()) return;
  if (!plan.Language.empty() && GlobalSettings) GlobalSettings->SetLangUserChoice(plan.Language);
  if (WindowMode) {
    if (plan.Maximize) WindowMode->Maximize();
    if (plan.Minimize) WindowMode->Minimize();
    if (plan.FullScreen) WindowMode->FullScreenOn();
    if (plan.FullWindow) WindowMode->FullWindowOn();  // refused while full screen is on
  }
  if (plan.FirstIsOption) return;
  if (!plan.Project.empty() && FileLoad) {
    std::error_code ec;
    // If the current directory cannot be read, cwd is empty and a relative name is placed under
    // "/".
    const std::string cwd = std::filesystem::current_path(ec).string();
    std::string file, path;
    ProjectPlace(plan.Project, cwd, file, path);
    // Cancelled ends here. Any result other than Loaded shows a warning, and only Loaded also
    // reports what was not read.
    const TOpenResult result = OpenProjectFile(file, path);
    // The window was closed during the load: the program ends, nothing more.
    if (result == TOpenResult::Cancelled) return;
    if (result != TOpenResult::Loaded) {
      Dialogs().Warning(MainForm, Tr("ucmdargs.sfileopenerror",
                                     "Fehler beim \xC3\x96"
                                     "ffnen der Datei ") +
                                      "\"" + QString::fromStdString(file) + "\"");
    }
    // Not a project at all: the project open now stays, as it was.
    if (result != TOpenResult::NoProject) OpenedProjectShown();
    if (result == TOpenResult::Loaded) TFileHandling::ReportNotRead();
  }
  if (plan.MinimizeToRun) {
    SelectRunPage();
    // With the tray in use, the minimized state set above is lifted and the window goes to the
    // tray instead.
    if (WindowMode && WindowMode->InTray && MainForm) {
      MainForm->setWindowState(MainForm->windowState() & ~Qt::WindowMinimized);
      WindowMode->MinimizeToTray();
    }
  }
  if (plan.RunMode) SelectRunPage();
  if (plan.Connect) {
    SelectRunPage();  // compiles every formula first
    if (Terminal) Terminal->Connect();
  }
}

}  // namespace qx
