#include "Arguments.h"
#include "Windows.h"

#include <shellapi.h>

namespace platform {

std::vector<std::string> ProgramArguments(int argc, char** argv)
{
    int count = 0;
    wchar_t** wide = ::CommandLineToArgvW(::GetCommandLineW(), &count);
    if (!wide)
        return std::vector<std::string>(argv, argv + argc);  // the ANSI arguments rather than none
    std::vector<std::string> arguments;
    for (int i = 0; i < count; ++i)
        arguments.push_back(native::Utf8(wide[i]));
    ::LocalFree(wide);
    return arguments;
}

}  // namespace platform
