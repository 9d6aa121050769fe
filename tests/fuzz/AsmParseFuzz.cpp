#include "AsmParseFuzz.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "assembler/AST/Module.h"
#include "assembler/AST/NodePool.h"
#include "assembler/AST/TopLevel.h"
#include "assembler/ASTGenerator/TavixAstFactory.h"

using namespace tavix::assembler;

namespace tavix::fuzz {

namespace {

// One input file per process, in memory when /dev/shm exists; removed at exit.
class InputFile {
public:
    InputFile() {
        const std::filesystem::path dir =
            std::filesystem::is_directory("/dev/shm") ? "/dev/shm" : std::filesystem::temp_directory_path();
        path_ = (dir / ("tavix_asm_fuzz_" + std::to_string(getpid()) + ".asmi")).string();
    }
    ~InputFile() { std::remove(path_.c_str()); }
    const std::string& path() const { return path_; }

    bool write(const uint8_t* data, std::size_t size) const {
        std::FILE* out = std::fopen(path_.c_str(), "wb");
        if (out == nullptr) {
            return false;
        }
        const bool ok = std::fwrite(data, 1, size, out) == size;
        return std::fclose(out) == 0 && ok;
    }

private:
    std::string path_;
};

} // namespace

bool parseAsmInput(const uint8_t* data, std::size_t size) {
    static const InputFile input;
    if (!input.write(data, size)) {
        std::perror(input.path().c_str());
        std::abort();
    }
    TopLevel* top = TopLevel::getTopLevelInstance("fuzz");
    Module* module = top->getProgramInstance(input.path());
    bool failed = true;
    {
        TavixAstFactory factory(*module);
        failed = factory.createAst(input.path());
    }
    top->releaseProgramInstance();
    NodePool::release();
    return failed;
}

} // namespace tavix::fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    tavix::fuzz::parseAsmInput(data, size);
    return 0;
}
