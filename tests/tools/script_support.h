// Runs editing scripts of kalvet-tool in the test process and compares their output.
#pragma once

#include "cli/script_parser.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

struct ToolScriptCase {
    const char* name;
    std::string script;
    std::string out;
};

inline void ExpectToolScripts(const std::vector<ToolScriptCase>& cases) {
    for (const ToolScriptCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::ostringstream out, err;
        EXPECT_EQ(kalvet::cli::RunScript(c.script, out, err), 0);
        EXPECT_EQ(err.str(), "");
        EXPECT_EQ(out.str(), c.out);
    }
}
