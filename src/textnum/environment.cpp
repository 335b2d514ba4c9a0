/*
 * Finds a variable by scanning the host's entries in order, copying nothing.
 */
#include "textnum/environment.hpp"

#include "host/host.hpp"

namespace textnum {

const char* environment_value(std::string_view name) {
    for (const char* const* entry = host::environment(); entry != nullptr && *entry != nullptr; ++entry) {
        const std::string_view text = *entry;
        // The size test keeps the index in range; the '=' stops "TERM" from matching "TERMINFO=x".
        if (text.size() > name.size() && text.starts_with(name) && text[name.size()] == '=') {
            return *entry + name.size() + 1;
        }
    }
    return nullptr;
}

}  // namespace textnum
