#pragma once
// TavixAstFactory: the assembler's front-end driver. It runs the scanner and the parser over
// one intermediate source; the parser's actions build the statements and file them into the
// module.
#include <string>

namespace tavix::assembler {

class Module;
class TavixScanner;

class TavixAstFactory {
public:
    explicit TavixAstFactory(Module& module) : module(module) {}
    ~TavixAstFactory() = default;
    TavixAstFactory(const TavixAstFactory&) = delete;
    TavixAstFactory& operator=(const TavixAstFactory&) = delete;

    void setTraceScanning(bool flag) { traceScanning = flag; }
    bool getTraceScanning() const { return traceScanning; }
    void setTraceParsing(bool flag) { traceParsing = flag; }
    bool getTraceParsing() const { return traceParsing; }

    // Parses the file into the module: true when parsing failed (after "Parsing failed %d"
    // on standard output), false on success. A file that cannot be read ends the process
    // with status 999 after the coded message of PARSER_INPUT_FILE_NOT_FOUND.
    bool createAst(const std::string& path);

    bool traceScanning = false;
    bool traceParsing = false;
    std::string streamName;          // the source being parsed: syntax errors and diagnostics name it
    TavixScanner* Lexer = nullptr; // the scanner of the running createAst
    Module& module;                // the module being built
};

} // namespace tavix::assembler
