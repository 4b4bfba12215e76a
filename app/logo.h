// The logo strip at the top of the main panel, the labels on it, and the
// panel preparation that runs after every connection attempt.
#pragma once

#include <cstdint>
#include <string>

extern const char* const kProductText; // "K-VOR-MX-Reruz"
extern const char* const kVersionText; // "Version 3.16"
extern const char* const kBuildText;   // carried by every logo label

// Creates a text label on the main panel; result: its control number.
int ShowInfoText(uint32_t background, uint32_t foreground, const std::string& text, int left,
                 int top, int pointSize);
// Draws the logo strip: 0 plain, 2 the maker's branding, 3 the partner's.
void ShowLogo(int variant);
// Applies the page dependencies and resets help boxes 1 and 2.
void PreparePanels();
