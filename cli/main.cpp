// korvane-cli: HP48 definition tables for build scripts. Converts definition
// text to a table file, loads a table back to text, dumps, checks and
// searches it. Every error names its file: "korvane-cli: PATH: message".
#include "SysUtils.h"
#include "arguments.h"
#include "present.h"
#include "controlbytes.h"
#include "messages.h"
#include "tableerror.h"
#include "Translate.h"

#include <string>
#include <vector>

namespace cli {

void Fail(const std::string& path)
{
    try {
        throw;
    } catch (const platform::Exception& e) {
        throw Failure{path, korvane::FailureText(e, korvane::Teller::Line)};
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
        cli::Err("korvane-cli: " + korvane::EscapeControlText(e.what()) + "\n" +
                 platform::Tr("Essayez « korvane-cli --help ».") + "\n");
        return 2;
    }
    try {
        // Written as a command's output is, so that a lost help fails as it would.
        if (request.help) {
            cli::Write(cli::kStandard, cli::HelpText(request.command));
            return 0;
        }
        if (request.version) {
            cli::Write(cli::kStandard, "korvane-cli " KORVANE_VERSION "\n");
            return 0;
        }
        return request.command->run(request);
    } catch (const cli::Failure& f) {
        cli::Say(f.path, f.message);
        return 1;
    } catch (const std::exception& e) {
        cli::Err("korvane-cli: " + korvane::EscapeControlText(e.what()) + '\n');
        return 1;
    }
}
