#pragma once
// Small documents and binders for fixtures, from command-line words:
//   document <out.xdw> <W>x<H>[r<degrees>]... [--attr <page>:<name>=<value>]
//            [--note <page>:<x>,<y>:<text>] [--doc-attr <name>=<value>]
//   binder <out.xbd> [<name>=]<document.xdw>... [--attr <name>=<value>]
//   note <binder.xbd> <document>:<page>:<x>,<y>:<text>   (adds to the binder)
// Sizes in 1/100 mm. Each page shows a frame 500 inside its edge, a diagonal
// and, near the top-left corner, one short mark per page number, so that pages
// differ. Names and texts are typed in UTF-8 and stored in the ANSI code page
// (best fit); attribute values are stored as typed (UTF-8). A binder document
// is named after its file's stem unless a name is given.
#include <optional>
#include <string>
#include <vector>

#include "standins/xdwapi/format/model.h"

namespace xdwtools {

struct MadeFile {
  std::string path;
  xdwformat::Content content;
};

// Nothing when the words do not follow the forms above (`why` says what);
// reading a binder's documents may throw platform::PlatformError.
std::optional<MadeFile> MakeFixture(const std::vector<std::string>& words, std::string& why);

xdwformat::Page FixturePage(std::int32_t width, std::int32_t height, int number);

}  // namespace xdwtools
