// SPDX-License-Identifier: GPL-3.0-or-later
// A file of this process for readers that take a path: the fuzz input is
// written to it before each read. It lives in the temporary folder (TMPDIR:
// make fuzz points it into build/) and is removed when the process ends.
#pragma once

#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <system_error>
#include <unistd.h>

namespace kvor::fuzz {

class TempFile {
  public:
    explicit TempFile(const std::string& name)
        : path_((std::filesystem::temp_directory_path() / (name + "-" + std::to_string(::getpid())))
                    .string()) {}
    ~TempFile() {
        std::error_code ec;
        std::filesystem::remove(path_, ec);
    }
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;

    const std::string& write(std::string_view bytes) const {
        std::ofstream(path_, std::ios::binary | std::ios::trunc)
            .write(bytes.data(), std::streamsize(bytes.size()));
        return path_;
    }
    const std::string& path() const { return path_; }

  private:
    std::string path_;
};

} // namespace kvor::fuzz
