// The mouse wheel over value controls (module uWheelGuard).
//
// A drop-down anywhere, and a spin box or slider that sits in a scroll area,
// takes the wheel only while it has the keyboard focus; otherwise the wheel
// goes on to its parents (a scroll area around it scrolls), so a pointer that
// passes over such a control while the user scrolls changes nothing. Such
// controls take the focus by a click or Tab, never by the wheel. One filter
// on the application does this for every window; start-up installs it.
#pragma once

#include <QObject>

class QWidget;

namespace qx {

class TWheelGuard final : public QObject {
 public:
  // Installs itself on the application; removed again when destroyed.
  TWheelGuard();
  ~TWheelGuard() override;

  // A control whose value the wheel steps (scroll bars excepted).
  static bool StepsByWheel(const QWidget* w);
  // w lies inside a scroll area of its window.
  static bool InScrollArea(const QWidget* w);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
};

}  // namespace qx
