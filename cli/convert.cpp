// convert: a definitions text to a table file.
#include "present.h"
#include "Files.h"
#include "Paths.h"
#include "filekind.h"
#include "tablefile.h"

#include "Translate.h"

#include <exception>

namespace cli {

int RunConvert(const Request& request)
{
    const std::string& textPath = request.arguments[0];
    const std::string& tablePath = request.arguments[1];
    if (tablePath == kStandard && platform::StandardOutputIsTerminal())
        throw Failure{tablePath, platform::Tr("La sortie standard est un terminal : une table binaire n'y est pas écrite.")};
    RefuseOwnInput(textPath, tablePath);
    const korvane::Converted converted = On(textPath, [&] { return korvane::Convert(korvane::Input::File(textPath)); });
    // A line that convert reads otherwise than it plainly says is warned
    // about with its line, or refused under --strict.
    const bool strict = request.Has("--strict");
    if (strict || !request.Has("--quiet")) {
        std::string told;
        for (const korvane::Notice& n : converted.notices)
            told += "korvane-cli: " + Shown(textPath) + korvane::Located(n, strict) + '\n';
        Err(told);
    }
    if (converted.refusal)
        On(textPath, [&] { std::rethrow_exception(converted.refusal); });
    const korvane::ComposedTable& table = converted.table;
    if (strict && !converted.notices.empty())
        throw Failure{tablePath, platform::Tr("Rien n'est écrit (--strict).")};
    On(tablePath, [&] {
        // What the save would replace is looked at once the text is read,
        // through what the save opened.
        if (tablePath == kStandard) {
            korvane::RefuseOtherKindOnStandardOutput(korvane::FileKind::Table);
            platform::WriteStandardOutput(table.bytes);
            return;
        }
        platform::TReplacingFile file(tablePath);
        file.Open();
        // By whatever name: /dev/tty, /dev/stdout, /proc/self/fd/1.
        if (file.IsTerminal())
            throw Failure{tablePath, platform::Tr("Est un terminal : une table binaire n'y est pas écrite.")};
        korvane::RefuseOtherKind(file, korvane::FileKind::Table);
        korvane::WriteTable(file, table);
    });
    if (request.Has("--verbose"))
        Err(korvane::FiguresText(korvane::FiguresOf(table)));
    return 0;
}

}  // namespace cli
