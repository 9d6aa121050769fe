// tavixdbg's access token from careless files and options: every case ends
// before a connection is tried (port 1 is never reached), with the file and
// the cause named; nothing waits on a FIFO or reads /dev/zero for ever.
#include <sys/stat.h>

#include "HostileInput.h"

namespace tavix::test {
namespace {

const std::vector<HostileCase> debugClientCases = {
    {.name = "TokenFileMissing", .tool = "tavixdbg", .args = {"--token-file", "none.token", "1"}, .status = 1,
     .message = "token file none.token: No such file or directory"},
    {.name = "TokenFileIsADirectory", .tool = "tavixdbg", .args = {"--token-file", "{dir}", "1"}, .status = 1,
     .message = "not a regular file"},
    {.name = "TokenFileIsDevZero", .tool = "tavixdbg", .args = {"--token-file", "/dev/zero", "1"}, .status = 1,
     .message = "token file /dev/zero: not a regular file", .timeLimitSeconds = 10},
    {.name = "TokenFileIsAFifoWithoutWriter", .tool = "tavixdbg", .args = {"--token-file", "fifo", "1"},
     .status = 1, .message = "token file fifo: not a regular file", .timeLimitSeconds = 10,
     .setUp = [](const std::filesystem::path& dir) { ASSERT_EQ(mkfifo((dir / "fifo").c_str(), 0600), 0); }},
    {.name = "TokenFileEmpty", .tool = "tavixdbg", .args = {"--token-file", "t", "1"}, .files = {{"t", ""}},
     .status = 1, .message = "token file t: no token in its first line"},
    {.name = "TokenFileFirstLineEmpty", .tool = "tavixdbg", .args = {"--token-file", "t", "1"},
     .files = {{"t", "\r\nsecret\n"}}, .status = 1, .message = "token file t: no token in its first line"},
    {.name = "TokenFileTokenTooLong", .tool = "tavixdbg", .args = {"--token-file", "t", "1"},
     .files = {{"t", std::string(100000, 'a')}}, .status = 1,
     .message = "token file t: the token is longer than 4096 bytes"},
    {.name = "TokenAndTokenFileTogether", .tool = "tavixdbg", .args = {"--token", "x", "--token-file", "t", "1"},
     .files = {{"t", "x\n"}}, .status = 2, .message = "--token and --token-file exclude each other"},
    {.name = "TokenFileWithoutName", .tool = "tavixdbg", .args = {"1", "--token-file"}, .status = 2,
     .message = "unexpected --token-file"},
};

} // namespace

TAVIX_HOSTILE_CASES(DebugClient, debugClientCases);

} // namespace tavix::test
