// A definitions text checked line by line, as convert would read it: what
// it stores otherwise than the line says, what it refuses, and whether the
// file is a text at all.
#include "verify.h"

#include "Translate.h"

#include "controlbytes.h"
#include "layout.h"
#include "definitionline.h"
#include "tablelimits.h"

#include <algorithm>
#include <memory>

namespace korvane {

using namespace layout;
using platform::Tr;
using platform::TrFormat;

namespace {

std::string Number(std::size_t value) { return std::to_string(value); }

}  // namespace

TextChecker::TextChecker(FindingSink sink) : sink_(std::move(sink)), length_(ObjectLength(0, 0)) {}

void TextChecker::Indented(std::size_t line)
{
    sink_({line, IndentedDefinition(), FindingKind::Misread});
}

void TextChecker::Check(std::string_view line, LinePlace place)
{
    auto report = [&](FindingKind kind, std::string message) { sink_({place.number, std::move(message), kind}); };
    if (place.cut)
        report(FindingKind::Misread,
               TrFormat("ligne coupée à %s caractères, sa fin est perdue", {Number(kMaxLineLength)}));

    const std::string_view name = NameIn(line);
    const ValueText valueText = ValueTextFrom(line, 0);
    if (name.size() > kMaxNameLength)
        report(FindingKind::Refused, limits::NameTooLong(name.size()));
    FindMisreadings(line, name, valueText, place.number, sink_);
    if (valueText.value > kMaxValue)
        report(FindingKind::Refused, limits::ValueTooLarge(valueText.value));

    length_ += EntryLength(name.size());
    if (length_ > layout::kMaxObjectNibbles) {
        // Past the limit no table can be made, so names are no longer kept:
        // an endless text costs no more memory than one table's names.
        if (!overAt_)
            overAt_ = place.number;
        return;
    }
    const auto [first, added] = names_.emplace(name, place.number);
    // An empty name is told as empty on each of its lines already.
    if (!added && !name.empty())
        report(FindingKind::Misread, NameDefinedAgain(name, first->second));
}

void TextChecker::Finish()
{
    if (overAt_)
        sink_({overAt_, limits::TableWouldBeTooLong(length_), FindingKind::Refused});
}

// Whether a file is a text at all is judged on its start, as git judges
// whether a file is binary: bytes that a definitions text holds (printable
// ASCII, TAB, CR, LF, form feed, and the bytes of well-formed UTF-8
// characters) against the others, over the text before its first NUL. A
// third of others is far more than a Latin-1 or HP48-charset text has, and
// far less than random bytes give (nearly half).
struct TextCheck::State {
    static constexpr std::size_t kJudged = 4096;

    explicit State(FindingSink s)
        : sink(std::move(s)),
          checker([this](Finding&& f) {
              if (judged)
                  sink(std::move(f));
              else
                  held.push_back(std::move(f));
          }),
          filter([this](std::string&& line, LinePlace place) {
              ++lines;
              checker.Check(line, place);
          },
                 true)
    {
        filter.OnIndented([this](std::size_t line) { checker.Indented(line); });
    }

    void Count(std::string_view text)
    {
        for (std::size_t i = 0; i < text.size() && examined < kJudged; ++i, ++examined) {
            const auto c = static_cast<unsigned char>(text[i]);
            if (following > 0) {
                if ((c & 0xC0) == 0x80) {
                    ++sequence;
                    if (--following == 0) {
                        textBytes += sequence;
                        sequence = 0;
                    }
                    continue;
                }
                otherBytes += sequence;  // a broken character
                following = 0;
                sequence = 0;
            }
            if ((c >= 0x20 && c < 0x7F) || c == '\t' || c == '\n' || c == '\r' || c == '\f') {
                ++textBytes;
            } else if (c >= 0xC2 && c <= 0xF4) {
                following = c < 0xE0 ? 1 : (c < 0xF0 ? 2 : 3);
                sequence = 1;
            } else {
                ++otherBytes;
            }
        }
    }

    // Line findings wait until the start of the file has been judged.
    void Judge()
    {
        judged = true;
        if (2 * (otherBytes + sequence) > textBytes) {
            // Its "lines" would be noise.
            binary = true;
            held.clear();
            NotText(Tr("trop de ses premiers octets ne sont pas du texte"));
            return;
        }
        for (Finding& f : held)
            sink(std::move(f));
        held.clear();
    }

    void NotText(std::string_view why)
    {
        if (notText)
            return;
        notText = true;
        sink({0, TrFormat("ni une table ni un texte de définitions : %s", {why}), FindingKind::Misread});
    }

    FindingSink sink;
    TextChecker checker;
    DefinitionFilter filter;
    std::vector<Finding> held;
    std::size_t lines = 0;
    std::size_t examined = 0, textBytes = 0, otherBytes = 0;
    int following = 0;          // continuation bytes still due for a UTF-8 character
    std::size_t sequence = 0;   // its bytes so far
    bool judged = false;
    bool nul = false;           // the text has ended at a NUL
    NulTail tail;               // the bytes from it on
    bool notText = false;
    bool binary = false;        // no text at all: its lines are not checked
};

TextCheck::TextCheck(FindingSink sink) : state_(std::make_unique<State>(std::move(sink))) {}

TextCheck::~TextCheck() = default;

bool TextCheck::Feed(std::string_view piece)
{
    State& s = *state_;
    if (s.notText)
        return false;
    // The text before a NUL is checked, and a NUL that more bytes follow
    // makes the file no text.
    if (s.nul) {
        const bool more = s.tail.Feed(piece);
        if (s.tail.HoldsMore()) {
            if (!s.judged)
                s.Judge();
            if (!s.binary) {
                s.filter.Finish();
                s.NotText(NulBeforeTheEnd());
            }
        }
        return more;
    }
    const std::string_view text = TextBeforeNul(piece);
    s.Count(text);
    s.filter.Feed(text);
    if (text.size() < piece.size()) {
        s.nul = true;
        return Feed(piece.substr(text.size()));
    }
    if (!s.judged && s.examined >= State::kJudged)
        s.Judge();
    return !s.notText;
}

void TextCheck::Finish()
{
    State& s = *state_;
    if (!s.binary)
        s.filter.Finish();
    if (!s.judged)
        s.Judge();
    if (s.binary)
        return;
    s.checker.Finish();
    if (s.lines == 0 && !s.notText)
        s.sink({0, Tr("aucune ligne de définition : aucune ligne ne commence par « = »"), FindingKind::Misread});
}

}  // namespace korvane
