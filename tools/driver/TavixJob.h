#pragma once
// One child-process run of $TAVIX_HOME/bin/<command> with "-i input -o output"
// followed by the job's option words.
#include <string>
#include <vector>

#include "tools/driver/TavixCompileOption.h"

namespace tavix {

class TavixJob {
public:
    virtual ~TavixJob() = default;

    // True when the child ended with status 0; false when TAVIX_HOME is not set.
    // A child that cannot be created or started, or that fails, ends the driver
    // with status 255.
    virtual bool execute() = 0;

    const std::string& getInput() const { return input; }
    const std::string& getOutput() const { return output; }
    const std::vector<std::string>& getArgVec() const { return argVec; }

protected:
    TavixJob(std::string command, std::string input, std::string output, const TavixCompileOption& compileOption,
             const std::vector<std::string>& optionWords);

    // Forks, executes $TAVIX_HOME/bin/<command> with argVec (no shell, no path
    // search) and waits for it.
    bool runChild() const;

    TavixCompileOption compileOption;
    std::string command;
    std::string input;
    std::string output;
    std::vector<std::string> argVec;
};

class TavixPreprocessJob : public TavixJob {
public:
    TavixPreprocessJob(std::string input, std::string output, const TavixCompileOption& compileOption);
    bool execute() override;
};

class TavixAssemblyJob : public TavixJob {
public:
    TavixAssemblyJob(std::string input, std::string output, const TavixCompileOption& compileOption);
    bool execute() override;
};

} // namespace tavix
