// SPDX-License-Identifier: GPL-3.0-or-later
// The files the program reads and writes (settings, parameter, table and
// recorder files) are regular files, and these functions refuse anything
// else at once, as a file that cannot be opened.
//
// Opening something else can wait without end: a named pipe (FIFO) holds an
// open for reading until some process opens it for writing, and an open for
// writing until a reader comes. The program's one thread would stop there,
// deaf to the window and to SIGTERM. So a path is opened without waiting
// (O_NONBLOCK), its type is taken from what was opened (fstat, so nothing can
// swap the file in between), and only a regular file is kept, in blocking
// mode again. A folder, a named pipe, a device or a socket is refused.
#pragma once

#include <cstddef>
#include <cstdio>
#include <filesystem>
#include <string>

namespace kvor::core {

enum class PathKind {
    Missing,     // nothing there, or nothing this user may look at
    RegularFile, // a regular file, or a symbolic link to one
    Other,       // a folder, a named pipe, a device, a socket
};

// What the path names, following symbolic links. Nothing is opened, so
// this never waits either.
PathKind KindOfPath(const std::filesystem::path& path);

enum class OpenMode {
    Read,   // an existing file
    Append, // created when missing, written at its end
};

// Opens a regular file (binary). nullptr when the path cannot be opened or is
// not a regular file; the open never waits for another process.
std::FILE* OpenRegularFile(const std::filesystem::path& path, OpenMode mode);

enum RegularFileError {
    REGULAR_FILE_CANNOT_OPEN = -1, // missing, not a regular file, no permission
    REGULAR_FILE_READ_ERROR = -2,
};

// The first `limit` bytes of a regular file (all of it when shorter).
// 0 with `bytes` set, or a negative RegularFileError with `bytes` empty.
int ReadRegularFile(const std::filesystem::path& path, std::size_t limit, std::string& bytes);

} // namespace kvor::core
