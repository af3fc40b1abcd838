// The page's calls into the table code: what korvane-cli's convert, load,
// dump, check and find give, for one file that the worker has put in its
// file system. Messages name the file as the user gave it, and read as
// korvane-cli's without its "korvane-cli: " prefix.
#include "controlbytes.h"
#include "fields.h"
#include "layout.h"
#include "lists.h"
#include "lookup.h"
#include "messages.h"
#include "operations.h"
#include "reader.h"
#include "structuredump.h"
#include "tablefile.h"
#include "textfile.h"

#include "Files.h"

#include <emscripten/bind.h>
#include <emscripten/val.h>

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

using emscripten::val;

namespace {

// Where the worker puts the file that a call reads.
constexpr const char* kInput = "/in/input";

val Bytes(const std::string& bytes)
{
    // A copy: the view would not outlive the string.
    return val(emscripten::typed_memory_view(bytes.size(), reinterpret_cast<const std::uint8_t*>(bytes.data())))
        .call<val>("slice");
}

val Lines(const std::vector<std::string>& lines)
{
    val out = val::array();
    for (const std::string& line : lines)
        out.call<void>("push", Bytes(line));
    return out;
}

// Lines to be shown: control bytes as \xHH, and a name's UTF-8 characters
// whole, since the page shows text as UTF-8.
std::string ShownLines(const std::vector<std::string>& lines)
{
    return korvane::Joined(lines, "\n", true);
}

std::string Shown(const std::string& name) { return korvane::EscapeControlText(name); }

// The message korvane-cli gives for a failure.
std::string Refusal(const std::string& name, const platform::Exception& e)
{
    return Shown(name) + ": " + korvane::FailureText(e, korvane::Teller::Line);
}

std::string ReadInputTable()
{
    return korvane::ReadTableFile(kInput);
}

// convert: a warning for each line it stores otherwise than the line
// plainly says (check's findings of that kind), then the table or the error
// that stops it.
val Convert(const std::string& name)
{
    std::vector<std::string> messages;
    val result = val::object();
    try {
        const korvane::DefinitionText text = korvane::ReadDefinitionText(kInput);
        const korvane::ComposedTable table =
            korvane::ConvertText(text, [&](const korvane::Notice& n) {
                messages.push_back(Shown(name) + korvane::Located(n, false));
            }).table;
        result.set("table", Bytes(table.bytes));
        result.set("figures", korvane::FiguresText(korvane::FiguresOf(table)));
    } catch (const platform::Exception& e) {
        messages.push_back(Refusal(name, e));
        result.set("failed", true);
    }
    result.set("messages", Lines(messages));
    return result;
}

// check's findings: a file that begins as a table is checked as one, any
// other as a text, read past its first bytes when they are not all of it.
std::vector<std::string> Check(const std::string& name)
{
    std::vector<std::string> findings;
    platform::TReadingFile input(kInput);
    korvane::CheckInput(
        input, [&](const korvane::CheckFinding& f) { findings.push_back(Shown(name) + korvane::Located(f)); }, [] {});
    return findings;
}

// A table: check's findings, its lines as load writes them and as they are
// shown, its listing, its figures and its fields.
val OpenTable(const std::string& name)
{
    val result = val::object();
    std::string bytes;
    try {
        // As check reads it: one byte past the largest table, which check
        // reports and the reader and the listing refuse.
        bytes = platform::ReadFileUpTo(kInput, korvane::kCheckHead);
    } catch (const platform::Exception& e) {
        result.set("error", Refusal(name, e));
        return result;
    }
    result.set("findings", Lines(Check(name)));
    try {
        std::vector<std::string> lines = korvane::ReadTable(bytes, kInput);
        result.set("shownText", Bytes(ShownLines(lines)));
        // As Save Text File writes them.
        result.set("text", Bytes(korvane::ToList(std::move(lines)).Text()));
    } catch (const platform::Exception& e) {
        result.set("error", Refusal(name, e));
    }
    // dump reads what load does not, so either may refuse alone.
    try {
        result.set("listing", Bytes(ShownLines(korvane::ListStructure(bytes, kInput))));
    } catch (const platform::Exception& e) {
        result.set("listingError", Refusal(name, e));
    }
    try {
        result.set("figures", korvane::FiguresText(korvane::ReadFigures(bytes, kInput)));
    } catch (const platform::Exception&) {
        // load's error says it already.
    }
    // Field by field, as far as the fields can be read.
    std::string fields;
    try {
        korvane::ListFields(bytes, kInput, [&](const korvane::TableField& f) {
            fields += korvane::FieldLine(f, true);
        });
    } catch (const platform::Exception& e) {
        result.set("fieldsError", Refusal(name, e));
    }
    result.set("fields", Bytes(fields));
    return result;
}

// find, by name or by "#HEX": the entries found, as find prints them on a
// terminal, or what it says when there are none.
val Find(const std::string& name, const std::string& query, bool byValue)
{
    val result = val::object();
    try {
        korvane::TableLookup lookup(ReadInputTable(), kInput);
        korvane::FindAnswer answer;
        if (byValue) {
            const std::optional<std::uint32_t> value = korvane::ParseValue(query);
            if (!value) {
                // korvane-cli's usage error, in its words.
                result.set("error", Shown(korvane::NotAValue(query)));
                return result;
            }
            answer = korvane::FindByValue(lookup, *value);
        } else {
            answer = korvane::FindByName(lookup, query);
        }
        if (answer.missing)
            result.set("error", Shown(name) + ": " + Shown(query) + ": " + answer.missing);
        else
            result.set("found", Bytes(ShownLines(answer.lines)));
    } catch (const platform::Exception& e) {
        result.set("error", Refusal(name, e));
    }
    return result;
}

// Whether a dropped file goes to the table's views or to convert, as the
// window decides for a dropped file.
bool IsTable() { return korvane::FileStartsAsTable(kInput); }

val FindName(const std::string& name, const std::string& query) { return Find(name, query, false); }
val FindValue(const std::string& name, const std::string& query) { return Find(name, query, true); }

}  // namespace

EMSCRIPTEN_BINDINGS(korvane)
{
    emscripten::function("convert", &Convert);
    emscripten::function("openTable", &OpenTable);
    emscripten::function("findName", &FindName);
    emscripten::function("findValue", &FindValue);
    emscripten::function("isTable", &IsTable);
}
