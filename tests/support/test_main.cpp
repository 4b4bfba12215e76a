// SPDX-License-Identifier: GPL-3.0-or-later
// Test entry: one QApplication for the whole suite, so that tests can load the
// real panels and run the event loop. CTest sets QT_QPA_PLATFORM=offscreen.
// Listing the tests (which CMake does at build time) needs no application.
#include <QApplication>
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

int main(int argc, char** argv) {
    bool listing = false;
    for (int i = 1; i < argc; ++i) listing |= std::strcmp(argv[i], "--gtest_list_tests") == 0;
    std::unique_ptr<QApplication> app;
    if (!listing) app = std::make_unique<QApplication>(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
