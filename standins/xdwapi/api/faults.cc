/*
 * Turns the QM_XDW_FAULTS text into rules and counts calls, by function and by function with
 * arguments, to decide which call gets which fault. NextFault reads the variable on every call
 * and, whenever its text differs from the last, parses it again and resets every count, so a test
 * can change faults within one process. Tracing and the switch that drops page attributes also
 * read their variables on each call, so they follow changes at once.
 */
#include "standins/xdwapi/api/faults.h"

#include <cstdlib>
#include <map>
#include <optional>
#include <sstream>
#include <vector>

#include "platform/file.h"
#include "platform/system.h"

namespace xdwapi {
namespace {

struct Rule {
  std::string function;
  std::optional<std::string> arguments;  // none: any call of the function counts
  long call = 0;
  Fault fault;
};

// Base 0 also accepts hexadecimal and octal forms; the whole text must be used and the value must
// lie between INT32_MIN and -1: "-5" gives -5, "5" and "-5x" give nothing.
std::optional<int> NegativeNumber(const std::string& text) {
  try {
    std::size_t used = 0;
    long long v = std::stoll(text, &used, 0);
    if (used == text.size() && v < 0 && v >= INT32_MIN) return static_cast<int>(v);
  } catch (...) {
  }
  return std::nullopt;
}

std::vector<Rule> Parse(const std::string& spec) {
  std::vector<Rule> rules;
  std::stringstream entries(spec);
  std::string entry;
  while (std::getline(entries, entry, ';')) {
    Rule rule;
    // Arguments may hold a colon (a file name does not, a path does): they
    // end at the first "):".
    std::size_t open = entry.find('(');
    // Parentheses mean arguments only when "(" comes before the first ":".
    if (open != std::string::npos && open < entry.find(':')) {
      std::size_t close = entry.find("):", open);
      // An entry whose arguments have no closing "):" is skipped whole.
      if (close == std::string::npos) continue;
      rule.arguments = entry.substr(open + 1, close - open - 1);
      // Cuts the arguments out and keeps the colon after them: "f(a:b):2:-1" becomes "f:2:-1" with
      // arguments "a:b".
      entry = entry.substr(0, open) + entry.substr(close + 1);
    }
    std::vector<std::string> parts;
    std::stringstream fields(entry);
    std::string field;
    while (std::getline(fields, field, ':')) parts.push_back(field);
    // Fewer than three fields, or no function name, and the entry is skipped.
    if (parts.size() < 3 || parts[0].empty()) continue;
    rule.function = parts[0];
    try {
      // A call number that does not parse skips the entry.
      rule.call = std::stol(parts[1]);
    } catch (...) {
      continue;
    }
    if (parts.size() == 3 && parts[2] == "die") {
      rule.fault.kind = Fault::Die;
    } else if (parts.size() == 3 && parts[2] == "die-midway") {
      rule.fault.kind = Fault::DieMidway;
    } else if (parts.size() == 3 && NegativeNumber(parts[2])) {
      rule.fault = {Fault::Fail, *NegativeNumber(parts[2])};
    } else if (parts.size() == 4 && parts[2] == "after" && NegativeNumber(parts[3])) {
      rule.fault = {Fault::FailAfter, *NegativeNumber(parts[3])};
    } else {
      continue;  // an entry we cannot read injects nothing
    }
    rules.push_back(rule);
  }
  return rules;
}

struct State {
  std::string spec;
  std::vector<Rule> rules;
  std::map<std::string, long> calls;          // by function
  std::map<std::string, long> callsWith;      // by function and arguments
};

std::string Traced(const char* function, const std::string& arguments) {
  return std::string(function) + "(" + arguments + ")";
}

}  // namespace

Fault NextFault(const char* function, const std::string& arguments) {
  static State state;
  std::string spec = platform::GetEnv("QM_XDW_FAULTS").value_or("");
  if (spec != state.spec) {
    state.spec = spec;
    state.rules = Parse(spec);
    state.calls.clear();
    state.callsWith.clear();
  }
  if (state.rules.empty()) return {};
  // Both counts rise on every call while any rule exists, also for functions that no rule names.
  long n = ++state.calls[function];
  long nWith = ++state.callsWith[Traced(function, arguments)];
  // Rules are tried in the order of the text, and the first that matches gives the fault.
  for (const Rule& rule : state.rules) {
    if (rule.function != function) continue;
    // A rule with arguments matches on the count of calls with exactly those arguments; one
    // without matches on the count of all calls of the function.
    if (rule.arguments ? *rule.arguments == arguments && rule.call == nWith : rule.call == n) return rule.fault;
  }
  return {};
}

void TraceCall(const char* function, const std::string& arguments) {
  std::optional<std::string> trace = platform::GetEnv("QM_XDW_TRACE");
  // An empty value counts as unset, so nothing is traced.
  if (!trace || trace->empty()) return;
  // OpenAlways creates the trace file on first use; seeking to its end makes every write an
  // append.
  platform::File file = platform::File::Open(*trace, platform::Access::Write, platform::Share::All,
                                             platform::Disposition::OpenAlways);
  file.Seek(file.Size());
  file.Write(Traced(function, arguments) + "\n");
}

// std::_Exit ends the process at once, with no destructors or atexit handlers run.
void Die() { std::_Exit(kDeathExitCode); }

// Only the exact text "1" turns the switch on; any other value, or none, leaves it off.
bool DropsPageAttributes() { return platform::GetEnv("QM_XDW_DROP_PAGE_ATTRIBUTES").value_or("") == "1"; }

}  // namespace xdwapi
