// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/regular_file.h"

#include <algorithm>
#include <system_error>

#if defined(__unix__) || defined(__APPLE__)
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace kvor::core {

namespace fs = std::filesystem;

// Classifies paths and opens or reads regular files only. On POSIX systems the descriptor is
// opened first and its type checked afterwards, then it is wrapped in a FILE; elsewhere KindOfPath
// is asked before the open. ReadRegularFile builds on OpenRegularFile, and whoever calls
// OpenRegularFile directly must close the FILE it returns.
PathKind KindOfPath(const fs::path& path) {
    std::error_code ec;
    const fs::file_status status = fs::status(path, ec);
    if (ec || !fs::exists(status)) return PathKind::Missing;
    return fs::is_regular_file(status) ? PathKind::RegularFile : PathKind::Other;
}

#if defined(__unix__) || defined(__APPLE__)

namespace {

// A descriptor of the regular file, in blocking mode, or -1.
int OpenDescriptor(const fs::path& path, OpenMode mode) {
    const int access = mode == OpenMode::Read ? O_RDONLY : O_WRONLY | O_CREAT | O_APPEND;
    int fd;
    do {
        // O_NOCTTY keeps a terminal from becoming the controlling one before its type is checked,
        // and O_CLOEXEC keeps the descriptor out of programs started later.
        fd = ::open(path.c_str(), access | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) return -1;
    struct stat st {};
    const int flags = ::fcntl(fd, F_GETFL);
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || flags < 0 ||
        ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

} // namespace

std::FILE* OpenRegularFile(const fs::path& path, OpenMode mode) {
    const int fd = OpenDescriptor(path, mode);
    if (fd < 0) return nullptr;
    std::FILE* file = ::fdopen(fd, mode == OpenMode::Read ? "rb" : "ab");
    // After a successful fdopen, fclose also closes the descriptor; after a failed one it must be
    // closed here.
    if (!file) ::close(fd);
    return file;
}

#else

// Without POSIX there are no named pipes in the file system to wait on; the
// type is looked at before the open.
std::FILE* OpenRegularFile(const fs::path& path, OpenMode mode) {
    const PathKind kind = KindOfPath(path);
    if (kind == PathKind::Other || (kind == PathKind::Missing && mode == OpenMode::Read))
        return nullptr;
    return std::fopen(path.string().c_str(), mode == OpenMode::Read ? "rb" : "ab");
}

#endif

int ReadRegularFile(const fs::path& path, std::size_t limit, std::string& bytes) {
    bytes.clear();
    std::FILE* file = OpenRegularFile(path, OpenMode::Read);
    if (!file) return REGULAR_FILE_CANNOT_OPEN;
    bool ok = true;
    try {
        char chunk[64 * 1024];
        while (bytes.size() < limit) {
            // A limit of 100000 is read as 65536 and then at most 34464 bytes.
            const std::size_t want = std::min(sizeof chunk, limit - bytes.size());
            const std::size_t got = std::fread(chunk, 1, want, file);
            bytes.append(chunk, got);
            // A short read means end of file or an error; ferror tells which.
            if (got < want) {
                ok = !std::ferror(file);
                break;
            }
        }
    } catch (...) {
        // Catches a failed allocation in append, so that the file is still closed below.
        ok = false;
    }
    std::fclose(file);
    if (!ok) bytes.clear();
    return ok ? 0 : REGULAR_FILE_READ_ERROR;
}

} // namespace kvor::core
