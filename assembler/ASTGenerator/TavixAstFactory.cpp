/*
 * Drives one parse: resets the state left by an earlier run, opens the source, then lets the
 * parser pull tokens from a scanner that lives only as long as createAst.
 */
#include "assembler/ASTGenerator/TavixAstFactory.h"

#include <exception>
#include <filesystem>
#include <fstream>
#include <iostream>

#include "assembler/ASTGenerator/LiteralNameHandoff.h"
#include "assembler/ASTGenerator/ParserState.h"
#include "assembler/ASTGenerator/TavixParser.hh"
#include "assembler/ASTGenerator/TavixScanner.h"
#include "common/files/CommFile.h"
#include "error/TavixErrorHandler.h"

namespace tavix::assembler {

namespace {

// A fresh source starts from program-start scanner and parser state, whatever an earlier
// run (perhaps ended by a syntax error) left behind.
void resetFrontEndState()
{
    TavixScanner::resetState();
    parser_state::reset();
    discardLiteralName();
}

int runParser(TavixAstFactory& factory)
{
    // An exception becomes the failure result 1, so control returns to createAst, which can still
    // clear its scanner pointer.
    try {
        TavixParser parser(factory);
        parser.set_debug_level(factory.getTraceParsing() ? 1 : 0);
        return parser.parse();
    } catch (const std::exception& e) {
        std::cout << "tavixa: " << e.what() << std::endl;
        return 1;
    }
}

} // namespace

bool TavixAstFactory::createAst(const std::string& path)
{
    resetFrontEndState();
    std::error_code ignored;
    std::ifstream in;
    // Opening a directory can succeed on some platforms, so directories are left unopened and take
    // the same error path as a missing file. The error_code overload keeps this check from
    // throwing.
    if (!std::filesystem::is_directory(path, ignored)) {
        in.open(path, std::ios::in | std::ios::binary);
    }
    if (!in.is_open() || !in.good()) {
        TavixErrorHandler::getErrorHandler()->assertNow(PARSER_INPUT_FILE_NOT_FOUND, 999,
                                                        "INPUT FILE = " + pathWithKind(path), 0);
    }

    streamName = path;
    TavixErrorHandler::getErrorHandler()->setSourceName(path);
    TavixScanner scanner(&in, nullptr);
    scanner.setSourceName(path);
    scanner.set_debug(traceScanning ? 1 : 0);
    Lexer = &scanner;
    const int result = runParser(*this);
    // The scanner is a local object, so the pointer must not outlive this call.
    Lexer = nullptr;
    if (result != 0) {
        std::cout << "Parsing failed " << result << std::endl;
    }
    // Input cut short may still parse as a complete source with result 0, so the scanner's fault
    // flag also counts as failure.
    return result != 0 || scanner.hasInputFault();
}

} // namespace tavix::assembler
