#include "textfile.h"

#include "Files.h"
#include "definitionline.h"
#include "layout.h"
#include "tablelimits.h"
#include "tableerror.h"

#include <functional>

namespace korvane {

namespace {

// Thrown through the reader to stop it at the text's end, or at its limit.
struct TextEnded {};

}  // namespace

platform::TStringList ReadDefinitionFile(const std::string& path, std::size_t* textLength, std::size_t limit)
{
    platform::TStringList lines;
    DefinitionFilter filter([&](std::string&& line, LinePlace) { lines.Append(std::move(line)); });
    std::size_t length = 0;
    try {
        platform::ReadTextFilePieces(path, [&](std::string_view piece) {
            filter.Feed(piece);
            length += piece.size();
            if (length > limit)
                throw TextEnded{};
        });
    } catch (const TextEnded&) {
    }
    filter.Finish();
    if (textLength)
        *textLength = length;
    return lines;
}

namespace {

// Hands the bytes of a text to a piece function, in order, until the end.
using PieceReader = std::function<void(const std::function<void(std::string_view)>& piece)>;

DefinitionText ReadText(const PieceReader& read)
{
    DefinitionText text;
    std::size_t length = layout::ObjectLength(0, 0);
    DefinitionFilter filter(
        [&](std::string&& line, LinePlace place) {
            length += layout::EntryLength(NameIn(line).size());
            if (length > layout::kMaxObjectNibbles)
                throw ETableError(limits::OnLine(place.number, limits::TableTooLong()));
            text.lines.Append(std::move(line));
            text.places.push_back(place);
        },
        true);
    try {
        read([&](std::string_view piece) {
            if (!filter.Feed(piece))
                throw TextEnded{};
        });
    } catch (const TextEnded&) {
    }
    filter.Finish();
    text.start = std::string(filter.Start());
    return text;
}

}  // namespace

DefinitionText ReadDefinitionText(const std::string& path)
{
    if (path == "-")
        return ReadText(
            [](const std::function<void(std::string_view)>& piece) { platform::ReadStandardInputPieces(piece); });
    return ReadText(
        [&](const std::function<void(std::string_view)>& piece) { platform::ReadTextFilePieces(path, piece); });
}

}  // namespace korvane
