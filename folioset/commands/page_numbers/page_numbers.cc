// "pagenum": two numbered notes on every page from a chosen page on, the
// positions of earlier ones kept, and the settings stored with the binder.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "folioset/commands/common/commands.h"
#include "folioset/commands/common/edit_checks.h"
#include "folioset/commands/common/page_geometry.h"
#include "folioset/commands/common/pgn_annotations.h"
#include "folioset/commands/common/whole_number.h"
#include "folioset/core/exit_code.h"
#include "folioset/core/guard/guarded_run.h"
#include "folioset/core/json/app_json.h"
#include "folioset/core/tags/binder_shape.h"
#include "folioset/core/xdw/document.h"
#include "folioset/core/xdw/xdw.h"
#include "platform/console.h"
#include "platform/filesystem.h"

namespace folioset::Program {
namespace {

using commands::Corner;

// The last-page note stands this far right of the page-number note.
constexpr std::int64_t kLastPageOffset = 1500;
// Notes are kept this far inside the right and bottom edges. AddNote clamps x to width − 500 and y
// to height − 500, so on an A4 portrait page a note stored at (40000, 40000) lands at (20500,
// 29200).
constexpr std::int64_t kEdgeMargin = 500;
constexpr std::int32_t kNoBackground = 0x010101;
constexpr std::int32_t kBold = 2;

// The parsed command line. The *Text fields keep what was typed so that a range refusal can echo
// it. Fx and Fy are the fractions of page width and height where a note without a remembered
// position goes.
struct Options {
  std::string Format;
  std::optional<std::string> StartPageText, StartNumText, SizeText;
  std::int32_t StartPage = 0;
  std::int32_t StartNum = 0;
  std::int32_t SizePt = 0;
  bool Bold = false;
  std::string Pos;
  std::string Font;
  bool Remove = false;
  double Fx = 0;
  double Fy = 0;
};

// The argument after the first occurrence of `name`; nothing when it is
// absent or last.
std::optional<std::string> ValueOf(const std::vector<std::string>& args, const std::string& name) {
  // An option given as the last argument yields nothing, so "--size" alone falls back to its
  // default. A repeated option takes its first value ("--size 12 … --size 99" gives 12). The next
  // argument is taken even when it is itself an option, as in "--format --bold".
  for (std::size_t i = 0; i < args.size(); ++i)
    if (args[i] == name) return i + 1 < args.size() ? std::optional<std::string>(args[i + 1]) : std::nullopt;
  return std::nullopt;
}

bool HasFlag(const std::vector<std::string>& args, const std::string& name) {
  for (const std::string& a : args)
    if (a == name) return true;
  return false;
}

// Fills `o` from the arguments, with defaults for absent options. It returns false as soon as
// TryNum turns down a number, checking start page, start number and size in that order, so only
// the first bad value is reported. Checks that need the page count wait for FitsTheBinder.
bool ReadOptions(const std::vector<std::string>& args, Options& o) {
  o.Format = ValueOf(args, "--format").value_or("# / ##");
  o.StartPageText = ValueOf(args, "--start-page").value_or("1");
  if (!TryNum(o.StartPageText, "開始頁 (--start-page)", 1, o.StartPage)) return false;
  o.StartNumText = ValueOf(args, "--start-num").value_or("1");
  if (!TryNum(o.StartNumText, "開始番号 (--start-num)", 1, o.StartNum)) return false;
  o.SizeText = ValueOf(args, "--size").value_or("7");
  if (!TryNum(o.SizeText, "文字の大きさ (--size)", 1, o.SizePt)) return false;
  o.Bold = HasFlag(args, "--bold");
  o.Pos = ValueOf(args, "--pos").value_or("bc");
  o.Font = ValueOf(args, "--font").value_or("ＭＳ ゴシック");
  o.Remove = HasFlag(args, "--remove");
  // Only lower-case "br" and "tr" move the note; any other --pos, "BR" included, gets the
  // bottom-centre fractions but is still stored as typed. On A4 portrait (21000 × 29700), bc gives
  // 21000 × 0.44 = 9240 and 29700 × 0.94 = 27918. br moves x to 17220, and tr also moves y to 594.
  o.Fx = o.Pos == "br" || o.Pos == "tr" ? 0.82 : 0.44;
  o.Fy = o.Pos == "tr" ? 0.02 : 0.94;
  return true;
}

// Shows the allowed range 1..max and echoes the typed text, or nothing when none was typed.
void PrintOutOfRange(const std::string& label, std::int64_t max, const std::optional<std::string>& typed) {
  platform::WriteLine(label + " は 1〜" + std::to_string(max) + " の整数で指定してください（指定: " +
                      typed.value_or("") + "）。");
}

// The checks that need the page count; false once a refusal is printed.
// Sizes and numbers whose results leave 32 bits are refused here, before
// anything is written.
bool FitsTheBinder(const Options& o, std::int32_t total) {
  // Removal numbers nothing, so start page and size are not checked against the binder: "--remove
  // --start-page 99" passes, and 99 is stored.
  if (o.Remove) return true;
  if (o.StartPage > total) {
    platform::WriteLine("開始頁 " + std::to_string(o.StartPage) + " はページ数 " + std::to_string(total) +
                        " を超えています。" + "1〜" + std::to_string(total) + " で指定してください。");
    return false;
  }
  // The size is written in tenths of a point, so it must stay at or below INT32_MAX / 10 =
  // 214748364; 214748365 is refused.
  if (std::int64_t{o.SizePt} * 10 > INT32_MAX) {
    PrintOutOfRange("文字の大きさ (--size)", INT32_MAX / 10, o.SizeText);
    return false;
  }
  // The last number is total − StartPage + StartNum. On 12 pages from page 1 that is 11 +
  // StartNum, so StartNum may be at most 2147483636, which makes the last number exactly
  // INT32_MAX.
  std::int64_t numbered = std::int64_t{total} - o.StartPage;
  if (numbered + o.StartNum > INT32_MAX) {
    PrintOutOfRange("開始番号 (--start-num)", INT32_MAX - numbered, o.StartNumText);
    return false;
  }
  return true;
}

std::int32_t PageCount(Xdw::Handle handle) { return Xdw::Info(handle).Pages; }

// Replaces occurrences left to right without rescanning inserted text. For example, "###" with
// "##" → "12" gives "12#".
std::string ReplaceAll(std::string text, const std::string& from, const std::string& to) {
  std::string out;
  std::size_t start = 0;
  for (std::size_t at; (at = text.find(from, start)) != std::string::npos; start = at + from.size())
    out.append(text, start, at - start).append(to);
  return out.append(text, start);
}

// Where the earlier notes of each page stood, by kind: the first of a kind wins.
using Remembered = std::vector<std::array<std::optional<Corner>, 2>>;

// Records where the numbered notes of each page stood, then removes them, and returns how many
// were removed. `remembered` is indexed by 1-based page, with slot 0 for page-number notes and
// slot 1 for last-page notes. Positions are recorded before any removal, and only the first note
// of each kind per page counts, so a second page-number note cannot move the numbers.
std::int64_t RemoveEarlierNumbers(Xdw::Handle handle, std::int32_t total, Remembered& remembered) {
  // One slot more than the page count, so pages index directly from 1; index 0 stays empty.
  remembered.assign(static_cast<std::size_t>(total) + 1, {});
  std::int64_t removed = 0;
  for (std::int32_t p = 1; p <= total; ++p) {
    std::vector<PgnAnnotation> found = ReadPgnAnnotations(handle, p);
    for (const PgnAnnotation& a : found) {
      std::optional<Corner>& slot = remembered[static_cast<std::size_t>(p)][a.Kind == kPgnLastPage ? 1 : 0];
      if (!slot) slot = Corner{a.Info.X, a.Info.Y};
    }
    for (const PgnAnnotation& a : found) {
      Xdw::Check(Xdw::XDW_RemoveAnnotation(handle, a.Info.Handle, nullptr), "XDW_RemoveAnnotation");
      ++removed;
    }
  }
  return removed;
}

// Adds one numbered note of `kind` on `page`. It uses the remembered position when there is one;
// otherwise it uses the --pos fractions of the page size, with the last-page note 1500 further
// right. Either way the point is clamped inside the page less kEdgeMargin, and the A4 preset gives
// (9240, 27918) and (10740, 27918).
void AddNote(Xdw::Handle handle, std::int32_t page, const Xdw::PageInfo& info, std::uint8_t kind,
             const std::string& text, const std::optional<Corner>& remembered, const Options& o) {
  Corner at;
  if (remembered) {
    at = *remembered;
  } else {
    at.X = *commands::TruncToInt32(info.Width * o.Fx);
    at.Y = *commands::TruncToInt32(info.Height * o.Fy);
    if (kind == kPgnLastPage) at.X += kLastPageOffset;
  }
  // A 400 × 300 page gives limits of −100 and −200, and the tests show its notes placed at (0, 0).
  std::int32_t x = commands::ClampToPage(at.X, std::int64_t{info.Width} - kEdgeMargin);
  std::int32_t y = commands::ClampToPage(at.Y, std::int64_t{info.Height} - kEdgeMargin);
  Xdw::AnnHandle note = nullptr;
  Xdw::Check(Xdw::XDW_AddAnnotation(handle, Xdw::kTextAnnotation, page, x, y, nullptr, &note, nullptr),
             "XDW_AddAnnotation(p" + std::to_string(page) + ")");
  // The attributes are set in this order, and the tests read them back in it. %FontSize is in
  // tenths, so 7 pt becomes 70.
  SetAnnString(handle, note, "%Text", text);
  SetAnnString(handle, note, "%FontName", o.Font);
  SetAnnInt(handle, note, "%FontSize", o.SizePt * 10);
  SetAnnInt(handle, note, "%FontStyle", o.Bold ? kBold : 0);
  SetAnnInt(handle, note, "%BackColor", kNoBackground);
  // The one-byte kind marks the note as a page-number or last-page note. Notes without it, like
  // the "memo" notes in the tests, survive later runs.
  Xdw::Check(Xdw::XDW_SetAnnotationUserAttribute(handle, note, kPgnMark, &kind, 1, nullptr),
             "XDW_SetAnnotationUserAttribute");
}

// Numbers pages StartPage..total, where page p shows p − StartPage + StartNum. With 12 pages,
// start page 3 and start number 10, the last number is 19, page 3 shows "10 / 19" and page 12
// shows "19 / 19". "##" is replaced before "#", so "##" is never read as two page marks.
std::int64_t AddNumbers(Xdw::Handle handle, std::int32_t total, const Remembered& remembered, const Options& o) {
  std::int32_t last = total - o.StartPage + o.StartNum;  // fits: checked before writing
  std::string lastText = std::to_string(last);
  std::string withLast = ReplaceAll(o.Format, "##", lastText);
  std::int64_t added = 0;
  for (std::int32_t p = o.StartPage; p <= total; ++p) {
    Xdw::PageInfo info;
    Xdw::Check(Xdw::XDW_GetPageInformation(handle, p, &info), "XDW_GetPageInformation(p" + std::to_string(p) + ")");
    std::int32_t num = p - o.StartPage + o.StartNum;
    const auto& kept = remembered[static_cast<std::size_t>(p)];
    AddNote(handle, p, info, kPgnPageNumber, ReplaceAll(withLast, "#", std::to_string(num)), kept[0], o);
    AddNote(handle, p, info, kPgnLastPage, lastText, kept[1], o);
    added += 2;
  }
  return added;
}

// Saves the options as JSON in a binder attribute. The shape is null after --remove. Otherwise it
// is read with FailedRead::Throws, so a failed read ends the run instead of being stored.
void StoreSettings(Xdw::Handle handle, const Options& o) {
  PgnCfgJson settings{o.Format, o.StartPage, o.StartNum, o.SizePt, o.Bold, o.Pos, o.Font,
                      o.Remove ? std::nullopt : std::optional<std::string>(BinderShape(handle, FailedRead::Throws))};
  std::string bytes = JsonBytes(settings);
  Xdw::Check(Xdw::XDW_SetUserAttribute(handle, kPgnCfgName, bytes.data(), static_cast<int>(bytes.size()), nullptr),
             "XDW_SetUserAttribute(頁振り設定)");
}

}  // namespace

// Runs pagenum on args[1]; options may appear anywhere after it. Refusals return kFailed before
// the binder is opened for writing. After that, the earlier numbers are removed (their positions
// kept), new ones are added, the settings are stored, and the binder is saved once before
// WritesDone.
int PageNum(const std::vector<std::string>& args) {
  std::string binder = platform::FullPath(args.at(1));
  if (commands::ReportMissingBinder(binder)) return ExitCode::kFailed;
  EnsureNotLocked(binder);
  Options o;
  if (!ReadOptions(args, o)) return ExitCode::kFailed;
  // Checks the options against a read-only open first, so a refusal writes nothing; the guard test
  // shows no backup is made for such a refusal.
  if (!FitsTheBinder(o, PageCount(Xdw::Document::Open(binder, /*write=*/false).Get()))) return ExitCode::kFailed;

  Xdw::Document handle(OpenBinderForWrite(binder));
  std::int32_t total = PageCount(handle.Get());
  // The page count checked above, unless something changed the binder since.
  if (!FitsTheBinder(o, total)) return ExitCode::kFailed;
  Remembered remembered;
  std::int64_t removed = RemoveEarlierNumbers(handle.Get(), total, remembered);
  if (removed > 0) platform::WriteLine("  以前の頁番号 " + std::to_string(removed) + " 件を削除（位置は引き継ぎ）");
  // With --remove nothing is added, yet the settings are still stored and the binder is saved.
  std::int64_t added = o.Remove ? 0 : AddNumbers(handle.Get(), total, remembered, o);
  StoreSettings(handle.Get(), o);
  SaveBinder(handle.Get(), "XDW_SaveDocument");
  WritesDone();
  handle.Close();

  if (o.Remove) {
    platform::WriteLine("■ 頁番号を削除しました");
  } else {
    // The pages numbered are total − StartPage + 1, e.g. 11 from page 2 of 12, and `added` is
    // twice that.
    platform::WriteLine("■ " + std::to_string(total - o.StartPage + 1) + " 頁に頁番号と最終頁番号を振りました" +
                        "（計 " + std::to_string(added) + " 件、開始頁 " + std::to_string(o.StartPage) +
                        "、開始番号 " + std::to_string(o.StartNum) + "）");
  }
  return ExitCode::kSuccess;
}

}  // namespace folioset::Program
