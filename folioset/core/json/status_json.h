#pragma once
// What "status --json" prints: where a binder and each of its documents stand.
#include <cstdint>
#include <string>
#include <vector>

#include "text/json.h"

namespace folioset {

struct StatusDocJson {
  std::int32_t Index = 0;  // from 1
  std::string Dwg;
  std::int32_t Pages = 0;
  std::string State;
  std::string Name;
  std::int32_t FirstPage = 0;  // binder-wide, from 1
  std::vector<std::string> Layouts;
  std::int32_t Rotate = 0;
  std::string PathMode = "abs";
  std::string DwgRel;
  bool CanRel = false;
  bool InBinderFolder = false;

  bool operator==(const StatusDocJson&) const = default;
};

struct StatusJson {
  std::string Binder;
  bool Locked = false;
  std::vector<StatusDocJson> Docs;
  // The stored page-number settings exactly as stored; null when there are none.
  text::JsonValue PageNum;
  bool Interrupted = false;
  bool HasBackup = false;
  std::string BackupAt;
  bool PgnStale = false;
  bool Running = false;
  std::string RunningBy;

  bool operator==(const StatusJson&) const = default;
};

}  // namespace folioset
