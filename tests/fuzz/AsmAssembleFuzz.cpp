#include "AsmAssembleFuzz.h"

#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "assembler/AST/ArithmeticExpression.h"
#include "assembler/AST/DataExpression.h"
#include "assembler/AST/Instruction.h"
#include "assembler/AST/Module.h"
#include "assembler/AST/NodePool.h"
#include "assembler/AST/Operand.h"
#include "assembler/AST/Section.h"
#include "assembler/AST/SimpleExpression.h"
#include "assembler/AST/TopLevel.h"
#include "assembler/ASTGenerator/TavixAstFactory.h"
#include "assembler/Analyzer/Analyzer.h"
#include "assembler/Codegen/ASMGenerator.h"
#include "assembler/Codegen/Evaluator.h"
#include "assembler/Codegen/ObjectWriter.h"
#include "error/TavixErrorHandler.h"

using namespace tavix::assembler;

namespace tavix::fuzz {

namespace {

namespace fs = std::filesystem;

// A directory of its own per process (in memory when /dev/shm exists) for the source, the
// object file and any side file; removed with its contents at exit.
class Workspace {
public:
    Workspace() {
        const fs::path base = fs::is_directory("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path();
        std::string pattern = (base / "tavix_asm_assemble_fuzz_XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) {
            std::perror(pattern.c_str());
            std::abort();
        }
        dir_ = pattern;
        source_ = (dir_ / "PGM.asmi").string();
        object_ = (dir_ / "PGM.asmo").string();
    }
    ~Workspace() {
        std::error_code ignored;
        fs::remove_all(dir_, ignored);
    }
    const std::string& source() const { return source_; }
    const std::string& object() const { return object_; }

    bool write(const uint8_t* data, std::size_t size) const {
        std::FILE* out = std::fopen(source().c_str(), "wb");
        if (out == nullptr) {
            return false;
        }
        const bool ok = std::fwrite(data, 1, size, out) == size;
        return std::fclose(out) == 0 && ok;
    }

private:
    fs::path dir_;
    std::string source_;
    std::string object_;
};

// The module of one source; everything made for it (nodes, records, diagnostics) is
// freed on destruction.
class Run {
public:
    explicit Run(const std::string& source)
        : top(TopLevel::getTopLevelInstance("fuzz")), module(top->getProgramInstance(source)) {}
    ~Run() {
        ASMGenerator::releaseRecords();
        top->releaseProgramInstance();
        NodePool::release();
        TavixErrorHandler::getErrorHandler()->discardEntries();
    }
    Run(const Run&) = delete;
    Run& operator=(const Run&) = delete;

    // Parse and analysis, as tavixa runs them; false when either fails.
    bool frontEnd(const std::string& source) {
        bool parseFailed = true;
        {
            TavixAstFactory factory(*module);
            parseFailed = factory.createAst(source);
        }
        return !parseFailed && Analyzer(*module).analyze() == 0;
    }

    TopLevel* top;
    Module* module;
};

bool failedSoFar() {
    const TavixErrorHandler& errors = *TavixErrorHandler::getErrorHandler();
    return errors.hasOccuredSevere() || errors.hasOccuredError();
}

// Every DC, DS and literal operand of the module: the data expressions anywhere in the
// operands of its statements.
std::vector<const DataExpression*> dataExpressionsOf(Module& module) {
    std::vector<const Instruction*> statements;
    for (auto section = module.sectionListBegin(); section != module.sectionListEnd(); ++section) {
        for (const Instruction* statement : (*section)->getInsructionList()) {
            statements.push_back(statement);
        }
    }
    for (const Instruction* statement : module.getInstructionList()) {
        statements.push_back(statement);
    }
    for (const Instruction* statement : module.getLiteralList()) {
        statements.push_back(statement);
    }
    std::vector<const Expression*> pending;
    for (const Instruction* statement : statements) {
        if (const OperandVec* operands = statement->getOperandVec()) {
            for (const Operand* operand : *operands) {
                if (operand != nullptr && operand->getExpressionVec() != nullptr) {
                    pending.insert(pending.end(), operand->getExpressionVec()->begin(),
                                   operand->getExpressionVec()->end());
                }
            }
        }
    }
    std::vector<const DataExpression*> found;
    while (!pending.empty()) {
        const Expression* expression = pending.back();
        pending.pop_back();
        if (expression == nullptr) {
            continue;
        }
        if (const auto* data = dynamic_cast<const DataExpression*>(expression)) {
            found.push_back(data);
            pending.push_back(data->getDuplicationFactor());
            pending.push_back(data->getLengthModifier());
            if (const ExpressionVec* values = data->getNominalValueExprList()) {
                pending.insert(pending.end(), values->begin(), values->end());
            }
        } else if (const auto* arithmetic = dynamic_cast<const ArithmeticExpression*>(expression)) {
            pending.push_back(arithmetic->getLeft());
            pending.push_back(arithmetic->getRight());
        } else if (const auto* term = dynamic_cast<const SimpleExpression*>(expression)) {
            pending.push_back(term->getSubExpr());
        }
    }
    return found;
}

// Types without an implicit length: CommUtils::evaluateElemSize ends the process on them.
bool hasNoImplicitLength(DataType type) {
    switch (type) {
    case I_TYPE_G: case I_TYPE_Q: case I_TYPE_R: case I_TYPE_U:
    case I_TYPE_CA: case I_TYPE_CE: case I_TYPE_CU:
    case I_TYPE_EH: case I_TYPE_EB: case I_TYPE_ED:
    case I_TYPE_DH: case I_TYPE_DB: case I_TYPE_DD:
    case I_TYPE_LH: case I_TYPE_LB: case I_TYPE_LQ:
    case I_TYPE_VD: case I_TYPE_JD: case I_TYPE_QD: case I_TYPE_QY:
    case I_TYPE_RD: case I_TYPE_SY: case I_TYPE_LD:
    case I_TYPE_NONE:
        return true;
    default:
        return false;
    }
}

bool isDigits(const std::string& text) {
    return text.find_first_not_of("0123456789") == std::string::npos;
}

// A length modifier that can only be a small unsigned number, whatever the layout.
bool hasPlainLength(const DataExpression& data) {
    const auto* term = dynamic_cast<const SimpleExpression*>(data.getLengthModifier());
    if (data.getLengthModifier() == nullptr) {
        return true;
    }
    return term != nullptr && term->getSimpleType() == SimpleExpression::DECIMAL &&
           term->getSimpleString().size() < 10 && isDigits(term->getSimpleString());
}

// Lays the module out (a fresh generator, as tavixa's would) and evaluates the length
// modifiers as the DC and DS translators do: a negative one with a duplication factor
// other than 0 ends the process (CODEGEN_INVALID_LENGTH_MODIFIER, status 255).
bool hasNegativeLengthAfterLayout(Module& module, const std::string& object,
                                  const std::vector<const DataExpression*>& computed) {
    ASMGenerator probe(module, object);
    probe.buildLocationCounter();
    Evaluator& evaluator = *Evaluator::getEvaluator(module);
    for (const DataExpression* data : computed) {
        const int64_t duplication =
            data->getDuplicationFactor() != nullptr ? evaluator.evalAbsoluteExprToInt64(data->getDuplicationFactor(), 0)
                                                    : 0;
        if (duplication != 0 && evaluator.evalAbsoluteExprToInt64(data->getLengthModifier(), 0) < 0) {
            return true;
        }
    }
    return false;
}

enum class ExitCheck { Clear, Exits, NeedsLayout };

// Whether generation would reach one of the assembler's documented process exits:
// a constant type without an implicit length, a negative length modifier (known only
// after the layout for a computed one).
ExitCheck checkDocumentedExits(Module& module, std::vector<const DataExpression*>& computed) {
    for (const DataExpression* data : dataExpressionsOf(module)) {
        if (hasNoImplicitLength(data->getDataTypeEnum())) {
            return ExitCheck::Exits;
        }
        if (!hasPlainLength(*data)) {
            computed.push_back(data);
        }
    }
    return computed.empty() ? ExitCheck::Clear : ExitCheck::NeedsLayout;
}

// Generation and object writing of an analysed module, as tavixa runs them.
// Diagnostics of the front end stop the run here too, after the generation.
AssembleOutcome generate(Module& module, const std::string& object) {
    ASMGenerator generator(module, object);
    generator.generateVMCode();
    generator.finalize(module.getModuleName());
    if (failedSoFar() || generator.hasOutputFailure()) {
        return AssembleOutcome::Rejected;
    }
    ObjectWriter writer;
    return writer.writeObject(object, false, generator.getRecordLists()) ? AssembleOutcome::Assembled
                                                                          : AssembleOutcome::Rejected;
}

} // namespace

AssembleOutcome assembleAsmInput(const uint8_t* data, std::size_t size) {
    static const Workspace workspace;
    if (!workspace.write(data, size)) {
        std::perror(workspace.source().c_str());
        std::abort();
    }
    const std::string& source = workspace.source();
    TavixErrorHandler::getErrorHandler()->discardEntries(); // whatever an earlier caller left
    {
        Run first(source);
        if (!first.frontEnd(source)) {
            return AssembleOutcome::Rejected;
        }
        std::vector<const DataExpression*> computed;
        switch (checkDocumentedExits(*first.module, computed)) {
        case ExitCheck::Exits:
            return AssembleOutcome::Skipped;
        case ExitCheck::NeedsLayout:
            if (hasNegativeLengthAfterLayout(*first.module, workspace.object(), computed)) {
                return AssembleOutcome::Skipped;
            }
            break; // the probe's layout changed the module: assemble a fresh one
        case ExitCheck::Clear:
            return generate(*first.module, workspace.object());
        }
    }
    Run run(source);
    if (!run.frontEnd(source)) {
        return AssembleOutcome::Rejected;
    }
    return generate(*run.module, workspace.object());
}

} // namespace tavix::fuzz

#ifndef TAVIX_FUZZ_REPLAY
// The libFuzzer entry; always returns 0. The replay tests link the parse harness's entry.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    tavix::fuzz::assembleAsmInput(data, size);
    return 0;
}
#endif
