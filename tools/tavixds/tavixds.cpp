// tavixds: defines, lists, loads, unloads, prints and deletes cataloged data
// sets under the data-set root.
#include <string>
#include <vector>

#include "Invocation.h"
#include "common/RunTimeMessage.h"

int main(int argc, char** argv) {
    // Standard output carries the records and lists.
    tavix::setRunTimeMessageStream(stderr);
    const std::vector<std::string> args(argv + 1, argv + argc);
    return tavix::ds::runTavixds(args);
}
