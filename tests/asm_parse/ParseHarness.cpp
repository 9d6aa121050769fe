/*
 * Parses assembler source for the tests and turns the resulting module into short strings they can
 * compare. Source text goes through a temporary file into a fresh module; standard output is
 * captured for just that parse, and module, result flag and output come back together. The nodes
 * behind a module stay until the fixture's tear-down, which may release them, so statements have
 * to be read inside the test that parsed them. The report reader remembers lines across tests,
 * which is why set-up drains it first.
 */
#include "ParseHarness.h"

#include <algorithm>

#include "support/HandlerReport.h"
#include "support/NewLines.h"
#include "support/TempDir.h"
#include "assembler/AST/LOCTR.h"
#include "assembler/AST/NodePool.h"
#include "assembler/ASTGenerator/TavixAstFactory.h"
#include "error/TavixErrorHandler.h"

using namespace tavix::assembler;

namespace tavix::test {

ParseOutcome parseFile(const std::string& path, const ParseOptions& options)
{
    ParseOutcome outcome;
    outcome.module = std::make_unique<Module>(path);
    outcome.module->setDebugFlag(options.debug);
    // The debug flag has to be on the module before createAst runs, since the progress lines it
    // asks for are part of the captured output.
    TavixAstFactory factory(*outcome.module);
    testing::internal::CaptureStdout();
    outcome.failed = factory.createAst(path);
    outcome.out = testing::internal::GetCapturedStdout();
    return outcome;
}

ParseOutcome parseSource(const std::string& text, const ParseOptions& options)
{
    TempDir dir;
    return parseFile(dir.write(options.fileName, text).string(), options);
}

Instruction* statementOnLine(const Module& module, unsigned line)
{
    for (Instruction* statement : module.getInstructionList()) {
        if (statement->getLineNo() == line) {
            return statement;
        }
    }
    return nullptr;
}

std::vector<std::string> sectionContents(Module& module, const std::string& sectionName)
{
    std::vector<std::string> contents;
    Section* section = module.findSectionByName(sectionName);
    if (section == nullptr) {
        return contents;
    }
    for (auto loctr = section->loctrListBegin(); loctr != section->loctrListEnd(); ++loctr) {
        const std::string suffix = loctr == section->loctrListBegin() ? "" : "@" + (*loctr)->getName();
        for (auto it = (*loctr)->InstructionListBegin(); it != (*loctr)->InstructionListEnd(); ++it) {
            contents.push_back(std::to_string((*it)->getLineNo()) + ":" + (*it)->getOpcodeString() + suffix);
        }
    }
    return contents;
}

std::vector<std::string> sectionNames(Module& module)
{
    // Indexed by the numeric section type, so the letters have to follow the order of the enum: 0
    // gives C, 1 gives D and 2 gives M.
    static const char* const kinds[] = {"C", "D", "M"};
    std::vector<std::string> names;
    for (auto it = module.sectionListBegin(); it != module.sectionListEnd(); ++it) {
        names.push_back((*it)->getSectionName() + "/" + kinds[(*it)->getSectionType()]);
    }
    return names;
}

std::vector<std::string> newErrorReportLines()
{
    static std::vector<std::string> seen;
    return takeNewLines(seen, handlerReportLines());
}

void ParseTest::TearDown()
{
    // Error entries point at the nodes they were recorded on, and a later report reads them:
    // once an entry exists, the nodes stay.
    const TavixErrorHandler* handler = TavixErrorHandler::getErrorHandler();
    if (!handler->hasOccuredError() && !handler->hasOccuredSevere() && !handler->hasOccuredWarning()) {
        NodePool::release();
    }
}

} // namespace tavix::test
