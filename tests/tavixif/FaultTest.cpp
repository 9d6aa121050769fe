// Descriptions and names that cannot become entry source: a message on
// standard error, status 255, no completion line and nothing written.
#include <gtest/gtest.h>

#include "TavixifRun.h"
#include "support/TempDir.h"

namespace tavix::test {
namespace {

struct FaultCase {
    const char* name;
    std::vector<std::string> args;
    const char* description; // written to desc.json unless null
    const char* message;     // part of standard error
};

const std::vector<std::string> kGenerate = {"-i", "desc.json"};

const FaultCase kCases[] = {
    {"no words at all", {}, nullptr, "Failed to parse input file"},
    {"a description that does not exist", kGenerate, nullptr, "desc.json: Failed to parse input file"},
    {"no JSON", kGenerate, R"({"version": 2,)", "desc.json: Failed to parse input file"},
    {"a root that is no object", kGenerate, R"([1, 2])", "Failed to parse input file"},
    {"version 4", kGenerate, R"({"version": 4, "program_name": "A"})", "tavixif: unknown version 4"},
    {"version 0", kGenerate, R"({"version": 0, "program_name": "A"})", "tavixif: unknown version 0"},
    {"a version that is text", kGenerate, R"({"version": "2"})", "\"version\" must be an integer"},
    {"version 2 without entry list", kGenerate, R"({"version": 2, "program_name": "A"})",
     "tavixif: entry list not found"},
    {"version 3 with an empty entry list", kGenerate, R"({"version": 3, "program_name": "A", "entry_list": []})",
     "tavixif: entry list not found"},
    {"an entry without name", kGenerate, R"({"version": 2, "program_name": "A", "entry_list": [{"parameter": []}]})",
     "tavixif: entry name not found: entry_list[0] has no \"entry_name\""},
    {"an entry that is no object", kGenerate, R"({"version": 2, "program_name": "A", "entry_list": ["E"]})",
     "\"entry_list\" must hold objects"},
    {"a V parameter in version 2", kGenerate,
     R"({"version": 2, "program_name": "A", "entry_list": [{"entry_name": "E", "parameter": [{"param_type": "V"}]}]})",
     "tavixif: not supported param type"},
    {"a version-2 parameter without type", kGenerate,
     R"({"version": 2, "program_name": "A", "entry_list": [{"entry_name": "E", "parameter": [{"param_size": 4}]}]})",
     "tavixif: not supported param type"},
    {"a version-3 type unknown", kGenerate,
     R"({"version": 3, "program_name": "A", "entry_list": [{"entry_name": "E",
         "fixed_parameter_list": [{"param_type": "X", "param_size": 4}]}]})",
     "tavixif: not supported param type"},
    {"both parameter lists", kGenerate,
     R"({"version": 3, "program_name": "A", "entry_list": [{"entry_name": "E", "fixed_parameter_list": [],
         "variable_parameter_list": {"max_length": 2}}]})",
     "tavixif: you can specify only one parameter list type, not both of them"},
    {"no parameter list", kGenerate, R"({"version": 3, "program_name": "A", "entry_list": [{"entry_name": "E"}]})",
     "tavixif: parameter list must be specified"},
    {"an NP parameter of size 0", kGenerate,
     R"({"version": 3, "program_name": "A", "entry_list": [{"entry_name": "E",
         "fixed_parameter_list": [{"param_type": "NP"}]}]})",
     "tavixif: param_size must be given"},
    {"a variable list without max_length", kGenerate,
     R"({"version": 3, "program_name": "A", "entry_list": [{"entry_name": "E", "variable_parameter_list": {}}]})",
     "variable parameter list must have more than 0 parameter"},
    {"max_length above the cap", kGenerate,
     R"({"version": 3, "program_name": "A", "entry_list": [{"entry_name": "E",
         "variable_parameter_list": {"max_length": 4097}}]})",
     "\"max_length\" above 4096"},
    {"a negative param_size in version 1", kGenerate,
     R"({"program_name": "A", "parameter": [{"param_type": "NP", "param_size": -1}]})",
     "\"param_size\" must not be negative"},
    {"a negative P size in version 3", kGenerate,
     R"({"version": 3, "program_name": "A", "entry_list": [{"entry_name": "E",
         "fixed_parameter_list": [{"param_type": "P", "param_size": -8}]}]})",
     "\"param_size\" must not be negative"},
    {"a param_size that is text", kGenerate,
     R"({"version": 2, "program_name": "A", "entry_list": [{"entry_name": "E",
         "parameter": [{"param_type": "NP", "param_size": "8"}]}]})",
     "\"param_size\" must be an integer"},
    {"a version-1 parameter that is no object", kGenerate, R"({"program_name": "A", "parameter": [5]})",
     "\"parameter\" must hold objects"},
    {"an entry name that would become code", kGenerate,
     R"({"version": 2, "program_name": "A", "entry_list": [{"entry_name": "E(); int F"}]})",
     "is not a C identifier"},
    {"an entry name beginning with a digit", kGenerate,
     R"({"version": 3, "program_name": "A", "entry_list": [{"entry_name": "1E", "variable_parameter_list":
         {"max_length": 1}}]})",
     "is not a C identifier"},
    {"a version-1 program name that is no C identifier", kGenerate, R"({"program_name": "MY-PROG"})",
     "is not a C identifier"},
    {"a version-1 program name missing", kGenerate, R"({"parameter": []})", "is not a C identifier"},
    {"a program name with a slash", kGenerate,
     R"({"version": 2, "program_name": "../A", "entry_list": [{"entry_name": "E"}]})", "program name holds"},
    {"a program name with a quote", kGenerate,
     R"({"version": 2, "program_name": "A\", \"B", "entry_list": [{"entry_name": "E"}]})", "program name holds"},
    {"a program name with a backslash", kGenerate,
     R"({"version": 3, "program_name": "A\\n", "entry_list": [{"entry_name": "E", "fixed_parameter_list": []}]})",
     "program name holds"},
    {"a program name ending a comment", kGenerate,
     R"({"version": 2, "program_name": "A*/B", "entry_list": [{"entry_name": "E"}]})", "program name holds"},
    {"a program name with a control character", kGenerate,
     R"({"version": 2, "program_name": "A\u0001", "entry_list": [{"entry_name": "E"}]})", "program name holds"},
    {"-g with a slash", {"-g", "sub/PGM"}, nullptr, "tavixif: a name must not"},
    {"-g with a quote", {"-g", "P\"Q"}, nullptr, "tavixif: a name must not"},
    {"-g with an empty name", {"-g", ""}, nullptr, "tavixif: a name must not"},
    {"-g over an existing description", {"-g", "desc"}, R"({"program_name": "EDITED"})",
     "tavixif: File already exists: desc.json"},
    {"two entries of one name", kGenerate,
     R"({"version": 2, "program_name": "A", "entry_list": [{"entry_name": "E"}, {"entry_name": "F"},
         {"entry_name": "E"}]})",
     "tavixif: entry_list[2].entry_name: \"E\" is the name of entry_list[0] too"},
    {"a version-3 entry named by a keyword", kGenerate,
     R"({"version": 3, "program_name": "A", "entry_list": [{"entry_name": "int", "fixed_parameter_list": []}]})",
     "tavixif: entry_list[0].entry_name: \"int\" is a C or C++ keyword"},
    {"a version-2 entry named by a C++ keyword", kGenerate,
     R"({"version": 2, "program_name": "A", "entry_list": [{"entry_name": "E"}, {"entry_name": "class"}]})",
     "tavixif: entry_list[1].entry_name: \"class\" is a C or C++ keyword"},
    {"a version-1 program named by a keyword", kGenerate, R"({"program_name": "return"})",
     "tavixif: program_name: \"return\" is a C or C++ keyword"},
    {"an entry named like the entry function of the virtual machine", kGenerate,
     R"({"version": 2, "program_name": "A", "entry_list": [{"entry_name": "TAVIX_VM_ENTRY"}]})",
     "tavixif: entry_list[0].entry_name: \"TAVIX_VM_ENTRY\" is declared by the generated source itself"},
    {"-p on no JSON", {"-p", "desc.json"}, "{ // unfinished", "desc.json: Failed to parse input file"},
    {"an entry named like a function of <stdlib.h>", kGenerate,
     R"({"version": 3, "program_name": "A", "entry_list": [{"entry_name": "exit", "fixed_parameter_list": []}]})",
     "tavixif: entry_list[0].entry_name: \"exit\" is declared by the headers the generated source includes"},
    {"an entry named malloc", kGenerate,
     R"({"version": 2, "program_name": "A", "entry_list": [{"entry_name": "E"}, {"entry_name": "malloc"}]})",
     "tavixif: entry_list[1].entry_name: \"malloc\" is declared by the headers"},
    {"an entry named std", kGenerate, R"({"version": 2, "program_name": "A", "entry_list": [{"entry_name": "std"}]})",
     "tavixif: entry_list[0].entry_name: \"std\" is declared by the headers"},
    {"a version-1 program named main", kGenerate, R"({"program_name": "main"})",
     "tavixif: program_name: \"main\" is declared by the headers"},
    {"an entry named by a macro of <stdlib.h>", kGenerate,
     R"({"version": 2, "program_name": "A", "entry_list": [{"entry_name": "EXIT_SUCCESS"}]})",
     "\"EXIT_SUCCESS\" is declared by the headers"},
    {"an entry named like a function of <arpa/inet.h>", kGenerate,
     R"({"version": 2, "program_name": "A", "entry_list": [{"entry_name": "htons"}]})",
     "\"htons\" is declared by the headers"},
    {"an entry named like a socket function", kGenerate,
     R"({"version": 2, "program_name": "A", "entry_list": [{"entry_name": "send"}]})",
     "\"send\" is declared by the headers"},
    {"an entry named like a type", kGenerate,
     R"({"version": 2, "program_name": "A", "entry_list": [{"entry_name": "size_t"}]})",
     "\"size_t\" is declared by the headers"},
    {"an entry with a leading underscore", kGenerate,
     R"({"version": 2, "program_name": "A", "entry_list": [{"entry_name": "_Exit"}]})",
     "\"_Exit\" is reserved to the C and C++ implementation"},
    {"an entry holding two underscores", kGenerate,
     R"({"version": 2, "program_name": "A", "entry_list": [{"entry_name": "A__B"}]})",
     "\"A__B\" is reserved to the C and C++ implementation"},
};

TEST(Fault, NothingIsWrittenAndTheStatusIs255) {
    for (const FaultCase& fault : kCases) {
        SCOPED_TRACE(fault.name);
        TempDir dir;
        if (fault.description != nullptr) dir.write("desc.json", fault.description);
        const auto before = filesIn(dir.path());
        const RunResult run = runTavixif(dir.path(), fault.args);
        EXPECT_EQ(run.status, 255);
        EXPECT_NE(run.err.find(fault.message), std::string::npos) << run.err;
        EXPECT_EQ(run.out.find("complete"), std::string::npos) << run.out;
        EXPECT_EQ(filesIn(dir.path()), before);
        if (fault.description != nullptr) {
            EXPECT_EQ(dir.read("desc.json"), fault.description);
        }
    }
}

// Descriptions that are no files, or endless: a message naming the file, nothing read
// without bound.
TEST(Fault, ADescriptionThatIsNoFileIsNamed) {
    struct Case {
        const char* option;
        const char* path;
        const char* message;
    };
    const Case cases[] = {
        {"-i", "sub", "sub: Failed to parse input file: a directory, not a file"},
        {"-p", "sub", "sub: Failed to parse input file: a directory, not a file"},
        {"-i", "/dev/zero", "/dev/zero: Failed to parse input file: longer than 16777216 bytes (16 MiB)"},
        {"-i", "/dev/urandom", "/dev/urandom: Failed to parse input file: longer than 16777216 bytes (16 MiB)"},
        {"-p", "/dev/zero", "/dev/zero: Failed to parse input file: longer than 16777216 bytes (16 MiB)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.option) + " " + c.path);
        TempDir dir;
        std::filesystem::create_directory(dir.path() / "sub");
        const RunResult run = runTavixif(dir.path(), {c.option, c.path});
        EXPECT_EQ(run.signal, 0);
        EXPECT_EQ(run.status, 255);
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
        EXPECT_EQ(filesIn(dir.path()), std::set<std::string>{"sub"});
    }
}

TEST(Fault, ADescriptionOneByteOverTheLimitIsRefused) {
    TempDir dir;
    const std::string padding(16u << 20, ' ');
    dir.write("big.json", R"({"version": 2, "program_name": "A", "entry_list": [{"entry_name": "E"}]})" + padding);
    const RunResult run = runTavixif(dir.path(), {"-i", "big.json"});
    EXPECT_EQ(run.status, 255);
    EXPECT_NE(run.err.find("big.json: Failed to parse input file: longer than 16777216 bytes"), std::string::npos)
        << run.err;
    EXPECT_EQ(filesIn(dir.path()), std::set<std::string>{"big.json"});
}

TEST(Fault, AnOutputThatCannotBeReplacedIsReportedAndLeftAlone) {
    TempDir dir;
    dir.write("desc.json", R"({"version": 2, "program_name": "A", "entry_list": [{"entry_name": "E"}]})");
    std::filesystem::create_directory(dir.path() / "A_interface.cpp");
    dir.write("A_interface.cpp/keep", "kept");
    const RunResult run = runTavixif(dir.path(), {"-i", "desc.json"});
    EXPECT_EQ(run.status, 255);
    EXPECT_NE(run.err.find("A_interface.cpp"), std::string::npos) << run.err;
    EXPECT_EQ(run.out.find("complete"), std::string::npos);
    EXPECT_EQ(filesIn(dir.path()), (std::set<std::string>{"A_interface.cpp", "desc.json"}));
    EXPECT_EQ(dir.read("A_interface.cpp/keep"), "kept");
}

} // namespace
} // namespace tavix::test
