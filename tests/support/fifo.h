// SPDX-License-Identifier: GPL-3.0-or-later
// Named pipes (FIFOs) for tests of code that must never wait in an open, and
// a watchdog that keeps such a test from hanging: when the code under test
// has not returned after a while, the watchdog opens the pipe's other end,
// which frees an open that waits there, and the test fails instead of
// hanging the suite.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <mutex>
#include <poll.h>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <utility>

// Makes a named pipe at `path`; true on success.
inline bool MakeFifo(const std::string& path) { return ::mkfifo(path.c_str(), 0666) == 0; }

inline bool IsFifo(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 && S_ISFIFO(st.st_mode);
}

// What can stand where a file is expected. A named pipe that some process
// reads lets an open for writing through at once.
struct NotAFile {
    enum Kind { Fifo, FifoWithReader, EmptyFolder };
    const char* what;
    Kind kind;
};
inline constexpr NotAFile kNotRegularFiles[] = {
    {"a named pipe", NotAFile::Fifo},
    {"a named pipe with a reader", NotAFile::FifoWithReader},
    {"an empty folder", NotAFile::EmptyFolder},
};

// One of them made at a path, for as long as this lives (the reader too).
class PlacedNotAFile {
  public:
    PlacedNotAFile(const NotAFile& thing, std::string path)
        : kind_(thing.kind), path_(std::move(path)) {
        if (kind_ == NotAFile::EmptyFolder) {
            ok_ = ::mkdir(path_.c_str(), 0777) == 0;
            return;
        }
        ok_ = MakeFifo(path_);
        if (ok_ && kind_ == NotAFile::FifoWithReader) {
            reader_ = ::open(path_.c_str(), O_RDONLY | O_NONBLOCK);
            ok_ = reader_ >= 0;
        }
    }
    // Gone again afterwards, whatever the test did with it.
    ~PlacedNotAFile() {
        if (reader_ >= 0) ::close(reader_);
        std::error_code ec;
        std::filesystem::remove(path_, ec);
    }
    PlacedNotAFile(const PlacedNotAFile&) = delete;
    PlacedNotAFile& operator=(const PlacedNotAFile&) = delete;

    bool ok() const { return ok_; }
    const std::string& path() const { return path_; }
    // Still there as it was made: not deleted, not replaced by a file.
    bool unchanged() const {
        if (kind_ != NotAFile::EmptyFolder) return IsFifo(path_);
        std::error_code ec;
        return std::filesystem::is_directory(std::filesystem::symlink_status(path_, ec)) &&
               std::filesystem::is_empty(path_, ec);
    }

  private:
    NotAFile::Kind kind_;
    std::string path_;
    bool ok_ = false;
    int reader_ = -1;
};

// Runs `call` on this thread (it may use widgets). True when it returned
// within `limit` by itself; false when it waited on the pipe until the
// watchdog opened the other end (it has returned all the same by then, or
// the test fails on whatever it does next with that pipe).
inline bool ReturnsWithoutWaiting(const std::string& fifo, const std::function<void()>& call,
                                  std::chrono::milliseconds limit = std::chrono::seconds(5)) {
    std::mutex m;
    std::condition_variable cv;
    bool done = false;
    std::atomic<bool> freed{false};
    std::thread watchdog([&] {
        std::unique_lock<std::mutex> lock(m);
        if (cv.wait_for(lock, limit, [&] { return done; })) return;
        freed = true;
        // A reader end first, so that the writer end opens at once: a reader
        // waiting in open() sees the writer come and go (end of file), a
        // writer waiting in open() sees the reader, which takes whatever it
        // writes until the call has returned.
        const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
        const int writer = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
        if (writer >= 0) ::close(writer);
        while (!done) {
            lock.unlock();
            pollfd p{reader, POLLIN, 0};
            char sink[4096];
            if (reader < 0 || ::poll(&p, 1, 20) <= 0 || ::read(reader, sink, sizeof sink) <= 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            lock.lock();
        }
        if (reader >= 0) ::close(reader);
    });
    call();
    {
        std::lock_guard<std::mutex> lock(m);
        done = true;
    }
    cv.notify_all();
    watchdog.join();
    return !freed;
}
