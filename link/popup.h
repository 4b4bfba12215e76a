// The connection dialog: link kind, COM port, baud rate, address history and
// TCP port, with try-to-connect, accept, discard and the sensor's baud-rate
// change.
#pragma once

#include <string>

enum LinkKind { LINK_SERIAL = 0, LINK_TCP = 1 };

struct LinkChoice {
    int kind;
    int comPort;
    int baudIndex;
    std::string address; // up to 255 characters
    std::string tcpPort; // up to 31 characters
};

// The link in use and what the discard button restores.
extern LinkChoice currentLink;
extern LinkChoice rememberedLink;

void PopupSetDefaults();

// The address list (history) of the dialog.
constexpr const char* kDefaultAddress = "192.168.3.100";
