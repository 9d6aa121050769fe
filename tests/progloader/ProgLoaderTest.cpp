// libprogloader against real modules: each test module is assembled by tavixa
// and has its own load-interface library; sizes and copied images are checked
// against the object file's bytes, and every failure against its message.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "support/AsmoReader.h"
#include "progloader/lib/ProgLoader.h"

namespace {

// The same string is the prefix of module paths, the value of LD_LIBRARY_PATH and part of the
// expected messages, so all three change together.
const std::string kModuleDir = PROGLOADER_MODULE_DIR;

std::string modulePath(const std::string& name) { return kModuleDir + "/" + name; }

// The load-interface path without ".so", as the messages show it.
std::string loadInterface(const std::string& name) { return modulePath(name) + "_TAVIX_VM_LOAD"; }

int moduleSize(const std::string& path) { return get_asm_module_size(const_cast<char*>(path.c_str())); }

// The memory must hold as many bytes as the COPY function writes: that function is given the
// program size but not the room at its destination.
int fillModule(const std::string& path, void* memory) {
    return set_memory_asm_module(const_cast<char*>(path.c_str()), memory);
}

class ProgLoaderTest : public ::testing::Test {
protected:
    // Runs before each test and overwrites the variable, so a test may unset or change it without
    // restoring it.
    void SetUp() override { setenv("LD_LIBRARY_PATH", kModuleDir.c_str(), 1); }
};

tavix::test::AsmoObject objectOf(const std::string& name) {
    tavix::test::AsmoObject object = tavix::test::readAsmo(kModuleDir + "/" + name + ".asmo");
    EXPECT_TRUE(object.problems.empty());
    EXPECT_TRUE(object.programSize.has_value());
    return object;
}

// The module's size and its image copied into the caller's memory are the
// object program's size and text bytes; the module path may be relative.
TEST_F(ProgLoaderTest, SizesAndCopiesTheLoadedModule) {
    for (const bool relative : {false, true}) {
        SCOPED_TRACE(relative ? "./PLGOOD" : "absolute path");
        const std::filesystem::path before = std::filesystem::current_path();
        if (relative)
            std::filesystem::current_path(kModuleDir);
        const std::string path = relative ? "./PLGOOD" : modulePath("PLGOOD");
        const tavix::test::AsmoObject object = objectOf("PLGOOD");

        testing::internal::CaptureStderr();
        const int size = moduleSize(path);
        ASSERT_EQ(size, static_cast<int>(object.programSize->size));
        // The 0x55 filler shows up bytes the copy left out; with a zero filler, a missed zero byte
        // of the image would pass.
        std::vector<char> memory(static_cast<size_t>(size), '\x55');
        EXPECT_EQ(fillModule(path, memory.data()), 0);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
        std::filesystem::current_path(before);

        ASSERT_EQ(object.image.size(), memory.size());
        EXPECT_EQ(std::memcmp(memory.data(), object.image.data(), memory.size()), 0);
    }
}

// Load-interface functions that the running program defines itself: no library file.
extern "C" int PLSELF_TAVIX_VM_LOAD_SIZE(int programSize) { return programSize + 4; }
// Needs the 4 extra bytes its SIZE function adds: for a 100-byte program SIZE gives 104, and the
// copy writes 4 bytes of marker and then 100 of image. Change both together, or the copy overruns
// the caller's buffer.
extern "C" int PLSELF_TAVIX_VM_LOAD_COPY(char* image, char* destination, int programSize) {
    std::memcpy(destination, "SELF", 4);
    std::memcpy(destination + 4, image, static_cast<size_t>(programSize));
    return 0;
}

TEST_F(ProgLoaderTest, TakesTheLoadInterfaceFromTheRunningProgram) {
    const tavix::test::AsmoObject object = objectOf("PLSELF");
    const int size = moduleSize(modulePath("PLSELF"));
    ASSERT_EQ(size, static_cast<int>(object.programSize->size) + 4);
    std::vector<char> memory(static_cast<size_t>(size));
    ASSERT_EQ(fillModule(modulePath("PLSELF"), memory.data()), 0);
    EXPECT_EQ(std::string(memory.data(), 4), "SELF");
    EXPECT_EQ(std::memcmp(memory.data() + 4, object.image.data(), object.image.size()), 0);
}

// The directories searched are those of LD_LIBRARY_PATH: unset, nothing is found.
TEST_F(ProgLoaderTest, SearchesTheDirectoriesOfLdLibraryPath) {
    unsetenv("LD_LIBRARY_PATH");
    testing::internal::CaptureStderr();
    // No other test here asks for PLPATH, so this first request is made without a search path.
    EXPECT_EQ(moduleSize(modulePath("PLPATH")), 0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "[PROGLOADER:ERROR] PROGRAM PLPATH NOT LOADED: NO PLPATH.asmo WITH ENTRY PLPATH ALONG LD_LIBRARY_PATH = "
              "(NOT SET)\n");
    // Asks again for the program that was just not found: the failure must not stick, and the
    // search must go on past a directory that does not exist.
    setenv("LD_LIBRARY_PATH", ("/nonexistent:" + kModuleDir).c_str(), 1);
    EXPECT_EQ(moduleSize(modulePath("PLPATH")), static_cast<int>(objectOf("PLPATH").programSize->size));
}

// SizeThenFill is needed because a fill without an earlier size call fails at once, as the
// NotLoadedBeforeFill case expects, and would not reach the COPY function.
enum class Call { Size, Fill, SizeThenFill };

struct FailureCase {
    // Also the test's name, so it must be unique and hold only letters, digits and underscores.
    const char* title;
    std::string path;
    Call call;
    int result;           // of the last call
    std::string message;  // standard error of the last call, whole
    std::string loaderText = ""; // when set: the first line holds this text instead
};

void PrintTo(const FailureCase& failure, std::ostream* out) { *out << failure.title; }

std::string notFound(const std::string& name, const char* function) {
    return "[PROGLOADER:ERROR] FUNCTION " + name + function + " OR LOAD INTERFACE " + loadInterface(name) +
           ".so NOT FOUND\n";
}

std::string noProgramName(const std::string& path, const std::string& name) {
    return "[PROGLOADER:ERROR] MODULE PATH INVALID = " + path + ": \"" + name +
           "\" AFTER THE LAST / IS NO PROGRAM NAME (1 TO 18 LETTERS, DIGITS, @ # $ _ -)\n";
}

// Valid only while LD_LIBRARY_PATH holds the value SetUp gave it, since the message quotes the
// variable.
std::string notLoaded(const std::string& name) {
    return "[PROGLOADER:ERROR] PROGRAM " + name + " NOT LOADED: NO " + name + ".asmo WITH ENTRY " + name +
           " ALONG LD_LIBRARY_PATH = " + kModuleDir + "\n";
}

// A failed size call gives 0 and a failed fill -1. A negative size is not a failure to the loader:
// the -5 of PLNEG is handed through without a message. Nineteen letters are one over the limit of
// 18, and for ../../etc/passwd just the part after the last slash is used as the program name.
std::vector<FailureCase> failureCases() {
    return {
        {"PathWithoutSlashSize", "PLGOOD", Call::Size, 0, "[PROGLOADER:ERROR] MODULE PATH INVALID = PLGOOD\n"},
        {"PathWithoutSlashFill", "PLGOOD", Call::Fill, -1, "[PROGLOADER:ERROR] MODULE PATH INVALID = PLGOOD\n"},
        {"PathEndingInSlash", kModuleDir + "/", Call::Size, 0, noProgramName(kModuleDir + "/", "")},
        {"RootDirectory", "/", Call::Size, 0, noProgramName("/", "")},
        {"RootDirectoryFill", "/", Call::Fill, -1, noProgramName("/", "")},
        {"NameWithABlank", kModuleDir + "/PL GOOD", Call::Size, 0, noProgramName(kModuleDir + "/PL GOOD", "PL GOOD")},
        {"NameOfNineteenCharacters", "./" + std::string(19, 'A'), Call::Fill, -1,
         noProgramName("./" + std::string(19, 'A'), std::string(19, 'A'))},
        {"NotLoadedBeforeFill", modulePath("PLIDLE"), Call::Fill, -1, ""},
        {"UnknownProgram", modulePath("NOSUCHPG"), Call::Size, 0, notLoaded("NOSUCHPG")},
        {"PathOutOfTheTree", "../../etc/passwd", Call::Size, 0, notLoaded("passwd")},
        {"SizeZero", modulePath("PLZERO"), Call::Size, 0,
         "[PROGLOADER:ERROR] FUNCTION PLZERO_TAVIX_VM_LOAD_SIZE IN LOAD INTERFACE " + loadInterface("PLZERO") +
             ".so RETURNED SIZE INVALID\n"},
        {"NegativeSizeIsReturned", modulePath("PLNEG"), Call::Size, -5, ""},
        {"CopyNegative", modulePath("PLNEG"), Call::SizeThenFill, -1,
         "[PROGLOADER:ERROR] FUNCTION PLNEG_TAVIX_VM_LOAD_COPY IN LOAD INTERFACE " + loadInterface("PLNEG") +
             ".so RETURNED INVALID VALUE\n"},
        {"NoLoadInterfaceLibrary", modulePath("PLNOLIB"), Call::Size, 0, notFound("PLNOLIB", "_TAVIX_VM_LOAD_SIZE"),
         loadInterface("PLNOLIB") + ".so: cannot open shared object file"},
        {"NoCopyFunction", modulePath("PLHALF"), Call::SizeThenFill, -1,
         loadInterface("PLHALF") + ".so: no symbol PLHALF_TAVIX_VM_LOAD_COPY\n" +
             notFound("PLHALF", "_TAVIX_VM_LOAD_COPY")},
    };
}

// WithParamInterface rather than TestWithParam, because ProgLoaderTest already derives from
// testing::Test and a second such base would be ambiguous.
class ProgLoaderFailureTest : public ProgLoaderTest, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(ProgLoaderFailureTest, ReportsAndFails) {
    const FailureCase& failure = GetParam();
    // A COPY function may write the image before it returns its error value, so the modules in the
    // fill cases must fit into 256 bytes.
    char memory[256] = {};
    if (failure.call == Call::SizeThenFill) {
        // Tests against 0, not for a positive size: PLNEG returns -5 here and still counts as
        // loaded. Standard error of this call stays outside the capture.
        ASSERT_NE(moduleSize(failure.path), 0);
    }
    testing::internal::CaptureStderr();
    const int result = failure.call == Call::Size ? moduleSize(failure.path) : fillModule(failure.path, memory);
    const std::string message = testing::internal::GetCapturedStderr();
    EXPECT_EQ(result, failure.result);
    // Text from the system's loader is matched in part and on the first line alone; what follows
    // that line must match exactly.
    if (failure.loaderText.empty()) {
        EXPECT_EQ(message, failure.message);
    } else {
        const std::string::size_type lineEnd = message.find('\n');
        // Without this stop, npos + 1 would wrap to 0 and the last check would compare the whole
        // message.
        ASSERT_NE(lineEnd, std::string::npos) << message;
        EXPECT_NE(message.substr(0, lineEnd).find(failure.loaderText), std::string::npos) << message;
        EXPECT_EQ(message.substr(lineEnd + 1), failure.message);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, ProgLoaderFailureTest, ::testing::ValuesIn(failureCases()),
                         [](const auto& info) { return std::string(info.param.title); });

} // namespace
