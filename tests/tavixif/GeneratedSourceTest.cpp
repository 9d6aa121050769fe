// Entry source of each description version, line by line, and each generated
// file compiled with warnings as errors and linked against libtavixVM.
#include <gtest/gtest.h>

#include "TavixifRun.h"
#include "support/TempDir.h"

namespace tavix::test {
namespace {

const Lines kHeader = {
    "#include <stdlib.h>",
    "#include <string.h>",
    "#include <arpa/inet.h>",
    "",
    "struct tavix_param",
    "{",
    "    long long length;",
    "    long long elemCnt;",
    "    char *addr;",
    "    char *elemListAddr;",
    "};",
    "",
    "extern int TAVIX_VM_ENTRY(const char *progName, tavix_param param[], int paramCnt); // DEPRECATED",
    "extern int TAVIX_VM_ENTRY(const char *progName, const char *entryName, tavix_param param[], int paramCnt);",
    "",
};

const Lines kMarlDeclaration = {
    "extern int marl_call_parm_get(int index, char* func_name, int *count, int **size_list);", ""};
const Lines kDeclare = {"    /* declare local arguments */", "    int rc;", "    int paramCnt;"};

Lines join(std::initializer_list<Lines> parts) {
    Lines all;
    for (const Lines& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
}

std::string n(int number) { return std::to_string(number); }

// The assignments that follow a parameter's type lines.
Lines addressLines(int i) {
    return {"    param[" + n(i) + "].addr = p" + n(i) + ";", "    param[" + n(i) + "].elemListAddr = NULL;",
            "    param[" + n(i) + "].elemCnt = 0;", ""};
}

Lines sized(int i, int size) { return join({{"    param[" + n(i) + "].length = " + n(size) + ";"}, addressLines(i)}); }

Lines callVM(const std::string& program, const std::string& entry) {
    return {"    /* call VM */", "    rc = TAVIX_VM_ENTRY(\"" + program + "\", \"" + entry + "\", param, paramCnt);",
            "    return rc;"};
}

std::string pointers(int count, const std::string& first, const std::string& last) {
    std::string text;
    for (int k = 0; k < count; ++k) text += (k + 1 < count ? first + n(k) + ", " : last + n(k));
    return text;
}

// The documentation head of a version-3 function with `slots` parameters.
Lines docHead(const std::string& entry, int slots) {
    static const char* const suffix[] = {"th", "st", "nd", "rd"};
    Lines lines = {"/** @fn       int " + entry + "(" + pointers(slots, "char* p", "char *p") + ")",
                   "*   @brief    Enter TAVIX VM entry method",
                   "*   @details  Make up tavix parameters and then enter TAVIX VM entry using entry name"};
    for (int k = 0; k < slots; ++k)
        lines.push_back("*   @params   p" + n(k) + " " + n(k) + (k < 4 ? suffix[k] : "th") + " parameter in PLIST");
    lines.push_back("*/");
    return lines;
}

Lines variableLines(int length) {
    Lines lines = {"    /* initiallize parameter */", "    for(int i = 0; i < " + n(length) + "; i++)", "    {",
                   "        param[i].addr = NULL;", "        param[i].length = 0;", "        param[i].elemListAddr = NULL;",
                   "        param[i].elemCnt = 0;", "    }", "", "    /* set variable parameter*/",
                   "    marl_call_parm_get(0, prgName, &paramCnt, &sizeList);",
                   "    paramCnt = paramCnt < 0 ? 0 : (paramCnt > " + n(length) + " ? " + n(length) + " : paramCnt);", ""};
    for (int k = 0; k < length; ++k) lines.push_back("    param[" + n(k) + "].addr = p" + n(k) + ";");
    return join({lines, {"", "    for(int i = 0; i < paramCnt; i++)", "    {", "        param[i].length = sizeList[i];", "    }"}});
}

struct GoldenCase {
    const char* name;
    const char* description;
    const char* output;
    Lines body; // the lines after the header
    bool compiles = true;
};

const GoldenCase kCases[] = {
    {"version 1 without parameters, version given as an empty object", R"({"version": {}, "program_name": "IFNONE"})",
     "IFNONE_interface.cpp",
     {"extern \"C\"", "{", "int IFNONE()", "{", "    /* declare local arguments */", "    int paramCnt;",
      "    tavix_param param[0];", "", "    /* set params */", "    /* set param count */", "    paramCnt = 0;", "",
      "    /* call VM */", "    return TAVIX_VM_ENTRY(\"IFNONE\", param, paramCnt);", "}", "}"}},
    {"version 1: every type takes its length from param_size, P also gets the FIXME line",
     R"({"program_name": "IFALL", "parameter": [{"param_type": "P"}, {"param_type": "NP", "param_size": 80},
        {"param_type": "F", "param_size": 4}, {"param_type": "V", "param_size": 12}, {"param_type": "X", "param_size": 2}]})",
     "IFALL_interface.cpp",
     join({{"extern \"C\"", "{", "int IFALL(char *p0, char *p1, char *p2, char *p3, char *p4)", "{",
            "    /* declare local arguments */", "    int paramCnt;", "    tavix_param param[5] = {};", "",
            "    /* set params */", "    /* FIXME: fill in the pointer values */"},
           sized(0, 0), sized(1, 80), sized(2, 4), sized(3, 12), sized(4, 2),
           {"    /* set param count */", "    paramCnt = 5;", "", "    /* call VM */",
            "    return TAVIX_VM_ENTRY(\"IFALL\", param, paramCnt);", "}", "}"}})},
    {"version 2: fixed and variable counts, the declaration once ahead of the first variable entry",
     R"({"version": 2, "program_name": "MIX2", "entry_list": [
        {"entry_name": "FIXED2", "parameter": [{"param_type": "P"}, {"param_type": "NP", "param_size": 8},
                                               {"param_type": "F", "param_size": 4}]},
        {"entry_name": "VARNONE", "variable_list": "no"},
        {"entry_name": "VARTWO", "variable_list": "YES",
         "parameter": [{"param_type": "NP", "param_size": 10}, {"param_type": "F", "param_size": 4}]}]})",
     "MIX2_interface.cpp",
     join({{"extern \"C\"", "{", "", "int FIXED2(char *p0, char *p1, char *p2)", "{"}, kDeclare,
           {"    tavix_param param[3] = {};", "", "    /* set params */", "    /* FIXME: fill in the pointer values */"},
           sized(0, 0), sized(1, 8), sized(2, 4), {"    /* set param count */", "    paramCnt = 3;", ""},
           callVM("MIX2", "FIXED2"), {"}", ""},
           kMarlDeclaration, {"int VARNONE()", "{"}, kDeclare,
           {"    tavix_param param[0];", "", "    /* set param count */", "    paramCnt = 0;", ""},
           callVM("MIX2", "VARNONE"), {"}", ""},
           {"int VARTWO(char *p0, char *p1)", "{"}, kDeclare, {"    int *sizeList;", "    tavix_param param[2] = {};", "",
            "    /* set params */"},
           sized(0, 10), sized(1, 4),
           {"    /* set param count */", "    marl_call_parm_get(0, NULL, &paramCnt, &sizeList);",
            "    paramCnt = paramCnt < 0 ? 0 : (paramCnt > 2 ? 2 : paramCnt);", ""},
           callVM("MIX2", "VARTWO"), {"}", "", "}"}})},
    {"version 3: a fixed list of every type and a variable list of twelve slots",
     R"({"version": 3, "program_name": "MIX3", "entry_list": [
        {"entry_name": "FIX3", "fixed_parameter_list": [{"param_type": "NP", "param_size": 80}, {"param_type": "V"},
                                                        {"param_type": "P"}, {"param_type": "F", "param_size": 4}]},
        {"entry_name": "VAR3", "variable_parameter_list": {"max_length": 12}}]})",
     "MIX3_TAVIX_VM_ENTRY.cpp",
     join({{"extern \"C\"", "{", ""}, kMarlDeclaration, docHead("FIX3", 4),
           {"int FIX3(char *p0, char *p1, char *p2, char *p3)", "{"}, kDeclare,
           {"    tavix_param param[4] = {};", "", "    /* set params */"}, sized(0, 80),
           {"    param[1].length = htons(*(unsigned short*)p1) + 2;"}, addressLines(1),
           {"    /* FIXME: fill in the pointer values */"}, sized(2, 0), sized(3, 4),
           {"    /* set param count */", "    paramCnt = 4;", ""}, callVM("MIX3", "FIX3"), {"}", ""},
           docHead("VAR3", 12), {"int VAR3(" + pointers(12, "char *p", "char *p") + ")", "{"}, kDeclare,
           {"    char prgName[64] = {0};", "    int *sizeList;", "    tavix_param param[12] = {};", ""},
           variableLines(12), callVM("MIX3", "VAR3"), {"}", "", "}"}})},
    // The unused prgName and sizeList of this entry fail -Werror.
    {"version 3: an empty fixed list", R"({"version": 3, "program_name": "NONE3", "entry_list": [
        {"entry_name": "NONE3", "fixed_parameter_list": []}]})",
     "NONE3_TAVIX_VM_ENTRY.cpp",
     join({{"extern \"C\"", "{", ""}, kMarlDeclaration, docHead("NONE3", 0), {"int NONE3()", "{"}, kDeclare,
           {"    char prgName[64] = {0};", "    int *sizeList;", "    tavix_param param[0];", "", "    /* set params */",
            "    /* set param count */", "    paramCnt = 0;", ""},
           callVM("NONE3", "NONE3"), {"}", "", "}"}}),
     false},
};

// Compiles `source` with warnings as errors and links it into a shared
// library that must resolve everything against libtavixVM and the host layer.
void expectCompilesAndLinks(const TempDir& dir, const std::string& source) {
    const std::string object = (dir.path() / (source + ".o")).string();
    const RunResult compile =
        runProgram(TAVIXIF_CXX, {"-Wall", "-Werror", "-c", (dir.path() / source).string(), "-o", object});
    ASSERT_EQ(compile.status, 0) << compile.err;
    const std::string libDir = std::string(TAVIX_BUILD_DIR) + "/lib";
    const RunResult link = runProgram(TAVIXIF_CXX, {"-shared", object, "-o", (dir.path() / "libentry.so").string(),
                                                    "-Wl,--no-undefined", "-L" + libDir, "-ltavixVM", "-ltavixHost"});
    EXPECT_EQ(link.status, 0) << link.err;
}

TEST(GeneratedSource, EachVersionGivesItsLines) {
    for (const GoldenCase& golden : kCases) {
        SCOPED_TRACE(golden.name);
        TempDir dir;
        dir.write("desc.json", golden.description);
        const RunResult run = runTavixif(dir.path(), {"-i", "desc.json"});
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.out, std::string("1 = -i\n2 = desc.json\n") + golden.output + " Interface generation complete\n");
        EXPECT_EQ(fileLines(dir.path() / golden.output), join({kHeader, golden.body}));
        if (golden.compiles) expectCompilesAndLinks(dir, golden.output);
    }
}

// The names tavixif refuses because the generated source's includes declare them: a
// generated source whose function takes one of them does not compile.
TEST(GeneratedSource, NamesTheIncludesDeclareDoNotCompile) {
    TempDir dir;
    dir.write("desc.json", R"({"version": 2, "program_name": "A", "entry_list": [{"entry_name": "ENTRY"}]})");
    ASSERT_EQ(runTavixif(dir.path(), {"-i", "desc.json"}).status, 0);
    const std::string generated = dir.read("A_interface.cpp");
    const std::string head = "int ENTRY()";
    ASSERT_NE(generated.find(head), std::string::npos);
    for (const std::string name : {"ENTRY", "exit", "malloc", "std", "strlen", "htons", "send", "size_t",
                                   "NULL", "EXIT_SUCCESS", "INADDR_ANY", "_Exit"}) {
        SCOPED_TRACE(name);
        std::string source = generated;
        source.replace(source.find(head), head.size(), "int " + name + "()");
        dir.write("named.cpp", source);
        const RunResult compile = runProgram(TAVIXIF_CXX, {"-Wall", "-Werror", "-fsyntax-only",
                                                           (dir.path() / "named.cpp").string()});
        EXPECT_EQ(compile.status, name == "ENTRY" ? 0 : 1) << compile.err;
        if (name == "ENTRY") continue;
        dir.write("desc.json", R"({"version": 2, "program_name": "A", "entry_list": [{"entry_name": ")" + name + R"("}]})");
        const RunResult run = runTavixif(dir.path(), {"-i", "desc.json"});
        EXPECT_EQ(run.status, 255);
        EXPECT_NE(run.err.find("entry_list[0].entry_name: \"" + name + "\""), std::string::npos) << run.err;
    }
}

TEST(GeneratedSource, SampleEntryLibraryIsItsThirtyFourLines) {
    TempDir dir;
    dir.write("SAMPABND.json", R"({"program_name": "SAMPABND", "version": 2, "entry_list": [{"entry_name": "SAMPABND"}]})");
    ASSERT_EQ(runTavixif(dir.path(), {"-i", "SAMPABND.json"}).status, 0);
    const Lines lines = fileLines(dir.path() / "SAMPABND_interface.cpp");
    EXPECT_EQ(lines, join({kHeader,
                           {"extern \"C\"", "{", "", "int SAMPABND()", "{", "    /* declare local arguments */", "    int rc;",
                            "    int paramCnt;", "    tavix_param param[0];", "", "    /* set param count */",
                            "    paramCnt = 0;", "", "    /* call VM */",
                            "    rc = TAVIX_VM_ENTRY(\"SAMPABND\", \"SAMPABND\", param, paramCnt);", "    return rc;", "}",
                            "", "}"}}));
    ASSERT_EQ(lines.size(), 34u);
    EXPECT_EQ(lines[18], "int SAMPABND()");
    EXPECT_EQ(lines[19], "{");
    expectCompilesAndLinks(dir, "SAMPABND_interface.cpp");
}

} // namespace
} // namespace tavix::test
