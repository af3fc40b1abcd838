// The command line of korvane-cli: its synopsis, and what a list of
// arguments asks for. Usage errors name what was wrong and what was nearest.
#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace cli {

extern const char* const kHelp;

class UsageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct Request {
    std::string command;  // a subcommand, "help" or "version"
    std::vector<std::string> arguments;
    bool verbose = false;
    bool lf = false;
    std::optional<std::string> value;
};

// The value of "#HEX" (the "#" may be left out), or nothing.
std::optional<std::uint32_t> ParseValue(const std::string& text);

// Raises UsageError for anything the synopsis does not allow.
Request Parse(const std::vector<std::string>& arguments);

}  // namespace cli
