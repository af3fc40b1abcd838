/*
 * Turns the words of the command line into a Request, and builds the help and the error hints from
 * the same table that Commands() gives. Parse walks the words, sorting them into flags, values and
 * arguments, and raises the fault it kept once the walk is over; the count of arguments and the
 * command's own validate come after that. Command and Option pointers point into the table, so it
 * has to outlive each Request.
 */
#include "usage.h"

#include "present.h"

#include "Translate.h"

#include <algorithm>

namespace cli {

using platform::Tr;
using platform::TrFormat;
using platform::TrNoop;

namespace {

// Compared with std::string sizes, so it counts bytes.
constexpr std::size_t kHelpWidth = 76;
constexpr std::size_t kLabelWidth = 16;  // "  LABEL" before an option's text

// Edit distance by insertions, deletions and substitutions, kept in a single row: after pass i,
// row[j] is the distance from the first i bytes of a to the first j of b. Swapped letters cost
// two, so "laod" is 2 away from "load".
std::size_t Distance(const std::string& a, const std::string& b)
{
    std::vector<std::size_t> row(b.size() + 1);
    for (std::size_t j = 0; j <= b.size(); ++j)
        row[j] = j;
    for (std::size_t i = 1; i <= a.size(); ++i) {
        std::size_t diagonal = row[0];
        row[0] = i;
        for (std::size_t j = 1; j <= b.size(); ++j) {
            // The old row[j] is the diagonal of the next column, so it is saved before being
            // overwritten.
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
    // An empty list would give end() to dereference, so candidates must hold at least one
    // spelling. On a tie the earlier one wins, which makes the callers' order matter.
    return *std::min_element(candidates.begin(), candidates.end(), [&](const std::string& x, const std::string& y) {
        return Distance(word, x) < Distance(word, y);
    });
}

std::string Synopsis(const Command& command)
{
    std::string text;
    for (const char* synopsis : command.synopses)
        text += (text.empty() ? "" : " | ") + std::string(Tr(synopsis));
    return text;
}

// The commands that do work, for "a command is required": "a, b or c".
std::string Listed()
{
    std::vector<std::string> names;
    for (const Command& c : Commands())
        if (std::string_view(c.name) != "help")
            names.push_back(c.name);
    std::string text;
    // Stops before the last name, which the template joins with its own word: a, b, c gives "a, b"
    // here, then "a, b ou c". Writing i + 1 keeps the bound from wrapping when names is empty.
    for (std::size_t i = 0; i + 1 < names.size(); ++i)
        text += (i == 0 ? "" : ", ") + names[i];
    return names.size() < 2 ? text + names.back() : TrFormat("%1$s ou %2$s", {text, names.back()});
}


std::string UnknownOption(const Command& command, const std::string& spelling)
{
    std::vector<std::string> spellings;
    for (const Option& o : command.options) {
        if (o.shortName)
            spellings.push_back(o.shortName);
        spellings.push_back(o.longName);
    }
    // Parse answers --help before it looks at the command's options, so it is added by hand; it
    // also keeps the list from being empty.
    spellings.push_back("--help");
    return std::string(command.name) + ": " +
           TrFormat("option inconnue « %1$s » ; vouliez-vous dire « %2$s » ?",
                    {spelling, Nearest(spelling, spellings)});
}

std::string UnknownCommand(const std::string& name)
{
    std::vector<std::string> names;
    for (const Command& c : Commands())
        names.push_back(c.name);
    return TrFormat("commande inconnue « %1$s » ; vouliez-vous dire « %2$s » ?",
                    {name, Nearest(name, names)});
}

// Splits at each single space, so two in a row give an empty word between them; a line break does
// not split.
std::vector<std::string> Words(const std::string& text)
{
    std::vector<std::string> words;
    for (std::size_t at = 0; at < text.size();) {
        // With no space left, find gives npos and min turns it into the size; at then passes the
        // end and the loop stops.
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
    // "-v, --verbose" has 13 bytes and gets 3 blanks, so its text starts after 2 + 16 = 18. A
    // label of 16 or more gets one blank and pushes its text to the right.
    std::string line = "  " + label + std::string(label.size() < kLabelWidth ? kLabelWidth - label.size() : 1, ' ');
    bool first = true;
    for (const std::string& word : Words(text)) {
        // The 1 is the blank before the word. The first word stays beside its label whatever its
        // length, and a word too long for a line is left whole on its own.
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

const char* const kEndOfOptions =
    TrNoop("fin des options : ce qui suit est argument, même ce qui commence par « - »");
// Holds its own line breaks, since HelpText appends it without the wrapping of OptionLine.
const char* const kStreams =
    TrNoop("Un TEXTE, une TABLE ou un FICHIER « - » est l'entrée standard, ou la sortie\n"
           "standard pour le fichier qu'une commande écrit.\n");

}  // namespace

// Matches the whole spelling, dashes included; null when the command has no such option.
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

// Needs the long name even if the user typed the short one, because Parse stores each flag under
// its long name.
bool Request::Has(std::string_view longName) const
{
    return std::find(flags.begin(), flags.end(), longName) != flags.end();
}

// Null means the option was not given; an option given as "--name=" yields a pointer to an empty
// string. The pointer goes into values and lasts no longer than its element there.
const std::string* Request::Value(std::string_view longName) const
{
    for (const auto& [name, value] : values)
        if (name == longName)
            return &value;
    return nullptr;
}

UsageError Misused(const Command& command, const std::string& what)
{
    return UsageError(TrFormat("%1$s: %2$s ; usage : korvane-cli %3$s", {command.name, what, Synopsis(command)}));
}

namespace {

// Whether a run of short flags ("-vh") asks for help, as "-h" does: its
// "h" comes before any flag that would take the rest as its value.
bool RunAsksHelp(const Command* command, const std::string& a)
{
    // The command is null when the first word names none, "-h" alone is compared in Parse, and a
    // command with its own -h keeps that meaning.
    if (!command || a.size() < 3 || a[0] != '-' || a[1] == '-' || command->Find("-h"))
        return false;
    for (std::size_t k = 1; k < a.size(); ++k) {
        if (a[k] == 'h')
            return true;
        // With v a flag, "-vh" goes on to the h and asks for help. If v takes a value, the h
        // belongs to it; an unknown letter also stops the search, leaving Parse to report it.
        const Option* option = command->Find(std::string{'-', a[k]});
        if (!option || option->valueName)
            return false;
    }
    return false;
}

}  // namespace

// One walk over the line. A help or version option anywhere before the first
// "--" word, even one taken as a value, wins over everything else, a usage
// error too: the walk keeps the first error, in line order, and looks on.
Request Parse(const std::vector<std::string>& arguments)
{
    if (arguments.empty())
        throw UsageError(TrFormat("une commande est requise : %s", {Listed()}));
    const std::string& first = arguments[0];
    const Command* command = FindCommand(first);
    Request request;
    request.command = command;
    std::string fault;
    if (first.size() > 1 && first[0] == '-')
        fault = TrFormat("option inconnue « %1$s » ; vouliez-vous dire « %2$s » ?",
                    {first, Nearest(first, {"--help", "--version"})});
    else if (!command)
        fault = UnknownCommand(first);
    // "NAME: " and the fault, which names the option.
    const auto misuse = [&](const Option& option, const char* frenchTemplate) {
        // Uses command unchecked: take and the end of Parse reach this only while fault is empty,
        // which means the command was found.
        fault = std::string(command->name) + ": " +
                TrFormat(frenchTemplate, {option.longName, option.valueName ? option.valueName : ""});
    };
    const Option* awaiting = nullptr;  // the option whose value is the next word
    // Records one option, value being null when none was attached to it. An option that needs one
    // then waits for the next word.
    const auto take = [&](const Option& option, const std::string* value) {
        if (!option.valueName) {
            if (value)
                misuse(option, TrNoop("%1$s ne prend pas de valeur"));
            else if (!request.Has(option.longName))  // a flag may come twice: it means the same
                request.flags.push_back(option.longName);
        } else if (!value) {
            awaiting = &option;
        } else if (request.Value(option.longName)) {
            // Value tests for presence, not content, so an empty first value counts as given too.
            misuse(option, TrNoop("%1$s est donnée plus d'une fois"));
        } else {
            request.values.emplace_back(option.longName, *value);
        }
    };
    bool scanning = true;  // no "--" word yet
    bool optionsEnded = false;
    // Until "--" a fault does not stop the walk, as a later --help may still win; after it none
    // can, so the first fault ends the loop.
    for (std::size_t i = 0; i < arguments.size() && (scanning || fault.empty()); ++i) {
        const std::string& a = arguments[i];
        if (scanning && (a == "-h" || a == "--help" || (i > 0 && RunAsksHelp(command, a)))) {
            Request help;
            help.help = true;
            // Null for an unknown command, which makes HelpText list every command.
            help.command = command;
            return help;
        }
        if (scanning && a == "--version") {
            Request version;
            version.version = true;
            return version;
        }
        // A "--" taken as an option's value ends the search for help as well, but leaves
        // optionsEnded false.
        scanning = scanning && a != "--";
        // Past this line command is not null, since a first word that names no command has set
        // fault.
        if (i == 0 || !fault.empty())
            continue;
        // Tested before the dashes, so a value may itself begin with "-".
        if (awaiting) {
            const Option& option = *awaiting;
            awaiting = nullptr;
            take(option, &a);
        } else if (optionsEnded || a.size() < 2 || a[0] != '-') {
            // A lone "-" lands here by its size, as the name of a standard stream.
            request.arguments.push_back(a);
        } else if (a == "--") {
            optionsEnded = true;
        } else if (a[1] == '-') {
            const std::size_t equals = a.find('=');
            const Option* option = command->Find(std::string_view(a).substr(0, equals));
            // Cut at the first "=", so "--name=a=b" gives "a=b". Without any "=", take gets null
            // rather than this empty string.
            const std::string value = equals == std::string::npos ? "" : a.substr(equals + 1);
            if (!option)
                fault = UnknownOption(*command, a);
            else
                take(*option, equals == std::string::npos ? nullptr : &value);
        } else {  // a run of short flags; one that takes a value takes the rest
            for (std::size_t k = 1; k < a.size() && fault.empty(); ++k) {
                const std::string spelling{'-', a[k]};
                const Option* option = command->Find(spelling);
                if (!option) {
                    fault = UnknownOption(*command, k == 1 ? a : spelling);  // "-value" is no run of flags
                } else if (option->valueName) {
                    // What follows the letter is its value: "-nabc" gives "abc" if -n takes one,
                    // and a bare "-n" waits for the next word.
                    const std::string rest = a.substr(k + 1);
                    take(*option, rest.empty() ? nullptr : &rest);
                    break;
                } else {
                    take(*option, nullptr);
                }
            }
        }
    }
    // The line ended while an option still waited for its value.
    if (fault.empty() && awaiting)
        misuse(*awaiting, TrNoop("%2$s doit suivre %1$s"));
    if (!fault.empty())
        throw UsageError(fault);
    const std::size_t count = request.arguments.size();
    // An empty fault means the command was found, so it can be used from here on.
    if (count < command->least)
        throw Misused(*command, Tr("il manque des arguments"));
    // With kMany as most, the largest std::size_t, this never holds.
    if (count > command->most)
        throw Misused(*command, Tr("trop d'arguments"));
    // Runs last, so a validate function can count on least and most being respected.
    if (command->validate)
        command->validate(request);
    return request;
}

std::string HelpText(const Command* command)
{
    std::string text;
    // The synopses one under the other, after "usage: ".
    const std::string usage = Tr("usage : ");
    const std::string under(usage.size(), ' ');
    const auto synopses = [&](const Command& c) {
        // Only the first synopsis finds text empty and gets the usage word; the others get blanks
        // of the same size.
        for (const char* synopsis : c.synopses)
            text += (text.empty() ? usage : under) + "korvane-cli " + Tr(synopsis) + '\n';
    };
    const auto summary = [&](const Command& c) {
        // Names may have 10 bytes at most: the subtraction is unsigned and would wrap for a longer
        // one.
        text += "  " + std::string(c.name) + std::string(10 - std::string_view(c.name).size(), ' ') + Tr(c.summary) +
                '\n';
    };
    // The help of all commands passes "NAME: " as prefix, to tell whose option each line is.
    const auto options = [&](const Command& c, const std::string& prefix) {
        for (const Option& o : c.options)
            text += OptionLine(Label(o), prefix + Tr(o.help));
    };
    if (command) {
        synopses(*command);
        text += '\n';
        summary(*command);
        text += '\n';
        options(*command, "");
        text += OptionLine("-h, --help", Tr("affiche cette aide"));
        text += OptionLine("--", Tr(kEndOfOptions));
        return text;
    }
    for (const Command& c : Commands())
        synopses(c);
    text += under + "korvane-cli --help | --version\n\n";
    for (const Command& c : Commands())
        summary(c);
    text += '\n';
    for (const Command& c : Commands())
        options(c, std::string(c.name) + ": ");
    text += OptionLine("--", Tr(kEndOfOptions));
    return text + '\n' + Tr(kStreams);
}

// RunHelp would pass the null of an unknown name on to HelpText and print the help of all
// commands, so this check has to come first.
void ValidateHelp(const Request& request)
{
    if (!request.arguments.empty() && !FindCommand(request.arguments[0]))
        throw UsageError("help: " + UnknownCommand(request.arguments[0]));
}

int RunHelp(const Request& request)
{
    Write(kStandard, HelpText(request.arguments.empty() ? nullptr : FindCommand(request.arguments[0])));
    return 0;
}

}  // namespace cli
