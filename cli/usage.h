// The command line of korvane-cli: the commands it knows, and what a list
// of arguments asks for. The help, the hints of a usage error, the dispatch and
// the reading of the options all come from the one table of commands. Usage
// errors name what was wrong and what was nearest. The table's texts are
// French, marked with TrNoop; whoever shows one gives it to platform::Tr.
#pragma once

#include <cstddef>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace cli {

class UsageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct Option {
    const char* shortName;  // "-v", or null
    const char* longName;   // "--verbose"
    const char* valueName;  // what follows an option that takes a value, else null
    const char* help;       // marked with TrNoop
};

struct Request;

struct Command {
    const char* name;
    std::vector<const char*> synopses;  // each after "korvane-cli ", marked with TrNoop
    const char* summary;                // marked with TrNoop
    std::vector<Option> options;
    std::size_t least, most;  // arguments
    int (*run)(const Request&);
    // Further rules on the arguments, raising UsageError; may be null.
    void (*validate)(const Request&) = nullptr;

    const Option* Find(std::string_view spelling) const;  // by its short or long name
};

inline constexpr std::size_t kMany = ~std::size_t{0};

// Every command, in the order the help lists them.
const std::vector<Command>& Commands();
const Command* FindCommand(std::string_view name);

struct Request {
    const Command* command = nullptr;
    bool help = false;     // the help of command, or of every command when null
    bool version = false;
    std::vector<std::string> arguments;
    std::vector<std::string> flags;  // the long names of the flags given
    std::vector<std::pair<std::string, std::string>> values;  // long name, value

    bool Has(std::string_view longName) const;
    const std::string* Value(std::string_view longName) const;
};

// Raises UsageError for the first thing, in line order, that the table of
// commands does not allow.
Request Parse(const std::vector<std::string>& arguments);

// The synopsis and options of one command, or of every command when null.
std::string HelpText(const Command* command);

// "NAME: WHAT; usage: korvane-cli SYNOPSIS", for a command's own rules,
// what in the process's language already.
UsageError Misused(const Command& command, const std::string& what);

}  // namespace cli
