/*
 * Builds a new binder from capture manifests, running under the guard as the command "build". Each
 * manifest is made into one document in a temporary work folder. The documents are then inserted
 * into the binder in argument order, the writes are marked done, and the result is verified. Every
 * path is made absolute before the guard starts.
 */
#include "folioset/entry/plain_build.h"

#include <utility>

#include "folioset/core/build/build_document.h"
#include "folioset/core/build/create_binder.h"
#include "folioset/core/build/verify.h"
#include "folioset/core/exit_code.h"
#include "folioset/core/guard/guarded_run.h"
#include "folioset/core/work_dir.h"
#include "folioset/entry/usage.h"
#include "platform/filesystem.h"
#include "shared/scoped_removal.h"

namespace folioset::entry {

int PlainBuild(const std::vector<std::string>& args) {
  // An option where the binder belongs is a slip of the order, never a file to make.
  if (args.at(0).starts_with("--")) {
    PrintUsage();
    return ExitCode::kFailed;
  }
  const std::string binder = platform::FullPath(args.at(0));
  std::vector<std::string> manifests;
  for (std::size_t i = 1; i < args.size(); ++i) manifests.push_back(platform::FullPath(args[i]));
  return Program::Guarded(binder, "build", args, [&] {
    Program::EnsureReplaceableBinder(binder);
    // The ScopedRemoval deletes the work folder when the lambda ends, whether it returns or an
    // exception is thrown.
    const auto removal = shared::ScopedRemoval::Folder(Program::NewWorkDir());
    const std::string& work = removal.Path();
    std::vector<std::pair<std::string, std::string>> docs;
    for (const std::string& manifest : manifests) {
      Program::BuildResult built = Program::BuildDocument(manifest, work, binder, /*rotations=*/nullptr, "rel");
      // Each pair holds the built document's path and its Dwg value, in manifest order, which
      // becomes the binder's document order.
      docs.emplace_back(built.Path, built.Dwg);
    }
    Program::CreateBinder(binder, docs);
    Program::WritesDone();
    Program::Verify(binder);
    return ExitCode::kSuccess;
  });
}

}  // namespace folioset::entry
