#include "InsnCases.h"

#include <cctype>

#include "vm/Logger.h"
#include "vm/TavixVM.h"

using namespace tavix::vm;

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

void expectTraceTexts(const std::vector<TraceCase>& insns) {
    std::string code;
    for (const TraceCase& c : insns) code += c.hex;
    const ChildResult child = runPlacedInChild({.hex = code,
                                                .regs = {{5, 0x200800}},
                                                .mode = AMODE_64,
                                                .setup = [](VM*) {
                                                    Logger::getInstance()->setLogLevel(Logger::LEVEL_INSTRUCTION);
                                                },
                                                .count = static_cast<int>(insns.size())});
    EXPECT_EQ(child.status, 0) << child.output;
    expectTraceLines(child.output, insns);
}

void expectTraceLines(const std::string& output, const std::vector<TraceCase>& insns) {
    for (const TraceCase& c : insns) {
        const std::string prefix = std::string("==>  ") + c.text + "  ";
        const size_t at = output.find(prefix);
        EXPECT_TRUE(at != std::string::npos && std::isdigit(static_cast<unsigned char>(output[at + prefix.size()])))
            << "no trace line with \"" << c.text << "\" in:\n"
            << output;
    }
}

void expectReturnsOrRefused(const ChildResult& child, const char* fault, const std::string& marker) {
    if (fault == nullptr) {
        EXPECT_EQ(child.status, 0) << child.output;
        EXPECT_NE(child.output.find(marker), std::string::npos) << child.output;
        return;
    }
    EXPECT_TRUE(refusedAccess(child.status, child.output, fault));
    EXPECT_EQ(child.output.find(marker), std::string::npos) << child.output;
}

testing::AssertionResult endedByProgramCheck(int status, const std::string& output, const std::string& completion,
                                             const std::string& text) {
    const int expected = std::stoi(completion.substr(1), nullptr, 16) & 0xFF;
    const std::size_t line = output.find("TAVIX: ABEND=" + completion + " program check ");
    const std::size_t end = line == std::string::npos ? line : output.find('\n', line);
    if (status != expected || end == std::string::npos ||
        output.substr(line, end - line).find(text) == std::string::npos ||
        output.find(" IEF450I - ABEND=" + completion + "\n", end) == std::string::npos)
        return testing::AssertionFailure() << "status " << status << " (not " << expected << " of " << completion
                                           << ") or no line with \"" << text << "\" and IEF450I in:\n"
                                           << output;
    return testing::AssertionSuccess();
}

testing::AssertionResult refusedAccess(int status, const std::string& output, const std::string& fault) {
    const std::string line = "TAVIX: TRYING TO ACCESS PROTECTED ADDRESS = [" + fault + "]\n";
    if (output.find(line) == std::string::npos)
        return testing::AssertionFailure() << "no line \"" << line << "\" in:\n" << output;
    return endedByProgramCheck(status, output, "S0C4", "PROTECTION EXCEPTION");
}

} // namespace tavix::test
