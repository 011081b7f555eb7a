// Whatever the program writes into a project file it reads back whole: a
// project with every instrument class and every port kind, saved and
// loaded, leaves no line unread, so no warning follows its load.
#include <gtest/gtest.h>

#include <QFile>

#include "channels/uComPort.h"
#include "channels/uTCPConnectionPort.h"
#include "channels/uTCPServerPort.h"
#include "channels/uUDPPort.h"
#include "channels/uURLPort.h"
#include "editing/uQXControls.h"
#include "foundation/uFileLoader.h"
#include "gui_support/AppFixture.h"
#include "shell/uFileHandling.h"

namespace qx::test {
namespace {

class ProjectsReadWhole : public AppFixture {};

TEST_F(ProjectsReadWhole, EveryInstrumentClassAndPortKindIsReadBackWithoutALineLost) {
  PortList->FreeAll();
  TComPort::CreateInstance(*PortList);
  TUDPPort::CreateInstance(*PortList).ClientIp = "::1";
  TTCPServer::CreateInstance(*PortList);
  TTCPConnection::CreateInstance(*PortList).AutoReconnect = true;
  TURLPort::CreateInstance(*PortList).Url = "http://127.0.0.1/x?a=\"b\"";
  int placed = 0;
  for (const TElementClass& cls : TQXElement::Classes()) {
    ASSERT_TRUE(cls.KeySet) << cls.SetName;
    // One with its defaults, one with every choice at its last value, every
    // switch on and its counts at 4 (more indexed keys written).
    for (const bool varied : {false, true}) {
      TQXElement* e = cls.ElemCreate ? cls.ElemCreate() : nullptr;
      ASSERT_TRUE(e) << cls.SetName;
      for (const auto& entry : cls.KeySet->Entries) {
        if (!varied) break;
        if (const auto* choice = dynamic_cast<const TFLEEnum*>(entry.get()))
          choice->TextToValue(*e, choice->Names.back());
        else if (dynamic_cast<const TFLEBool*>(entry.get()))
          entry->TextToValue(*e, "true");
        else if (entry->Key.ends_with("Count") || entry->Key.ends_with("count"))
          entry->TextToValue(*e, "4");
      }
      // Left of and above the sheet's edge, as a drag can leave it.
      e->SetLeft(placed % 2 ? -15 : 20 * placed);
      e->SetTop(placed % 3 ? -5 : 10 * placed);
      ++placed;
    }
  }
  ASSERT_GE(placed, 48);
  SheetTabs->NewTab();
  const std::string text = FileLoad->ProjectText();
  FileHandling->Reset();
  ASSERT_EQ(FileLoad->LoadProject(text), TLoadSaveResult::Done);
  EXPECT_EQ(FileLoad->NotRead().Count, 0)
      << "first: " << (FileLoad->NotRead().First.empty() ? 0 : FileLoad->NotRead().First[0]);
  EXPECT_EQ(FileLoad->ProjectText(), text);

  // The example project is intact.
  QFile example(QString(QX_SOURCE_DIR) + "/examples/first-panel.qxproj");
  ASSERT_TRUE(example.open(QIODevice::ReadOnly));
  FileHandling->Reset();
  ASSERT_EQ(FileLoad->LoadProject(example.readAll().toStdString()), TLoadSaveResult::Done);
  EXPECT_EQ(FileLoad->NotRead().Count, 0);
}

}  // namespace
}  // namespace qx::test
