// The one table of korvane-cli's commands: the help, the hints of a usage
// error, the dispatch and the bash completion's words all follow it.
#include "present.h"

namespace cli {

const std::vector<Command>& Commands()
{
    static const std::vector<Command> commands{
        {"convert", {"convert [-v] [-q] [--strict] TEXT TABLE"},
         "write the definition lines of TEXT as the table file TABLE",
         {{"-v", "--verbose", nullptr, "print entries, nibbles, bytes and bucket counts to standard error"},
          {"-q", "--quiet", nullptr, "print no warning"},
          {nullptr, "--strict", nullptr,
           "refuse a text with a line the table would hold otherwise than it reads (each warning an error): "
           "nothing is written"}},
         2, 2, RunConvert},
        {"load", {"load [--lf] TABLE [TEXT]"}, "write the entries of TABLE as definition lines, in value order",
         {{nullptr, "--lf", nullptr, "end lines with LF instead of CR LF"}},
         1, 2, RunLoad},
        {"dump", {"dump [--fields] TABLE"}, "list the raw structure of TABLE",
         {{nullptr, "--fields", nullptr,
           "one line per field instead: offset in nibbles, digits as stored, field and meaning, between TABs"}},
         1, 1, RunDump},
        {"check", {"check FILE..."}, "report what is wrong in each table file or definitions text", {},
         1, kMany, RunCheck},
        {"find", {"find TABLE NAME...", "find --value '#HEX' TABLE"},
         "print the entries of TABLE with each NAME, or with the value HEX",
         {{nullptr, "--value", "'#HEX'", "look up by value instead of by name"}},
         1, kMany, RunFind, ValidateFind},
        {"info", {"info TABLE..."}, "print the figures of each TABLE, as convert -v does", {}, 1, kMany, RunInfo},
        {"help", {"help [COMMAND]"}, "print the synopsis and options of COMMAND, or of every command", {},
         0, 1, RunHelp, ValidateHelp},
    };
    return commands;
}

}  // namespace cli
