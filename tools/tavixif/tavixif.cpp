// tavixif: entry source from an interface description (-i), the description
// rewritten in styled layout (-p), a template description (-g NAME).
#include <iostream>
#include <memory>
#include <string>

#include <json/json.h>

#include "CobolAsmInterface.h"
#include "CobolAsmInterface2.h"
#include "CobolAsmInterface3.h"
#include "Description.h"
#include "GenJsonCode.h"
#include "GeneratorStop.h"
#include "OutputFile.h"

using namespace tavix::ifgen;

namespace {

constexpr int kFailure = 255;

void pushArgv(int argc, char** argv) {
    // Starts at 1 to leave out the program's own name: "-i a.json" prints "1 = -i" and "2 =
    // a.json".
    for (int i = 1; i < argc; ++i) std::cout << i << " = " << argv[i] << "\n";
}

// 0: -i (also with no words), 1: -p, 2: -g, -1: anything else or a missing value.
int parseArgumentList(int argc, char** argv, std::string& value) {
    // value stays empty here, so a run without words goes on to open "" and stops with that error.
    if (argc < 2) return 0;
    const std::string option = argv[1];
    const int action = option == "-i" ? 0 : option == "-p" ? 1 : option == "-g" ? 2 : -1;
    // Words after the option's value are ignored.
    if (action < 0 || argc < 3) return -1;
    value = argv[2];
    return action;
}

void printHelpMessage() {
    std::cout << "\nUsage : tavixif [options]\nOptions:\n   -i <filename> : specify inupt json file name\n\n";
}

std::unique_ptr<Interface> makeGenerator(const Json::Value& root) {
    switch (const int version = descriptionVersion(root)) {
    case 1: return std::make_unique<CobolAsmInterface>(root);
    case 2: return std::make_unique<CobolAsmInterface2>(root);
    case 3: return std::make_unique<CobolAsmInterface3>(root);
    // An explicit version of 0 ends here as well; only an absent or empty one counts as 1.
    default: throw GeneratorStop("tavixif: unknown version " + std::to_string(version));
    }
}

void generateInterface(const std::string& file) {
    // The parsed document is a temporary that ends with this statement, so a generator can use it
    // only while it is being constructed.
    const std::unique_ptr<Interface> generator = makeGenerator(readDescription(file));
    generator->buildCode();
    generator->writeToFile();
}

void generateJson(const std::string& file) {
    const Json::Value root = readDescription(file);
    // The file is replaced in place, but only after it was read and parsed in full, so a faulty
    // description leaves it untouched. Comments are lost, and members come out sorted by key, as
    // jsoncpp stores them.
    writeWhole(file, root.toStyledString());
    std::cout << file << "Json generation complete" << std::endl;
}

void generateJsonFile(const std::string& name) {
    // isSafeProgramName accepts an empty name, so that case is tested separately.
    if (!isSafeProgramName(name) || name.empty())
        throw GeneratorStop("tavixif: a name must not be empty or hold \"/\", a quote, a backslash, \"*/\" or a control "
                            "character");
    GenJsonCode code(name);
    code.buildCode();
    code.writeToFile();
}

} // namespace

int main(int argc, char** argv) {
    pushArgv(argc, argv);
    std::string value;
    const int action = parseArgumentList(argc, argv, value);
    if (action < 0) {
        printHelpMessage();
        return kFailure;
    }
    try {
        switch (action) {
        case 0: generateInterface(value); break;
        case 1: generateJson(value); break;
        default: generateJsonFile(value); break;
        }
    } catch (const GeneratorStop& stop) {
        // Flushed first so that the echoed arguments appear ahead of the message when both streams
        // share a terminal.
        std::cout.flush();
        std::cerr << stop.what() << std::endl;
        return kFailure;
    } catch (const Json::Exception& error) {
        std::cout.flush();
        // jsoncpp's own message names no file, so the argument is added.
        std::cerr << "tavixif: " << value << ": " << error.what() << std::endl;
        return kFailure;
    }
    return 0;
}
