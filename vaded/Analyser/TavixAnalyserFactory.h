#pragma once
// TavixAnalyserFactory: the command line of tavixAnalyser and one analysis
// of its input file.
#include <memory>
#include <string>
#include <vector>

namespace tavix_analyser {

class TavixAnalyserScanner;

class TavixAnalyserFactory {
public:
    TavixAnalyserFactory();
    ~TavixAnalyserFactory();

    // Reads the words after the program name: "-h" prints the help text and
    // gives -1; a word not beginning with "-" names the input (the last one
    // wins); "-asm", "-asmi" and other "-" words change nothing. Otherwise 0.
    int parseArgs(int argc, const char** argv);
    void printHelpMessage() const;

    // Whether the input file can be read; when not, a message on standard error.
    bool checkInput() const;

    // Runs the scanner over the input through the parser; true when the parser failed.
    bool analysis();
    // True when the last analysis stopped before an over-long line (the message is out).
    bool inputCut() const { return inputWasCut; }

    void setTraceScanning(bool on) { traceScanning = on; }
    bool getTraceScanning() const { return traceScanning; }
    void setTraceParsing(bool on) { traceParsing = on; }
    bool getTraceParsing() const { return traceParsing; }
    const std::string& getFileName() const { return fileName; }

    std::unique_ptr<TavixAnalyserScanner> Lexer;

private:
    int option = 0;
    bool traceScanning = false;
    bool traceParsing = false;
    bool inputWasCut = false;
    std::vector<std::string> argVec;
    std::string fileName;
};

} // namespace tavix_analyser
