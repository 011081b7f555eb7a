// Start-up and shutdown (module uInit). The program starts in one fixed
// order: the program body makes the application and the main window,
// GlobalInit every other object, and SecondInit (at the first idle moment)
// applies the settings file. Shutdown ends a run and writes the settings at
// the window's close; the program then ends without freeing its objects,
// a test frees them all (GlobalFree).
#pragma once

#include <string>
#include <vector>

namespace qx {

class TMainForm;

int ProgramMain(int argc, char** argv);
// Creates every object after the main window, in the fixed order. The form
// must exist (MainForm).
void GlobalInit(TMainForm& form);
// Once, at the first idle moment after GlobalInit, with the process's own
// command line (or args where given).
void SecondInit(const std::vector<std::string>* args = nullptr);
bool SecondInitDone();
// The main window's close query: the run ends, the settings are written.
void GlobalCloseQuery();
// After the event loop of the program: the run ends (ports closed, records
// written and closed) and nothing else; the program then ends without
// freeing the panel.
void GlobalEndRun();
// After the event loop of a test: every object GlobalInit made is freed, threads
// joined first. GlobalInit may run again afterwards (tests).
void GlobalFree();

// A new, empty project: disconnected, no ports, one empty sheet.
void NewProject();

}  // namespace qx
