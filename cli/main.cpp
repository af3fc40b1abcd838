// korvane-cli: HP48 definition tables for build scripts. Converts definition
// text to a table file, loads a table back to text, dumps, checks and
// searches it. Every error names its file: "korvane-cli: PATH: message".
#include "Files.h"
#include "Paths.h"
#include "arguments.h"
#include "composer.h"
#include "controlbytes.h"
#include "definitionline.h"
#include "definitiontext.h"
#include "fields.h"
#include "layout.h"
#include "lists.h"
#include "lookup.h"
#include "reader.h"
#include "rplkorvane.h"
#include "structuredump.h"
#include "usage.h"
#include "verify.h"
#include "tablefile.h"
#include "textfile.h"

#include <algorithm>
#include <cstdio>
#include <iostream>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr const char* kStandard = "-";

// A failure of one file: its path and what went wrong with it.
struct Failure {
    std::string path;
    std::string message;
};

std::string Shown(const std::string& path) { return korvane::EscapeControlText(path); }

void Say(const std::string& path, const std::string& message)
{
    std::cerr << "korvane-cli: " << Shown(path) << ": " << message << '\n';
}

// The window's text for the error, or, where the window would say only that
// the file could not be opened or was refused, what the path really names.
std::string Cause(const std::string& path, const platform::Exception& e, bool writing)
{
    if (dynamic_cast<const platform::EFolderCreateError*>(&e))
        return korvane::EscapeControlText(e.Message());  // it names the folder and why
    const auto* io = dynamic_cast<const platform::EInOutError*>(&e);
    const bool opening = dynamic_cast<const platform::EFOpenError*>(&e) ||
                         dynamic_cast<const platform::EFCreateError*>(&e);
    if (!opening && !(io && (io->ErrorCode() == 2 || io->ErrorCode() == 3 || io->ErrorCode() == 5)))
        return e.Message();
    if (path == kStandard)
        return e.Message();
    switch (platform::InspectPath(path)) {
    case platform::PathState::Folder: return "Est un dossier, pas un fichier";
    case platform::PathState::MissingFolder: return "Dossier introuvable";
    case platform::PathState::Unreachable: return "Accès au dossier refusé";
    case platform::PathState::Missing:
        return writing && !(io && io->ErrorCode() == 2) ? "Accès au dossier refusé" : "Fichier introuvable";
    case platform::PathState::File: break;
    }
    return io && io->ErrorCode() != 5 ? e.Message() : "Accès au fichier refusé";
}

// Runs one step on path, turning what it raises into a failure of that path.
template <class F>
auto On(const std::string& path, bool writing, F&& step)
{
    try {
        return step();
    } catch (const korvane::ENotATable&) {
        // The reader's refusal names the file itself; here the path leads.
        throw Failure{path, "N'est pas une table de définitions valide."};
    } catch (const korvane::ETableError& e) {
        throw Failure{path, platform::DisplayText(e.Message())};
    } catch (const platform::Exception& e) {
        throw Failure{path, platform::DisplayText(Cause(path, e, writing))};
    }
}

// A path of the file system for the same-file test; none for a stream.
std::string InputFile(const std::string& path)
{
    return path == kStandard ? platform::StandardInputPath() : path;
}

void RefuseOwnInput(const std::string& input, const std::string& output)
{
    const std::string out = output == kStandard ? platform::StandardOutputPath() : output;
    if (platform::SameFile(InputFile(input), out))
        throw Failure{output, "Est aussi le fichier lu : rien n'est écrit."};
}

// Lines for standard output; on a terminal, names cannot take it over.
std::string Joined(const platform::TStrings& lines, const char* end, bool toTerminal)
{
    std::string out;
    for (int i = 0; i < lines.Count(); ++i) {
        out += toTerminal ? korvane::EscapeControlBytes(lines.Get(i)) : lines.Get(i);
        out += end;
    }
    return out;
}

bool ToTerminal(const std::string& path)
{
    return path == kStandard && platform::StandardOutputIsTerminal();
}

void Write(const std::string& path, const std::string& bytes)
{
    On(path, true, [&] {
        if (path == kStandard) {
            platform::WriteStandardOutput(bytes);
            return;
        }
        // Not the window's text save, whose errors drop the system's code.
        platform::TReplacingFile file(path);
        file.Open();
        file.Write(bytes.data(), bytes.size());
        file.Commit();
    });
}

constexpr auto kTableLimit = static_cast<std::size_t>(korvane::layout::kMaxTableFileSize);

std::string ReadTable(const std::string& path)
{
    return On(path, false, [&] {
        return path == kStandard ? platform::ReadStandardInput(kTableLimit)
                                 : korvane::ReadTableFile(path, korvane::layout::kMaxTableFileSize);
    });
}

int Convert(const std::string& textPath, const std::string& tablePath, bool verbose)
{
    if (tablePath == kStandard && platform::StandardOutputIsTerminal())
        throw Failure{tablePath, "La sortie standard est un terminal : une table binaire n'y est pas écrite."};
    RefuseOwnInput(textPath, tablePath);
    const korvane::DefinitionText text = On(textPath, false, [&] { return korvane::ReadDefinitionText(textPath); });
    if (korvane::StartsAsTable(text.start))
        throw Failure{textPath, "Est une table, pas un texte de définitions (load la lit)."};
    std::vector<std::size_t> numbers;
    for (const korvane::LinePlace& place : text.places) {
        numbers.push_back(place.number);
        if (place.cut)
            std::cerr << "korvane-cli: " << Shown(textPath) << ':' << place.number
                      << ": Avertissement : ligne coupée à " << korvane::kMaxLineLength << " caractères\n";
    }
    if (text.lines.Count() == 0)
        Say(textPath, "Avertissement : aucune ligne de définition, la table écrite est vide");

    const korvane::ComposedTable table = On(textPath, false, [&] { return korvane::ComposeTable(text.lines, &numbers); });
    On(tablePath, true, [&] {
        if (tablePath == kStandard)
            platform::WriteStandardOutput(table.bytes);
        else
            korvane::WriteTableFile(tablePath, table);
    });
    if (verbose)
        std::cerr << korvane::FiguresText(korvane::FiguresOf(table));
    return 0;
}

int Load(const std::string& tablePath, const std::string& textPath, bool lf)
{
    if (textPath != kStandard) {
        RefuseOwnInput(tablePath, textPath);
        if (korvane::FileStartsAsTable(textPath))
            throw Failure{textPath, "Est une table : load n'écrit pas de texte par-dessus."};
    }
    const std::string bytes = ReadTable(tablePath);
    platform::TStringList lines;
    On(tablePath, false, [&] { korvane::ReadTable(bytes, tablePath, lines); });
    Write(textPath, Joined(lines, lf ? "\n" : "\r\n", ToTerminal(textPath)));
    return 0;
}

int Dump(const std::string& tablePath)
{
    const std::string bytes = ReadTable(tablePath);
    const platform::TStringList listing =
        On(tablePath, false, [&] { return korvane::ToList(korvane::ListStructure(bytes, tablePath)); });
    Write(kStandard, Joined(listing, "\n", ToTerminal(kStandard)));
    return 0;
}

// Findings go to standard output, one a line, as they are found; failures
// to read, to standard error.
int Check(const std::vector<std::string>& paths)
{
    int status = 0;
    std::string out;
    // Written a piece of input at a time, so the first findings show at once
    // and a text of any length costs no memory of its findings.
    auto flush = [&] {
        if (!out.empty())
            Write(kStandard, std::exchange(out, std::string()));
    };
    for (const std::string& path : paths) {
        try {
            std::string head = On(path, false, [&] {
                return path == kStandard ? platform::ReadStandardInput(kTableLimit)
                                         : platform::ReadFileUpTo(path, kTableLimit);
            });
            if (korvane::StartsAsTable(head)) {
                korvane::VerifyTable(head, [&](korvane::Finding&& f) {
                    status = 1;
                    out += Shown(path) + ": nibble " + std::to_string(f.where) + ": " + f.message + '\n';
                });
            } else {
                korvane::TextCheck check([&](korvane::Finding&& f) {
                    status = 1;
                    out += Shown(path);
                    if (f.where)
                        out += ':' + std::to_string(f.where);
                    out += ": " + f.message + '\n';
                });
                auto feed = [&](std::string_view piece) {
                    check.Feed(piece);
                    flush();
                };
                feed(head);
                if (head.size() > kTableLimit && head.find('\0') == std::string::npos) {
                    if (path == kStandard) {
                        // The rest of a long text is still to be read.
                        On(path, false, [&] { platform::ReadStandardInputPieces(feed); });
                    } else if (platform::IsRegularFile(path)) {
                        // Read again from the start, in pieces, past what was read.
                        std::size_t skip = head.size();
                        std::string().swap(head);
                        On(path, false, [&] {
                            platform::ReadTextFilePieces(path, [&](std::string_view piece) {
                                const std::size_t skipped = std::min(skip, piece.size());
                                skip -= skipped;
                                if (skipped < piece.size())
                                    feed(piece.substr(skipped));
                            });
                        });
                    } else {
                        // A pipe cannot be read again, and what was read of it is gone.
                        throw Failure{path, "Texte trop long pour être vérifié depuis un tube ou un périphérique : "
                                            "donnez le fichier, ou passez-le sur l'entrée standard."};
                    }
                }
                check.Finish();
            }
            flush();
        } catch (const Failure& f) {
            flush();
            Say(f.path, f.message);
            status = 1;
        }
    }
    return status;
}

int Find(const std::string& tablePath, const std::vector<std::string>& names, const std::string* valueText)
{
    const std::string bytes = ReadTable(tablePath);
    korvane::TableLookup lookup = On(tablePath, false, [&] { return korvane::TableLookup(bytes, tablePath); });
    int status = 0;
    platform::TStringList found;
    auto report = [&](const std::vector<korvane::TableEntry>& entries, const std::string& what, const char* missing) {
        for (const korvane::TableEntry& entry : entries)
            found.Append(korvane::DefLine(entry.name, entry.value));
        if (entries.empty()) {
            Say(tablePath, Shown(what) + ": " + missing);
            status = 1;
        }
    };
    On(tablePath, false, [&] {
        if (valueText) {
            report(lookup.ByValue(*cli::ParseValue(*valueText)), *valueText, "Aucune entrée de cette valeur.");
        }
        for (const std::string& name : names)
            report(lookup.ByName(name), name, "Aucune entrée de ce nom.");
    });
    Write(kStandard, Joined(found, "\n", ToTerminal(kStandard)));
    return status;
}

}  // namespace

int main(int argc, char** argv)
{
    korvane_cli::SetUpProcess(argc, argv);
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    cli::Request request;
    try {
        request = cli::Parse(arguments);
    } catch (const cli::UsageError& e) {
        std::cerr << "korvane-cli: " << korvane::EscapeControlText(e.what()) << "\n"
                  << "Try 'korvane-cli --help'.\n";
        return 2;
    }
    if (request.command == "help") {
        std::cout << cli::kHelp;
        return 0;
    }
    if (request.command == "version") {
        std::cout << "korvane-cli " KORVANE_VERSION "\n";
        return 0;
    }

    const std::vector<std::string>& a = request.arguments;
    try {
        if (request.command == "convert")
            return Convert(a[0], a[1], request.verbose);
        if (request.command == "load")
            return Load(a[0], a.size() > 1 ? a[1] : kStandard, request.lf);
        if (request.command == "dump")
            return Dump(a[0]);
        if (request.command == "check")
            return Check(a);
        if (request.command == "find")
            return Find(a[0], std::vector<std::string>(a.begin() + 1, a.end()),
                        request.value ? &*request.value : nullptr);
    } catch (const Failure& f) {
        Say(f.path, f.message);
        return 1;
    } catch (const std::exception& e) {
        std::cerr << "korvane-cli: " << korvane::EscapeControlText(e.what()) << '\n';
        return 1;
    }
    return 0;
}
