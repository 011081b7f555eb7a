// A load reads everything it can and names the lines it could not read, so
// that the shell can warn before a Save writes the project without them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/uFileLoader.h"
#include "support/FakeProject.h"

namespace qx {
namespace {

using fake::FakeGauge;
using fake::FakeProject;

// Lines of a small intact project; a case changes, adds or cuts some.
std::vector<std::string> Intact() {
  return {
      "QXGENERAL",              // 1
      "showCompileState true",  // 2
      "QXFAKEPORT",             // 3
      "name \"/dev/ttyS1\"",    // 4
      "baud 19200",             // 5
      "QXSHEET",                // 6
      "caption \"Eins\"",       // 7
      "QXFAKEGAUGE",            // 8
      "name \"g\"",             // 9
      "position x=10 y=20",     // 10
  };
}

// Each line, the last included, ends in "\r\n", so l[i] is line i + 1 of the text.
std::string Join(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& l : lines) text += l + "\r\n";
  return text;
}

// Count is every unread line that carries something; First holds the 1-based numbers of the first
// of them, as the numbers beside Intact() give them.
TEST(LinesNotRead, EachLineThatCarriesSomethingAndIsNotReadIsNamed) {
  struct Case {
    const char* name;
    std::string text;
    int32_t count;
    std::vector<int32_t> first;
  };
  // Applies one change to a fresh copy of the intact lines, so no case sees another's edits.
  auto with = [](auto change) {
    std::vector<std::string> l = Intact();
    change(l);
    return Join(l);
  };
  const std::string intact = Join(Intact());
  const Case cases[] = {
      {"intact", intact, 0, {}},
      {"cut in a value", intact.substr(0, intact.size() - 7), 1, {10}},
      {"cut in a key", intact.substr(0, intact.size() - 17), 1, {10}},
      {"cut in a text", with([](auto& l) { l[8] = "name \"g"; }), 1, {9}},
      {"unknown key", with([](auto& l) { l[6] = "colour $00FF0000"; }), 1, {7}},
      {"bad value", with([](auto& l) { l[4] = "baud fast"; }), 1, {5}},
      {"key alone", with([](auto& l) { l[4] = "baud"; }), 1, {5}},
      {"unknown set and its lines",
       with([](auto& l) {
         l.insert(l.begin() + 5, {"QXNEWPORT", "ip \"::1\"", "port \"5\""});
       }),
       3,
       {6, 7, 8}},
      {"lines before the first set", with([](auto& l) { l.insert(l.begin(), "stray 1"); }), 1, {1}},
      {"blank lines are nothing lost",
       with([](auto& l) {
         // Both inserts carry nothing: an empty line and one of only a space and a tab.
         l.insert(l.begin() + 4, "");
         l.insert(l.begin() + 2, "  \t");
       }),
       0,
       {}},
      {"set name with text after it", with([](auto& l) { l[5] = "QXSHEET old"; }), 0, {}},
      {"only the first five numbers",
       with([](auto& l) {
         for (int i = 0; i < 7; ++i) l.push_back("nosuchkey " + std::to_string(i));
       }),
       7,
       {11, 12, 13, 14, 15}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeProject p;
    TFileLoad fl(p.Sets, &p);
    // The loss is reported through NotRead, while the load itself still returns Done.
    ASSERT_EQ(fl.LoadProject(c.text), TLoadSaveResult::Done);
    EXPECT_EQ(fl.NotRead().Count, c.count);
    EXPECT_EQ(fl.NotRead().First, c.first);
    // Everything readable was read all the same.
    ASSERT_EQ(p.Ports.size(), 1u);
    EXPECT_EQ(p.Ports[0]->Name, "/dev/ttyS1");
  }
}

// The values put the writer's escaping and number format to the test: quotes, a newline and a
// backslash in texts, negative positions, -1e300 and an all-ones colour.
TEST(LinesNotRead, WhatTheWriterWritesIsReadWhole) {
  FakeProject p;
  p.AddPort().Parity = 2;
  auto& g = p.AddElement<FakeGauge>();
  g.Left = -15;
  g.Top = -4;
  g.Caption = "say \"hi\"";
  g.Unit = "two\nlines\\";
  g.Value = -1e300;
  g.Color = 0xFFFFFFFF;
  g.Mode = 3;
  TFileLoad fl(p.Sets, &p);
  const std::string text = fl.ProjectText();
  FakeProject back;
  TFileLoad fl2(back.Sets, &back);
  ASSERT_EQ(fl2.LoadProject(text), TLoadSaveResult::Done);
  EXPECT_EQ(fl2.NotRead().Count, 0) << text;
  // A damaged load followed by an intact one: the second names nothing.
  ASSERT_EQ(fl2.LoadProject("QXSHEET\r\nbroken"), TLoadSaveResult::Done);
  EXPECT_EQ(fl2.NotRead().Count, 1);
  back.New();
  // The same loader reads the intact text again, and the count from the damaged load is not
  // carried over.
  ASSERT_EQ(fl2.LoadProject(text), TLoadSaveResult::Done);
  EXPECT_EQ(fl2.NotRead().Count, 0);
}

}  // namespace
}  // namespace qx
