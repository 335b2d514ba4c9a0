// The folder part of a path, for telling "path not found" from "file not
// found" where the system says ENOENT for both: one look for every host
// that needs it (posix.cpp, web.cpp), each with its own way to look.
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

// The folder part of the path into `folder`, ended by a NUL; false where
// there is none (a name in the current folder, which is there) or where it
// does not fit (too long to look at, so taken as there).
inline bool copy_folder_part(const char* path, char* folder, std::size_t capacity) {
    const std::size_t end = folder_part_length(path);
    if (end == 0 || end >= capacity) return false;
    for (std::size_t i = 0; i < end; ++i) folder[i] = path[i];
    folder[end] = '\0';
    return true;
}

// The longest folder part looked at: one longer is taken as there.
inline constexpr std::size_t LONGEST_FOLDER_PART = 4096;

// Whether the folder part of the path (all before its last name) is there,
// as `is_there(folder)` finds it on this host. No folder part is the
// current folder, which is there; one too long to look at counts as there.
template <typename IsThere>
bool folder_part_exists(const char* path, IsThere is_there) {
    char folder[LONGEST_FOLDER_PART];
    if (!copy_folder_part(path, folder, sizeof folder)) return true;
    return is_there(static_cast<const char*>(folder));
}

static_assert(folder_part_length("batch.txt") == 0);
static_assert(folder_part_length("a/b.txt") == 1);
static_assert(folder_part_length("a//b/") == 1);
static_assert(folder_part_length("/b.txt") == 1);
static_assert(folder_part_length("") == 0);

}  // namespace host
