/*
 * Keeps the hooks in force; installing replaces the whole set.
 */
#include "textnum/run_events.hpp"

namespace textnum {

namespace detail {
RunEvents installed_run_events{};
}

void install_run_events(const RunEvents& events) { detail::installed_run_events = events; }

}  // namespace textnum
