// The connection dialog: link kind, COM port, baud rate, address history and
// TCP port, with try-to-connect, accept, discard and the sensor's baud-rate
// change. The TCP kind only changes what the dialog shows: all traffic goes
// over the serial port.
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

// The link in use besides the COM port and baud index of the serial link,
// and everything the discard button restores.
extern int linkKind;
extern std::string linkAddress, linkTcpPort;
extern LinkChoice rememberedLink;

constexpr const char* kDefaultAddress = "192.168.3.100";

void PopupSetDefaults();
// Shows the dialog's controls of one link kind and hides those of the other
// (the change-baud-rate button aside).
void ShowControlsFor(int kind);

// What the dialog asks of the layers above it.
struct PopupHooks {
    int (*connectSequence)(int port) = nullptr;
    void (*preparePanels)() = nullptr;
    void (*writeSettings)() = nullptr;
};
void SetPopupHooks(const PopupHooks& hooks);

int CC_TOGGBTNConnect(int panel, int control, int event);
int CC_DROPCommType(int panel, int control, int event);
int CC_CBTNTryToConnect(int panel, int control, int event);
int CC_CBTNAcceptComSetting(int panel, int control, int event);
int CC_CBTNDiscardComSetting(int panel, int control, int event);
int CC_CBTNChangeBaudRate(int panel, int control, int event);
void RegisterPopupHandlers();
