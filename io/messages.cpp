#include "messages.h"

#include "controlbytes.h"
#include "filekind.h"
#include "tableerror.h"

#include "SysUtils.h"
#include "Translate.h"

namespace korvane {

std::string FailureText(const std::exception& e, Teller teller)
{
    const auto* failure = dynamic_cast<const platform::Exception*>(&e);
    if (!failure || teller == Teller::Window)
        return platform::DisplayText(e.what());
    // A table the reader refuses is named by the line, not by the reader's words.
    if (dynamic_cast<const ENotATable*>(failure))
        return platform::Tr("N'est pas une table de définitions valide.");
    if (const auto* other = dynamic_cast<const EOtherKindError*>(failure))
        return OtherKindText(other->Found());
    if (dynamic_cast<const ETableError*>(failure))
        return platform::DisplayText(failure->Message());
    return platform::DisplayText(EscapeControlText(platform::ErrorText(*failure, platform::Detail::Cause)));
}

}  // namespace korvane
