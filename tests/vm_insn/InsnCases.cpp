#include "InsnCases.h"

#include <cctype>
#include <cstdlib>

#include "support/ChildProcess.h"
#include "vm/DataArea.h"
#include "vm/Interpreter.h"
#include "vm/Logger.h"
#include "vm/Memory.h"
#include "vm/VM.h"

#include "vm/TavixVM.h"

namespace tavix::test {

const std::vector<uint8_t>& sharedData() {
    static const std::vector<uint8_t> data = [] {
        std::vector<uint8_t> d = {0x80, 0x00, 0x00, 0x01, 0xFF, 0xFF, 0xFF, 0xFF, 0x01, 0x02, 0x03, 0x04,
                                  0x05, 0x06, 0x07, 0x08, 0x80, 0x00, 0x7F, 0xFF, 0xFF, 0x7F, 0x12, 0x34,
                                  0x00, 0x00, 0x00, 0x00, 0x7F, 0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x00, 0x01};
        d.resize(64, 0);
        return d;
    }();
    return data;
}

CaseBuilder::CaseBuilder(std::string name, std::vector<Line> code, Amode mode) {
    c_.name = std::move(name);
    c_.code = std::move(code);
    c_.mode = mode;
    c_.data = sharedData();
    c_.dataReg = 11;
    c_.seqReg = 10;
}

CaseBuilder& CaseBuilder::reg(int n, uint64_t value) {
    c_.regs[n] = value;
    return *this;
}

CaseBuilder& CaseBuilder::cc(int code) {
    c_.cc = code;
    return *this;
}

CaseBuilder& CaseBuilder::expect(Expected value) {
    c_.expect.push_back(std::move(value));
    return *this;
}

CaseBuilder& CaseBuilder::differs(Expected ours, std::string why) {
    c_.deviations.push_back({std::move(ours), std::move(why)});
    return *this;
}

const S390xReference& reference() {
    static const S390xReference harness(TAVIX_VM_ENTRY);
    return harness;
}

namespace {

std::string traceOf(const std::vector<TraceCase>& insns) {
    const ChildResult child = runInChild(
        [&] {
            unsetenv("TAVIX_HOME");
            unsetenv("TAVIX_LOG");
            VM* vm = VM::getVMInstance(false);
            DataArea* data = vm->getDataArea();
            uint64_t at = 0x200000;
            data->getPSW()->setPC(static_cast<int64_t>(at));
            data->getPSW()->setAMODE(AMODE_64);
            data->getRegister(5)->setUInt64Value(0x200800);
            for (const TraceCase& c : insns) {
                const std::string hex = c.hex;
                at += placeHex(*data->getMemory(), at, hex);
            }
            Logger::getInstance()->setLogLevel(Logger::LEVEL_INSTRUCTION);
            for (size_t i = 0; i < insns.size(); ++i)
                vm->getInterpreter()->interpretInst();
        },
        30);
    EXPECT_EQ(child.status, 0) << child.output;
    return child.output;
}

} // namespace

void expectTraceTexts(const std::vector<TraceCase>& insns) {
    const std::string out = traceOf(insns);
    for (const TraceCase& c : insns) {
        const std::string prefix = std::string("==>  ") + c.text + "  ";
        const size_t at = out.find(prefix);
        EXPECT_TRUE(at != std::string::npos && std::isdigit(static_cast<unsigned char>(out[at + prefix.size()])))
            << "no trace line with \"" << c.text << "\" in:\n"
            << out;
    }
}

std::size_t placeHex(Memory& memory, uint64_t at, const std::string& hex) {
    std::size_t stored = 0;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2, ++stored)
        memory.setUInt8Value(at + stored, static_cast<uint8_t>(std::stoul(hex.substr(i, 2), nullptr, 16)));
    return stored;
}

} // namespace tavix::test
