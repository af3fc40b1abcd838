// The page's calls into the table code: what korvane-cli's convert, load,
// dump, check and find give, for one file that the worker hands over: a
// file that fits in memory as its bytes, copied once into the module's
// memory (a text to convert fed a piece at a time as it is read), a larger
// one in its place in the file system, read a piece at a time. The table opened last stays here for its finds, which read no file.
// Messages name the file as the user gave it, and read as korvane-cli's
// without its "korvane-cli: " prefix.
#include "controlbytes.h"
#include "fields.h"
#include "layout.h"
#include "lists.h"
#include "lookup.h"
#include "messages.h"
#include "commands.h"
#include "reader.h"
#include "structuredump.h"
#include "tablefile.h"
#include "textfile.h"

#include "Files.h"

#include <emscripten/bind.h>
#include <emscripten/val.h>

#include <cstddef>
#include <cstdint>
#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

using emscripten::val;

namespace {

// Where the worker mounts a file too large to be copied in whole. The table
// code names it in messages that the page does not show.
constexpr const char* kInput = "/in/input";

// The file of the next call: its bytes, or none for the file at kInput.
struct Input {
    std::unique_ptr<char[]> bytes;
    std::size_t size = 0;
    bool whole = false;
    std::string_view View() const { return {bytes.get(), size}; }
};
Input next;

// The file of this call, whose bytes go when the call returns.
Input TakeInput() { return std::exchange(next, Input{}); }

// Room for the next call's file, which the worker copies in at once: the
// view lasts only until the module's memory grows.
val TakeBytes(std::size_t size)
{
    next = Input{std::unique_ptr<char[]>(new char[size ? size : 1]), size, true};
    return val(emscripten::typed_memory_view(size, reinterpret_cast<std::uint8_t*>(next.bytes.get())));
}

// The next call reads the file at kInput.
void TakeFile() { next = Input{}; }

// A text fed a piece at a time as the browser reads it, so that the table
// code reads while the browser does; the refusal it met, if any.
std::optional<korvane::DefinitionTextReader> fed;
std::exception_ptr fedRefusal;

void BeginText()
{
    fed.emplace();
    fedRefusal = nullptr;
}

// Feeds the input's bytes to the text begun; false once no more are needed.
bool FeedText()
{
    const Input input = TakeInput();
    if (!fed || fedRefusal)
        return false;
    try {
        return fed->Feed(input.View());
    } catch (const platform::Exception&) {
        fedRefusal = std::current_exception();
        return false;
    }
}

// The text of a convert: fed, read whole, or read from kInput in pieces.
korvane::DefinitionText TextOf(const Input& input)
{
    if (fed) {
        // The text fed goes with this call, whatever it says.
        struct Done {
            ~Done()
            {
                fed.reset();
                fedRefusal = nullptr;
            }
        } done;
        if (fedRefusal)
            std::rethrow_exception(fedRefusal);
        return fed->Finish();
    }
    return input.whole ? korvane::DefinitionTextOf(input.View()) : korvane::ReadDefinitionText(kInput);
}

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

std::string Shown(const std::string& name) { return korvane::EscapeControlText(name); }

// The message korvane-cli gives for a failure.
std::string Refusal(const std::string& name, const platform::Exception& e)
{
    return Shown(name) + ": " + korvane::FailureText(e, korvane::Teller::Line);
}

// The table opened last, read and expanded once, and its lookup, or why
// there is none.
struct OpenedTable {
    explicit OpenedTable(std::string shownName) : name(std::move(shownName)) {}
    std::string name;
    korvane::TableBytes table;
    std::optional<korvane::TableLookup> lookup;  // refers to table
    std::string refusal;
};
std::unique_ptr<OpenedTable> opened;

// convert: a warning for each line it stores otherwise than the line
// plainly says, then the table or the error that stops it.
val Convert(const std::string& name)
{
    const Input input = TakeInput();
    std::vector<std::string> messages;
    val result = val::object();
    try {
        const korvane::Converted converted = korvane::Convert(TextOf(input));
        for (const korvane::Notice& n : converted.notices)
            messages.push_back(Shown(name) + korvane::Located(n, false));
        if (converted.refusal)
            std::rethrow_exception(converted.refusal);
        result.set("table", Bytes(converted.table.bytes));
        result.set("figures", korvane::FiguresText(korvane::FiguresOf(converted.table)));
    } catch (const platform::Exception& e) {
        messages.push_back(Refusal(name, e));
        result.set("failed", true);
    }
    result.set("messages", Lines(messages));
    return result;
}

// The input as the commands take it: its bytes, or the file at kInput.
korvane::Input CommandInput(const Input& input)
{
    return input.whole ? korvane::Input::Memory(input.View()) : korvane::Input::File(kInput);
}

// check's findings: a file that begins as a table is checked as one, any
// other as a text, read past its first bytes when they are not all of it.
// A table read already is checked through its object, expanded once for
// every view; one past the largest table, which was not kept, as a file.
std::vector<std::string> Check(const std::string& name, const Input& input, const korvane::TableBytes& table)
{
    std::vector<std::string> findings;
    const auto found = [&](const korvane::CheckFinding& f) { findings.push_back(Shown(name) + korvane::Located(f)); };
    if (korvane::StartsAsTable(table.Bytes()))
        korvane::Check(table, found);
    else
        korvane::Check(CommandInput(input), found);
    return findings;
}

// A table: check's findings, its lines as load writes them and as they are
// shown, its listing, its figures and its fields, all of the one table
// read and expanded once, which stays for its finds.
val OpenTable(const std::string& name)
{
    const Input input = TakeInput();
    // No find answers from the table before, whatever stops this one.
    opened = std::make_unique<OpenedTable>(name);
    val result = val::object();
    try {
        opened->table = korvane::ReadTableInput(CommandInput(input));
    } catch (const korvane::ENotATable&) {
        // More than the largest table: check says so; the rest refuses it.
    } catch (const platform::Exception& e) {
        result.set("error", Refusal(name, e));
        opened->refusal = Refusal(name, e);
        return result;
    }
    const korvane::TableBytes& table = opened->table;
    result.set("findings", Lines(Check(name, input, table)));
    try {
        result.set("shownText", Bytes(korvane::Load(table, "\n", true)));
        // As Save Text File writes them.
        result.set("text", Bytes(korvane::LoadList(table).Text()));
    } catch (const platform::Exception& e) {
        result.set("error", Refusal(name, e));
    }
    // dump reads what load does not, so either may refuse alone.
    try {
        result.set("listing", Bytes(korvane::Joined(korvane::Dump(table), "\n", true)));
    } catch (const platform::Exception& e) {
        result.set("listingError", Refusal(name, e));
    }
    try {
        const korvane::TableFigures figures = korvane::Info(table);
        result.set("figures", korvane::FiguresText(figures));
        result.set("buckets", figures.buckets);
    } catch (const platform::Exception&) {
        // load's error says it already.
    }
    // Field by field, as far as the fields can be read.
    const korvane::FieldLines fields = korvane::Fields(table, true);
    if (fields.refusal) {
        try {
            std::rethrow_exception(fields.refusal);
        } catch (const platform::Exception& e) {
            result.set("fieldsError", Refusal(name, e));
        }
    }
    result.set("fields", Bytes(fields.lines));
    try {
        opened->lookup.emplace(table);
    } catch (const platform::Exception& e) {
        opened->refusal = Refusal(name, e);
    }
    return result;
}

// find in the table opened last, by name or by "#HEX": the entries found,
// as find prints them on a terminal, or what it says when there are none.
val Find(const std::string& query, bool byValue)
{
    val result = val::object();
    if (!opened || !opened->lookup) {
        result.set("error", opened ? opened->refusal : std::string());
        return result;
    }
    const std::string& name = opened->name;
    try {
        korvane::FindAnswer answer;
        if (byValue) {
            const std::optional<std::uint32_t> value = korvane::ParseValue(query);
            if (!value) {
                // korvane-cli's usage error, in its words.
                result.set("error", Shown(korvane::NotAValue(query)));
                return result;
            }
            answer = korvane::FindByValue(*opened->lookup, *value);
        } else {
            answer = korvane::FindByName(*opened->lookup, query);
        }
        if (answer.missing)
            result.set("error", Shown(name) + ": " + korvane::ShownName(query) + ": " + answer.missing);
        else
            result.set("found", Bytes(korvane::Joined(answer.lines, "\n", true)));
    } catch (const platform::Exception& e) {
        result.set("error", Refusal(name, e));
    }
    return result;
}

// Whether a dropped file goes to the table's views or to convert, as the
// window decides for a dropped file.
bool IsTable()
{
    const Input input = TakeInput();
    return input.whole ? korvane::StartsAsTable(input.View()) : korvane::FileStartsAsTable(kInput);
}

val FindName(const std::string& query) { return Find(query, false); }
val FindValue(const std::string& query) { return Find(query, true); }

}  // namespace

EMSCRIPTEN_BINDINGS(korvane)
{
    emscripten::function("convert", &Convert);
    emscripten::function("openTable", &OpenTable);
    emscripten::function("findName", &FindName);
    emscripten::function("findValue", &FindValue);
    emscripten::function("isTable", &IsTable);
    emscripten::function("takeBytes", &TakeBytes);
    emscripten::function("takeFile", &TakeFile);
    emscripten::function("beginText", &BeginText);
    emscripten::function("feedText", &FeedText);
}

// The page's language, for the messages of the calls that follow it.
#include "Language.h"

namespace {

void SetLanguage(bool english)
{
    platform::SetLanguage(english ? platform::Language::English : platform::Language::French);
}

}  // namespace

EMSCRIPTEN_BINDINGS(korvane_language)
{
    emscripten::function("setLanguage", &SetLanguage);
}
