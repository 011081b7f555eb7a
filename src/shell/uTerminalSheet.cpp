/*
 * Builds the Terminal page and moves port traffic onto it. Producers on any thread append to
 * TTerm's three buffers and set NewData, unless Paused. The poll tick calls Flush on the GUI
 * thread, which drains them into the character view and the two grids. The chosen port is tracked
 * by its Serial, so the choice survives ports moving in the list. When the port is gone, or all
 * ports were freed, the shown traffic is cleared.
 */
#include "shell/uTerminalSheet.h"

#include <QCoreApplication>
#include <QHeaderView>
#include <QSignalBlocker>
#include <QStyle>
#include <thread>
#include <utility>

#include "channels/uLossNotify.h"
#include "channels/uQXPorts.h"
#include "shell/uStatusFrame.h"
#include "shell/uTermBox.h"
#include "widgets/uLangStrings.h"

namespace qx {

TTerminalSheet* TerminalSheet = nullptr;
TTerm* Term = nullptr;

namespace {
constexpr int kRecvListWidth = 300;
constexpr int kSendListWidth = 240;
// Status light: off while the page is inactive, on while the terminal is connected, armed
// otherwise.
constexpr uint32_t kStatusOn = 0x00FF00;
constexpr uint32_t kStatusArmed = 0x00FFFF;
constexpr uint32_t kStatusOff = 0xB4B4B4;

// A read-only grid without row numbers, with one column per header.
QTableWidget* Grid(QWidget* parent, const QStringList& headers) {
  auto* g = new QTableWidget(0, static_cast<int>(headers.size()), parent);
  g->setHorizontalHeaderLabels(headers);
  g->verticalHeader()->hide();
  g->setEditTriggers(QAbstractItemView::NoEditTriggers);
  g->horizontalHeader()->setStretchLastSection(false);
  return g;
}
}  // namespace

// ---- TTerminalSheet -------------------------------------------------------------

TTerminalSheet::TTerminalSheet(QWidget* parent) : QWidget(parent) {
  TermBox = new TTermBox(this);
  CommandRecvList = Grid(this, {QString(), QString()});
  CommandSendList = Grid(this, {QString()});
  CommandSendList->setColumnWidth(0, kSendListWidth - 20);
  LangUpdate();
  FormResize();
}

void TTerminalSheet::LangUpdate() {
  CommandRecvList->setHorizontalHeaderLabels({Tr("utermsheet.labelrecv", "Empfangene Befehle"),
                                              Tr("utermsheet.labelused", "verarbeitet")});
  CommandSendList->setHorizontalHeaderLabels({Tr("utermsheet.labelsent", "Gesendete Befehle")});
  // The "used" column is as wide as its caption needs in this font (70 at
  // least); the command column takes the rest.
  QHeaderView* header = CommandRecvList->horizontalHeader();
  const int margin = 2 * header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
  // Example: a caption 50 pixels wide with an 8-pixel margin gives 50 + 8 + 2 = 60, so the column
  // takes 70 and the command column 300 − 20 − 70 = 210.
  const int used = std::max(70, header->fontMetrics().horizontalAdvance(
                                    CommandRecvList->horizontalHeaderItem(1)->text()) +
                                    margin + 2);
  CommandRecvList->setColumnWidth(1, used);
  CommandRecvList->setColumnWidth(0, kRecvListWidth - 20 - used);
}

void TTerminalSheet::FormResize() {
  const int w = width(), h = height();
  // 52 is the 16-pixel outer margins plus the two 10-pixel gaps. Example: width 1000 gives a box
  // 408 wide, the received grid at x 434 and the sent grid at x 744, which ends 16 pixels short of
  // the edge.
  const int boxWidth = std::max(0, w - kRecvListWidth - kSendListWidth - 52);
  TermBox->setGeometry(16, 16, boxWidth, std::max(0, h - 32));
  CommandRecvList->setGeometry(16 + boxWidth + 10, 16, kRecvListWidth, std::max(0, h - 32));
  CommandSendList->setGeometry(16 + boxWidth + 10 + kRecvListWidth + 10, 16, kSendListWidth,
                               std::max(0, h - 32));
}

void TTerminalSheet::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  FormResize();
}

// ---- TTerm: producers -------------------------------------------------------------

TTerm::TTerm(TTerminalSheet& sheet, TLossNotify* loss) : sheet_(sheet) {
  SentBuffer.MaxCount.store(300);
  // Without a loss notifier, buffer overflows are not reported. Overflows of characters and
  // received frames count as receive losses, overflows of sent frames as send losses.
  if (loss) {
    CharBuffer.OnOverflow = [loss](TBufferBase&) { loss->RecvLossEvent(); };
    RecvBuffer.OnOverflow = [loss](TBufferBase&) { loss->RecvLossEvent(); };
    SentBuffer.OnOverflow = [loss](TBufferBase&) { loss->SendLossEvent(); };
  }
}

void TTerm::AddBytes(std::span<const uint8_t> bytes) {
  // While paused, incoming data is dropped, not kept for later.
  if (Paused.load()) return;
  // FlushChars reads the escape byte followed by another escape byte as one literal 0xFF byte.
  CharBuffer.PutEscaped(bytes, kTermEscape);
  NewData.store(true);
}

void TTerm::AddPacketMark() {
  if (Paused.load()) return;
  CharBuffer.PutPair(static_cast<char>(kTermEscape), static_cast<char>(kTermPacketEnd));
  NewData.store(true);
}

void TTerm::AddCloseMark() {
  if (Paused.load()) return;
  CharBuffer.PutPair(static_cast<char>(kTermEscape), static_cast<char>(kTermClosed));
  NewData.store(true);
}

void TTerm::AddRecvCommand(std::string_view quotedFrame, bool used) {
  if (Paused.load()) return;
  RecvBuffer.Put(quotedFrame, used);
  NewData.store(true);
}

void TTerm::AddSendCommand(std::string_view quotedFrame) {
  if (Paused.load()) return;
  SentBuffer.Put(quotedFrame);
  NewData.store(true);
}

// ---- TTerm: GUI side ----------------------------------------------------------------

void TTerm::Flush() {
  // NewData is cleared before draining, so data that arrives during the flush raises it again for
  // the next tick.
  if (!NewData.load() || Paused.load()) return;
  NewData.store(false);
  FlushChars();
  FlushRecv();
  FlushSent();
}

void TTerm::ShowStatus() {
  if (!StatusFrame) return;
  const bool connected = Terminal && Terminal->Connected.load();
  StatusFrame->SetPenColor(!Active.load() ? kStatusOff : connected ? kStatusOn : kStatusArmed);
}

void TTerm::Clear() {
  // Producers test Paused only on entry, so a thread already inside a copy gets SettleTime to
  // finish before the buffers and views are emptied.
  Paused.store(true);
  QCoreApplication::processEvents();
  std::this_thread::sleep_for(SettleTime);
  sheet_.TermBox->Clear();
  sheet_.CommandRecvList->setRowCount(0);
  sheet_.CommandSendList->setRowCount(0);
  RecvCount = 0;
  SentCount = 0;
  CharBuffer.Clear();
  RecvBuffer.Clear();
  SentBuffer.Clear();
  Paused.store(false);
}

void TTerm::SelectPort() {
  // Without the checkbox the page counts as inactive.
  Active.store(CheckBox1 && CheckBox1->isChecked());
  ShowStatus();
  // The port list is given 0 while the choice is checked again, and PortIndex + 1 once the page is
  // active.
  if (PortList) PortList->SetTerminalPort(0);
  std::this_thread::sleep_for(SettleTime);
  // Ports may have changed since the list was filled (a project loaded).
  const bool gone = FollowChosenPort();
  if (gone) FillChoice();
  if (Active.load() && PortList) PortList->SetTerminalPort(PortIndex + 1);
  if (gone) Clear();
}

// Example: the chosen port has serial 7 at position 2 and the port at position 0 is deleted. It is
// found at 1, PortIndex becomes 1 and nothing is cleared. With a serial of 0, the position stays
// unless it lies beyond the list.
bool TTerm::FollowChosenPort() {
  const int32_t n = PortList ? PortList->Count() : 0;
  int32_t at = -1;
  for (int32_t i = 0; i < n && at < 0; ++i) {
    if (PortList->At(i)->Serial() == PortSerial) at = i;
  }
  const bool gone = PortSerial != 0 && at < 0;
  if (at >= 0)
    PortIndex = at;
  else if (gone || PortIndex >= n)
    PortIndex = 0;
  // With no ports the serial is 0, so the next call chooses by position again.
  PortSerial = PortIndex < n ? PortList->At(PortIndex)->Serial() : 0;
  // The freed flag answers once and is reset here.
  return gone || std::exchange(portsFreed_, false);
}

void TTerm::PortsFreed() {
  PortSerial = 0;
  portsFreed_ = true;
}

void TTerm::FillChoice() {
  if (!ComboPortChoice) return;
  // The refill emits no change signals from the box. Entries are numbered from 1, but the index
  // set back is 0-based.
  const QSignalBlocker block(ComboPortChoice);
  ComboPortChoice->hide();
  ComboPortChoice->clear();
  const int32_t n = PortList ? PortList->Count() : 0;
  for (int32_t i = 0; i < n; ++i) {
    const std::string entry = std::to_string(i + 1) + ": " + PortList->At(i)->GetInfo();
    ComboPortChoice->addItem(QString::fromStdString(entry));
  }
  ComboPortChoice->setCurrentIndex(PortIndex);
  ComboPortChoice->show();
}

void TTerm::FillPortList() {
  // The choice stays with its port wherever that moved in the list; the
  // traffic of a port that is gone must not stand under another's name.
  const bool gone = FollowChosenPort();
  FillChoice();
  SelectPort();
  if (gone) Clear();
}

void TTerm::PortChoiceChanged() {
  // An empty box reports −1, which becomes position 0.
  if (ComboPortChoice) PortIndex = std::max(0, ComboPortChoice->currentIndex());
  PortSerial = 0;  // chosen by position
  SelectPort();
  // Another port was chosen, so the old traffic is always dropped.
  Clear();
}

void TTerm::ShowByte(uint8_t b) {
  TTermBox* box = sheet_.TermBox;
  // DEL and the bytes below 32 are drawn as their control pictures (U+2400 + byte, DEL as U+2421).
  // All other bytes, those above 127 included, are drawn as themselves.
  if (b == 127)
    box->AddSymbol(b, u'\u2421');
  else if (b < 32)
    box->AddSymbol(b, static_cast<char16_t>(0x2400 + b));
  else
    box->AddChar(b);
}

void TTerm::ShowEscape(uint8_t partner) {
  TTermBox* box = sheet_.TermBox;
  if (partner == kTermPacketEnd)
    box->AddPacketEnd();
  else if (partner == kTermClosed)
    box->AddCloseMark();
  else if (partner == kTermEscape)
    box->AddChar(kTermEscape);
}

void TTerm::FlushChars() {
  if (!CharBuffer.Swap()) return;
  char c = 0;
  while (CharBuffer.Get(c)) {
    const auto b = static_cast<uint8_t>(c);
    if (b != kTermEscape) {
      ShowByte(b);
      continue;
    }
    // Pairs are put whole; should one still end a half, its partner opens
    // the next one.
    char partner = 0;
    // If the buffer ends just after an escape, the partner is looked for after one more swap. A
    // lone escape with nothing after it ends the flush.
    if (!CharBuffer.Get(partner) && !(CharBuffer.Swap() && CharBuffer.Get(partner))) break;
    ShowEscape(static_cast<uint8_t>(partner));
  }
}

void TTerm::FlushRecv() {
  if (!RecvBuffer.Swap()) return;
  std::string text;
  bool used = false;
  while (RecvBuffer.Get(text, used)) AddRow(sheet_.CommandRecvList, RecvCount, text, used ? 1 : 0);
}

void TTerm::FlushSent() {
  if (!SentBuffer.Swap()) return;
  std::string text;
  while (SentBuffer.Get(text)) AddRow(sheet_.CommandSendList, SentCount, text, -1);
}

void TTerm::AddRow(QTableWidget* grid, int32_t& count, const std::string& text, int used) {
  // Empty frames are neither shown nor counted.
  if (text.empty()) return;
  ++count;
  int row = grid->rowCount();
  // A full grid of 51 rows shifts up: rows 0–49 take the items of rows 1–50, their old items are
  // deleted, and the new frame goes into row 50.
  if (row >= kTermGridRows) {
    // Every row takes the one below it; the last row is reused.
    for (int r = 0; r + 1 < row; ++r) {
      for (int c = 0; c < grid->columnCount(); ++c) {
        QTableWidgetItem* below = grid->takeItem(r + 1, c);
        delete grid->takeItem(r, c);
        grid->setItem(r, c, below);
      }
    }
    --row;
  } else {
    grid->setRowCount(row + 1);
  }
  grid->setItem(
      row, 0, new QTableWidgetItem(QString::number(count) + " | " + QString::fromStdString(text)));
  if (used >= 0) grid->setItem(row, 1, new QTableWidgetItem(used ? "x" : ""));
  grid->scrollToBottom();
}

}  // namespace qx
