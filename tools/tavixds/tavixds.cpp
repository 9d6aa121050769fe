// tavixds: defines, lists, loads, unloads, prints and deletes cataloged data
// sets under the data-set root.
#include <iostream>
#include <string>
#include <vector>

#include "Invocation.h"

int main(int argc, char** argv) {
    std::ios::sync_with_stdio(false);
    const std::vector<std::string> args(argv + 1, argv + argc);
    return tavix::ds::runTavixds(args, std::cout, std::cerr);
}
