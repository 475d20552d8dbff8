// What the build hands a suite by definition (kt_test_suite's PROGRAMS in
// tests/CMakeLists.txt): the programs, the demo disk set, the README. A
// definition the build did not make is empty here, so a test that needs it
// skips and says so instead of compiling to nothing.
#pragma once

#include <initializer_list>
#include <string>

#ifndef KT_DEMO_DIR
#define KT_DEMO_DIR ""
#endif
#ifndef KT_INSTALL_PROGRAM
#define KT_INSTALL_PROGRAM ""
#endif
#ifndef KT_DISKCHECK_PROGRAM
#define KT_DISKCHECK_PROGRAM ""
#endif
#ifndef KT_KORPACK_PROGRAM
#define KT_KORPACK_PROGRAM ""
#endif
#ifndef KT_MKDISKS_PROGRAM
#define KT_MKDISKS_PROGRAM ""
#endif
#ifndef KT_DOS_INSTALL_PROGRAM
#define KT_DOS_INSTALL_PROGRAM ""
#endif
#ifndef KT_DOS_DISKCHECK_PROGRAM
#define KT_DOS_DISKCHECK_PROGRAM ""
#endif
#ifndef KT_README
#define KT_README ""
#endif

namespace kt_test {

struct Built {
    const char* name;  // as a skipped test names it
    const char* path;  // empty where the build made none
};

namespace built {
inline constexpr Built demo_set{"the demo disk set", KT_DEMO_DIR};
inline constexpr Built installer{"the host installer", KT_INSTALL_PROGRAM};
inline constexpr Built diskcheck{"diskcheck", KT_DISKCHECK_PROGRAM};
inline constexpr Built korpack{"korpack", KT_KORPACK_PROGRAM};
inline constexpr Built mkdisks{"mkdisks", KT_MKDISKS_PROGRAM};
inline constexpr Built dos_install{"INSTALL.EXE", KT_DOS_INSTALL_PROGRAM};
inline constexpr Built dos_diskchek{"DISKCHEK.EXE", KT_DOS_DISKCHECK_PROGRAM};
inline constexpr Built readme{"README.md", KT_README};
}  // namespace built

// Empty when the build made all of them; else "needs korpack, mkdisks (not built)".
inline std::string missing_built(std::initializer_list<Built> needed) {
    std::string missing;
    for (const Built& b : needed) {
        if (b.path[0] == '\0') missing += (missing.empty() ? "" : ", ") + std::string(b.name);
    }
    return missing.empty() ? missing : "needs " + missing + " (not built)";
}

}  // namespace kt_test

// Skips the test, naming what the build did not make, unless it made all of them.
#define KT_SKIP_UNLESS_BUILT(...)                                                                    \
    if (const std::string kt_missing = ::kt_test::missing_built({__VA_ARGS__}); !kt_missing.empty()) \
    GTEST_SKIP() << kt_missing
