// The main() of every test executable: runs the registered test its first argument names.
#include "support/TestMain.h"

#include <QFileInfo>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>

namespace velto::test {

namespace {

std::map<std::string, TestRun>& registry()
{
    static std::map<std::string, TestRun> tests;
    return tests;
}

}  // namespace

bool registerTest(const char* file, TestRun run)
{
    const std::string name = QFileInfo(QString::fromUtf8(file)).completeBaseName().toStdString();
    if (!registry().emplace(name, run).second) {
        std::fprintf(stderr, "two tests are named %s\n", name.c_str());
        std::abort();
    }
    return true;
}

}  // namespace velto::test

int main(int argc, char** argv)
{
    auto& tests = velto::test::registry();
    // The only test of an executable runs without being named.
    if (tests.size() == 1 && (argc < 2 || argv[1][0] == '-'))
        return tests.begin()->second(argc, argv);
    const auto it = argc >= 2 ? tests.find(argv[1]) : tests.end();
    if (it == tests.end()) {
        std::fprintf(stderr, "usage: %s <test> [Qt Test arguments]; the tests:\n", argv[0]);
        for (const auto& [name, run] : tests)
            std::fprintf(stderr, "  %s\n", name.c_str());
        return 2;
    }
    // The test sees its own name where the executable's was, then its arguments.
    argv[1] = argv[0];
    return it->second(argc - 1, argv + 1);
}
