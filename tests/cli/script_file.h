// Scripts for kalvet-tool script in temporary files: TempFile and RunScript.
#pragma once

#include "run_tool.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

namespace {

// A fresh empty file in the test temporary directory; removed with the object.
class TempFile {
public:
    TempFile() {
        std::string pattern = testing::TempDir() + "kalvet_script_XXXXXX";
        const int fd = mkstemp(pattern.data());
        if (fd >= 0) close(fd);
        FPath = pattern;
    }
    ~TempFile() { std::remove(FPath.c_str()); }
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;

    [[nodiscard]] const std::string& Path() const { return FPath; }
    void Write(const std::string& bytes) const { std::ofstream(FPath, std::ios::binary) << bytes; }
    [[nodiscard]] std::string Read() const {
        std::ifstream in(FPath, std::ios::binary);
        std::ostringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }

private:
    std::string FPath;
};

inline ToolResult RunScript(const std::string& script) {
    const TempFile file;
    file.Write(script);
    return RunTool({"script", file.Path()});
}

} // namespace
