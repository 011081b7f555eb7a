/*
 * Reads and writes property sets as blocks of text lines, one block per object. TTextWriter
 * collects trimmed lines ended with CR LF, and TTextLines splits a whole text into line views
 * while counting the lines nobody took. Each entry kind turns one property into value text and
 * back, using the parsers here for quoted text, fonts and x/y pairs. TFLSet::SaveSet writes the
 * name line and then each active entry. LoadBlocks treats every line beginning with "Q" as a set
 * name, and LoadSet/LoadBlock then pass the key lines to LoadEntry until the next "Q" line, which
 * is pushed back for the outer loop.
 */
#include "foundation/uFileLoadSet.h"

#include <algorithm>
#include <cstring>

#include "foundation/uNumText.h"

namespace qx {

// No function in this file reads or writes this pointer; the loaders take their set list as a
// parameter.
TFLSetList* FLSetList = nullptr;

namespace {

// Starts with the TFontDesc defaults; every font read begins from a copy of it taken by
// DefaultFont.
TFontDesc gDefaultFont;

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

// Only A to Z are folded, so bytes of multi-byte UTF-8 characters compare unchanged and
// EqualNoCase folds case only for ASCII.
char LowerAscii(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// Used to match enumeration names; texts of different lengths never match.
bool EqualNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (LowerAscii(a[i]) != LowerAscii(b[i])) return false;
  }
  return true;
}

// Index of the first non-digit at or after `from`, or text.size().
size_t SkipDigits(std::string_view text, size_t from) {
  while (from < text.size() && IsDigit(text[from])) ++from;
  return from;
}

// Text from `from` up to (not including) the next blank, or to the end.
std::string_view UpToBlank(std::string_view text, size_t from, bool* blankFound = nullptr) {
  // blankFound lets a caller demand a following blank. For "size=10 color=0" from index 5 this
  // gives "10" with a blank found; for "size=10" it gives "10" with no blank.
  const size_t end = text.find(' ', from);
  if (blankFound) *blankFound = end != std::string_view::npos;
  return text.substr(from, end == std::string_view::npos ? std::string_view::npos : end - from);
}

}  // namespace

TFontDesc DefaultFont() {
  return gDefaultFont;
}
void SetDefaultFont(const TFontDesc& font) {
  gDefaultFont = font;
}

// ---- Lines -----------------------------------------------------------------

std::string_view TrimLineEnd(std::string_view line) {
  // Bytes are compared as unsigned, so UTF-8 bytes at 0x80 and above stay. "abc \t\r" becomes
  // "abc", and a line of only blanks becomes empty.
  size_t n = line.size();
  while (n > 0 && static_cast<unsigned char>(line[n - 1]) <= ' ') --n;
  return line.substr(0, n);
}

namespace {
// Blanks and control characters only: nothing lost when it is skipped.
bool IsBlankLine(std::string_view line) {
  return TrimLineEnd(line).empty();
}
}  // namespace

// Joins the parts into one string and passes it to the single-line overload; TTextWriter overrides
// this to skip that copy.
void TLineWriter::WriteLine(std::initializer_list<std::string_view> parts) {
  std::string line;
  for (const std::string_view p : parts) line.append(p);
  WriteLine(line);
}

// An empty or all-blank line still yields "\r\n", so line counts survive a round trip.
void TTextWriter::WriteLine(std::string_view line) {
  text_.append(TrimLineEnd(line));
  text_.append("\r\n");
}

void TTextWriter::WriteLine(std::initializer_list<std::string_view> parts) {
  // Starts at 2 for the CR LF that follows the parts.
  size_t line = 2;
  for (const std::string_view p : parts) line += p.size();
  // Room for the whole line at once. After a long line (a text value of
  // megabytes) room to spare: growing again for the next lines would hold
  // it twice while it is copied (room not written to takes no memory).
  if (text_.size() + line > text_.capacity()) {
    constexpr size_t kLongLine = 1 << 20;
    const size_t cap = text_.capacity();
    text_.reserve(std::max(text_.size() + line, 2 * cap) +
                  (line > cap && line >= kLongLine ? line : 0));
  }
  const size_t start = text_.size();
  for (const std::string_view p : parts) text_.append(p);
  while (text_.size() > start && static_cast<unsigned char>(text_.back()) <= ' ') text_.pop_back();
  text_.append("\r\n");
}

void TTextLines::Assign(std::string text) {
  text_ = std::move(text);
  lines_.clear();
  pos_ = 0;
  notReadCount_ = 0;
  lastNotRead_ = 0;
  firstNotRead_.clear();
  // The views in lines_ point into text_, so text_ must stay unchanged until the next Assign or
  // Clear.
  std::string_view all(text_);
  // A byte-order mark left by an editor would hide the first set name.
  if (all.substr(0, 3) == "\xEF\xBB\xBF") all.remove_prefix(3);
  // memchr for each kind of line end, each search redone only once passed:
  // large projects load in one pass instead of a test per byte.
  const char* const end = all.data() + all.size();
  auto next = [end](const char* from, char c) {
    const void* hit = std::memchr(from, c, static_cast<size_t>(end - from));
    return hit ? static_cast<const char*>(hit) : end;
  };
  // Example: "a\r\nb\nc" gives "a", "b" and "c". "a\n" gives only "a", with no empty last line,
  // and "\r\r" gives two empty lines. An empty text gives no lines.
  const char* s = all.data();
  const char* cr = next(s, '\r');
  const char* lf = next(s, '\n');
  while (s < end) {
    // A hit is searched again only after s has moved past it.
    if (cr < s) cr = next(s, '\r');
    if (lf < s) lf = next(s, '\n');
    const char* e = std::min(cr, lf);
    lines_.emplace_back(s, static_cast<size_t>(e - s));
    if (e == end) break;
    s = e + 1;
    if (*e == '\r' && s < end && *s == '\n') ++s;  // CR LF ends one line
  }
}

void TTextLines::Clear() {
  lines_.clear();
  text_.clear();
  pos_ = 0;
  notReadCount_ = 0;
  lastNotRead_ = 0;
  firstNotRead_.clear();
}

bool TTextLines::ReadLine(std::string_view& line) {
  // At the end pos_ stays at Count(), so further calls keep returning false.
  if (pos_ >= Count()) return false;
  line = lines_[static_cast<size_t>(pos_++)];
  return true;
}

// Each call steps back one line and stops at 0, so a pushed-back "Q" line is read next by the
// caller's loop.
void TTextLines::UnreadLine() {
  if (pos_ > 0) --pos_;
}

void TTextLines::NotRead() {
  // pos_ is the number of the line last read; a line is counted once.
  if (pos_ <= lastNotRead_) return;
  lastNotRead_ = pos_;
  ++notReadCount_;
  // The count keeps growing after the first five line numbers have been kept.
  if (firstNotRead_.size() < kFirstNotRead) firstNotRead_.push_back(pos_);
}

// ---- Value texts -----------------------------------------------------------

bool ParseIntXY(std::string_view v, int32_t& x, int32_t& y) {
  // The byte after "x" and the bytes between the members are skipped without comparing them.
  // Example "x=12 y=-34": p is 4, v[5] is 'y', startY is 7 and y reads "-34"; text after y's
  // digits is ignored.
  if (v.empty() || v[0] != 'x') return false;
  // A "-" before the digits is accepted: the writer puts it before negatives.
  size_t digits = 2;
  if (digits < v.size() && v[digits] == '-') ++digits;
  const size_t p = SkipDigits(v, digits);
  // p == digits means no digits ("x=" or "x=-"); p at the end means no y member follows.
  if (p >= v.size() || p == digits) return false;
  bool ok = false;
  const int32_t vx = TextToInt(v.substr(2, p - 2), ok);
  if (!ok) return false;
  if (p + 1 >= v.size() || v[p + 1] != 'y') return false;
  // Skips "y" and the byte after it.
  const size_t startY = p + 3;
  if (startY >= v.size()) return false;
  digits = startY;
  if (v[digits] == '-') ++digits;
  const size_t q = SkipDigits(v, digits);
  if (q == digits) return false;
  const int32_t vy = TextToInt(v.substr(startY, q - startY), ok);
  if (!ok) return false;
  // x and y are written only when both members parse; on any failure both keep their values.
  x = vx;
  y = vy;
  return true;
}

std::string QuoteText(std::string_view text) {
  std::string out;
  // The plain form always begins with '"', and the escaped form with a backslash, so
  // ParseQuotedText tells them apart by the first byte. An inner '"' stays raw: a"b is written as
  // "a"b" and read back as a"b.
  if (text.find_first_of("\r\n") == std::string_view::npos) {
    out.reserve(text.size() + 2);
    out += '"';
    out += text;
    out += '"';
    return out;
  }
  // A line break would end the line; this form is refused by older readers,
  // which then keep their value instead of reading a broken file.
  out.reserve(text.size() + 8);
  // Only backslash, CR and LF are escaped; for example a text of a, LF, b becomes \"a\nb".
  out += "\\\"";
  for (const char c : text) {
    switch (c) {
      case '\\':
        out += "\\\\";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\n':
        out += "\\n";
        break;
      default:
        out += c;
    }
  }
  out += '"';
  return out;
}

bool ParseQuotedText(std::string_view v, std::string& text) {
  // At least three bytes: \"" holds the empty text. The body excludes the two-byte opener and the
  // closing quote.
  if (v.size() >= 3 && v[0] == '\\' && v[1] == '"' && v.back() == '"') {
    const std::string_view body = v.substr(2, v.size() - 3);
    std::string out;
    out.reserve(body.size());
    for (size_t i = 0; i < body.size(); ++i) {
      if (body[i] != '\\') {
        out += body[i];
        continue;
      }
      // A trailing lone backslash or an unknown escape rejects the whole value and leaves text
      // unchanged.
      if (++i >= body.size()) return false;
      switch (body[i]) {
        case '\\':
          out += '\\';
          break;
        case 'r':
          out += '\r';
          break;
        case 'n':
          out += '\n';
          break;
        default:
          return false;
      }
    }
    text = std::move(out);
    return true;
  }
  // A lone '"' passes this test, since it is both first and last, and yields the empty text below.
  if (v.empty() || v.front() != '"' || v.back() != '"') return false;
  text = v.size() >= 2 ? std::string(v.substr(1, v.size() - 2)) : std::string();
  return true;
}

std::string FontToText(const TFontDesc& font) {
  std::string name;
  name.reserve(font.Name.size());
  // A face name never holds these; they would break the field or the line.
  for (const char c : font.Name) {
    // The reader ends the name at its first '"', so a quote kept here would cut the name short.
    // Example output: name="Arial" size=12 color=... style=bold,italic, with no style field when
    // no flag is set.
    if (c != '"' && c != '\r' && c != '\n') name += c;
  }
  std::string out = "name=\"" + name + "\" size=" + std::to_string(font.Size) +
                    " color=" + ColorToText(font.Color);
  const std::pair<bool, const char*> styles[] = {{font.Bold, "bold"},
                                                 {font.Italic, "italic"},
                                                 {font.StrikeOut, "strikeout"},
                                                 {font.Underline, "underline"}};
  bool first = true;
  for (const auto& [set, word] : styles) {
    if (!set) continue;
    out += first ? " style=" : ",";
    out += word;
    first = false;
  }
  return out;
}

void ParseFontText(std::string_view v, TFontDesc& font) {
  // The other fields are looked up outside the quoted name, so a name holding
  // " size=" or " style=" cannot hide them.
  size_t nameFrom = 0, nameTo = 0;  // empty span: no name
  // The name runs to the first '"' after name="; an empty name keeps font.Name.
  size_t p = v.find("name=\"");
  if (p != std::string_view::npos) {
    const size_t from = p + 6;
    const size_t close = v.find('"', from);
    if (close != std::string_view::npos) {
      nameFrom = from;
      nameTo = close;
      if (close > from) font.Name = std::string(v.substr(from, close - from));
    }
  }
  const auto find = [&](std::string_view key) {
    size_t at = v.find(key);
    // Example: in name="a size=3" size=12 the first "size=" lies inside the name, so the search
    // restarts at the closing quote and finds 12. Without a name the span is empty and this test
    // never holds.
    if (at >= nameFrom && at < nameTo) at = v.find(key, nameTo);
    return at;
  };
  bool ok = false;
  p = find("size=");
  if (p != std::string_view::npos) {
    bool blank = false;
    const std::string_view t = UpToBlank(v, p + 5, &blank);
    const int32_t size = TextToInt(t, ok);
    // The size is taken only when a blank follows it; the writer always follows it with " color=".
    if (blank && ok) font.Size = size;
  }
  p = find("color=");
  if (p != std::string_view::npos) {
    // A negative result converts to uint32_t with its bit pattern kept.
    const int32_t color = TryTextToInt(UpToBlank(v, p + 6), ok);
    if (ok) font.Color = static_cast<uint32_t>(color);
  }
  p = find("style=");
  if (p != std::string_view::npos) {
    // The words are found as substrings of the comma list. Flags are only ever set, so a style
    // already set in the starting font is kept.
    const std::string_view field = UpToBlank(v, p + 6);
    if (field.find("bold") != std::string_view::npos) font.Bold = true;
    if (field.find("italic") != std::string_view::npos) font.Italic = true;
    if (field.find("strikeout") != std::string_view::npos) font.StrikeOut = true;
    if (field.find("underline") != std::string_view::npos) font.Underline = true;
  }
}

// ---- Entries ---------------------------------------------------------------

TFLEintrag::TFLEintrag(std::string_view key) : Key(key.substr(0, kMaxKeyLength)) {}

// Writing through the parts overload lets TTextWriter build the line without joining it first.
void TFLEintrag::WriteLine(TLineWriter& out, TFLObject& obj) const {
  const std::string value = ValueToText(obj);
  out.WriteLine({Key, " ", value});
}

// Skips the key and the one byte after it; LoadEntry has checked that this byte is a blank. A line
// holding only the key passes empty value text.
bool TFLEintrag::ReadLine(TFLObject& obj, std::string_view line) const {
  const size_t from = Key.size() + 1;
  return TextToValue(obj, from < line.size() ? line.substr(from) : std::string_view());
}

std::string TFLEInteger::ValueToText(TFLObject& obj) const {
  return std::to_string(Get(obj));
}

// Set runs only on success, so an invalid value leaves the property as it was and returns false,
// and LoadBlock then reports the line.
bool TFLEInteger::TextToValue(TFLObject& obj, std::string_view valueText) const {
  bool ok = false;
  const int32_t v = TextToInt(valueText, ok);
  if (ok) Set(obj, v);
  return ok;
}

std::string TFLEReal::ValueToText(TFLObject& obj) const {
  return FloatToFileText(Get(obj));
}

bool TFLEReal::TextToValue(TFLObject& obj, std::string_view valueText) const {
  bool ok = false;
  const double v = FileTextToFloat(valueText, ok);
  if (ok) Set(obj, v);
  return ok;
}

std::string TFLEBool::ValueToText(TFLObject& obj) const {
  return BoolToText(Get(obj));
}

bool TFLEBool::TextToValue(TFLObject& obj, std::string_view valueText) const {
  bool ok = false;
  const bool v = TextToBool(valueText, ok);
  if (ok) Set(obj, v);
  return ok;
}

std::string TFLEColor::ValueToText(TFLObject& obj) const {
  return ColorToText(Get(obj));
}

bool TFLEColor::TextToValue(TFLObject& obj, std::string_view valueText) const {
  bool ok = false;
  const int32_t v = TryTextToInt(valueText, ok);
  if (ok) Set(obj, static_cast<uint32_t>(v));
  return ok;
}

std::string TFLEString::ValueToText(TFLObject& obj) const {
  return QuoteText(Get(obj));
}

// On a rejected form the property keeps its value.
bool TFLEString::TextToValue(TFLObject& obj, std::string_view valueText) const {
  std::string text;
  if (!ParseQuotedText(valueText, text)) return false;
  Set(obj, std::move(text));
  return true;
}

void TFLEString::WriteLine(TLineWriter& out, TFLObject& obj) const {
  // When the getter yields a reference, a text with no line break is written straight from the
  // property with no copy; otherwise ValueToText builds the quoted or escaped copy.
  if (Ref) {
    const std::string& text = Ref(obj, Tag);
    // The plain quoted form straight from the property.
    if (text.find_first_of("\r\n") == std::string::npos)
      return out.WriteLine({Key, " \"", text, "\""});
  }
  TFLEintrag::WriteLine(out, obj);
}

std::string TFLEFont::ValueToText(TFLObject& obj) const {
  return FontToText(Get(obj));
}

bool TFLEFont::TextToValue(TFLObject& obj, std::string_view valueText) const {
  // Fields missing from the text come from the default font, not from the object's current font;
  // the result is always true, so a font line is never reported.
  TFontDesc font = DefaultFont();
  ParseFontText(valueText, font);
  Set(obj, font);
  return true;
}

std::string TFLEEnum::ValueToText(TFLObject& obj) const {
  const int32_t index = Get(obj);
  // An index out of range writes an empty value. TTextWriter then trims the line to the bare key,
  // which KeyBegins never matches on reading, so that line is reported as not read.
  if (index < 0 || index >= static_cast<int32_t>(Names.size())) return {};
  return Names[static_cast<size_t>(index)];
}

bool TFLEEnum::TextToValue(TFLObject& obj, std::string_view valueText) const {
  // The first case-insensitive match wins, so of two equal names the lower index is used.
  for (size_t i = 0; i < Names.size(); ++i) {
    if (EqualNoCase(Names[i], valueText)) {
      Set(obj, static_cast<int32_t>(i));
      return true;
    }
  }
  return false;
}

std::string TFLEIntXY::ValueToText(TFLObject& obj) const {
  // A missing getter writes 0 for that member.
  const int32_t x = GetX ? GetX(obj, Tag) : 0;
  const int32_t y = GetY ? GetY(obj, Tag) : 0;
  return "x=" + std::to_string(x) + " y=" + std::to_string(y);
}

bool TFLEIntXY::TextToValue(TFLObject& obj, std::string_view valueText) const {
  int32_t x = 0;
  int32_t y = 0;
  if (!ParseIntXY(valueText, x, y)) return false;
  if (SetX) SetX(obj, Tag, x);
  if (SetY) SetY(obj, Tag, y);
  return true;
}

// Only a member with both a getter and a setter is copied.
void TFLEIntXY::ValueCopy(TFLObject& target, TFLObject& source) const {
  if (GetX && SetX) SetX(target, Tag, GetX(source, Tag));
  if (GetY && SetY) SetY(target, Tag, GetY(source, Tag));
}

// ---- Sets ------------------------------------------------------------------

TFLSet::TFLSet(std::string_view name, FactoryFn factory)
    : Name(name.substr(0, kMaxSetNameLength)), Factory(std::move(factory)) {}

// Keys are stored cut to kMaxKeyLength, so a longer key passed here never matches.
TFLEintrag* TFLSet::FindEntry(std::string_view key) const {
  for (const auto& e : Entries) {
    if (e->Key == key) return e.get();
  }
  return nullptr;
}

void TFLSet::SaveSet(TLineWriter& out, TFLObject& obj) const {
  out.WriteLine(Name);
  for (const auto& e : Entries) {
    // Checked at the entry's turn: an earlier getter may change it.
    if (!e->IsActiveFor(obj)) continue;
    e->WriteLine(out, obj);
  }
}

// The factory runs once per block, and a TSLSet's factory yields its bound target. The set keeps
// no pointer to the object it returns.
TFLObject* TFLSet::LoadSet(TLineReader& in) const {
  TFLObject* obj = Factory ? Factory() : nullptr;
  if (obj) {
    LoadBlock(in, *obj);
    return obj;
  }
  // No object to read into: the block is lost, its name line included.
  in.NotRead();
  std::string_view line;
  while (in.ReadLine(line)) {
    // Stops at any "Q" line, whether or not it names a known set, and hands it back to LoadBlocks.
    if (!line.empty() && line[0] == 'Q') {
      in.UnreadLine();
      break;
    }
    if (!IsBlankLine(line)) in.NotRead();
  }
  return nullptr;
}

void TFLSet::LoadBlock(TLineReader& in, TFLObject& obj) const {
  // Starts at the first entry, so a block written by SaveSet in entry order matches each line on
  // its first try.
  int32_t hint = 0;
  std::string_view line;
  while (in.ReadLine(line)) {
    // Empty lines end nothing and are never reported; blank but non-empty lines are skipped
    // unreported below.
    if (line.empty()) continue;
    if (line[0] == 'Q') {  // the next set name; no key begins with "Q"
      in.UnreadLine();
      break;
    }
    if (!LoadEntry(obj, line, hint) && !IsBlankLine(line)) in.NotRead();
  }
}

namespace {
// The key must be followed by a blank: "baudrate 5" does not match key "baud", because line[4] is
// 'r'.
bool KeyBegins(std::string_view line, const std::string& key) {
  return line.size() > key.size() && line[key.size()] == ' ' &&
         line.compare(0, key.size(), key) == 0;
}
}  // namespace

bool TFLSet::LoadEntry(TFLObject& obj, std::string_view line, int32_t& hint) const {
  const int32_t n = Count();
  // Example with entries name, baud, dtr: after "name ..." hint is 1, so "baud ..." matches
  // Entries[1] without a scan.
  if (hint >= 0 && hint < n && KeyBegins(line, Entries[static_cast<size_t>(hint)]->Key)) {
    ++hint;
    return Entries[static_cast<size_t>(hint - 1)]->ReadLine(obj, line);
  }
  // The scan starts at 0, so with duplicate keys the earlier entry takes the line.
  for (int32_t i = 0; i < n; ++i) {
    if (KeyBegins(line, Entries[static_cast<size_t>(i)]->Key)) {
      hint = i + 1;
      return Entries[static_cast<size_t>(i)]->ReadLine(obj, line);
    }
  }
  return false;
}

// Copies every entry, ignoring Active and ActiveIf.
void TFLSet::ValueCopy(TFLObject& target, TFLObject& source) const {
  for (const auto& e : Entries) e->ValueCopy(target, source);
}

// The factory always yields target, so LoadSet reads every block of this name into that one
// object; a null target skips the block.
TSLSet::TSLSet(std::string_view name, TFLObject* target)
    : TFLSet(name, [target] { return target; }), Target(target) {}

// ---- Set lists -------------------------------------------------------------

TFLSet& TFLSetList::Add(std::string_view name, TFLSet::FactoryFn factory) {
  // Duplicate names are not refused; Find and FindForLine return the first one added.
  sets_.push_back(std::make_unique<TFLSet>(name, std::move(factory)));
  return *sets_.back();
}

TSLSet& TFLSetList::AddBound(std::string_view name, TFLObject* target) {
  auto set = std::make_unique<TSLSet>(name, target);
  // The reference is taken before the unique_ptr is moved into sets_.
  TSLSet& ref = *set;
  sets_.push_back(std::move(set));
  return ref;
}

TFLSet* TFLSetList::Find(std::string_view name) const {
  for (const auto& s : sets_) {
    if (s->Name == name) return s.get();
  }
  return nullptr;
}

// A prefix test: a set "QX" added before "QXCOMPORT" would also take "QXCOMPORT" lines. Empty
// names are skipped, because they would match every line.
TFLSet* TFLSetList::FindForLine(std::string_view line) const {
  for (const auto& s : sets_) {
    if (!s->Name.empty() && line.substr(0, s->Name.size()) == s->Name) return s.get();
  }
  return nullptr;
}

bool LoadBlocks(const TFLSetList& sets, TLineReader& in, const std::function<bool()>& onSetLine) {
  std::string_view line;
  while (in.ReadLine(line)) {
    // Lines outside a block are reported unless blank; only "Q" lines can start a block.
    if (line.empty() || line[0] != 'Q') {  // outside a block
      if (!IsBlankLine(line)) in.NotRead();
      continue;
    }
    // Runs before the lookup. Returning false leaves the reader just past this "Q" line.
    if (onSetLine && !onSetLine()) return false;
    // The object LoadSet returns is not kept here. An unknown name is reported, and its key lines
    // then pass through the outside-block branch and are reported one by one.
    if (const TFLSet* set = sets.FindForLine(line))
      set->LoadSet(in);
    else
      in.NotRead();  // its value lines follow as lines outside a block
  }
  return true;
}

}  // namespace qx
