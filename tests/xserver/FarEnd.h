// A serial line to the program as a device has it: a pseudo-terminal pair
// whose one end a project names as its port, the other end read here.
#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>
#include <string>
#include <string_view>

#include "channels/support/PtyPair.h"
#include "channels/uSerialIO.h"

namespace qx::test {

class TFarEnd {
 public:
  // False, with the reason in error, when the pair or its far end fails.
  [[nodiscard]] bool Start(std::string& error) {
    if (!pty_.Start(error)) return false;
    if (far_.Open(pty_.B(), {})) return true;
    error = far_.LastErrorText();
    return false;
  }
  // The end the project's serial port opens.
  const std::string& Port() const { return pty_.A(); }
  // Frames to the program; false when the line did not take them.
  bool Send(std::string_view frames) { return far_.Write(frames, 1000) == TSerialStatus::Ok; }
  // What arrives within ms, while the program goes on running.
  std::string Received(int ms) {
    std::string all;
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) {
      char buf[256];
      size_t got = 0;
      (void)far_.Read(buf, sizeof buf, got, 10);
      all.append(buf, got);
      QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return all;
  }

 private:
  TPtyPair pty_;
  TSerialDevice far_;
};

}  // namespace qx::test
