// korvane-cli: HP48 definition tables for build scripts. Converts definition
// text to a table file, loads a table back to text, and dumps its structure.
#include "Files.h"
#include "arguments.h"
#include "definitiontext.h"
#include "rplkorvane.h"
#include "structuredump.h"

#include <CLI/CLI.hpp>

#include <cstdio>
#include <iostream>
#include <string>

namespace {

constexpr const char* kStandard = "-";

platform::TStringList ReadDefinitions(const std::string& path)
{
    if (path != kStandard)
        return korvane::ReadDefinitionFile(path);
    platform::TStringList lines;
    const std::string bytes = platform::ReadStandardInput();
    korvane::KeepDefinitionLines(platform::UpToNul(bytes), lines);
    return lines;
}

void Convert(const std::string& textPath, const std::string& tablePath, bool verbose)
{
    korvane::TRPLKorvane component(nullptr);
    component.setListe(ReadDefinitions(textPath));
    if (tablePath == kStandard) {
        const korvane::ComposedTable table = korvane::ComposeTable(component.liste());
        platform::WriteStandardOutput(table.bytes);
        component.setMoyenne(table.moyenne);
    } else {
        component.setFileName(tablePath);
        component.setConvert(true);
    }
    if (verbose) {
        const long length = korvane::ObjectLength(component.liste());
        std::fprintf(stderr, "entries: %d\nnibbles: %ld\nbytes: %ld\nbuckets:%s\n",
                     component.liste().Count(), length,
                     static_cast<long>(korvane::kFileHeader.size()) + length / 2 + 1,
                     component.moyenne().c_str());
    }
}

void Load(const std::string& tablePath, const std::string& textPath)
{
    korvane::TRPLKorvane component(nullptr);
    if (tablePath == kStandard) {
        platform::TStringList lines;
        korvane::ReadTable(platform::ReadStandardInput(), "-", lines);
        component.setListe(lines);
    } else {
        component.setFileName(tablePath);
        component.setLoad(true);
    }
    const std::string text = component.liste().Text();
    if (textPath == kStandard)
        platform::WriteStandardOutput(text);
    else
        platform::SaveTextFile(textPath, text);
}

void Dump(const std::string& tablePath)
{
    const platform::TStringList lines = tablePath == kStandard
        ? korvane::ListStructure(platform::ReadStandardInput(), "-")
        : korvane::ReadStructure(tablePath);
    std::string out;
    for (int i = 0; i < lines.Count(); ++i) {
        out += lines.Strings(i);
        out += '\n';
    }
    platform::WriteStandardOutput(out);
}

}  // namespace

int main(int argc, char** argv)
{
    korvane_cli::SetUpProcess(argc, argv);
    CLI::App app{"HP48 definition tables: text to table file and back"};
    app.name("korvane-cli");
    app.set_version_flag("--version", "korvane-cli " KORVANE_VERSION);
    app.require_subcommand(1);

    std::string text, table;
    bool verbose = false;
    std::string loadText = kStandard;

    auto* convert = app.add_subcommand("convert", "Write the definition lines of TEXT as the table file TABLE");
    convert->add_option("TEXT", text, "Definitions text ('-' for standard input)")->required();
    convert->add_option("TABLE", table, "Table file to write ('-' for standard output)")->required();
    convert->add_flag("-v,--verbose", verbose, "Print entries, nibbles, bytes and bucket counts to standard error");

    auto* load = app.add_subcommand("load", "Write the lines of the table file TABLE as text, in value order");
    load->add_option("TABLE", table, "Table file ('-' for standard input)")->required();
    load->add_option("TEXT", loadText, "Text file to write (standard output when omitted or '-')");

    auto* dump = app.add_subcommand("dump", "List the raw structure of the table file TABLE");
    dump->add_option("TABLE", table, "Table file ('-' for standard input)")->required();

    try {
        app.parse(argc, argv);
    } catch (const CLI::Success& e) {
        return app.exit(e);
    } catch (const CLI::ParseError& e) {
        app.exit(e);
        return 2;
    }

    try {
        if (*convert)
            Convert(text, table, verbose);
        else if (*load)
            Load(table, loadText);
        else if (*dump)
            Dump(table);
    } catch (const platform::Exception& e) {
        std::cerr << "korvane-cli: " << platform::DisplayText(e.Message()) << '\n';
        return 1;
    } catch (const std::exception& e) {
        std::cerr << "korvane-cli: " << e.what() << '\n';
        return 1;
    }
    return 0;
}
