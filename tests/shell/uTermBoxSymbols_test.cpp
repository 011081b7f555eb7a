// The control pictures of the Terminal page's character view: the face the
// view draws them in has a glyph for each of them (U+2400 to U+2420 for the
// bytes below 32, U+2421 for 127) that fits its cell, and each cell shows its
// own picture, not the empty box of a missing glyph.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFontMetrics>
#include <QGlyphRun>
#include <QRawFont>
#include <QTextLayout>
#include <set>

#include "shell/uTermBox.h"

namespace qx {
namespace {

std::vector<uint8_t> ControlBytes() {
  std::vector<uint8_t> bytes;
  for (uint8_t b = 0; b < 32; ++b) bytes.push_back(b);
  bytes.push_back(127);
  return bytes;
}

char16_t Symbol(uint8_t b) {
  return b == 127 ? u'\u2421' : static_cast<char16_t>(0x2400 + b);
}

// Whatever face the user's setup makes the application's font.
class TermBoxSymbols : public ::testing::TestWithParam<const char*> {
 protected:
  void SetUp() override {
    saved_ = QApplication::font();
    QFont f(GetParam());
    f.setPointSize(10);
    QApplication::setFont(f);
    box_ = std::make_unique<TTermBox>(nullptr);
    box_->resize(300, 200);
    box_->show();
  }
  void TearDown() override {
    box_.reset();
    QApplication::setFont(saved_);
  }
  std::unique_ptr<TTermBox> box_;
  QFont saved_;
};

TEST_P(TermBoxSymbols, TheViewsFaceHasEveryControlPicture) {
  const QFont& font = box_->SymbolFont();
  const QFontMetrics fm(font);
  for (uint8_t b : ControlBytes()) {
    SCOPED_TRACE(b);
    EXPECT_TRUE(fm.inFontUcs4(Symbol(b)));
    // Within its cell: a wider picture would reach into the next one.
    EXPECT_LE(fm.horizontalAdvance(QString(QChar(Symbol(b)))), TTermBox::kCellWidth);
    // The face that really draws it has the character itself.
    QTextLayout layout(QString(QChar(Symbol(b))), font);
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    const QList<QGlyphRun> runs = layout.glyphRuns();
    ASSERT_EQ(runs.size(), 1);
    EXPECT_TRUE(runs[0].rawFont().supportsCharacter(QChar(Symbol(b))))
        << runs[0].rawFont().familyName().toStdString();
  }
  EXPECT_TRUE(fm.inFont(QChar(0x2409)));  // the tab, the commonest of them
}

TEST_P(TermBoxSymbols, EachControlByteShowsItsOwnPicture) {
  std::set<QByteArray> cells;
  for (uint8_t b : ControlBytes()) {
    SCOPED_TRACE(b);
    box_->Clear();
    box_->AddSymbol(b, Symbol(b));
    box_->DrawAll();
    // The character band of the first cell.
    const QImage band = box_->Bitmap.toImage()
                            .convertToFormat(QImage::Format_RGB32)
                            .copy(0, 9, TTermBox::kCellWidth, 20);
    int ink = 0;
    for (int y = 0; y < band.height(); ++y)
      for (int x = 0; x < band.width(); ++x) ink += qGray(band.pixel(x, y)) < 160;
    EXPECT_GT(ink, 3);
    cells.insert(QByteArray(reinterpret_cast<const char*>(band.constBits()),
                            static_cast<qsizetype>(band.sizeInBytes())));
  }
  // A missing glyph draws the same box for all of them.
  EXPECT_EQ(cells.size(), ControlBytes().size());
}

INSTANTIATE_TEST_SUITE_P(UserFonts, TermBoxSymbols,
                         ::testing::Values("DejaVu Sans", "WenQuanYi Micro Hei", "Monospace"));

}  // namespace
}  // namespace qx
