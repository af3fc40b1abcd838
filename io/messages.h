// The one place where a failure becomes words, for every front end: the
// window's error box, korvane-cli's line and the page's.
#pragma once

#include <exception>
#include <string>

namespace korvane {

// Who tells it. The window's box says the class library's message, which
// names the file where it does; a line follows the file's name, so it says
// what the path turned out to be ("Dossier introuvable") and shows control
// bytes as \xHH.
enum class Teller { Window, Line };

std::string FailureText(const std::exception& e, Teller teller);

}  // namespace korvane
