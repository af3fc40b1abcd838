#include "textfile.h"

#include "Files.h"
#include "definitionline.h"
#include "layout.h"
#include "tablelimits.h"
#include "tableerror.h"

#include <functional>

namespace korvane {

platform::TStringList ReadDefinitionFile(const std::string& path, std::size_t* textLength, std::size_t limit,
                                         KeptPlaces* kept)
{
    platform::TStringList lines;
    DefinitionFilter filter([&](std::string&& line, LinePlace place) {
        lines.Append(std::move(line), static_cast<platform::TStrings::Object>(place.number));
        if (kept)
            kept->places.push_back(place);
    }, true);
    if (kept)
        filter.OnIndented([&](std::size_t line) { kept->indented.push_back(line); });
    std::size_t length = 0;
    NulTail tail;
    platform::ReadTextFilePieces(
        path,
        [&](std::string_view piece) {
            filter.Feed(piece);
            length += piece.size();
            return length <= limit;
        },
        kept ? platform::TextPiece([&](std::string_view piece) { return tail.Feed(piece); }) : platform::TextPiece());
    filter.Finish();
    if (kept && tail.HoldsMore())
        kept->nulLine = filter.Line();
    if (textLength)
        *textLength = length;
    return lines;
}

namespace {

// Hands the bytes of a text to piece, in order, until the end or until it
// says stop, then those from its NUL on to afterNul likewise.
using PieceReader = std::function<void(const platform::TextPiece& piece, const platform::TextPiece& afterNul)>;

DefinitionText ReadText(const PieceReader& read)
{
    DefinitionText text;
    text.lines = KeptLines(true);
    DefinitionFilter filter(text.lines);
    filter.OnIndented([&](std::size_t line) { text.indented.push_back(line); });
    NulTail tail;
    read([&](std::string_view piece) { return filter.Feed(piece); },
         [&](std::string_view piece) { return tail.Feed(piece); });
    filter.Finish();
    text.start = std::string(filter.Start());
    if (tail.HoldsMore())
        text.nulLine = filter.Line();
    return text;
}

}  // namespace

DefinitionText ReadDefinitionText(const std::string& path)
{
    if (path == "-")
        return ReadText([](const platform::TextPiece& piece, const platform::TextPiece& afterNul) {
            platform::ReadStandardInputTextPieces(piece, afterNul);
        });
    return ReadText([&](const platform::TextPiece& piece, const platform::TextPiece& afterNul) {
        platform::ReadTextFilePieces(path, piece, afterNul);
    });
}

}  // namespace korvane
