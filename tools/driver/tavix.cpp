// tavix: the compile driver. So far it answers --list.
#include <cstdlib>
#include <cstring>
#include <iostream>

#include "assembler/ASTGenerator/ASMKeyword.h"

int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--list") == 0) {
            tavix::ASMKeyword().printList();
            return 0;
        }
    }
    std::cerr << "usage: tavix --list\n";
    return 255;
}
