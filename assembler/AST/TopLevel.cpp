#include "assembler/AST/TopLevel.h"

#include "assembler/AST/Module.h"

namespace tavix::assembler {

TopLevel* TopLevel::getTopLevelInstance(const std::string& /*id*/) {
    // Never destroyed: the module lives until the process ends.
    static TopLevel* instance = new TopLevel();
    return instance;
}

Module* TopLevel::getProgramInstance(const std::string& name) {
    if (module == nullptr) {
        module = new Module(name.empty() ? ID : name);
    }
    return module;
}

void TopLevel::releaseProgramInstance() {
    delete module;
    module = nullptr;
}

} // namespace tavix::assembler
