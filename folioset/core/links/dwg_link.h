#pragma once
// How a page's source tag records its drawing (absolute, UNC and relative to
// the binder's folder) and how the drawing is found again. Every operation is
// total: a form that cannot be made, or a drawing that cannot be found, is
// none (or false), never an error.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace folioset::DwgLink {

// WNetGetConnectionW of "mpr.dll", bound on its first call: 0 with the remote
// name in `remoteName`; without a buffer, the characters needed in `length`.
std::uint32_t WNetGetConnectionW(const std::u16string& localName, char16_t* remoteName, std::uint32_t& length);

// The UNC form of a path on a mapped network drive ("Z:\図面\A.dwg" ->
// "\\server\share\図面\A.dwg"); none for local drives, UNC paths and paths
// without a drive.
std::optional<std::string> ToUnc(const std::optional<std::string>& path);
// ToUnc asking `connection` in place of WNetGetConnectionW.
using ConnectionQuery =
    std::function<std::uint32_t(const std::u16string& localName, char16_t* remoteName, std::uint32_t& length)>;
std::optional<std::string> ToUnc(const std::optional<std::string>& path, const ConnectionQuery& connection);

// The drawing's path from the binder's folder, names compared without regard
// to case; none when the two lie on different volumes.
std::optional<std::string> ToRelative(const std::string& binder, const std::optional<std::string>& drawing);

// "rel" and "same" as they are; anything else (none, other letter cases) "abs".
std::string Normalize(const std::optional<std::string>& mode);

// The folder of the binder's full path, in the classic form (no "\\?\"
// prefix); none for a root or an empty path.
std::optional<std::string> BinderDir(const std::string& binder);
// The full path of `relative` in the binder's folder, "." and ".." resolved;
// a rooted `relative` stands for itself.
std::optional<std::string> UnderBinder(const std::string& binder, const std::optional<std::string>& relative);

// Whether a drawing may be there: a regular file. A folder, a device or a
// pipe never counts, so that nothing waits on reading one.
bool Exists(const std::optional<std::string>& path);

// The first recorded form that names an existing file: the form that `mode`
// prefers, then "dwg", "dwgUnc" and "dwgRel".
std::optional<std::string> Resolve(const std::string& binder, const std::optional<std::string>& dwg,
                                   const std::optional<std::string>& dwgUnc,
                                   const std::optional<std::string>& dwgRel, const std::optional<std::string>& mode);

}  // namespace folioset::DwgLink
