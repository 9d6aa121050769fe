// The miner's analysis pass.
#include "vaded/Analyzer/Analyzer.h"

#include <string>

#include "assembler/ASTGenerator/ASMKeyword.h"
#include "preprocessor/Resource/CopybookMacroInformationPool.h"
#include "preprocessor/Resource/ErrorInformationPool.h"
#include "vaded/AST/AST.h"

namespace tavix_vaded {

namespace {

using tavix::preprocessor::CopybookMacroInformation;
using tavix::preprocessor::CopybookMacroInformationPool;
using tavix::preprocessor::ErrorInformation;
using tavix::preprocessor::ErrorInformationPool;

// Records with this parent name get the input file's name instead.
constexpr const char* OpenCode = "_OPEN_CODE_";
constexpr std::string_view Unexpected = "unexpected ";
constexpr const char* Unknown = "unknown";

constexpr int32_t SyntaxError = 1006;
constexpr int32_t InternalError = -1;

// The token named after "unexpected " up to the next comma (or the end); "unknown" without one.
std::string unexpectedToken(const std::string& message)
{
    // In "syntax error, unexpected NAME, expecting END" the match is at 14 and the token begins at
    // 25. The comma search starts from the match, so the earlier comma at 12 is passed over and
    // the one at 29 ends the token: "NAME".
    const std::size_t at = message.find(Unexpected);
    if (at == std::string::npos) {
        return Unknown;
    }
    const std::size_t begin = at + Unexpected.size();
    const std::size_t comma = message.find(',', at);
    return message.substr(begin, comma == std::string::npos ? std::string::npos : comma - begin);
}

// The value an SVC names: the first term of the first expression of its first
// operand, when that is a decimal value of a plain expression; else null.
const Value* svcNumber(const Instruction& instruction)
{
    const OperandList* operands = instruction.GetOperandList();
    // Each level of the tree may be absent, empty or hold a null first entry, so all three are
    // tested before going down.
    if (operands == nullptr || operands->empty() || operands->front() == nullptr) {
        return nullptr;
    }
    const ExpressionList* expressions = operands->front()->GetExpressionList();
    if (expressions == nullptr || expressions->empty() || expressions->front() == nullptr ||
        expressions->front()->GetType() != Expression::NORMAL) {
        return nullptr;
    }
    const TermList* terms = static_cast<const NormalExpression*>(expressions->front())->GetTermList();
    if (terms == nullptr || terms->empty() || terms->front() == nullptr || terms->front()->GetType() != Term::VALUE) {
        return nullptr;
    }
    // The cast relies on the VALUE tag tested above, just as the expression cast relies on NORMAL.
    const auto* value = static_cast<const Value*>(terms->front());
    return value->GetType() == Value::DECIMAL ? value : nullptr;
}

// The operation word of an instruction; empty when it has none.
std::string operationWord(const Instruction& instruction)
{
    const Opcode* opcode = instruction.GetOpcode();
    return opcode != nullptr && opcode->GetValue() != nullptr ? opcode->GetValue()->GetData() : std::string();
}

} // namespace

Analyzer::Analyzer(Source& source) : source_(source) {}

// Defined here because destroying the keyword table needs its complete class.
Analyzer::~Analyzer() = default;

int Analyzer::analyze()
{
    rewriteRecords();
    for (Instruction* instruction : source_.GetProgram()->GetInstructionList()) {
        markSupported(*instruction);
    }
    return 0;
}

void Analyzer::rewriteRecords()
{
    // Can be run again after more errors are recorded: a parent already renamed no longer matches,
    // and keywords are worked out afresh from the unchanged messages.
    nameOpenCodeParents(true);
    setErrorKeywords();
    nameOpenCodeParents(false);
}

void Analyzer::nameOpenCodeParents(bool missing)
{
    CopybookMacroInformationPool* pool = CopybookMacroInformationPool::GetInstance();
    // Bound by reference, so the new names go into the pool's own list.
    auto& records = missing ? pool->GetMissingCopybookMacroList() : pool->GetCopybookMacroList();
    for (CopybookMacroInformation& record : records) {
        if (record.GetParentName() == OpenCode) {
            record.SetParentName(source_.GetInputFileName());
        }
    }
}

void Analyzer::setErrorKeywords()
{
    for (ErrorInformation& record : ErrorInformationPool::GetInstance()->GetErrorInformationList()) {
        // Only these two codes get a keyword here; records with other codes keep theirs.
        if (record.GetErrorCode() == SyntaxError) {
            record.SetKeyword(unexpectedToken(record.GetErrorString()));
        } else if (record.GetErrorCode() == InternalError) {
            record.SetKeyword(Unknown);
        }
    }
}

void Analyzer::markSupported(Instruction& instruction)
{
    // The table is built once and reused for later instructions, along with the kind of SVC, which
    // the comparison below needs.
    if (keywords_ == nullptr) {
        keywords_ = std::make_unique<const tavix::ASMKeyword>();
        svcKind_ = keywords_->lookupInstructionWord("SVC");
    }
    const int kind = keywords_->lookupInstructionWord(operationWord(instruction));
    // An unknown word is settled first. Other instructions are supported by their word alone, but
    // an SVC also depends on its number: "SVC 35" is looked up as "35", while an operand that is
    // not a decimal value leaves it unsupported.
    if (kind == 0) {
        instruction.SetSupported(false);
    } else if (kind != svcKind_) {
        instruction.SetSupported(true);
    } else {
        const Value* number = svcNumber(instruction);
        instruction.SetSupported(number != nullptr && keywords_->lookupSvc(number->GetData()));
    }
}

} // namespace tavix_vaded
