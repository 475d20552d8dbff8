// A JSON document read by a real parser (python3's json module): every
// leaf by its path ("disks.0.files.2.verdict"), strings without their
// quotes, null, numbers and booleans as JSON writes them, and "#" after an
// array's path for its length. A document that does not parse, or text
// after it, fails the test that asked.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "tests/e2e/kit_support.h"
#include "tests/support/tool_lookup.h"

namespace kit_test {

using JsonFields = std::map<std::string, std::string>;

inline constexpr const char* JSON_FLATTEN = R"(import json, sys
def walk(path, value):
    if isinstance(value, dict):
        for key, item in value.items():
            walk(path + [key], item)
    elif isinstance(value, list):
        print('.'.join(path + ['#']) + '=' + str(len(value)))
        for i, item in enumerate(value):
            walk(path + [str(i)], item)
    else:
        print('.'.join(path) + '=' + (value if isinstance(value, str) else json.dumps(value)))
walk([], json.loads(sys.stdin.buffer.read().decode('utf-8', 'strict')))
)";

// Empty, with a test failure, when the text is not one JSON document.
inline JsonFields parse_json(const std::string& text) {
    kt_test::ProcessRun run;
    run.program = kt_test::find_tool("python3").string();
    run.args = {"-c", JSON_FLATTEN};
    run.env["PYTHONIOENCODING"] = "utf-8";
    run.input = text;
    const kt_test::ProcessResult r = kt_test::run_process(run);
    EXPECT_TRUE(r.exited && r.status == 0) << "not valid JSON: " << r.err << "\n" << text;
    JsonFields fields;
    if (!r.exited || r.status != 0) return fields;
    for (const std::string& line : lines_of(r.out)) {
        const std::size_t eq = line.find('=');
        if (eq != std::string::npos) fields[line.substr(0, eq)] = line.substr(eq + 1);
    }
    return fields;
}

// The CRC-32 and SHA-1 of a file as python's zlib and hashlib give them:
// "crc32 sha1".
inline std::string python_hashes(const std::filesystem::path& file) {
    kt_test::ProcessRun run;
    run.program = kt_test::find_tool("python3").string();
    run.args = {"-c",
                "import hashlib, sys, zlib\n"
                "b = open(sys.argv[1], 'rb').read()\n"
                "print('%08x %s' % (zlib.crc32(b), hashlib.sha1(b).hexdigest()))\n",
                file.string()};
    const kt_test::ProcessResult r = kt_test::run_process(run);
    EXPECT_EQ(r.status, 0) << r.err;
    return r.out.substr(0, r.out.find('\n'));
}

}  // namespace kit_test
