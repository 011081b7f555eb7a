// A label that cuts its text with "…" where the text is wider than the label
// (module uElidingLabel), instead of clipping it mid-character. The label
// keeps the whole text, so layouts measure what it should show.
#pragma once

#include <QLabel>
#include <QString>

namespace qx {

class TElidingLabel : public QLabel {
 public:
  TElidingLabel(QWidget* parent, Qt::TextElideMode mode) : QLabel(parent), mode_(mode) {}

  // What is drawn: the text, or the text cut to the label's width. Rich and
  // multi-line texts are drawn as they are.
  QString Shown() const;
  bool IsCut() const { return Shown() != text(); }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  Qt::TextElideMode mode_;
};

}  // namespace qx
