#include "tablefile.h"

#include "Files.h"
#include "Paths.h"
#include "commands.h"
#include "Translate.h"
#include "composer.h"
#include "filekind.h"
#include "layout.h"
#include "lists.h"
#include "reader.h"

namespace korvane {

ENotATable NotATable(const std::string& path)
{
    return ENotATable(platform::TrFormat("Le fichier %s n'est pas une table de définitions valide", {path}));
}

bool FileStartsAsTable(const std::string& path)
{
    // One open, asked of what it opened, as a save's look is.
    return StartsAsTableFile([&](const platform::TextPiece& piece, std::size_t limit) {
        return platform::LookAtRegularFile(path, limit, piece);
    });
}

void WriteTableFile(const std::string& path, const ComposedTable& table)
{
    platform::TReplacingFile file(path);
    file.Open();
    RefuseOtherKind(file, FileKind::Table);
    WriteTable(file, table);
}

void WriteTable(platform::TReplacingFile& file, const ComposedTable& table)
{
    const auto header = layout::kFileHeader.size();
    file.Write(table.bytes.data(), header);
    file.Write(table.bytes.data() + header, table.bytes.size() - header);
    file.Commit();
}

platform::TStringList ReadStructure(const std::string& path)
{
    return NamingTable(path, [&] { return ToList(Dump(ReadTableInput(Input::File(path)))); });
}

}  // namespace korvane
