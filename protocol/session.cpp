// SPDX-License-Identifier: GPL-3.0-or-later
#include "protocol/session.h"
#include "core/tr_noop.h"

namespace kvor::protocol {

namespace {

constexpr const char* kPortLostText = KVOR_TR_NOOP("Status", "RS232-Port lost - device removed!");

// Cuts a UTF-8 text after at most n characters.
std::string CutCharacters(const std::string& s, int n) {
    size_t i = 0;
    for (int chars = 0; i < s.size(); ++chars) {
        // A text of exactly n characters ends the loop first and comes back whole.
        if (chars == n) return s.substr(0, i);
        const unsigned char c = static_cast<unsigned char>(s[i]);
        // In valid UTF-8 the lead byte gives the length: 0xC3 is below 0xE0, so i moves two bytes
        // and no character is split.
        i += c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
    }
    return s;
}

} // namespace

// The loss handler captures this, so the session has to outlive any loss the link reports.
Session::Session(link::SerialLink& l, link::EventLoop& lp) : link(l), loop(lp), channel(l, lp) {
    // A vanished device closes the port once and says so.
    link.onLost([this] {
        setStatusText(kPortLostText);
        showStatusBoth();
        screen().portLost();
    });
}

void Session::setStatusText(const std::string& text) {
    statusText = CutCharacters(text, kStatusTextMax);
}

void Session::showStatus() {
    // Repeated texts count too, so a change shows that something was displayed even with the same
    // wording.
    ++statusShown_;
    screen().showStatus(statusText);
}

void Session::showStatusBoth() {
    showStatus();
    screen().showDialogStatus(statusText);
}

const char* Session::lineFailure(const char* text) const {
    // Returns the caller's own pointer or a constant, not a copy.
    return link.lost() ? kPortLostText : text;
}

void Session::status(const std::string& text) {
    setStatusText(text);
    showStatus();
}

void Session::ParaToFrame(int block) {
    core::ParaToFrame(params, identity, block, channel.payload);
}

void Session::FrameToPara(int block) {
    core::FrameToPara(params, identity, block, channel.payload);
}

} // namespace kvor::protocol
