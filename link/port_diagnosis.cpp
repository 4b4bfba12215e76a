// SPDX-License-Identifier: GPL-3.0-or-later
#include "link/port_diagnosis.h"

#include "link/network_url.h"

#ifdef __unix__
#include <cerrno>
#include <fcntl.h>
#include <grp.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace kvor::link {

OpenFailure DiagnoseOpenFailure(const std::string& device) {
    OpenFailure f;
    if (IsNetworkDevice(device)) { // nothing to look at here: the link knows why
        f.cause = "no connection to the serial device server";
        f.hint = "check its address and port, and that it is switched on and reachable";
        return f;
    }
#ifdef __unix__
    struct stat st {};
    if (::stat(device.c_str(), &st) != 0) {
        f.permission = errno == EACCES;
        f.cause = f.permission ? "permission denied" : "no such device";
        return f;
    }
    if (!S_ISCHR(st.st_mode)) {
        f.cause = "not a serial port";
        return f;
    }
    // A short look with the open the port would make: busy (held in the
    // terminal's exclusive mode, or locked by another of this program's
    // ports), or not allowed.
    const int fd = ::open(device.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    int openError = fd < 0 ? errno : 0;
    if (fd >= 0) {
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK) openError = EBUSY;
        ::close(fd);
    }
    if (openError == EBUSY) {
        f.cause = kInUseText;
        f.hint = "close the program that holds " + device + " (a terminal, a modem manager)";
        return f;
    }
    if (openError == EACCES || (::access(device.c_str(), R_OK | W_OK) != 0 && errno == EACCES)) {
        f.permission = true;
        f.cause = "permission denied";
        const struct group* g = ::getgrgid(st.st_gid);
        const std::string group = g && g->gr_name ? g->gr_name : "dialout";
        f.hint = device + " belongs to the group " + group + ": join it with 'sudo usermod -aG " +
                 group + " $USER', then log in again";
        return f;
    }
    f.cause = "in use by another program, or not a serial port";
#else
    f.cause = "cannot open the port";
#endif
    return f;
}

} // namespace kvor::link
