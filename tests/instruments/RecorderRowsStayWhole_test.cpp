// The recorder's file, byte for byte, for texts that hold line breaks, and
// the sign on its file line when a column formula stops the capture.
#include <gtest/gtest.h>

#include <atomic>

#include "foundation/drawing/uGraphicsUtilQt.h"
#include "foundation/uFileLoader.h"
#include "gui_support/ProjectFolderFixture.h"
#include "instruments/uQXFileRec.h"

namespace qx {
namespace {

class RecorderRows : public test::ProjectFolderFixture {
 protected:
  void TearDown() override {
    TQXElement::CompileStateVisible = true;
    ProjectFolderFixture::TearDown();
  }
  TQXFileRec* NewRecorder() {
    auto* r = TQXFileRec::ElemCreate();
    r->SetSource("#1");
    return r;
  }
  // The file after its header line.
  std::string Rows() const {
    const std::string bytes = FileText();
    const size_t head = bytes.find('\n');
    return head == std::string::npos ? std::string() : bytes.substr(head + 1);
  }
};

// Every row stays one line of the file: a line break inside a text is
// written as one blank; every other byte goes in as it came.
TEST_F(RecorderRows, ALineBreakInATextIsWrittenAsABlank) {
  struct Case {
    std::string sent;  // in the frame
    std::string text;  // as the port stores it (CR LF arrives as CR)
    std::string cell;  // as written
  };
  const Case cases[] = {
      {"eins\nzwei", "eins\nzwei", "eins zwei"},
      {"eins\r\nzwei", "eins\rzwei", "eins zwei"},
      {"eins\rzwei", "eins\rzwei", "eins zwei"},
      {"a\n\nb", "a\n\nb", "a  b"},
      {"\nvorn und hinten\r", "\nvorn und hinten\r", " vorn und hinten "},
      {"\xC3\xA4 \x7F \xFF", "\xC3\xA4 \x7F \xFF", "\xC3\xA4 \x7F \xFF"},
  };
  auto* r = NewRecorder();
  r->SetChannelQty(2);
  r->SetColumnSource(2, "#2");
  ConnectLoopback();
  std::string expect;
  int row = 0;
  for (const Case& c : cases) {
    // The text in column 2, then a number on column 1 writes the row; and
    // the text in column 1 itself.
    Feed("#2S" + c.sent + ";");
    ASSERT_TRUE(ProcessUntil([&] { return r->Column(2)->GetStrValue() == c.text; }));
    Feed("#1F" + std::to_string(++row) + ";");
    ASSERT_TRUE(ProcessUntil([&] { return r->GetValue() == row; }));
    expect += std::to_string(row) + " " + std::to_string(row) + " " + c.cell + "\n";
    Feed("#1S" + c.sent + ";");
    ASSERT_TRUE(ProcessUntil([&] { return r->GetStrValue() == c.text; }));
    ++row;
    expect += std::to_string(row) + " " + c.cell + " " + c.cell + "\n";
  }
  Disconnect();
  EXPECT_EQ(Rows(), expect);
}

// The colour the file line is drawn in.
QColor FileLineColour(const TQXFileRec& r) {
  const QColor own = r.FileLabel()->Color();
  return own.isValid() ? own : r.palette().color(QPalette::WindowText);
}

// A column formula that does not compile stops the capture, with the compile
// state shown or not: the file line says so in the failure colour, the file
// gets its header and no row.
TEST_F(RecorderRows, ACaptureStoppedByAFormulaSaysSoOnTheFileLine) {
  for (const bool shown : {false, true}) {
    SCOPED_TRACE(shown ? "compile state shown" : "compile state hidden");
    TQXElement::CompileStateVisible = shown;
    auto* r = NewRecorder();
    r->SetChannelQty(2);
    r->SetColumnSource(2, "#2+");
    ConnectLoopback();
    EXPECT_FALSE(r->CaptureValid());
    const QString line = r->FileLabel()->text();
    EXPECT_TRUE(line.startsWith("Formelfehler: ")) << line.toStdString();
    EXPECT_TRUE(line.endsWith("record.dat")) << line.toStdString();
    EXPECT_EQ(FileLineColour(*r), ColorToQColor(kFailedColor));
    Feed("#1F1;");
    ASSERT_TRUE(ProcessUntil([r] { return r->GetValue() == 1; }));
    Disconnect();
    EXPECT_EQ(Rows(), "");

    // Mended, the next run records and the line shows the file name again.
    form->TabBar->SelectTab(1);
    r->SetColumnSource(2, "#2");
    ConnectLoopback();
    EXPECT_EQ(r->FileLabel()->text(), "record.dat");
    EXPECT_EQ(FileLineColour(*r), r->palette().color(QPalette::WindowText));
    Feed("#1F2;");
    ASSERT_TRUE(ProcessUntil([r] { return r->GetValue() == 2; }));
    Disconnect();
    EXPECT_EQ(Rows().substr(Rows().find('\n') + 1), "1 2 0\n");
    delete r;
    form->ButtonValResetClick();
    form->TabBar->SelectTab(1);
  }
}

// Nothing to record is no failure: a recorder without formulas keeps its
// file name on the line.
TEST_F(RecorderRows, NoFormulasIsNoFailure) {
  auto* r = TQXFileRec::ElemCreate();
  ConnectLoopback();
  EXPECT_EQ(r->FileLabel()->text(), "record.dat");
  Disconnect();
}

}  // namespace
}  // namespace qx
