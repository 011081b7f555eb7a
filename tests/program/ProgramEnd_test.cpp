// The program itself, started from the command line with a panel and
// closed by the window manager's close button while a run is under way:
// it ends at once without freeing the panel, so everything that reaches
// beyond the process must be done before: every row a recorder took is in
// its file, the file whole, the settings written, and the process ends
// with success.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "channels/uSocketIO.h"
#include "xserver/ProgramWindow.h"

namespace qx::test {
namespace {

namespace fs = std::filesystem;

std::vector<std::string> Lines(const fs::path& file) {
  std::ifstream in(file);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

std::string Text(const fs::path& file) {
  std::ifstream in(file);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST(ProgramEnd, ARunUnderWayEndsWithEveryRecordWrittenAndTheSettingsSaved) {
  std::string why;
  if (!ScreenReady(why)) GTEST_SKIP() << why;
  const fs::path dir = fs::path(::testing::TempDir()) / "qx_program_end";
  fs::remove_all(dir);
  fs::create_directories(dir / "config");

  // The program connects to this peer, which sends it the frames.
  TTcpListener listener;
  std::string err;
  ASSERT_TRUE(listener.Listen("127.0.0.1", "0", err)) << err;
  // A recorder of #1 that holds its rows until the run ends, beside time
  // charts sampling #1 all the while.
  std::string project =
      "QXTCPCONNECTION\r\nip \"127.0.0.1\"\r\nport \"0\"\r\nclientIp \"127.0.0.1\"\r\n"
      "clientPort \"" +
      std::to_string(listener.LocalPort()) +
      "\"\r\nQXSHEET\r\nname \"A\"\r\n"
      "QXFILEREC\r\nsource \"#1\"\r\nfile \"rec.dat\"\r\nwriteBuffered true\r\n"
      "position x=10 y=10\r\n";
  for (int i = 0; i < 200; ++i) {
    project += "QXTIMECHART\r\nsource1 \"#1\"\r\ndutycycle 0.05\r\nposition x=" +
               std::to_string(10 + (i % 20) * 30) + " y=" + std::to_string(60 + (i / 20) * 25) +
               "\r\n";
  }
  const fs::path file = dir / "end.qxproj";
  std::ofstream(file, std::ios::binary) << project;

  // Sent in bursts a recorder's buffer holds between two display ticks
  // (each tick writes what it holds).
  constexpr int kBursts = 3, kBurst = 50, kFrames = kBursts * kBurst;
  TTcpSocket peer;
  TProgramRun run;
  run.Connect = true;
  run.Config = (dir / "config").string();
  run.WhileOpen = [&] {
    ASSERT_EQ(listener.Accept(peer, 30000, nullptr), TIoStatus::Ok);
    for (int b = 0; b < kBursts; ++b) {
      std::string frames;
      for (int k = b * kBurst + 1; k <= (b + 1) * kBurst; ++k)
        frames += "#1F" + std::to_string(k) + ";";
      ASSERT_EQ(peer.SendAll(frames, 10000, nullptr), TIoStatus::Ok);
      // Time for the receive thread to take the burst in; what the display
      // tick has not written by the close, the end of the run writes.
      std::this_thread::sleep_for(std::chrono::milliseconds(b + 1 < kBursts ? 600 : 200));
    }
  };
  TProgramTimes times;
  ASSERT_TRUE(TimeProgram(QX_PROGRAM, file.string(), run, times, err)) << err;

  // Header, then one row per frame in order, the last one whole.
  const std::vector<std::string> lines = Lines(dir / "rec.dat");
  ASSERT_EQ(lines.size(), static_cast<size_t>(kFrames) + 1) << Text(dir / "rec.dat");
  for (int k = 1; k <= kFrames; ++k) {
    const std::string& row = lines[static_cast<size_t>(k)];
    EXPECT_EQ(row.substr(row.find_last_of(";\t ") + 1), std::to_string(k)) << row;
  }
  const std::string text = Text(dir / "rec.dat");
  EXPECT_EQ(text.back(), '\n');
  EXPECT_TRUE(fs::exists(dir / "config" / "quillex" / "quillex.settings"));
  fs::remove_all(dir);
}

}  // namespace
}  // namespace qx::test
