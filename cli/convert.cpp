// convert: a definitions text to a table file.
#include "commands.h"
#include "composer.h"
#include "definitiontext.h"
#include "fields.h"
#include "Files.h"
#include "Paths.h"
#include "reader.h"
#include "rplkorvane.h"

#include <iostream>
#include <vector>

namespace cli {

namespace {

// A path of the file system for the same-file test; none for a stream.
std::string InputFile(const std::string& path)
{
    return path == kStandard ? platform::StandardInputPath() : path;
}

}  // namespace

void RefuseOwnInput(const std::string& input, const std::string& output)
{
    const std::string out = output == kStandard ? platform::StandardOutputPath() : output;
    if (platform::SameFile(InputFile(input), out))
        throw Failure{output, "Est aussi le fichier lu : rien n'est écrit."};
}

int RunConvert(const Request& request)
{
    const std::string& textPath = request.arguments[0];
    const std::string& tablePath = request.arguments[1];
    if (tablePath == kStandard && platform::StandardOutputIsTerminal())
        throw Failure{tablePath, "La sortie standard est un terminal : une table binaire n'y est pas écrite."};
    RefuseOwnInput(textPath, tablePath);
    const korvane::DefinitionText text = On(textPath, false, [&] { return korvane::ReadDefinitionText(textPath); });
    if (korvane::StartsAsTable(text.start))
        throw Failure{textPath, "Est une table, pas un texte de définitions (load la lit)."};
    std::vector<std::size_t> numbers;
    for (const korvane::LinePlace& place : text.places) {
        numbers.push_back(place.number);
        if (place.cut)
            std::cerr << "korvane-cli: " << Shown(textPath) << ':' << place.number
                      << ": Avertissement : ligne coupée à " << korvane::kMaxLineLength << " caractères\n";
    }
    if (text.lines.Count() == 0)
        Say(textPath, "Avertissement : aucune ligne de définition, la table écrite est vide");

    const korvane::ComposedTable table = On(textPath, false, [&] { return korvane::ComposeTable(text.lines, &numbers); });
    On(tablePath, true, [&] {
        if (tablePath == kStandard)
            platform::WriteStandardOutput(table.bytes);
        else
            korvane::WriteTableFile(tablePath, table);
    });
    if (request.Has("--verbose"))
        std::cerr << korvane::FiguresText(korvane::FiguresOf(table));
    return 0;
}

}  // namespace cli
