#include "usage.h"

#include "commands.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <iostream>

namespace cli {

namespace {

constexpr std::size_t kHelpWidth = 76;
constexpr std::size_t kLabelWidth = 16;  // "  LABEL" before an option's text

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

// The first of the nearest candidates.
std::string Nearest(const std::string& word, const std::vector<std::string>& candidates)
{
    return *std::min_element(candidates.begin(), candidates.end(), [&](const std::string& x, const std::string& y) {
        return Distance(word, x) < Distance(word, y);
    });
}

std::string Synopsis(const Command& command)
{
    std::string text;
    for (const char* synopsis : command.synopses)
        text += (text.empty() ? "" : " | ") + std::string(synopsis);
    return text;
}

// The commands that do work, for "a command is required".
std::string Listed()
{
    std::vector<std::string> names;
    for (const Command& c : Commands())
        if (std::string_view(c.name) != "help")
            names.push_back(c.name);
    std::string text;
    for (std::size_t i = 0; i < names.size(); ++i)
        text += (i == 0 ? "" : i + 1 == names.size() ? " or " : ", ") + names[i];
    return text;
}

UsageError UnknownOption(const Command& command, const std::string& spelling)
{
    std::vector<std::string> spellings;
    for (const Option& o : command.options) {
        if (o.shortName)
            spellings.push_back(o.shortName);
        spellings.push_back(o.longName);
    }
    spellings.push_back("--help");
    return UsageError(std::string(command.name) + ": unknown option '" + spelling + "'; did you mean '" +
                      Nearest(spelling, spellings) + "'?");
}

UsageError UnknownCommand(const std::string& name)
{
    std::vector<std::string> names;
    for (const Command& c : Commands())
        names.push_back(c.name);
    return UsageError("unknown command '" + name + "'; did you mean '" + Nearest(name, names) + "'?");
}

// The words of a command's line for CLI11, once the table finds no fault in
// its options. CLI11 2.1 alone would name faults by kind rather than in the
// order of the line, in its own words, and would take "---x" or "-!x" for
// arguments and "--lf=" for "--lf": this walk names the first fault.
std::vector<std::string> Checked(const Command& command, const std::vector<std::string>& arguments)
{
    std::vector<std::string> words;
    std::vector<std::string> given;  // the options with a value met so far
    const auto take = [&](const Option& option, const std::string* value) {
        const std::string name = option.longName;
        if (!option.valueName) {
            if (value)
                throw UsageError(std::string(command.name) + ": " + name + " takes no value");
            return;  // a flag may come twice: it means the same
        }
        if (!value)
            throw UsageError(std::string(command.name) + ": " + name + " needs " + option.valueName + " after it");
        if (std::find(given.begin(), given.end(), name) != given.end())
            throw UsageError(std::string(command.name) + ": " + name + " is given more than once");
        given.push_back(name);
    };
    for (std::size_t i = 1; i < arguments.size(); ++i) {
        const std::string& a = arguments[i];
        words.push_back(a);
        const auto next = [&]() -> const std::string* {
            if (i + 1 == arguments.size())
                return nullptr;
            words.push_back(arguments[++i]);
            return &words.back();
        };
        if (a == "--") {
            words.insert(words.end(), arguments.begin() + i + 1, arguments.end());
            break;
        }
        if (a.size() < 2 || a[0] != '-')
            continue;
        if (a[1] == '-') {
            const std::size_t equals = a.find('=');
            const Option* option = command.Find(std::string_view(a).substr(0, equals));
            if (!option)
                throw UnknownOption(command, a);
            if (equals == std::string::npos) {
                take(*option, option->valueName ? next() : nullptr);
            } else {
                const std::string value = a.substr(equals + 1);
                take(*option, &value);
                if (value.empty()) {  // CLI11 would take the next word for it
                    words.back() = option->longName;
                    words.push_back("");
                }
            }
            continue;
        }
        for (std::size_t k = 1; k < a.size(); ++k) {
            const std::string spelling = {'-', a[k]};
            const Option* option = command.Find(spelling);
            if (!option)
                throw UnknownOption(command, k == 1 ? a : spelling);  // "-value" is no run of flags
            if (option->valueName) {
                const std::string rest = a.substr(k + 1);
                take(*option, rest.empty() ? next() : &rest);
                break;
            }
            take(*option, nullptr);
        }
    }
    return words;
}

// The options and arguments of command, as CLI11 reads the words the table let
// through. One App per command rather than subcommands: CLI11 2.1 hands what
// follows "--" in a subcommand to its parent.
void Read(Request& request, const Command& command, std::vector<std::string> words)
{
    CLI::App app;
    app.set_help_flag();                      // the table's help, found before
    app.allow_windows_style_options(false);  // "/lf" is a path, also on Windows
    app.allow_extras();                       // where CLI11 keeps the "--" that ends options
    for (const Option& o : command.options) {
        const std::string names = (o.shortName ? std::string(o.shortName) + "," : "") + o.longName;
        if (o.valueName)
            app.add_option(names);
        else
            app.add_flag(names);
    }
    app.add_option("arguments", request.arguments);
    std::reverse(words.begin(), words.end());  // CLI11 takes them last first
    try {
        app.parse(words);
    } catch (const CLI::ParseError&) {
        throw Misused(command, "unreadable arguments");  // not reached: the walk refuses first
    }
    for (const Option& o : command.options) {
        const CLI::Option* option = app.get_option(o.longName);
        if (option->count() == 0)
            continue;
        if (o.valueName)
            request.values.emplace_back(o.longName, option->results().front());
        else
            request.flags.push_back(o.longName);
    }
}

std::vector<std::string> Words(const std::string& text)
{
    std::vector<std::string> words;
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t end = std::min(text.find(' ', at), text.size());
        words.push_back(text.substr(at, end - at));
        at = end + 1;
    }
    return words;
}

// "  LABEL           text", the text wrapped below itself.
std::string OptionLine(const std::string& label, const std::string& text)
{
    std::string out;
    std::string line = "  " + label + std::string(label.size() < kLabelWidth ? kLabelWidth - label.size() : 1, ' ');
    bool first = true;
    for (const std::string& word : Words(text)) {
        if (!first && line.size() + 1 + word.size() > kHelpWidth) {
            out += line + '\n';
            line = std::string(2 + kLabelWidth, ' ') + word;
        } else {
            line += (first ? "" : " ") + word;
        }
        first = false;
    }
    return out + line + '\n';
}

std::string Label(const Option& option)
{
    std::string label = option.shortName ? std::string(option.shortName) + ", " : "";
    label += option.longName;
    if (option.valueName)
        label += std::string(" ") + option.valueName;
    return label;
}

const char* const kEndOfOptions = "end of options: what follows are arguments, even if they begin with '-'";
const char* const kStreams =
    "A TEXT, TABLE or FILE of '-' is standard input, or standard output for\n"
    "the file a command writes.\n";

}  // namespace

const Option* Command::Find(std::string_view spelling) const
{
    for (const Option& o : options)
        if ((o.shortName && spelling == o.shortName) || spelling == o.longName)
            return &o;
    return nullptr;
}

const Command* FindCommand(std::string_view name)
{
    for (const Command& c : Commands())
        if (name == c.name)
            return &c;
    return nullptr;
}

bool Request::Has(std::string_view longName) const
{
    return std::find(flags.begin(), flags.end(), longName) != flags.end();
}

const std::string* Request::Value(std::string_view longName) const
{
    for (const auto& [name, value] : values)
        if (name == longName)
            return &value;
    return nullptr;
}

UsageError Misused(const Command& command, const std::string& what)
{
    return UsageError(std::string(command.name) + ": " + what + "; usage: korvane-cli " + Synopsis(command));
}

Request Parse(const std::vector<std::string>& arguments)
{
    Request request;
    // A help or version option anywhere before "--" wins over everything else.
    for (const std::string& a : arguments) {
        if (a == "--")
            break;
        if (a == "-h" || a == "--help") {
            request.help = true;
            request.command = FindCommand(arguments[0]);
            return request;
        }
        if (a == "--version") {
            request.version = true;
            return request;
        }
    }
    if (arguments.empty())
        throw UsageError("a command is required: " + Listed());
    const std::string& first = arguments[0];
    if (first.size() > 1 && first[0] == '-')
        throw UsageError("unknown option '" + first + "'; did you mean '" + Nearest(first, {"--help", "--version"}) +
                         "'?");
    const Command* command = FindCommand(first);
    if (!command)
        throw UnknownCommand(first);
    request.command = command;

    Read(request, *command, Checked(*command, arguments));
    const std::size_t count = request.arguments.size();
    if (count < command->least)
        throw Misused(*command, "missing arguments");
    if (count > command->most)
        throw Misused(*command, "too many arguments");
    if (command->validate)
        command->validate(request);
    return request;
}

std::string HelpText(const Command* command)
{
    std::string text;
    const auto synopses = [&](const Command& c) {
        for (const char* synopsis : c.synopses)
            text += std::string(text.empty() ? "usage: " : "       ") + "korvane-cli " + synopsis + '\n';
    };
    const auto summary = [&](const Command& c) {
        text += "  " + std::string(c.name) + std::string(10 - std::string_view(c.name).size(), ' ') + c.summary + '\n';
    };
    const auto options = [&](const Command& c, const std::string& prefix) {
        for (const Option& o : c.options)
            text += OptionLine(Label(o), prefix + o.help);
    };
    if (command) {
        synopses(*command);
        text += '\n';
        summary(*command);
        text += '\n';
        options(*command, "");
        text += OptionLine("-h, --help", "print this help");
        text += OptionLine("--", kEndOfOptions);
        return text;
    }
    for (const Command& c : Commands())
        synopses(c);
    text += "       korvane-cli --help | --version\n\n";
    for (const Command& c : Commands())
        summary(c);
    text += '\n';
    for (const Command& c : Commands())
        options(c, std::string(c.name) + ": ");
    text += OptionLine("--", kEndOfOptions);
    return text + '\n' + kStreams;
}

void ValidateHelp(const Request& request)
{
    if (!request.arguments.empty() && !FindCommand(request.arguments[0]))
        throw UsageError(std::string("help: ") + UnknownCommand(request.arguments[0]).what());
}

int RunHelp(const Request& request)
{
    std::cout << HelpText(request.arguments.empty() ? nullptr : FindCommand(request.arguments[0]));
    return 0;
}

}  // namespace cli
