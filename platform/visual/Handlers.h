// How every visual back end runs an event handler: an exception that leaves
// it ends it, and is shown; nothing goes on past a handler.
#pragma once

#include <exception>
#include <functional>

namespace platform {

template <typename Show>
void RunHandler(const std::function<void()>& handler, Show&& show) noexcept
{
    try {
        if (handler)
            handler();
    } catch (const std::exception& error) {
        show(error);
    }
}

}  // namespace platform
