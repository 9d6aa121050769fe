#pragma once
// A program run in the background while a test goes on: its standard output
// and error go to files, its standard input is a pipe the test writes when it
// lets the program go on (a program waiting on a WTOR reply, say).
#include <filesystem>
#include <string>
#include <vector>

#include "support/ProgramRunner.h"

namespace tavix::test {

class BackgroundRun {
public:
    // Starts `program` with `args` (options.input is not used); its output
    // files are made in `outputDir`.
    BackgroundRun(const std::string& program, const std::vector<std::string>& args, const RunOptions& options,
                  const std::filesystem::path& outputDir);
    // Ends the program (SIGKILL) when it still runs.
    ~BackgroundRun();
    BackgroundRun(const BackgroundRun&) = delete;
    BackgroundRun& operator=(const BackgroundRun&) = delete;

    // Waits until the program's output holds `text`: false when it ended or
    // `seconds` passed first.
    bool waitForOutput(const std::string& text, int seconds);
    // Writes `input` to the program's standard input, closes it and waits for
    // the program's end (killed after `seconds`).
    RunResult finish(const std::string& input, int seconds = 60);

    // Sends `number` to the program while it runs.
    void sendSignal(int number);

    // Whether the program still runs (an ended one is reaped).
    bool running();

private:
    std::string output() const;

    pid_t pid_ = -1;
    bool reaped_ = false;
    int status_ = 0;
    int input_ = -1;
    std::filesystem::path out_, err_;
};

} // namespace tavix::test
