// What the POSIX files of the file layer share among themselves.
#pragma once

#include <deque>
#include <string>
#include <utility>

struct stat;

namespace platform::native {

// Opens path, again while interrupted; -1 with errno set.
int OpenFile(const std::string& path, int flags, unsigned mode = 0666);

// Opens name in the folder descriptor folder, again while interrupted; -1
// with errno set.
int OpenAt(int folder, const std::string& name, int flags, unsigned mode = 0666);

// A save's path, walked one part at a time from folder descriptors: each
// symbolic link met is followed only as the kernel's protected_symlinks rule
// would let it be (ELinkRefusedError otherwise), and each failure raises its
// cause where it happened. The walk stops at a name that stands for one of
// the process's descriptors.
class PathWalk {
public:
    explicit PathWalk(const std::string& path);
    ~PathWalk();
    PathWalk(const PathWalk&) = delete;
    PathWalk& operator=(const PathWalk&) = delete;

    // Opens every folder up to the last part: true with Folder and Name
    // set; false when the path, as far as it is followed, names one of the
    // process's descriptors (Descriptor).
    bool ToLastPart();
    // The last part turned out to be a link: follows it, so that
    // ToLastPart walks on; false when it is no link any more, and the same
    // part is to be met again.
    bool FollowLast();

    int Folder() const { return folder_; }
    int TakeFolder() { return std::exchange(folder_, -1); }
    const std::string& Name() const { return name_; }
    int Descriptor() const { return descriptor_; }
    // The path as far as it is walked, then the parts still to walk.
    std::string Text() const;
    // The last part, in its folder as the walk spelt it.
    std::string Shown() const { return Join(name_); }

private:
    void StartAt(const std::string& shown);
    void Follow(int link, const struct stat& st, const std::string& name);
    std::string Join(const std::string& name) const;

    std::string given_;
    std::deque<std::string> parts_;
    int folder_ = -1;
    std::string shown_;  // the folder reached, as the walk spelt it; "" is "."
    std::string name_;
    int hops_ = 0;
    int descriptor_ = -1;
    bool named_ = false;  // whether Text was looked at for a descriptor's name
};

// The name that path's links lead to at last, whatever their owners.
std::string LinkEnd(const std::string& path);

// Gives the new file fd the ACL and extended attributes of the file that
// from is open on; 0, or why the save must be refused.
int CopyAttributes(int from, int fd);

}  // namespace platform::native
