#pragma once
// Why the settings file could not be read, and the report that ends the run.
#include <optional>
#include <stdexcept>
#include <string>

namespace sheetgrab {

class ConfigError : public std::runtime_error {
 public:
  enum class Kind { Read, Syntax, NotFound, Type, Format, DuplicateKey };

  // `description` is the error's own text; `line` the zero-based line of a
  // syntax error, when the parser knows it.
  ConfigError(Kind kind, const std::string& description, std::optional<long> line = std::nullopt)
      : std::runtime_error(description), kind_(kind), line_(line) {}
  Kind GetKind() const { return kind_; }
  std::optional<long> Line() const { return line_; }

 private:
  Kind kind_;
  std::optional<long> line_;
};

namespace Program {

// Prints the three lines that end a run whose settings at `path` (as the user
// gave it) could not be read.
void ReportConfigError(const std::string& path, const ConfigError& error);

}  // namespace Program

}  // namespace sheetgrab
