/*
 * Deletes old work folders without letting any error escape. Each step that can fail is wrapped,
 * and a failure either ends the sweep quietly or skips one folder.
 */
#include "shared/work_dir_sweep.h"

#include <exception>

#include "platform/console.h"
#include "platform/filesystem.h"
#include "platform/folders.h"
#include "platform/path.h"
#include "platform/system.h"

namespace shared {

void SweepOldWorkDirs(const std::string& name) {
  std::string root;
  try {
    // Without a temporary folder there is nothing to sweep.
    root = platform::CombinePath(platform::TempFolder(), name);
  } catch (const std::exception&) {
    return;
  }
  SweepOldSubfolders(root);
}

void SweepOldSubfolders(const std::string& root) {
  std::vector<platform::DirEntry> entries;
  try {
    if (!platform::DirectoryExists(root)) return;
    entries = platform::ListDirectory(root);
  } catch (const std::exception&) {
    return;
  }
  // A folder goes when its time is at or before now minus one day; one written a minute after that
  // point stays.
  const text::Ticks threshold = platform::UtcNow() - text::kTicksPerDay;
  int deleted = 0;
  for (const auto& entry : entries) {
    if (!entry.isDirectory) continue;
    std::string folder = platform::CombinePath(root, entry.name);
    try {
      // The time of the folder itself is compared, not the times of its contents.
      if (platform::LastWriteTimeUtc(folder) > threshold) continue;
      platform::DeleteTree(folder);
      ++deleted;
    } catch (const std::exception&) {
      // In use, refused or gone meanwhile: a later run tries again.
    }
  }
  if (deleted == 0) return;
  std::string fullRoot = root;
  try {
    // The message shows the full path when it can be had, and the path as given otherwise.
    fullRoot = platform::FullPath(root);
  } catch (const std::exception&) {
  }
  platform::WriteLine("  古い作業フォルダ " + std::to_string(deleted) + " 件を片付けました（" + fullRoot + "）");
}

}  // namespace shared
