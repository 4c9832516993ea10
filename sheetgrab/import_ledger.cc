/*
 * Keeps a per-run ledger file listing each file copied into shared folders, and sweeps ledgers
 * left by runs that never disposed of theirs. A run calls Begin to create a uniquely named ledger,
 * held open with read sharing only, then Record before each copy, and finally Dispose or
 * DisposeKeeping; the destructor disposes too. SweepLeftovers opens every ledger it can, deletes
 * each listed file that exists, and then deletes the ledger or rewrites it with the paths that
 * failed. Platform errors are caught throughout, so ledger trouble never stops a run.
 */
#include "sheetgrab/import_ledger.h"

#include <exception>
#include <string_view>
#include <utility>

#include "platform/console.h"
#include "platform/error.h"
#include "platform/filesystem.h"
#include "platform/folders.h"
#include "platform/path.h"
#include "platform/system.h"
#include "shared/work_dir_sweep.h"
#include "text/compare.h"
#include "text/one_line.h"
#include "text/utf.h"
#include "text/white_space.h"

namespace sheetgrab {

namespace {

using platform::Access, platform::Disposition, platform::Share;

// A round trip through UTF-16 replaces invalid sequences, so every path written or parsed is valid
// UTF-8.
std::string ValidUtf8(std::string_view bytes) { return text::Utf16ToUtf8(text::Utf8ToUtf16(bytes)); }

// Lines end at LF, CR or CRLF.
std::vector<std::string_view> SplitLines(std::string_view text) {
  std::vector<std::string_view> lines;
  std::size_t start = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\n' && text[i] != '\r') continue;
    lines.push_back(text.substr(start, i - start));
    // CR followed by LF is one break; for example, "a\r\nb\rc" gives a, b and c.
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    start = i + 1;
  }
  // A last line without a break is kept, and text that ends in a break adds no empty line.
  if (start < text.size()) lines.push_back(text.substr(start));
  return lines;
}

std::string ReadFromStart(platform::File& file) {
  // The handle may sit anywhere after earlier use, so reading starts at 0 and goes on until Read
  // returns 0.
  file.Seek(0);
  std::string bytes;
  char buffer[4096];
  while (std::size_t got = file.Read(buffer, sizeof buffer)) bytes.append(buffer, got);
  return bytes;
}

// Replaces what the open ledger lists with `paths`.
void Rewrite(platform::File& ledger, const std::vector<std::string>& paths) {
  std::string lines;
  for (const std::string& path : paths) lines += ValidUtf8(path) + "\n";
  ledger.Seek(0);
  ledger.Write(lines);
  // Without truncating, the tail of a longer old list would survive after the new lines.
  ledger.Truncate();
  ledger.Flush();
}

struct SweptLedger {
  int deleted = 0;
  std::vector<std::string> remaining;  // listed files that could not be deleted
};

// Deletes what one leftover lists.
SweptLedger DeleteListed(std::string_view ledgerText) {
  SweptLedger swept;
  // Invalid bytes are replaced first, so the lines and the printed names are valid text.
  std::string text = ValidUtf8(ledgerText);
  for (std::string_view line : SplitLines(text)) {
    std::string path(text::TrimWhiteSpace(line));
    if (path.empty()) continue;
    // The name is put on one line, so a path holding line breaks cannot split the printed message.
    const std::string name = text::OnOneLine(platform::FileNameOf(path));
    try {
      // A listed file that is already gone counts as neither deleted nor remaining.
      if (!platform::FileExists(path)) continue;
      platform::DeleteFile(path);
      platform::WriteLine("  前回の一時取り込みを削除: " + name);
      ++swept.deleted;
    } catch (const platform::PlatformError& e) {
      platform::WriteLine("  前回の一時取り込みを削除できません " + name + ": " + e.what());
      // A failed deletion is kept, so the ledger can be rewritten to list it for a later sweep.
      swept.remaining.push_back(path);
    }
  }
  return swept;
}

}  // namespace

std::string ImportLedger::LedgerFolder() {
  return platform::CombinePath(platform::CombinePath(platform::RoamingAppDataFolder(), "Quillmate"), "imported");
}

ImportLedger::ImportLedger(std::string path, platform::File stream)
    : path_(std::move(path)), stream_(std::move(stream)), live_(true) {}

ImportLedger::ImportLedger(ImportLedger&& other) noexcept
    : path_(std::move(other.path_)), stream_(std::move(other.stream_)), live_(std::exchange(other.live_, false)) {}

ImportLedger& ImportLedger::operator=(ImportLedger&& other) noexcept {
  if (this != &other) {
    // This ledger's own file is closed and deleted before taking over the other one.
    Dispose();
    path_ = std::move(other.path_);
    stream_ = std::move(other.stream_);
    live_ = std::exchange(other.live_, false);
  }
  return *this;
}

ImportLedger::~ImportLedger() { Dispose(); }

std::optional<ImportLedger> ImportLedger::Begin() {
  try {
    // Catches a failure to locate the folder; Begin(folder) catches its own failures.
    return Begin(LedgerFolder());
  } catch (const platform::PlatformError&) {
    return std::nullopt;
  }
}

std::optional<ImportLedger> ImportLedger::Begin(const std::string& folder) {
  try {
    platform::CreateDirectories(folder);
    // A fresh GUID name, together with CreateNew, means an existing ledger is never reused.
    std::string path = platform::CombinePath(folder, platform::NewGuid() + ".txt");
    // TryGrab asks for read-write access, which this read-only sharing refuses while the run holds
    // the file, so sweeps skip a live ledger.
    platform::File stream = platform::File::Open(path, Access::ReadWrite, Share::Read, Disposition::CreateNew);
    return ImportLedger(std::move(path), std::move(stream));
  } catch (const platform::PlatformError&) {
    return std::nullopt;
  }
}

void ImportLedger::Record(const std::string& path) {
  // After Dispose, DisposeKeeping or a move, Record does nothing.
  if (!live_) return;
  try {
    stream_.Write(ValidUtf8(path) + "\n");
    stream_.Flush();
  } catch (const platform::PlatformError&) {
    // A full disk loses the line, never the run.
  }
}

void ImportLedger::Dispose() {
  // live_ is cleared before closing, so a second call, or the destructor after Dispose, returns at
  // once even if closing threw.
  if (!std::exchange(live_, false)) return;
  try {
    stream_.Close();
    platform::DeleteFile(path_);
  } catch (const std::exception&) {
    // Left behind: the next run's sweep finds it unheld and removes it.
  }
}

void ImportLedger::DisposeKeeping(const std::vector<std::string>& remaining) {
  // An empty list means nothing is left to track, so the ledger is deleted as on a normal finish.
  if (remaining.empty()) return Dispose();
  if (!std::exchange(live_, false)) return;
  try {
    Rewrite(stream_, remaining);
  } catch (const std::exception&) {
    // Kept as it was: it lists the remaining copies among the deleted ones.
  }
  try {
    // Closed without deleting, so the file stays for the next sweep; a failure to close is
    // ignored.
    stream_.Close();
  } catch (const std::exception&) {
  }
}

std::vector<std::string> ImportLedger::SafeEnumerate(const std::string& folder) {
  std::vector<std::string> ledgers;
  try {
    for (const auto& entry : platform::ListDirectory(folder)) {
      // A name shorter than 4 cannot end in ".txt", and the suffix is compared without regard to
      // case.
      if (entry.isDirectory || entry.name.size() < 4) continue;
      if (!text::EqualsIgnoreCase(std::string_view(entry.name).substr(entry.name.size() - 4), ".txt")) continue;
      ledgers.push_back(platform::CombinePath(folder, entry.name));
    }
  } catch (const platform::PlatformError&) {
    // A listing that fails part way yields nothing rather than a partial list.
    return {};
  }
  return ledgers;
}

std::optional<platform::File> ImportLedger::TryGrab(const std::string& path) {
  try {
    return platform::File::Open(path, Access::ReadWrite, Share::Read, Disposition::OpenExisting);
  } catch (const platform::PlatformError&) {
    return std::nullopt;
  }
}

void ImportLedger::SweepLeftovers() {
  std::string folder;
  try {
    folder = LedgerFolder();
  } catch (const platform::PlatformError&) {
    return;
  }
  SweepLeftovers(folder);
}

void ImportLedger::SweepLeftovers(const std::string& folder) {
  try {
    // With no folder there is nothing to sweep, and failing to check it is treated the same way.
    if (!platform::DirectoryExists(folder)) return;
  } catch (const platform::PlatformError&) {
    return;
  }
  int deleted = 0;
  for (const std::string& ledger : SafeEnumerate(folder)) {
    std::optional<platform::File> grabbed = TryGrab(ledger);
    if (!grabbed) continue;  // a live run's, or out of reach
    std::string content;
    try {
      content = ReadFromStart(*grabbed);
    } catch (const platform::PlatformError&) {
      // Unreadable now: keep it, so that its copies can still be swept later.
      continue;
    }
    SweptLedger swept = DeleteListed(content);
    deleted += swept.deleted;
    try {
      if (swept.remaining.empty()) {
        // Closed before deleting, so this process no longer holds the ledger when it removes it.
        grabbed->Close();
        platform::DeleteFile(ledger);
      } else {
        Rewrite(*grabbed, swept.remaining);  // a later start tries them again
        grabbed->Close();
      }
    } catch (const platform::PlatformError&) {
    }
  }
  // The summary is printed only when at least one file was actually deleted.
  if (deleted > 0)
    platform::WriteLine("  （前回の印刷が中断したため、借りていた " + std::to_string(deleted) + " 件を片付けました）");
}

void ImportLedger::SweepOldWorkDirs() { shared::SweepOldWorkDirs("Sheetgrab"); }

}  // namespace sheetgrab
