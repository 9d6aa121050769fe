/*
 * Feeds one line from a string stream to the scanner alone, or to scanner and parser, and returns
 * plain values that tests can compare. Each call builds its own scanner, location and output
 * stream. The error pool and data_flag are process-wide and are not cleared by scanLine or
 * parseLine, so resetScannerState must come first when a run has to start clean.
 */
#include "LineRun.h"

#include <gtest/gtest.h>

#include <sstream>

#include "preprocessor/Resource/ErrorInformationPool.h"
#include "vaded/Parser/VadedParser.hh"
#include "vaded/Parser/VadedScanner.h"

// Tree nodes are never freed by design.
extern "C" __attribute__((used)) const char* __lsan_default_options()
{
    return "detect_leaks=0";
}

namespace vaded_test {

using tavix::preprocessor::ErrorInformationPool;
using tavix_vaded::VadedParser;

void resetScannerState()
{
    ErrorInformationPool::GetInstance()->reset();
    tavix_vaded::data_flag = false;
}

ScanResult scanLine(const std::string& line, uint32_t lineNo)
{
    ScanResult result;
    std::istringstream in(line);
    std::ostringstream echo;
    const std::string file = "prog.asm";
    tavix_vaded::VadedScanner scanner(&in, &echo);
    tavix_vaded::location loc;
    loc.initialize(&file, lineNo, 1);
    // Every token consumes at least one byte; a longer run means a loop.
    for (size_t guard = 0; guard <= line.size() + 1; ++guard) {
        void* value = nullptr;
        const int kind = scanner.lex(&value, &loc);
        if (kind == VadedParser::token::TOK_EOF)
            break;
        // Takes ownership of the string the scanner handed over, freeing it at the end of each
        // pass. A token without a string shows as "<null>".
        std::unique_ptr<std::string> text(static_cast<std::string*>(value));
        const auto name = VadedParser::symbol_name(VadedParser::by_kind(VadedParser::token_type(kind)).kind());
        result.tokens.push_back({name, text ? *text : "<null>", loc.begin.line, loc.begin.column, loc.end.column});
    }
    result.echoed = echo.str();
    return result;
}

std::string tokenKinds(const ScanResult& scan)
{
    std::string out;
    for (const auto& token : scan.tokens)
        out += (out.empty() ? "" : " ") + token.kind + ":" + token.text;
    return out;
}

ParseResult parseLine(const std::string& line, int32_t lineNo)
{
    tavix_vaded::VadedFactory factory;
    factory.input_file_ = "prog.asm";
    factory.line_count_ = lineNo;
    std::istringstream in(line);
    std::ostringstream echo;
    tavix_vaded::VadedScanner scanner(&in, &echo);
    factory.Lexer = &scanner;
    VadedParser parser(factory);

    // googletest allows one stderr capture at a time, so callers must not have one open here.
    testing::internal::CaptureStderr();
    const int status = parser.parse();
    const std::string errors = testing::internal::GetCapturedStderr();

    const auto& list = factory.source_.GetProgram()->GetInstructionList();
    // The tree outlives the driver, as in a run.
    return {status, list.empty() ? nullptr : list.front(), errors};
}

std::string recordedErrors()
{
    std::string out;
    for (const auto& record : ErrorInformationPool::GetInstance()->GetErrorInformationList())
        out += (out.empty() ? "" : " ") + std::to_string(record.GetErrorCode()) + ":" + record.GetKeyword();
    return out;
}

} // namespace vaded_test
