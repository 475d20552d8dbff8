// diskcheck_stamp EXECUTABLE: run by the build right after linking.
#include <iostream>

#include "diskcheck/stamp/stamp.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: diskcheck_stamp EXECUTABLE\n";
        return 2;
    }
    const std::string problem = diskcheck::stamp::stamp_executable(argv[1]);
    if (!problem.empty()) {
        std::cerr << "diskcheck_stamp: " << problem << '\n';
        return 1;
    }
    return 0;
}
