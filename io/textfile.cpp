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

// A text's lines kept with their places, up to the largest object, the
// lines dropped for their indent, and what follows its NUL. The filter
// keeps into text's lines, so this stays where it was made.
struct KeptText {
    DefinitionText text{KeptLines(true), {}, 0, {}};
    DefinitionFilter filter{text.lines};
    NulTail tail;

    KeptText() { filter.OnIndented([this](std::size_t line) { text.indented.push_back(line); }); }
    KeptText(const KeptText&) = delete;
    KeptText& operator=(const KeptText&) = delete;

    DefinitionText Finish()
    {
        filter.Finish();
        text.start = std::string(filter.Start());
        if (tail.HoldsMore())
            text.nulLine = filter.Line();
        return std::move(text);
    }
};

// The filter ends the text at its NUL itself, so the reads need not look.
constexpr platform::NulFinder kNulFinder = platform::NulFinder::Piece;

// Hands the bytes of a text to piece, in order, until the end or until it
// says stop, then those from its NUL on to afterNul likewise.
using PieceReader = std::function<void(const platform::TextPiece& piece, const platform::TextPiece& afterNul)>;

DefinitionText ReadText(const PieceReader& read)
{
    KeptText kept;
    read([&](std::string_view piece) { return kept.filter.Feed(piece); },
         [&](std::string_view piece) { return kept.tail.Feed(piece); });
    return kept.Finish();
}

}  // namespace

struct DefinitionTextReader::State {
    KeptText kept;
    platform::TextSplit split{[this](std::string_view piece) { return kept.filter.Feed(piece); },
                              [this](std::string_view piece) { return kept.tail.Feed(piece); }, kNulFinder};
    bool stopped = false;
};

DefinitionTextReader::DefinitionTextReader() : state_(std::make_unique<State>()) {}
DefinitionTextReader::~DefinitionTextReader() = default;

bool DefinitionTextReader::Feed(std::string_view bytes)
{
    if (!state_->stopped && !state_->split(bytes))
        state_->stopped = true;
    return !state_->stopped;
}

DefinitionText DefinitionTextReader::Finish()
{
    return state_->kept.Finish();
}

DefinitionText ReadDefinitionText(const std::string& path)
{
    if (path == "-")
        return ReadText([](const platform::TextPiece& piece, const platform::TextPiece& afterNul) {
            platform::ReadStandardInputTextPieces(piece, afterNul, kNulFinder);
        });
    return ReadText([&](const platform::TextPiece& piece, const platform::TextPiece& afterNul) {
        platform::ReadTextFilePieces(path, piece, afterNul, kNulFinder);
    });
}

DefinitionText DefinitionTextOf(std::string_view bytes)
{
    return ReadText([&](const platform::TextPiece& piece, const platform::TextPiece& afterNul) {
        platform::ReadTextPieces(bytes, piece, afterNul, kNulFinder);
    });
}

}  // namespace korvane
