// SPDX-License-Identifier: GPL-3.0-or-later
// Marks a text the window shows in the user's language. The layers below the
// window are plain C++ and hand their texts up in English, as the files, the
// trace and the headless commands use them; the window translates them where
// they reach it (views/), in the context named here. lupdate collects the
// marked texts as it does QT_TRANSLATE_NOOP (the build passes it
// -tr-function-alias QT_TRANSLATE_NOOP+=KVOR_TR_NOOP).
#pragma once

#define KVOR_TR_NOOP(context, text) text
