// korvane-cli: HP48 definition tables for build scripts. Converts definition
// text to a table file, loads a table back to text, dumps, checks and
// searches it. Every error names its file: "korvane-cli: PATH: message".
#include "Paths.h"
#include "arguments.h"
#include "commands.h"
#include "controlbytes.h"
#include "tableerror.h"

#include <iostream>
#include <string>
#include <vector>

namespace cli {

namespace {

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

}  // namespace

void Fail(const std::string& path, bool writing)
{
    try {
        throw;
    } catch (const korvane::ENotATable&) {
        // The reader's refusal names the file itself; here the path leads.
        throw Failure{path, "N'est pas une table de définitions valide."};
    } catch (const korvane::ETableError& e) {
        throw Failure{path, platform::DisplayText(e.Message())};
    } catch (const platform::Exception& e) {
        throw Failure{path, platform::DisplayText(Cause(path, e, writing))};
    }
}

}  // namespace cli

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
    if (request.help) {
        std::cout << cli::HelpText(request.command);
        return 0;
    }
    if (request.version) {
        std::cout << "korvane-cli " KORVANE_VERSION "\n";
        return 0;
    }
    try {
        return request.command->run(request);
    } catch (const cli::Failure& f) {
        cli::Say(f.path, f.message);
        return 1;
    } catch (const std::exception& e) {
        std::cerr << "korvane-cli: " << korvane::EscapeControlText(e.what()) << '\n';
        return 1;
    }
}
