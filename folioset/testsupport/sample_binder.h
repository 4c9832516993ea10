#pragma once
// A small real binder for the guard's tests and the test programs, and one
// guarded edit of it made through the DocuWorks binding the way a command
// makes its edits (check, open for writing, change, save).
#include <functional>
#include <string>

namespace folioset::fixture {

// Writes a binder of two documents ("平面図" of two pages, "配置図" of one),
// replacing what is there, and returns its path.
std::string MakeSampleBinder(const std::string& path);

// Names the first document `name` and tags its first page with it, then saves:
// EnsureNotLocked, OpenBinderForWrite (the backup step), two edits, one save;
// `beforeSave` is called, when given, with the binder open for editing.
// Throws the binding's OperationError on a failed call.
void EditSampleBinder(const std::string& binder, const std::string& name,
                      const std::function<void()>& beforeSave = nullptr);

}  // namespace folioset::fixture
