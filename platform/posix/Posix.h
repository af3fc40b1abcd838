// What the POSIX files of the file layer share among themselves.
#pragma once

#include <string>

namespace platform::native {

// Opens path, again while interrupted; -1 with errno set.
int OpenFile(const std::string& path, int flags, unsigned mode = 0666);

// Follows symbolic links to the file that a write must replace, as the
// kernel's protected_symlinks rule lets them be followed (ELinkRefusedError
// otherwise); stops at a name that stands for one of the process's
// descriptors, and gives it.
std::string FollowLinks(const std::string& path, int& descriptor);
// The name that path's links lead to at last, whatever their owners.
std::string LinkEnd(const std::string& path);

// Gives the new file fd the ACL and extended attributes of the file at
// from; 0, or why the save must be refused.
int CopyAttributes(const std::string& from, int fd);

}  // namespace platform::native
