// convert: a definitions text to a table file.
#include "lists.h"
#include "commands.h"
#include "composer.h"
#include "definitiontext.h"
#include "fields.h"
#include "Files.h"
#include "Paths.h"
#include "reader.h"
#include "tablefile.h"
#include "textfile.h"
#include "verify.h"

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
    const korvane::DefinitionText text = On(textPath, [&] { return korvane::ReadDefinitionText(textPath); });
    if (korvane::StartsAsTable(text.start))
        throw Failure{textPath, "Est une table, pas un texte de définitions (load la lit)."};
    // A line that convert reads otherwise than it plainly says is warned
    // about with its line, or refused under --strict; style alone is not.
    const bool strict = request.Has("--strict");
    const bool quiet = request.Has("--quiet");
    std::size_t told = 0;
    auto tell = [&](std::size_t line, const std::string& warning, const std::string& error) {
        ++told;
        if (strict || !quiet)
            std::cerr << "korvane-cli: " << Shown(textPath) << (line ? ':' + std::to_string(line) : std::string())
                      << ": " << (strict ? error : "Avertissement : " + warning) << '\n';
    };
    korvane::TextChecker checker([&](korvane::Finding&& f) {
        if (f.kind == korvane::FindingKind::Misread)
            tell(f.where, f.message, f.message);
    });
    std::vector<std::size_t> numbers;
    for (int i = 0; i < text.lines.Count(); ++i) {
        const korvane::LinePlace& place = text.places[static_cast<std::size_t>(i)];
        numbers.push_back(place.number);
        if (place.cut) {
            const std::string cut = "ligne coupée à " + std::to_string(korvane::kMaxLineLength) + " caractères";
            tell(place.number, cut, cut);
        }
        checker.Check(text.lines.Strings(i), {place.number, false});  // its cut is told above
    }
    if (text.lines.Count() == 0)
        tell(0, "aucune ligne de définition, la table écrite est vide", "aucune ligne de définition");

    const korvane::ComposedTable table = On(textPath, [&] { return korvane::ComposeTable(text.lines, &numbers); });
    if (strict && told > 0)
        throw Failure{tablePath, "Rien n'est écrit (--strict)."};
    On(tablePath, [&] {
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
