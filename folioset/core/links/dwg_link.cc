/*
 * Builds the recorded forms of a drawing's path and finds the drawing again from them. ToUnc swaps
 * a mapped drive for its share, ToRelative walks from the binder's folder to the drawing, and
 * UnderBinder turns a relative form back into a full path. BinderDir is the base of both relative
 * directions. Resolve tries the forms in turn through Exists and returns the first that names a
 * regular file. Platform errors raised inside ToUnc, ToRelative, BinderDir, UnderBinder and Exists
 * are caught and become none or false.
 */
#include "folioset/core/links/dwg_link.h"

#include <string_view>
#include <vector>

#include "platform/error.h"
#include "platform/filesystem.h"
#include "platform/network.h"
#include "platform/path.h"
#include "text/compare.h"
#include "text/utf.h"

namespace folioset::DwgLink {

namespace {

// None and the empty string are treated alike in every recorded form.
bool Blank(const std::optional<std::string>& text) { return !text || text->empty(); }

// The names after a path's root, empty steps left out.
std::vector<std::string_view> NamesAfterRoot(std::string_view path) {
  std::vector<std::string_view> names;
  // Starts past the root, so "/" or "C:\" yields no names; "/p/b/book.xbd" gives p, b, book.xbd,
  // and a doubled separator gives an empty step that is skipped.
  std::size_t i = platform::RootOf(path).size();
  while (i < path.size()) {
    std::size_t end = i;
    while (end < path.size() && !platform::IsPathSeparator(path[end])) ++end;
    if (end > i) names.push_back(path.substr(i, end - i));
    // Steps over the separator; at the end i passes the size and the loop stops.
    i = end + 1;
  }
  return names;
}

// The last name of a path, or none when the path is blank or FileNameOf yields nothing for it.
std::optional<std::string> FileName(const std::optional<std::string>& path) {
  if (Blank(path)) return std::nullopt;
  std::string name = platform::FileNameOf(*path);
  if (name.empty()) return std::nullopt;
  return name;
}

}  // namespace

// Forwards to the platform's network query; the one-argument ToUnc passes this as its
// ConnectionQuery.
std::uint32_t WNetGetConnectionW(const std::u16string& localName, char16_t* remoteName, std::uint32_t& length) {
  return platform::GetNetworkConnection(localName, remoteName, length);
}

std::optional<std::string> ToUnc(const std::optional<std::string>& path) { return ToUnc(path, WNetGetConnectionW); }

std::optional<std::string> ToUnc(const std::optional<std::string>& path, const ConnectionQuery& connection) {
  try {
    // A path that already starts with two backslashes has no drive to replace.
    if (Blank(path) || path->starts_with("\\\\")) return std::nullopt;
    std::string root = platform::RootOf(*path);
    // Only drive roots such as "Z:\" or "Z:" go on; a POSIX root "/" or a UNC root stops here.
    if (root.size() < 2 || root[1] != ':') return std::nullopt;
    // "Z:a.dwg" lies in the drive's current folder, which the share does not tell.
    if (root.size() == 2) return std::nullopt;
    std::u16string drive = text::Utf8ToUtf16(root.substr(0, 2));
    std::uint32_t length = 0;
    // The first call passes no buffer and its return is ignored: only the length it writes
    // matters, e.g. 12 for "\\srv\share" with its terminator.
    connection(drive, nullptr, length);  // only the size it asks for matters
    if (length == 0) return std::nullopt;
    // The buffer takes the asked length, terminator included.
    std::u16string remote(length, u'\0');
    if (connection(drive, remote.data(), length) != 0) return std::nullopt;
    // Cuts at the first terminator, since the provider may fill less than the buffer holds.
    remote.resize(remote.find(u'\0') == std::u16string::npos ? remote.size() : remote.find(u'\0'));
    while (!remote.empty() && remote.back() == u'\\') remote.pop_back();
    // A share made only of backslashes leaves nothing, so there is no UNC form.
    if (remote.empty()) return std::nullopt;
    // The drive's two characters are replaced and the rest kept as written: "Z:/a/../A.dwg" with
    // share "\\srv\share" gives "\\srv\share/a/../A.dwg".
    return text::Utf16ToUtf8(remote) + path->substr(2);
  } catch (const platform::PlatformError&) {
    return std::nullopt;
  }
}

std::optional<std::string> ToRelative(const std::string& binder, const std::optional<std::string>& drawing) {
  try {
    std::optional<std::string> folder = BinderDir(binder);
    if (!folder || Blank(drawing)) return std::nullopt;
    // "\\?\Z:\a" and "Z:\a" are one place: compared in the classic form, as the folder is.
    const std::string target = platform::WithoutLongPathPrefix(platform::FullPath(*drawing));
    // Another volume: no relative path leads there.
    if (!text::EqualsIgnoreCase(platform::RootOf(*folder), platform::RootOf(target))) return std::nullopt;
    // Both lists start after the same root, so the common prefix counts shared folders; the
    // binder's own file name is not in `from`, since the folder is its parent.
    std::vector<std::string_view> from = NamesAfterRoot(*folder);
    std::vector<std::string_view> to = NamesAfterRoot(target);
    std::size_t common = 0;
    while (common < from.size() && common < to.size() && text::EqualsIgnoreCase(from[common], to[common])) ++common;
    std::string relative;
    // One ".." for each of the binder's folders past the shared part, then the drawing's remaining
    // names: from p,b to p,c,a.dwg share one name, giving "../c/a.dwg".
    for (std::size_t i = common; i < from.size(); ++i) relative = platform::CombinePath(relative, "..");
    for (std::size_t i = common; i < to.size(); ++i) relative = platform::CombinePath(relative, to[i]);
    // A drawing path that is the binder's folder itself gives ".".
    return relative.empty() ? "." : relative;
  } catch (const platform::PlatformError&) {
    return std::nullopt;
  }
}

std::string Normalize(const std::optional<std::string>& mode) {
  // An empty optional never equals a string, so *mode is reached only when it holds a value.
  if (mode == "rel" || mode == "same") return *mode;
  return "abs";
}

std::optional<std::string> BinderDir(const std::string& binder) {
  try {
    if (binder.empty()) return std::nullopt;
    // FullPath resolves "." and ".." first, so "/p/b/../c/book.xbd" gives "/p/c".
    std::string full = platform::WithoutLongPathPrefix(platform::FullPath(binder));
    if (NamesAfterRoot(full).empty()) return std::nullopt;  // a volume's root has no folder part
    std::string folder = platform::ParentOf(full);
    if (folder.empty()) return std::nullopt;
    return folder;
  } catch (const platform::PlatformError&) {
    return std::nullopt;
  }
}

std::optional<std::string> UnderBinder(const std::string& binder, const std::optional<std::string>& relative) {
  try {
    if (Blank(relative)) return std::nullopt;
    std::optional<std::string> folder = BinderDir(binder);
    if (!folder) return std::nullopt;
    // A rooted relative form (drive, share or leading separator) ignores the folder; either way
    // FullPath resolves the steps, e.g. "../c/a.dwg" under "/p/b" becomes "/p/c/a.dwg".
    bool rooted = !platform::RootOf(*relative).empty();
    return platform::FullPath(rooted ? *relative : platform::CombinePath(*folder, *relative));
  } catch (const platform::PlatformError&) {
    return std::nullopt;
  }
}

bool Exists(const std::optional<std::string>& path) {
  try {
    // A folder is not a regular file and gives false, and a path whose query throws counts as
    // absent.
    return !Blank(path) && platform::RegularFileExists(*path);
  } catch (const platform::PlatformError&) {
    return false;
  }
}

std::optional<std::string> Resolve(const std::string& binder, const std::optional<std::string>& dwg,
                                   const std::optional<std::string>& dwgUnc,
                                   const std::optional<std::string>& dwgRel, const std::optional<std::string>& mode) {
  std::string preferred = Normalize(mode);
  std::optional<std::string> found;
  // tryPath sets `found` only on a hit; every hit returns at once, so `found` is still none
  // whenever a later form is tried.
  auto tryPath = [&found](std::optional<std::string> path) {
    if (Exists(path)) found = std::move(path);
    return found.has_value();
  };
  // A preferred form that misses falls through to the order below, so "rel" may try dwgRel a
  // second time.
  if (preferred == "rel" && tryPath(UnderBinder(binder, dwgRel))) return found;
  // For "same", the file name of dwg, or of dwgRel when dwg is blank, is looked for in the
  // binder's folder: dwg "/old/a.dwg" tries "a.dwg" beside the binder.
  if (preferred == "same" && tryPath(UnderBinder(binder, FileName(Blank(dwg) ? dwgRel : dwg)))) return found;
  // The absolute form is returned as recorded, not made full; the UNC form comes next and the
  // relative form last.
  if (tryPath(dwg) || tryPath(dwgUnc) || tryPath(UnderBinder(binder, dwgRel))) return found;
  return std::nullopt;
}

}  // namespace folioset::DwgLink
