/*
 * Switches the main window between its pages when a tab is chosen. Each page index gets a fixed
 * sequence: hide the panels of other pages, show only its own sheet, then compile or switch the
 * edit mode as that page needs. The Run and Edit pages share the run sheet and differ only in its
 * mode and in which elements show.
 */
#include "shell/uSheetSelect.h"

#include <QCoreApplication>
#include <QScrollBar>
#include <algorithm>

#include "channels/uQXPorts.h"
#include "channels/uTerminal.h"
#include "editing/uChannelTable.h"
#include "editing/uPropertyEditor.h"
#include "editing/uQXControls.h"
#include "editing/uSheet.h"
#include "editing/uSheetTabs.h"
#include "formula/UCalculate.h"
#include "shell/uConsoleSheet.h"
#include "shell/uInterfaceSheet.h"
#include "shell/uMain.h"
#include "shell/uPortBox.h"
#include "shell/uRunSheet.h"
#include "shell/uTerminalSheet.h"
#include "widgets/uFocusHandOver.h"
#include "widgets/uTabBar.h"
#include "widgets/uWholeRepaint.h"

namespace qx {

TSheetSelect* SheetSelect = nullptr;

// Every known page except page is first told it is being left and then hidden. A null page hides
// them all.
void TSheetSelect::ShowOnly(QWidget* page) {
  for (QWidget* p :
       {static_cast<QWidget*>(RunSheet), ConsoleSheet, TerminalSheet, InterfaceSheet}) {
    if (p && p != page) {
      LeaveBeforeHiding(p);
      p->hide();
    }
  }
  if (page) {
    // The run page's thousands of instruments: one repaint, not a mark each.
    ShowWhole(page);
    page->raise();
  }
}

void TSheetSelect::TabChange(TTabBar& tabs) {
  const int index = tabs.ItemIndex;
  // The menu bar follows the tab only while the index is one of its pages.
  if (MainForm && index >= 0 && index < MainForm->MenueBar->count())
    MainForm->MenueBar->setCurrentIndex(index);
  auto hideLights = [] {
    if (PortList) PortList->HideAllStatusLights();
  };
  // The property panel and the channel table belong to the Edit page.
  auto hidePanels = [] {
    TPropertyEditor::HideListing();
    if (ChannelTable) ChannelTable->Hide();
  };
  switch (index) {
    case PageIndexRun:
      hidePanels();
      ShowOnly(RunSheet);
      TSheet::EnterRunMode();
      ShowHiddenElements(false);
      CompileAndInit();
      TQXElement::ShowCompileStateAll();
      hideLights();
      if (SheetTabs) SheetTabs->Editable = false;
      break;
    case PageIndexEdit:
      // Leaving for editing drops the terminal's connection before the compile state is cleared
      // and the sheet becomes editable.
      if (Terminal) Terminal->Disconnect();
      TQXElement::ClearCompileStateAll();
      ShowOnly(RunSheet);
      ShowHiddenElements(true);
      TSheet::EnterEditMode();
      hideLights();
      if (SheetTabs) SheetTabs->Editable = true;
      break;
    case PageIndexConsole:
      hidePanels();
      ShowOnly(ConsoleSheet);
      if (qx::ConsoleSheet) {
        QScrollBar* bar = qx::ConsoleSheet->Memo1->verticalScrollBar();
        // A maximum beyond 10000 still scrolls only to 10000.
        bar->setValue(std::min(10000, bar->maximum()));  // to its end
      }
      CompileAndInit();
      hideLights();
      break;
    case PageIndexTerminal:
      hidePanels();
      ShowOnly(TerminalSheet);
      // Pending events, such as the page's showing, are handled before compiling. The port list is
      // filled last, so it sees the ports as they are after the compile.
      QCoreApplication::processEvents();
      CompileAndInit();
      hideLights();
      if (Term) Term->FillPortList();
      break;
    case PageIndexInterface:
      hidePanels();
      // The box selection is dropped and every box's text is refreshed before the page shows.
      TPortBox::Deselect();
      TPortBox::UpdateTextAll();
      ShowOnly(InterfaceSheet);
      if (qx::InterfaceSheet) qx::InterfaceSheet->UpdateAdresses();
      break;
    default:
      break;
  }
}

}  // namespace qx
