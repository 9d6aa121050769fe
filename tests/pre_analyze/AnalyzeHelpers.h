/*
 * Turns assembler source text into a tree of macros and blocks and runs the analyser over it, so
 * that a test can check what went to stderr, what was recorded and what each reference was bound
 * to. A test starts with build, passes the open code and perhaps one of its macros to
 * analyzeMacro, and then uses the find helpers to pick statements and declarations out of the same
 * tree. Targets are filled in by the analysis, so they are read after it. The error pool is shared
 * by the whole process, so the records of one run are told apart by their position in it.
 */
#pragma once
// Sources parsed and built into blocks as the preprocessor does, and an
// analysis of every conditional-assembly statement of a macro with the
// standard error text and the error records it produced.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "../pre_interp/TreeBuilders.h"
#include "preprocessor/Analyzer/Analyzer.h"
#include "preprocessor/Parser/TavixPreFactory.h"

namespace pretest {

using tavix::preprocessor::ActrInstruction;
using tavix::preprocessor::AgoInstruction;
using tavix::preprocessor::AifInstruction;
using tavix::preprocessor::Analyzer;
using tavix::preprocessor::CommentInstruction;
using tavix::preprocessor::DataDecl;
using tavix::preprocessor::INST_TYPE_COMMENT;
using tavix::preprocessor::INST_TYPE_MODEL;
using tavix::preprocessor::INST_TYPE_PROC;
using tavix::preprocessor::MnoteInstruction;
using tavix::preprocessor::PROC_TYPE_ACTR;
using tavix::preprocessor::PROC_TYPE_AGO;
using tavix::preprocessor::PROC_TYPE_AIF;
using tavix::preprocessor::PROC_TYPE_ANOP;
using tavix::preprocessor::PROC_TYPE_COPY;
using tavix::preprocessor::PROC_TYPE_MEXIT;
using tavix::preprocessor::PROC_TYPE_MNOTE;
using tavix::preprocessor::PROC_TYPE_SET;
using tavix::preprocessor::ProcInstType;
using tavix::preprocessor::ProcInstruction;
using tavix::preprocessor::SetInstruction;
using tavix::preprocessor::TavixPreFactory;

// The open code of the source; every definition hangs below it.
inline Macro* build(const std::string& source) {
    std::istringstream in(source);
    TavixPreFactory factory("T.asm", &in);
    // An ASSERT macro needs a void function, so a parse error is only noted here and the tree is
    // still built from whatever was parsed.
    EXPECT_EQ(factory.parseStatement(), 0) << source;
    KeptHandler handler;
    handler.buildBlock(factory.getInstructionList());
    return handler.getOpenCode();
}

// Hands the statement to the analyser overload of its kind.
inline void analyzeStatement(Analyzer& analyzer, Instruction* inst) {
    // The overload is chosen at compile time from the pointer type, so each case must cast to the
    // class that belongs to its tag. Kinds without a case are skipped silently.
    switch (inst->getType()) {
    case INST_TYPE_PROC: {
        auto* proc = static_cast<ProcInstruction*>(inst);
        switch (proc->getType()) {
        case PROC_TYPE_SET: analyzer.analyze(static_cast<SetInstruction*>(proc)); break;
        case PROC_TYPE_AIF: analyzer.analyze(static_cast<AifInstruction*>(proc)); break;
        case PROC_TYPE_AGO: analyzer.analyze(static_cast<AgoInstruction*>(proc)); break;
        case PROC_TYPE_ACTR: analyzer.analyze(static_cast<ActrInstruction*>(proc)); break;
        case PROC_TYPE_MNOTE: analyzer.analyze(static_cast<MnoteInstruction*>(proc)); break;
        case PROC_TYPE_COPY: analyzer.analyze(static_cast<CopyInstruction*>(proc)); break;
        case PROC_TYPE_ANOP: analyzer.analyze(static_cast<AnopInstruction*>(proc)); break;
        case PROC_TYPE_MEXIT: analyzer.analyze(static_cast<MacroExitInstruction*>(proc)); break;
        default: break;
        }
        break;
    }
    case INST_TYPE_MODEL: analyzer.analyze(static_cast<ModelInstruction*>(inst)); break;
    case INST_TYPE_COMMENT: analyzer.analyze(static_cast<CommentInstruction*>(inst)); break;
    default: break;
    }
}

// Every statement of the macro's blocks, in chain order.
inline std::vector<Instruction*> statements(Macro* macro) {
    std::vector<Instruction*> list;
    // The tail block ends the walk and its own statements are left out. The null test covers a
    // chain that ends before the tail is met.
    for (Block* b = macro->getBlockHead(); b != nullptr && b != macro->getBlockTail(); b = b->getNextBlock())
        for (Instruction* i : body(b))
            list.push_back(i);
    return list;
}

// err holds all the stderr text of all the rounds in one string, while records holds only the
// strings added to the error pool. A warning can therefore show up in err and leave records empty.
struct Analysis {
    std::string err;
    std::vector<std::string> records;
};

// Analyses the macro's statements `times` times with one analyser.
inline Analysis analyzeMacro(Macro* openCode, Macro* macro, int times = 1) {
    Analysis run;
    // The pool may already hold errors of earlier tests or of the parse. With 5 entries before the
    // run and 7 after it, the loop below copies entries 5 and 6.
    const size_t before = errorCount();
    // Capturing starts before the analyser is constructed, so its constructor's output would count
    // too. GoogleTest allows one stderr capture at a time, so a caller must not have one open.
    testing::internal::CaptureStderr();
    Analyzer analyzer(openCode, macro);
    // A null macro stands for the open code itself. Repeating the rounds with the same analyser
    // shows whether a second pass adds declarations or reports.
    for (int n = 0; n < times; ++n)
        for (Instruction* inst : statements(macro != nullptr ? macro : openCode))
            analyzeStatement(analyzer, inst);
    run.err = testing::internal::GetCapturedStderr();
    const auto& list = ErrorInformationPool::GetInstance()->GetErrorInformationList();
    for (size_t i = before; i < list.size(); ++i)
        run.records.push_back(list[i].GetErrorString());
    return run;
}

// The first SET statement whose target is written `name`.
inline SetInstruction* findSet(Macro* macro, const std::string& name) {
    // The name is written with its ampersand and without a subscript: "&A" finds &A(1). The two
    // type tests come first because they make the casts after them valid.
    for (Instruction* inst : statements(macro))
        if (inst->getType() == INST_TYPE_PROC &&
            static_cast<ProcInstruction*>(inst)->getType() == PROC_TYPE_SET &&
            static_cast<SetInstruction*>(inst)->getTarget()->getData() == name)
            return static_cast<SetInstruction*>(inst);
    return nullptr;
}

// T must be the class that goes with kind, since the cast is unchecked. nth counts from 0 and is
// lowered only on a statement of the right kind: with nth = 1 the first match compares 1 and
// leaves 0, and the second match is returned.
template <class T>
T* findProc(Macro* macro, ProcInstType kind, int nth = 0) {
    for (Instruction* inst : statements(macro))
        if (inst->getType() == INST_TYPE_PROC && static_cast<ProcInstruction*>(inst)->getType() == kind && nth-- == 0)
            return static_cast<T*>(inst);
    return nullptr;
}

// Copies the pointers as they are now, so a declaration added by a later analysis is missing from
// an earlier copy.
inline std::vector<DataDecl*> implicitDecls(Macro* macro) {
    return {macro->getImplicitDataListBegin(), macro->getImplicitDataListEnd()};
}

// Searches only the macro's own declaration list, which also holds its parameters. Implicit
// declarations, globals and the name field are reached by other calls, so null here does not mean
// that the name is unknown.
inline DataDecl* localDecl(Macro* macro, const std::string& name) {
    for (auto it = macro->getDataListBegin(); it != macro->getDataListEnd(); ++it)
        if ((*it)->getName() == name)
            return *it;
    return nullptr;
}

} // namespace pretest
