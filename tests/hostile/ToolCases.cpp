// Careless and hostile runs of tavixpp, tavixa, tavix and tavixds: an output that is the input, a
// run stopped while it writes, endless inputs, bytes that cannot be seen, and inputs that
// are no files.
#include <sys/stat.h>

#include "HostileInput.h"
#include "LeftFiles.h"
#include "support/ProgramRunner.h"
#include "support/TempDir.h"

namespace tavix::test {
namespace {

namespace fs = std::filesystem;

// Three statements with the name in column 1, the operation in column 10 and the operand in column
// 16. Cases that refuse to run pass the same constant to files and to leaves, so one text serves
// as both the input and the content expected afterwards. The NUL case keeps these columns: with BR
// in 10 and 11 and the digit 1 in 16, the NUL byte stands in column 17, as its message says.
const std::string source = "P        CSECT\n"
                           "         BR    14\n"
                           "         END\n";
const std::string intermediate = "P           CSECT\n"
                                 "            BR        14\n"
                                 "            END       \n";

// A source whose intermediate source is about 25 bytes a statement.
std::string longSource(int statements)
{
    // With 400 statements the source has 15 + 400 * 18 + 13 = 7228 bytes, and the intermediate
    // source about 400 * 25 = 10000. The output is therefore well over the 4096 bytes of
    // fileSizeLimit; a much smaller count would let the run succeed.
    std::string text = "P        CSECT\n";
    for (int i = 0; i < statements; ++i) {
        text += "         BR    14\n";
    }
    // END closes the program after the loop, so a count of 0 still gives a complete source of two
    // statements.
    return text + "         END\n";
}

// An intermediate source with `count` PUNCH statements of 40 characters each.
std::string punchingSource(int count)
{
    // The 200 statements of the punch case carry 200 * 40 = 8000 characters, which passes the
    // 4096-byte limit in the punch file, while the assembled program itself is a single BR. That
    // is why the message names PUN.punch and not the object file.
    std::string text = "P           CSECT\n";
    for (int i = 0; i < count; ++i) {
        // The operand stands in column 23, as in the intermediate text above. The quotes are part
        // of the statement, not of the 40 characters punched.
        text += "            PUNCH     '" + std::string(40, 'X') + "'\n";
    }
    return text + "            BR        14\n            END\n";
}

// Gives a setUp step for the case table. The step runs later, when the case's directory exists,
// and receives that directory as its argument.
std::function<void(const fs::path&)> makeDirectory(const std::string& name)
{
    // The name is captured by value because the step outlives the argument it was made from.
    // create_directories also makes the parents, so "src/tools" yields a src folder that exists
    // but has no bin, which is what the home cases need.
    return [name](const fs::path& dir) { fs::create_directories(dir / name); };
}

// Gives a setUp step that makes a named pipe. Nothing ever writes to the pipe, so a tool that
// opened it for plain reading would block; the case that uses it sets a time limit of 10 seconds
// for that reason.
std::function<void(const fs::path&)> makeFifo(const std::string& name)
{
    return [name](const fs::path& dir) {
        // mkfifo makes no parent folders, so for "lib/MYMAC" the folder lib must exist before the
        // next call.
        fs::create_directories((dir / name).parent_path());
        // A fatal assertion returns from the enclosing function and needs one that returns void.
        // Here it leaves only this lambda, not the code that called it.
        ASSERT_EQ(::mkfifo((dir / name).c_str(), 0600), 0);
    };
}

// MY.PS defined under {dir}/root, holding no record, and a directory d.
void emptyDataSetAndDirectory(const fs::path& dir)
{
    RunOptions options;
    // This must be the same folder as the {dir}/root that the load cases set in their own
    // environment. With another root the load would not find MY.PS, and the message about d would
    // not be reached.
    options.env = {{"TAVIX_DSROOT", (dir / "root").string()}};
    const RunResult run =
        runProgram(builtProgram("tavixds"), {"define", "MY.PS", "--ps", "--recfm", "FB", "--lrecl", "10"}, options);
    // The data set has to exist before the case runs, so that the only thing wrong with the load
    // is its input. On failure the function returns here, and d is not created.
    ASSERT_EQ(run.status, 0) << run.out << run.err;
    fs::create_directory(dir / "d");
}

// Put in front of a tool, this runs it with a file-size limit of 4096 bytes. The limit concerns
// writing only, so an input of 7228 bytes can still be read. A write past the limit raises
// SIGXFSZ, which ends a process by default; the expected "File too large" appears only if the tool
// survives the signal and gets the error from the write. The object case passes the limit with DS
// 20000X, which reserves 20000 bytes.
const std::vector<std::string> fileSizeLimit = {"/usr/bin/prlimit", "--fsize=4096"};
// Points the driver at the build tree, where it finds the programs it starts. The cases about a
// home without bin/ set TAVIX_HOME to {dir}/src instead.
const std::map<std::string, std::optional<std::string>> driverHome = {
    {"TAVIX_HOME", std::string(TAVIX_BUILD_DIR)}};
// The folder lib is not made here. Cases that need it create it in setUp, through lib/MYMAC; the
// two cases about a missing library folder rely on nobody having made it.
const std::map<std::string, std::optional<std::string>> macroLibrary = {{"TAVIX_MACLIB", "{dir}/lib"}};
// MYMAC is not an instruction, so the library has to be searched for it. LibraryFolderMissing puts
// one more call in front, giving two searches for a single expected warning.
const std::string macroCall = "         MYMAC\n         END\n";

// Designated initializers must follow the member order of HostileCase: wrapper before args, status
// before message, env before setUp, check last. The constants used here have to stay above the
// table, since objects in one source file are initialized in the order of their definitions. A
// message may be just a part of the output, such as "is the input file". An exit status keeps
// eight bits, so 999 arrives as 999 % 256 = 231. The overlong line has 1 + 1048576 characters, one
// more than the limit in its message.
const std::vector<HostileCase> toolCases = {
    // An output that is the input is refused, also through a link.
    {.name = "PreprocessorOutputIsItsInput", .tool = "tavixpp", .args = {"-i", "X.asm", "-o", "X.asm"},
     .files = {{"X.asm", source}}, .message = "tavixpp: output file X.asm is the input file X.asm: not overwritten",
     .check = leaves({{"X.asm", source}})},
    {.name = "PreprocessorOutputIsAHardLinkToItsInput", .tool = "tavixpp",
     .args = {"-i", "X.asm", "-o", "X.asmi"}, .files = {{"X.asm", source}}, .message = "is the input file",
     .setUp = [](const fs::path& dir) { fs::create_hard_link(dir / "X.asm", dir / "X.asmi"); },
     .check = leaves({{"X.asm", source}, {"X.asmi", source}})},
    {.name = "PreprocessorOutputIsTheInputByAnotherPath", .tool = "tavixpp",
     .args = {"-i", "X.asm", "-o", "{dir}/./X.asm"}, .files = {{"X.asm", source}}, .message = "is the input file",
     .check = leaves({{"X.asm", source}})},
    {.name = "AssemblerOutputIsItsInput", .tool = "tavixa", .args = {"-i", "S.asmi", "-o", "S.asmi"},
     .files = {{"S.asmi", intermediate}},
     .message = "tavixa: output file S.asmi is the input file S.asmi: not overwritten",
     .check = leaves({{"S.asmi", intermediate}})},
    {.name = "AssemblerOutputIsASymbolicLinkToItsInput", .tool = "tavixa", .args = {"-i", "S.asmi", "-o", "L.asmo"},
     .files = {{"S.asmi", intermediate}}, .message = "is the input file",
     .setUp = [](const fs::path& dir) { fs::create_symlink("S.asmi", dir / "L.asmo"); },
     .check = leaves({{"S.asmi", intermediate}, {"L.asmo", intermediate}})},
    {.name = "DriverOutputIsItsSource", .tool = "tavix", .args = {"-o", "S1.asm", "S1.asm"},
     .files = {{"S1.asm", source}}, .message = "tavix: output file S1.asm is the input file S1.asm: not overwritten",
     .env = driverHome, .check = leaves({{"S1.asm", source}})},
    {.name = "DriverOutputIsAnotherSource", .tool = "tavix", .args = {"-o", "B.asm", "A.asm", "B.asm"},
     .files = {{"A.asm", source}, {"B.asm", source}}, .message = "is the input file B.asm", .env = driverHome,
     .check = leaves({{"A.asm", source}, {"B.asm", source}})},
    // A TAVIX_HOME without bin/ (a source folder rather than the build tree): the
    // program that could not be started is named with the cause.
    {.name = "DriverHomeWithoutThePreprocessor", .tool = "tavix", .args = {"S1.asm"}, .files = {{"S1.asm", source}},
     .message = "/src/bin/tavixpp: No such file or directory\ntavix: tavixpp failed\n",
     .env = {{"TAVIX_HOME", "{dir}/src"}}, .setUp = makeDirectory("src/tools"),
     .check = leaves({{"S1.asm", source}, {"src", std::nullopt}})},
    {.name = "BookgenHomeWithoutThePreprocessor", .tool = "bookgen", .args = {"MYREC"}, .status = 8,
     .message = "[BOOKGEN:ERROR] cannot run tavixpp (searched along PATH): No such file or directory\n",
     .env = {{"TAVIX_HOME", "{dir}/src"}, {"PATH", "{dir}/src/bin:/usr/bin:/bin"}},
     .setUp = makeDirectory("src/tools"), .check = leaves({{"MYREC.asm", "   MYREC\n"}, {"src", std::nullopt}})},
    {.name = "DriverHomeWithoutTheAssembler", .tool = "tavix", .args = {"-S", "S.asmi"},
     .files = {{"S.asmi", intermediate}}, .message = "/src/bin/tavixa: No such file or directory\ntavix: tavixa failed\n",
     .env = {{"TAVIX_HOME", "{dir}/src"}}, .setUp = makeDirectory("src/tools"),
     .check = leaves({{"S.asmi", intermediate}, {"src", std::nullopt}})},

    // A run stopped by the file-size limit while it writes leaves the earlier file as it was.
    {.name = "PreprocessorOutputOverTheFileSizeLimit", .tool = "tavixpp", .wrapper = fileSizeLimit,
     .args = {"-i", "BIG.asm"}, .files = {{"BIG.asm", longSource(400)}, {"BIG.asmi", "OLD\n"}},
     .message = "TAVIXPP: CANNOT WRITE OUTPUT FILE BIG.asmi (File too large)",
     .check = leaves({{"BIG.asm", longSource(400)}, {"BIG.asmi", "OLD\n"}})},
    {.name = "AssemblerObjectOverTheFileSizeLimit", .tool = "tavixa", .wrapper = fileSizeLimit,
     .args = {"-i", "BIG.asmi", "-o", "BIG.asmo"},
     .files = {{"BIG.asmi", "P           CSECT\n            DS        20000X\n            END\n"},
               {"BIG.asmo", "OLD\n"}},
     .message = "tavixa: cannot write object file BIG.asmo: File too large",
     .check = leaves({{"BIG.asmi", std::nullopt}, {"BIG.asmo", "OLD\n"}})},
    {.name = "AssemblerPunchOverTheFileSizeLimit", .tool = "tavixa", .wrapper = fileSizeLimit,
     .args = {"-i", "PUN.asmi", "-o", "PUN.asmo"}, .files = {{"PUN.asmi", punchingSource(200)}},
     .message = "tavixa: cannot write punch file PUN.punch: File too large",
     .check = leaves({{"PUN.asmi", std::nullopt}})},

    // Endless input ends at the first byte or line that no source holds.
    {.name = "PreprocessorReadsDevZero", .tool = "tavixpp", .args = {"-i", "/dev/zero", "-o", "Z.asmi"},
     .message = "[INPUT]-E- : /dev/zero:1 : column 1: NUL byte (0x00)", .timeLimitSeconds = 10,
     .check = leaves({})},
    {.name = "AssemblerReadsDevZero", .tool = "tavixa", .args = {"-i", "/dev/zero", "-o", "Z.asmo"},
     .message = "tavixa: /dev/zero:1 : column 1: NUL byte (0x00)", .timeLimitSeconds = 10, .check = leaves({})},
    {.name = "AssemblerLineWithoutEnd", .tool = "tavixa", .args = {"-i", "L.asmi", "-o", "L.asmo"},
     .message = "tavixa: L.asmi:4 : line longer than 1048576 characters",
     .setUp = writesFile("L.asmi", [] { return intermediate + "*" + std::string(1 << 20, 'X'); }),
     .check = leaves({{"L.asmi", std::nullopt}})},
    {.name = "AssemblerNulByte", .tool = "tavixa", .args = {"-i", "N.asmi", "-o", "N.asmo"},
     .files = {{"N.asmi", "P           CSECT\n            BR        1" + std::string(1, '\0') + "\n"}},
     .message = "tavixa: N.asmi:2 : column 24: NUL byte (0x00)", .check = leaves({{"N.asmi", std::nullopt}})},

    // Bytes that cannot be seen: named with file, line, column and value.
    {.name = "PreprocessorNulByte", .tool = "tavixpp", .args = {"-i", "N.asm"},
     .files = {{"N.asm", "P        CSECT\n         BR    1" + std::string(1, '\0') + "\n         END\n"}},
     .message = "[INPUT]-E- : N.asm:2 : column 17: NUL byte (0x00)", .check = leaves({{"N.asm", std::nullopt}})},
    {.name = "PreprocessorCarriageReturnLineEnds", .tool = "tavixpp", .args = {"-i", "R.asm"},
     .files = {{"R.asm", "P        CSECT\r         BR    14\r         END\r"}},
     .message = "[INPUT]-E- : R.asm:1 : column 15: carriage return (0x0D) without a line feed",
     .check = leaves({{"R.asm", std::nullopt}})},
    {.name = "PreprocessorCarriageReturnLineFeedIsRead", .tool = "tavixpp", .args = {"-i", "W.asm"},
     .files = {{"W.asm", "P        CSECT\r\n         BR    14\r\n         END\r\n"}}, .status = 0,
     .message = "[TAVIXPP: SUCC(0)] W.asm", .check = leaves({{"W.asm", std::nullopt}, {"W.asmi", intermediate}})},
    {.name = "PreprocessorByteOrderMark", .tool = "tavixpp", .args = {"-i", "B.asm"},
     .files = {{"B.asm", "\xEF\xBB\xBF" + source}}, .status = 0,
     .message = "[INPUT]-W- : B.asm:1 : column 1: byte-order mark (0xEF 0xBB 0xBF) at the start of the file ignored",
     .check = leaves({{"B.asm", std::nullopt}, {"B.asmi", intermediate}})},
    {.name = "PreprocessorTabInAField", .tool = "tavixpp", .args = {"-i", "T.asm"},
     .files = {{"T.asm", "P        CSECT\n\tBR\t14\n         END\n"}},
     .message = "[INPUT]-E- : T.asm:2 : column 1: tab (0x09) in a statement field is not a blank",
     .check = leaves({{"T.asm", std::nullopt}})},
    {.name = "PreprocessorTabInAString", .tool = "tavixpp", .args = {"-i", "T.asm"},
     .files = {{"T.asm", "P        CSECT\nX        DC    C'A\tB'\n         END\n"}}, .status = 0,
     .message = "[INPUT]-W- : T.asm:2 : column 19: tab (0x09) is one column, not blanks up to a tab stop"},
    {.name = "PreprocessorFormFeed", .tool = "tavixpp", .args = {"-i", "F.asm"},
     .files = {{"F.asm", "P        CSECT\n\f\n         BR    14\n         END\n"}}, .status = 0,
     .message = "[INPUT]-W- : F.asm:2 : column 1: form feed (0x0C)"},

    // Inputs that are no files say what they are.
    {.name = "PreprocessorInputIsADirectory", .tool = "tavixpp", .args = {"-i", "D.asm"}, .status = 999 % 256,
     .message = "INPUT FILE NOT FOUND. INPUT FILE = D.asm (a directory, not a file)", .setUp = makeDirectory("D.asm")},
    {.name = "AssemblerInputIsADirectory", .tool = "tavixa", .args = {"-i", "D.asmi", "-o", "D.asmo"},
     .status = 999 % 256, .message = "INPUT FILE NOT FOUND. INPUT FILE = D.asmi (a directory, not a file)",
     .setUp = makeDirectory("D.asmi"), .check = leaves({{"D.asmi", std::nullopt}})},
    {.name = "LibraryMemberIsADirectory", .tool = "tavixpp", .args = {"-i", "M.asm"},
     .files = {{"M.asm", macroCall}}, .message = "/lib/MYMAC (a directory, not a file) is no member: skipped",
     .env = macroLibrary, .setUp = makeDirectory("lib/MYMAC")},
    {.name = "LibraryMemberIsAFifo", .tool = "tavixpp", .args = {"-i", "M.asm"}, .files = {{"M.asm", macroCall}},
     .message = "/lib/MYMAC (a FIFO (named pipe), not a file) is no member: skipped", .timeLimitSeconds = 10,
     .env = macroLibrary, .setUp = makeFifo("lib/MYMAC")},
    // A library folder that does not exist (a typo) is named once, however often it is
    // searched, by the preprocessor and by the source miner, which holds it.
    {.name = "LibraryFolderMissing", .tool = "tavixpp", .args = {"-i", "M.asm"},
     .files = {{"M.asm", "         MYMAC\n" + macroCall}},
     .message = "[MACLIB]-W- : library folder {dir}/lib does not exist\n", .env = macroLibrary,
     .check = leaves({{"M.asm", std::nullopt}})},
    {.name = "MinerLibraryFolderMissing", .tool = "tavix-vaded", .args = {"-i", "M.asm", "-o", "M.xml"},
     .files = {{"M.asm", macroCall}}, .status = 0,
     .message = "[MACLIB]-W- : library folder {dir}/lib does not exist\n", .env = macroLibrary},
    {.name = "LoadFromADirectory", .tool = "tavixds", .args = {"load", "MY.PS", "d"},
     .message = "tavixds: cannot read d: Is a directory", .env = {{"TAVIX_DSROOT", "{dir}/root"}},
     .setUp = emptyDataSetAndDirectory},
    {.name = "BinaryLoadFromADirectory", .tool = "tavixds", .args = {"load", "MY.PS", "d", "--binary"},
     .message = "tavixds: cannot read d: Is a directory", .env = {{"TAVIX_DSROOT", "{dir}/root"}},
     .setUp = emptyDataSetAndDirectory},

    // Command lines.
    {.name = "PreprocessorWithoutArguments", .tool = "tavixpp", .message = "Usage : tavixpp [options] input_file"},
    {.name = "PreprocessorWithoutInput", .tool = "tavixpp", .args = {"-o", "X.asmi"},
     .message = "tavixpp: no input file: name the source with -i <file>", .check = leaves({})},
    {.name = "AssemblerOptionErrorNamesTavixa", .tool = "tavixa", .args = {"-i", "A", "-i", "B", "-o", "C"},
     .message = "tavixa - invalid compile option"},
};

} // namespace

// This line has to follow the table: whatever it defines with dynamic initialization is then set
// up after toolCases has been filled.
TAVIX_HOSTILE_CASES(Tool, toolCases);

} // namespace tavix::test
