#include "filekind.h"

#include "Translate.h"

#include "reader.h"

#include "Files.h"

namespace korvane {

namespace {

bool HasDefinitionLine(std::string_view bytes)
{
    for (std::size_t at = 0; at < bytes.size(); at = bytes.find_first_of("\r\n", at) + 1) {
        if (bytes[at] == '=')
            return true;
        if (bytes.find_first_of("\r\n", at) == std::string_view::npos)
            break;
    }
    return false;
}


}  // namespace

FileKind KindOfFile(const std::string& path)
{
    const std::optional<std::string> head = platform::ReadRegularFileUpTo(path, kMostLooked - 1);
    if (!head)
        return FileKind::Other;
    const std::string& bytes = *head;
    if (StartsAsTable(bytes))
        return FileKind::Table;
    if (bytes.find('\0') == std::string::npos && HasDefinitionLine(bytes))
        return FileKind::DefinitionText;
    return FileKind::Other;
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
    const FileKind found = KindOfFile(path);
    if (found != FileKind::Other && found != writing)
        throw EOtherKindError(path, found);
}

std::string OtherKindText(FileKind found)
{
    return found == FileKind::Table ? platform::Tr("Est une table : aucun texte n'est écrit par-dessus.")
                                    : platform::Tr("Est un texte de définitions : aucune table n'est écrite par-dessus.");
}

}  // namespace korvane
