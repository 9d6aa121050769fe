#include "Invocation.h"

#include <algorithm>
#include <exception>
#include <iostream>

#include "StandardOutput.h"
#include "ToolError.h"
#include "Verbs.h"

namespace tavix::ds {

namespace {

constexpr const char* kUsage =
    "usage: tavixds define <dsname> --ps|--po|--da --recfm <text> --lrecl <n> [--blksize <n>]\n"
    "       tavixds define <dsname> --ps|--po --recfm U --blksize <n>\n"
    "       tavixds define <dsname> --is --keylen <n> --keyoff <n> --recfm <text> --lrecl <n> [--blksize <n>]\n"
    "       tavixds define <dsname> --ksds --keylen <n> --keyoff <n> --lrecl <n> [--blksize <n>]\n"
    "       tavixds define <dsname> --esds|--rrds --lrecl <n> [--blksize <n>]\n"
    "       tavixds list [pattern]\n"
    "       tavixds delete <dsname>\n"
    "       tavixds load <dsname>[(member)] <file> [--binary]\n"
    "       tavixds unload <dsname>[(member)] <file> [--binary]\n"
    "       tavixds print <dsname>[(member)]";

using VerbFunction = void (*)(const Invocation&, std::ostream&);

struct Verb {
    const char* name;
    std::size_t minOperands, maxOperands;
    std::vector<std::string> valueOptions;
    std::vector<std::string> flagOptions;
    VerbFunction run;
};

const std::vector<Verb>& verbs() {
    static const std::vector<Verb> table = {
        {"define", 1, 1, {"recfm", "lrecl", "blksize", "keylen", "keyoff"},
         {"ps", "po", "da", "is", "ksds", "esds", "rrds"}, defineVerb},
        {"list", 0, 1, {}, {}, listVerb},
        {"delete", 1, 1, {}, {}, deleteVerb},
        {"load", 2, 2, {}, {"binary"}, loadVerb},
        {"unload", 2, 2, {}, {"binary"}, unloadVerb},
        {"print", 1, 1, {}, {}, printVerb},
    };
    return table;
}

bool contains(const std::vector<std::string>& list, const std::string& item) {
    return std::find(list.begin(), list.end(), item) != list.end();
}

[[noreturn]] void usageError(const std::string& what) { throw ToolError(what + "\n" + kUsage); }

Invocation parse(const std::vector<std::string>& args, const Verb*& verb) {
    if (args.empty()) usageError("no verb given");
    Invocation call;
    call.verb = args[0];
    verb = nullptr;
    for (const Verb& v : verbs())
        if (call.verb == v.name) verb = &v;
    if (verb == nullptr) usageError("unknown verb '" + call.verb + "'");
    for (std::size_t i = 1; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg.rfind("--", 0) != 0) {
            call.operands.push_back(arg);
            continue;
        }
        const std::string option = arg.substr(2);
        if (call.values.count(option) != 0 || call.flags.count(option) != 0) usageError(arg + " is given twice");
        if (contains(verb->flagOptions, option)) {
            call.flags.insert(option);
        } else if (contains(verb->valueOptions, option)) {
            if (i + 1 == args.size()) usageError(arg + " needs a value");
            call.values[option] = args[++i];
        } else {
            usageError(call.verb + " takes no option " + arg);
        }
    }
    if (call.operands.size() < verb->minOperands || call.operands.size() > verb->maxOperands)
        usageError(call.verb + " takes " + std::to_string(verb->minOperands) +
                   (verb->maxOperands != verb->minOperands ? " or " + std::to_string(verb->maxOperands) : "") +
                   " operand" + (verb->maxOperands == 1 ? "" : "s"));
    return call;
}

} // namespace

int Invocation::number(const std::string& option) const {
    const auto found = values.find(option);
    if (found == values.end()) return 0;
    const std::string& text = found->second;
    constexpr std::size_t kMaxDigits = 9;
    if (text.empty() || text.size() > kMaxDigits ||
        !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
        throw ToolError("--" + option + " " + text + " is not a number");
    return std::stoi(text);
}

int runTavixds(const std::vector<std::string>& args) {
    StandardOutput output;
    std::ostream out(&output);
    std::vector<std::string> failures;
    try {
        const Verb* verb = nullptr;
        const Invocation call = parse(args, verb);
        verb->run(call, out);
    } catch (const std::exception& error) {
        failures.emplace_back(error.what());
    }
    // Every command: what it printed reached standard output, or the run fails.
    if (std::string lost = output.finish(); !lost.empty()) failures.push_back(std::move(lost));
    for (const std::string& failure : failures) std::cerr << "tavixds: " << failure << "\n";
    return failures.empty() ? 0 : 255;
}

} // namespace tavix::ds
