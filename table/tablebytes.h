// A table file's bytes as they were read, and its object, expanded once
// when a read first needs it: what every read of a table takes, so that a
// front end that reads one table several ways (the page) expands it once.
#pragma once

#include "object.h"

#include <memory>
#include <string>
#include <string_view>
#include <utility>

namespace korvane {

class TableBytes {
public:
    TableBytes() = default;
    explicit TableBytes(std::string bytes) : bytes_(std::move(bytes)) {}

    std::string_view Bytes() const { return bytes_; }
    // ENotATable when the bytes cannot hold a table file's object.
    const TableObject& Object() const
    {
        if (!object_)
            object_ = std::make_unique<const TableObject>(bytes_);
        return *object_;
    }

private:
    std::string bytes_;
    mutable std::unique_ptr<const TableObject> object_;
};

}  // namespace korvane
