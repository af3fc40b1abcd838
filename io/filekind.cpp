#include "filekind.h"

#include "layout.h"
#include "reader.h"
#include "tablefile.h"

#include "Files.h"
#include "Translate.h"

namespace korvane {

namespace {

// Whether a piece of a text has a line that begins with "=": lineStart says
// whether the piece begins a line, and tells whether the next one does.
bool HasDefinitionLine(std::string_view bytes, bool& lineStart)
{
    std::size_t at = 0;
    if (!lineStart) {
        at = bytes.find_first_of("\r\n");
        if (at == std::string_view::npos)
            return false;  // still inside the line the last piece began
        ++at;
    }
    while (at < bytes.size()) {
        if (bytes[at] == '=')
            return true;
        const std::size_t next = bytes.find_first_of("\r\n", at);
        if (next == std::string_view::npos) {
            lineStart = false;
            return false;
        }
        at = next + 1;
    }
    lineStart = true;  // the piece ended with a break
    return false;
}

}  // namespace

FileKind KindOfFile(const std::string& path)
{
    std::string start;
    bool nul = false, definition = false, lineStart = true;
    const bool looked = platform::LookAtRegularFile(path, kMostLooked, [&](std::string_view piece) {
        if (start.size() < layout::kFileMagic.size())
            start.append(piece.substr(0, layout::kFileMagic.size() - start.size()));
        if (start.size() == layout::kFileMagic.size() && StartsAsTable(start))
            return false;
        nul = nul || piece.find('\0') != std::string_view::npos;
        definition = definition || HasDefinitionLine(piece, lineStart);
        return !nul;
    });
    if (!looked)
        return FileKind::Other;
    if (StartsAsTable(start))
        return FileKind::Table;
    return !nul && definition ? FileKind::DefinitionText : FileKind::Other;
}

EOtherKindError::EOtherKindError(const std::string& path, FileKind found)
    : Exception(found == FileKind::Table
                    ? platform::TrFormat("Le fichier %s est une table : aucun texte n'est écrit par-dessus", {path})
                    : platform::TrFormat(
                          "Le fichier %s est un texte de définitions : aucune table n'est écrite par-dessus", {path})),
      found_(found)
{
}

void RefuseOtherKind(const std::string& path, FileKind writing)
{
    // A text is refused only a table's place, which the first bytes tell:
    // the rest of the file goes unread (load over the largest table's text
    // read all its 92 KB).
    const FileKind found = writing != FileKind::DefinitionText ? KindOfFile(path)
                           : FileStartsAsTable(path)           ? FileKind::Table
                                                               : FileKind::Other;
    if (found != FileKind::Other && found != writing)
        throw EOtherKindError(path, found);
}

std::string OtherKindText(FileKind found)
{
    return found == FileKind::Table ? platform::Tr("Est une table : aucun texte n'est écrit par-dessus.")
                                    : platform::Tr("Est un texte de définitions : aucune table n'est écrite par-dessus.");
}

}  // namespace korvane
