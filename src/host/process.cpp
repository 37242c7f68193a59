#include "host/process.h"

#include <ctime>

extern char** environ;

namespace travex::host {

namespace {

std::vector<std::string> g_arguments;

}  // namespace

void set_arguments(int argc, char** argv) {
    g_arguments.clear();
    for (int i = 1; i < argc; ++i) g_arguments.emplace_back(argv[i]);
}

const std::vector<std::string>& arguments() {
    return g_arguments;
}

std::vector<std::string> environment_entries() {
    std::vector<std::string> entries;
    for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry) {
        entries.emplace_back(*entry);
    }
    return entries;
}

void pause_briefly() {
    timespec quarter{0, 250'000'000};
    nanosleep(&quarter, nullptr);
}

}  // namespace travex::host
