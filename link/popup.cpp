#include "popup.h"

LinkChoice currentLink;
LinkChoice rememberedLink;

void PopupSetDefaults() {
    currentLink = LinkChoice{LINK_SERIAL, 1, 1, {}, {}};
    rememberedLink = currentLink;
}
