// Dialog answers scripted by a test, so that nothing blocks: the file,
// colour and font dialogs take the next answer of their queue (an empty
// queue or a nullopt entry: cancelled), messages are kept, and every
// question gets the same answer. A test that needs more overrides one part.
#pragma once

#include <QString>
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "widgets/uDialogs.h"

namespace qx::test {

class TScriptedDialogs : public TDialogProvider {
 public:
  std::deque<std::optional<std::string>> Files;
  std::deque<std::optional<TColor>> Colors;
  std::deque<std::optional<TFontDesc>> Fonts;
  std::vector<TFileDialogRequest> FileRequests;  // every file dialog asked for
  std::vector<QString> Messages;                 // every message shown (warnings too)
  bool Answer = false;                           // to every question

  void Message(QWidget*, const QString& text) override { Messages.push_back(text); }
  bool Question(QWidget*, const QString&) override { return Answer; }
  std::optional<TColor> ChooseColor(QWidget*, TColor) override { return Next(Colors); }
  std::optional<TFontDesc> ChooseFont(QWidget*, const TFontDesc&) override { return Next(Fonts); }
  std::optional<std::string> ChooseFile(QWidget*, const TFileDialogRequest& request) override {
    FileRequests.push_back(request);
    return Next(Files);
  }

 protected:
  // The front of the queue, taken off; none when it is empty.
  template <class T>
  static std::optional<T> Next(std::deque<std::optional<T>>& queue) {
    if (queue.empty()) return std::nullopt;
    std::optional<T> v = std::move(queue.front());
    queue.pop_front();
    return v;
  }
};

}  // namespace qx::test
