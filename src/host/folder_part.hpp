// The folder part of a path, for telling "path not found" from "file not
// found" where the system says ENOENT for both (posix.cpp, web.cpp).
#pragma once

#include <cstddef>

namespace host {

// The length of the path's folder part: all before its last name, without
// the slashes that end it, but "/" for a name right under the root ("a/b/"
// names b, in a). 0 where there is none: a name in the current folder.
constexpr std::size_t folder_part_length(const char* path) {
    std::size_t end = 0;
    while (path[end] != '\0') ++end;
    while (end > 0 && path[end - 1] == '/') --end;
    while (end > 0 && path[end - 1] != '/') --end;
    while (end > 1 && path[end - 1] == '/') --end;
    return end;
}

static_assert(folder_part_length("batch.txt") == 0);
static_assert(folder_part_length("a/b.txt") == 1);
static_assert(folder_part_length("a//b/") == 1);
static_assert(folder_part_length("/b.txt") == 1);
static_assert(folder_part_length("") == 0);

}  // namespace host
