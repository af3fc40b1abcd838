#include "filekind.h"

#include "definitiontext.h"
#include "layout.h"
#include "reader.h"
#include "tablefile.h"

#include "Files.h"
#include "Translate.h"

namespace korvane {

namespace {

// Whether a piece of a text has a line that begins with "=", after blanks
// perhaps (convert warns of those, and the user wrote them as definitions):
// lineStart says whether the piece begins a line or its blanks, and tells
// whether the next one does.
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
        at = std::min(bytes.find_first_not_of(" \t", at), bytes.size());
        if (at == bytes.size())
            break;  // blanks to the piece's end: the next one goes on with them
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

FileKind KindOfFile(const FileLook& look)
{
    std::string start;
    bool nul = false, definition = false, lineStart = true, first = true;
    const bool looked = look([&](std::string_view piece) {
        if (start.size() < layout::kFileMagic.size())
            start.append(piece.substr(0, layout::kFileMagic.size() - start.size()));
        if (start.size() == layout::kFileMagic.size() && StartsAsTable(start))
            return false;
        if (first) {
            first = false;
            if (piece.substr(0, kByteOrderMark.size()) == kByteOrderMark)
                piece.remove_prefix(kByteOrderMark.size());
        }
        nul = nul || piece.find('\0') != std::string_view::npos;
        definition = definition || HasDefinitionLine(piece, lineStart);
        return !nul;
    }, SIZE_MAX);
    if (!looked)
        return FileKind::Other;
    if (StartsAsTable(start))
        return FileKind::Table;
    return !nul && definition ? FileKind::DefinitionText : FileKind::Other;
}

bool StartsAsTableFile(const FileLook& look)
{
    std::string start;
    look([&](std::string_view piece) {
        start.append(piece.substr(0, layout::kFileMagic.size() - start.size()));
        return start.size() < layout::kFileMagic.size();
    }, layout::kFileMagic.size());
    return StartsAsTable(start);
}

EOtherKindError::EOtherKindError(const std::string& path, FileKind found)
    : Exception(found == FileKind::Table
                    ? platform::TrFormat("Le fichier %s est une table : aucun texte n'est écrit par-dessus", {path})
                    : platform::TrFormat(
                          "Le fichier %s est un texte de définitions : aucune table n'est écrite par-dessus", {path})),
      found_(found)
{
}

namespace {

void Refuse(const std::string& path, const FileLook& look, FileKind writing)
{
    if (writing == FileKind::Other)
        return;
    // A text is refused only a table's place, which the first bytes tell:
    // the rest of the file goes unread (load over the largest table's text
    // read all its 92 KB).
    FileKind found = FileKind::Other;
    if (writing == FileKind::DefinitionText)
        found = StartsAsTableFile(look) ? FileKind::Table : FileKind::Other;
    else
        found = KindOfFile(look);
    if (found != FileKind::Other && found != writing)
        throw EOtherKindError(path, found);
}

}  // namespace

void RefuseOtherKind(const platform::TReplacingFile& file, FileKind writing)
{
    Refuse(file.Path(), [&](const platform::TextPiece& piece, std::size_t limit) { return file.LookAtOld(piece, limit); },
           writing);
}

void RefuseOtherKindOnStandardOutput(FileKind writing)
{
    Refuse("-", [](const platform::TextPiece& piece, std::size_t limit) {
        return platform::LookAtStandardOutput(piece, limit);
    }, writing);
}

std::string OtherKindText(FileKind found)
{
    return found == FileKind::Table ? platform::Tr("Est une table : aucun texte n'est écrit par-dessus.")
                                    : platform::Tr("Est un texte de définitions : aucune table n'est écrite par-dessus.");
}

}  // namespace korvane
