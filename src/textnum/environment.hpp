// The process environment as the program reads it: by a variable's name.
#pragma once

#include <string_view>

namespace textnum {

// The value of the first environment entry named exactly `name` (the text
// after its "="), or null when there is no such entry.
const char* environment_value(std::string_view name);

}  // namespace textnum
