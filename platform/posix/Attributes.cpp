// The ACL and extended attributes that a replaced file hands on.
#include "FileSystem.h"
#include "Posix.h"

#include <cerrno>
#include <cstring>
#include <string_view>
#include <sys/xattr.h>
#include <vector>

namespace platform::native {

namespace {

// A list or a value of extended attributes, read again while it grows.
template <class Get>
int ReadGrowing(std::vector<char>& bytes, Get&& get)
{
    for (;;) {
        const ssize_t size = get(nullptr, 0);
        if (size < 0)
            return errno;
        bytes.resize(static_cast<std::size_t>(size));
        const ssize_t got = size == 0 ? 0 : get(bytes.data(), bytes.size());
        if (got >= 0) {
            bytes.resize(static_cast<std::size_t>(got));
            return 0;
        }
        if (errno != ERANGE)
            return errno;
    }
}

bool Unsupported(int error) { return error == ENOTSUP || error == EOPNOTSUPP; }

}  // namespace

// Gives the new file fd the access ACL and the extended attributes of the
// file it replaces, before it takes its place: 0, or why the save must be
// refused. An ACL that did not come along would widen access to the file, and
// a user.* attribute is the user's data; security.* and the rest come along
// where the system lets this process set them.
int CopyAttributes(int from, int fd)
{
    // What the folder's default ACL gave the new file goes, as the old file
    // had none or has its own.
    if (::fremovexattr(fd, "system.posix_acl_access") != 0 && errno != ENODATA && !Unsupported(errno))
        return errno;
    std::vector<char> names;
    if (const int error = ReadGrowing(names, [&](char* p, std::size_t n) { return ::flistxattr(from, p, n); }))
        return Unsupported(error) ? 0 : error;
    for (std::size_t at = 0; at < names.size(); at += std::strlen(names.data() + at) + 1) {
        const std::string_view name(names.data() + at);
        if (name == "system.posix_acl_default")
            continue;  // a folder's, for its new files
        const bool kept = name == "system.posix_acl_access" || name.substr(0, 5) == "user.";
        std::vector<char> value;
        int error = ReadGrowing(value, [&](char* p, std::size_t n) { return ::fgetxattr(from, name.data(), p, n); });
        if (error == ENODATA)
            continue;  // removed since the list was read
        if (!error && ::fsetxattr(fd, name.data(), value.data(), value.size(), 0) != 0)
            error = errno;
        if (error && kept)
            return error;
    }
    return 0;
}


}  // namespace platform::native
