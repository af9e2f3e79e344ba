#pragma once
// Small file helpers shared by the stores of this folder: read a whole file,
// replace a file atomically, and move a damaged file aside so that nothing
// stored is ever silently lost.

#include <sys/types.h>

#include <string>
#include <string_view>

namespace engine::files {

enum class ReadStatus { Ok, Missing, Failed };

struct ReadResult {
    ReadStatus status = ReadStatus::Failed;
    std::string bytes;
    std::string error;  // why it failed, for the log
};

ReadResult ReadWholeFile(const std::string& path);

// Writes `bytes` to `<path>.tmp` with `mode`, flushes it to disk, renames it over
// `path` and flushes the directory. Either the new content is in place or the old
// one is untouched; on failure the temporary file is removed and `error` says why.
bool WriteFileAtomically(const std::string& path, std::string_view bytes, mode_t mode,
                         std::string* error);

// Renames `path` to `<path><suffix>`, or `<path><suffix>.1`, `.2`, ... when that
// name is taken. Returns the new name, or "" when the rename failed.
std::string MoveAside(const std::string& path, std::string_view suffix);

// Creates `dir` and its parents (new folders get `mode`); true when it exists afterwards.
bool EnsureDirectory(const std::string& dir, mode_t mode, std::string* error);

}  // namespace engine::files
