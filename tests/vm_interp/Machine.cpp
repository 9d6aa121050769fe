#include "Machine.h"

#include "support/PlacedRun.h"

using namespace tavix::vm;

namespace tavix::test {

Machine& Machine::get() {
    static Machine* machine = [] {
        auto* m = new Machine();
        m->vm = freshMachine();
        m->interpreter = m->vm->getInterpreter();
        m->loader = m->vm->getLoader();
        m->dataArea = m->vm->getDataArea();
        m->memory = m->dataArea->getMemory();
        m->psw = m->dataArea->getPSW();
        m->logger = Logger::getInstance();
        return m;
    }();
    return *machine;
}

void Machine::place(uint64_t addr, const std::string& hex) const { placeHex(*memory, addr, hex); }

} // namespace tavix::test
