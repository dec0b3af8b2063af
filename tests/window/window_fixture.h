// What the window tests share: one offscreen QApplication for the whole test program, and a
// fresh folder per test that stands in for the user's home and XDG folders.
#pragma once

#include "test_files.h"

#include <gtest/gtest.h>

#include <QApplication>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace kalvet::test {

class TWindowTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        if (QApplication::instance()) return;
        static int argc = 1;
        static char name[] = "kalvet_tests_window";
        static char* argv[] = {name, nullptr};
        new QApplication(argc, argv);
    }
    // dir/home, dir/config, dir/data and dir/state become HOME and the XDG homes.
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        dir =
            std::filesystem::temp_directory_path() / ("kalvet_" + std::to_string(::getpid()) + "_" +
                                                      info->test_suite_name() + "_" + info->name());
        std::filesystem::remove_all(dir);
        for (const char* sub : {"home", "config", "data", "state"})
            std::filesystem::create_directories(dir / sub);
        ::setenv("HOME", (dir / "home").c_str(), 1);
        ::setenv("XDG_CONFIG_HOME", (dir / "config").c_str(), 1);
        ::setenv("XDG_DATA_HOME", (dir / "data").c_str(), 1);
        ::setenv("XDG_STATE_HOME", (dir / "state").c_str(), 1);
    }
    void TearDown() override {
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }

    std::filesystem::path dir;
};

} // namespace kalvet::test
