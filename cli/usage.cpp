#include "usage.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <array>

namespace cli {

const char* const kHelp =
    "usage: korvane-cli convert [-v] TEXT TABLE\n"
    "       korvane-cli load [--lf] TABLE [TEXT]\n"
    "       korvane-cli dump TABLE\n"
    "       korvane-cli check FILE...\n"
    "       korvane-cli find TABLE NAME...\n"
    "       korvane-cli find --value '#HEX' TABLE\n"
    "       korvane-cli --help | --version\n"
    "\n"
    "  convert   write the definition lines of TEXT as the table file TABLE\n"
    "  load      write the entries of TABLE as definition lines, in value order\n"
    "  dump      list the raw structure of TABLE\n"
    "  check     report what is wrong in each table file or definitions text\n"
    "  find      print the entries of TABLE with each NAME, or with the value HEX\n"
    "\n"
    "  -v, --verbose   convert: print entries, nibbles, bytes and bucket counts\n"
    "                  to standard error\n"
    "  --lf            load: end lines with LF instead of CR LF\n"
    "  --value '#HEX'  find: look up by value instead of by name\n"
    "  --              end of options: what follows are arguments, even if they\n"
    "                  begin with '-'\n"
    "\n"
    "A TEXT, TABLE or FILE of '-' is standard input, or standard output for\n"
    "the file a command writes.\n";

namespace {

struct Command {
    const char* name;
    std::size_t least, most;  // arguments
    const char* synopsis;
};

constexpr std::size_t kMany = ~std::size_t{0};
constexpr std::array<Command, 5> kCommands{{
    {"convert", 2, 2, "convert [-v] TEXT TABLE"},
    {"load", 1, 2, "load [--lf] TABLE [TEXT]"},
    {"dump", 1, 1, "dump TABLE"},
    {"check", 1, kMany, "check FILE..."},
    {"find", 1, kMany, "find TABLE NAME... | find --value '#HEX' TABLE"},
}};

std::size_t Distance(const std::string& a, const std::string& b)
{
    std::vector<std::size_t> row(b.size() + 1);
    for (std::size_t j = 0; j <= b.size(); ++j)
        row[j] = j;
    for (std::size_t i = 1; i <= a.size(); ++i) {
        std::size_t diagonal = row[0];
        row[0] = i;
        for (std::size_t j = 1; j <= b.size(); ++j) {
            const std::size_t above = row[j];
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] != b[j - 1])});
            diagonal = above;
        }
    }
    return row[b.size()];
}

std::string Nearest(const std::string& word, const std::vector<std::string>& candidates)
{
    return *std::min_element(candidates.begin(), candidates.end(), [&](const std::string& x, const std::string& y) {
        return Distance(word, x) < Distance(word, y);
    });
}

std::vector<std::string> OptionsOf(const std::string& command)
{
    if (command == "convert")
        return {"-v", "--verbose", "--help"};
    if (command == "load")
        return {"--lf", "--help"};
    if (command == "find")
        return {"--value", "--help"};
    return {"--help"};
}

}  // namespace

std::optional<std::uint32_t> ParseValue(const std::string& text)
{
    const std::string digits = !text.empty() && text[0] == '#' ? text.substr(1) : text;
    if (digits.empty() || digits.size() > 8 || digits.find_first_not_of("0123456789ABCDEFabcdef") != std::string::npos)
        return std::nullopt;
    return static_cast<std::uint32_t>(std::stoul(digits, nullptr, 16));
}

Request Parse(const std::vector<std::string>& arguments)
{
    Request request;
    for (const std::string& a : arguments) {
        if (a == "--")
            break;
        if (a == "-h" || a == "--help") {
            request.command = "help";
            return request;
        }
        if (a == "--version") {
            request.command = "version";
            return request;
        }
    }
    if (arguments.empty())
        throw UsageError("a command is required: convert, load, dump, check or find");
    const std::string& first = arguments[0];
    if (first.size() > 1 && first[0] == '-')
        throw UsageError("unknown option '" + first + "'; did you mean '" + Nearest(first, {"--help", "--version"}) +
                         "'?");
    const auto command = std::find_if(kCommands.begin(), kCommands.end(),
                                      [&](const Command& c) { return first == c.name; });
    if (command == kCommands.end()) {
        std::vector<std::string> names;
        for (const Command& c : kCommands)
            names.push_back(c.name);
        throw UsageError("unknown command '" + first + "'; did you mean '" + Nearest(first, names) + "'?");
    }
    request.command = command->name;

    CLI::App app;
    app.set_help_flag();
    app.allow_extras();
    std::string value;
    CLI::Option* valueOption = nullptr;
    if (request.command == "convert")
        app.add_flag("-v,--verbose", request.verbose);
    if (request.command == "load")
        app.add_flag("--lf", request.lf);
    if (request.command == "find")
        valueOption = app.add_option("--value", value);
    app.add_option("ARGUMENTS", request.arguments);
    // What follows "--" is arguments only, whatever it begins with.
    const auto endOfOptions = std::find(arguments.begin() + 1, arguments.end(), "--");
    std::vector<std::string> options(arguments.begin() + 1, endOfOptions);
    std::reverse(options.begin(), options.end());  // CLI11 takes them last first
    try {
        app.parse(options);
    } catch (const CLI::ParseError& e) {
        throw UsageError(request.command + ": " + e.what());
    }
    if (endOfOptions != arguments.end())
        request.arguments.insert(request.arguments.end(), endOfOptions + 1, arguments.end());
    for (const std::string& extra : app.remaining()) {
        if (extra.size() > 1 && extra[0] == '-')
            throw UsageError(request.command + ": unknown option '" + extra + "'; did you mean '" +
                             Nearest(extra, OptionsOf(request.command)) + "'?");
        throw UsageError(request.command + ": unexpected argument '" + extra + "'; usage: korvane-cli " +
                         command->synopsis);
    }
    const std::size_t count = request.arguments.size();
    if (count < command->least || count > command->most)
        throw UsageError(request.command + ": " + (count < command->least ? "missing arguments" : "too many arguments") +
                         "; usage: korvane-cli " + command->synopsis);
    if (valueOption && valueOption->count() > 0) {
        if (count != 1)
            throw UsageError("find: --value takes the TABLE alone; usage: korvane-cli find --value '#HEX' TABLE");
        if (!ParseValue(value))
            throw UsageError("find: '" + value + "' is not a hexadecimal value such as '#2C5'");
        request.value = value;
    } else if (request.command == "find" && count < 2) {
        throw UsageError("find: give NAME... or --value '#HEX'; usage: korvane-cli " + std::string(command->synopsis));
    }
    return request;
}

}  // namespace cli
