#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""A serial device server with RFC 2217 COM port control, built on pyserial's
serial.rfc2217.PortManager (Debian: python3-serial), for the network link's
end-to-end tests: a second server beside ser2net, with pyserial's own
handling of the Telnet options and of the line settings.

    rfc2217_server.py [-v] PTY

Serves the pseudo-terminal PTY on 127.0.0.1, one client at a time, until it
is killed. Prints "listening on PORT" (a port the system chose) once it takes
connections. The line keeps what the last client set, as a device server's
line does. Logs each client and the rate it left on standard error; with -v
also every Telnet option and COM port command.
"""

import errno
import logging
import socket
import sys
import threading

import serial
import serial.rfc2217


class PtyLine(serial.Serial):
    """A pseudo-terminal has no modem lines: the RFC 2217 modem state says
    all are off, and setting DTR or RTS does nothing."""

    def _update_dtr_state(self):
        self._ignore_missing_lines(super()._update_dtr_state)

    def _update_rts_state(self):
        self._ignore_missing_lines(super()._update_rts_state)

    @staticmethod
    def _ignore_missing_lines(update):
        try:
            update()
        except OSError as e:
            if e.errno not in (errno.EINVAL, errno.ENOTTY):
                raise

    cts = dsr = ri = cd = property(lambda self: False)


class Client:
    """One connection: the socket's data through the Telnet filter to the
    line, the line's data escaped to the socket."""

    def __init__(self, line, connection, verbose):
        self.line = line
        self.connection = connection
        self.lock = threading.Lock()
        self.alive = True
        self.manager = serial.rfc2217.PortManager(
            line, self, logger=logging.getLogger("rfc2217") if verbose else None)

    def write(self, data):  # PortManager's connection
        with self.lock:
            self.connection.sendall(data)

    def serve(self):
        reader = threading.Thread(target=self.line_to_socket, daemon=True)
        reader.start()
        try:
            while True:
                data = self.connection.recv(4096)
                if not data:
                    break
                self.line.write(b"".join(self.manager.filter(data)))
        except OSError as e:
            logging.info("connection ended: %s", e)
        self.alive = False
        reader.join()

    def line_to_socket(self):
        try:
            while self.alive:
                data = self.line.read(self.line.in_waiting or 1)
                if data:
                    self.write(b"".join(self.manager.escape(data)))
        except OSError as e:
            logging.info("connection ended: %s", e)
        self.alive = False


def main():
    verbose = "-v" in sys.argv[1:]
    pty = [arg for arg in sys.argv[1:] if arg != "-v"][0]
    logging.basicConfig(level=logging.INFO, stream=sys.stderr,
                        format="rfc2217_server: %(message)s")
    line = PtyLine(pty, baudrate=19200, timeout=0.1)
    listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    listener.bind(("127.0.0.1", 0))
    listener.listen(1)
    print("listening on", listener.getsockname()[1], flush=True)
    while True:
        connection, _ = listener.accept()
        connection.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
        logging.info("client connected")
        Client(line, connection, verbose).serve()
        connection.close()
        logging.info("client gone; line at %d baud", line.baudrate)


if __name__ == "__main__":
    main()
