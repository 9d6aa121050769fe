/*
 * Builds a small open code by hand in the preprocessor's global state, then evaluates single
 * statements against it. SetUp resets the shared IPPCB and error pool and installs a new open
 * code; the declaring helpers add symbols to it and give them frames, so they must run before a
 * statement that uses them. set() sends a statement through the real parser, the Analyzer and
 * IPExpr and returns the converted value with its reports. Since the pool is shared by the whole
 * process, set() and substitute() empty it before the step they measure.
 */
#include "ExprEnv.h"

#include "preprocessor/Analyzer/Analyzer.h"
#include "preprocessor/Interpreter/IPData.h"
#include "preprocessor/Interpreter/IPPCB.h"
#include "preprocessor/Interpreter/IPSubstitute.h"
#include "preprocessor/Parser/TavixPreFactory.h"
#include "preprocessor/Resource/ErrorInformationPool.h"

using namespace tavix::preprocessor;

// The tree and pools live until the process ends by design.
extern "C" __attribute__((used)) const char* __asan_default_options() { return "detect_leaks=0"; }

namespace exprtest {

namespace {

Node here() { return Node("T.asm", 1, 1, 1, 71); }

// Reads one value from pos and leaves pos at the first character not used. For "(A,(B,C))" the
// outer call collects A, then calls itself at the second parenthesis for the sublist. A missing
// closing parenthesis simply ends the list.
MacroParamValue* parseValue(const std::string& text, size_t& pos) {
    Node n = here();
    if (pos < text.size() && text[pos] == '(') {
        auto* list = new MacroParamValueList();
        ++pos;
        while (true) {
            list->push_back(parseValue(text, pos));
            if (pos < text.size() && text[pos] == ',') {
                ++pos;
                continue;
            }
            if (pos < text.size() && text[pos] == ')')
                ++pos;
            break;
        }
        // A list carries an empty text of its own; its content is in the list alone.
        return new MacroParamValue(&n, "", list);
    }
    size_t start = pos;
    // Also stops at a comma outside parentheses, so "A,B" as a whole argument yields just A. An
    // empty text yields an empty value, which stands for an omitted argument.
    while (pos < text.size() && text[pos] != ',' && text[pos] != ')')
        ++pos;
    return new MacroParamValue(&n, text.substr(start, pos - start));
}

std::vector<std::string> records() {
    std::vector<std::string> texts;
    for (const auto& record : ErrorInformationPool::GetInstance()->GetErrorInformationList())
        texts.push_back(record.GetErrorString());
    return texts;
}

} // namespace

MacroParamValue* argumentValue(const std::string& text) {
    size_t pos = 0;
    return parseValue(text, pos);
}

void ExprEnv::SetUp() {
    IPPCB* pcb = IPPCB::getPCB();
    pcb->reset();
    ErrorInformationPool::GetInstance()->reset();
    OpenCode = new Macro(Macro::OPEN_CODE_NAME);
    pcb->setOpenCode(OpenCode);
    pcb->setCurrentMacro(OpenCode);
    pcb->addSYSMAC("OPEN CODE");
    // A new open code already holds declarations, among them the &SYSLIST that sysList() looks
    // for; they need frames before they can be read.
    for (auto it = OpenCode->getDataListBegin(); it != OpenCode->getDataListEnd(); ++it)
        IPData::interpret(*it);
}

// Leaves no symbols or reports behind in the shared objects for the next test.
void ExprEnv::TearDown() {
    IPPCB::getPCB()->reset();
    ErrorInformationPool::GetInstance()->reset();
}

DataDecl* ExprEnv::declare(DataDeclType kind, const std::string& name, int dim) {
    Node n = here();
    LitExpression* dimension = dim > 0 ? new LitExpression(&n, LIT_TYPE_NUMERIC, std::to_string(dim)) : nullptr;
    auto* decl = new DataDecl(kind, name, dimension, nullptr);
    OpenCode->addDataDecl(decl);
    IPData::interpret(decl);
    return decl;
}

DataDecl* ExprEnv::store(DataDeclType kind, const std::string& name, const Data& value, int index) {
    DataDecl* decl = nullptr;
    // The loop runs to the end, so with two declarations of one name the later one is used.
    for (auto it = OpenCode->getDataListBegin(); it != OpenCode->getDataListEnd(); ++it)
        if ((*it)->getName() == name) decl = *it;
    if (decl == nullptr) decl = declare(kind, name);
    // Subscripts start at 1 and storage at 0: element 3 is loadData(2). A null result means out of
    // range; it fails the test but does not crash it.
    Data* element = decl->loadData(index - 1);
    EXPECT_NE(element, nullptr) << name << "(" << index << ")";
    if (element != nullptr) element->store(value);
    return decl;
}

DataDecl* ExprEnv::setA(const std::string& name, int32_t value, int index) {
    Data v;
    v.AData = value;
    return store(DATA_DECL_A, name, v, index);
}

DataDecl* ExprEnv::setB(const std::string& name, bool value, int index) {
    Data v;
    v.BData = value;
    return store(DATA_DECL_B, name, v, index);
}

DataDecl* ExprEnv::setC(const std::string& name, const std::string& value, int index) {
    Data v;
    v.CData = value;
    return store(DATA_DECL_C, name, v, index);
}

DataDecl* ExprEnv::param(const std::string& name, const std::string& argument) {
    auto* decl = new DataDecl(DATA_DECL_S, name, nullptr, nullptr);
    // The argument has to be set before interpret, which creates the frame that keeps its value.
    decl->setArgValue(argumentValue(argument));
    OpenCode->addDataDecl(decl);
    IPData::interpret(decl);
    return decl;
}

void ExprEnv::sysList(const std::vector<std::string>& arguments) {
    std::string text = "(";
    // Joins the arguments into one list text, so that sublists are parsed too: "A" and "(B,C)"
    // become "(A,(B,C))".
    for (size_t i = 0; i < arguments.size(); ++i)
        text += (i ? "," : "") + arguments[i];
    text += ")";
    for (auto it = OpenCode->getDataListBegin(); it != OpenCode->getDataListEnd(); ++it) {
        if ((*it)->getName() != "&SYSLIST") continue;
        // Drops the present frame first; otherwise the new one would be stacked on top of it.
        IPData::unload(*it);
        (*it)->setInitValue(argumentValue(text));
        IPData::interpret(*it);
    }
    OpenCode->setCountPosArg(static_cast<int>(arguments.size()));
}

void ExprEnv::defineSymbol(const std::string& statement) {
    Instruction* inst = parse(statement);
    ASSERT_NE(inst, nullptr);
    // DS statements have this type as well. The check has to precede the cast, which does not test
    // anything itself.
    ASSERT_EQ(inst->getType(), INST_TYPE_DC) << statement;
    OpenCode->addOrdSymbol(static_cast<DCDSInstruction*>(inst));
}

Instruction* ExprEnv::parse(const std::string& statement) {
    // One parser serves the whole process, so its instruction list is emptied after each
    // statement; otherwise a later text that yields nothing would return the previous instruction.
    static auto* factory = new TavixPreFactory();
    factory->parseStatement(statement);
    Instruction* built = nullptr;
    if (InstructionList* list = factory->getInstructionList()) {
        if (!list->empty()) built = list->back();
        list->clear();
    }
    EXPECT_NE(built, nullptr) << "no instruction from: " << statement;
    return built;
}

Outcome ExprEnv::set(const std::string& statement) {
    Outcome out;
    Instruction* inst = parse(statement);
    if (inst == nullptr || inst->getType() != INST_TYPE_PROC) {
        ADD_FAILURE() << "not a SET statement: " << statement;
        return out;
    }
    auto* setInst = static_cast<SetInstruction*>(inst);
    ErrorInformationPool::GetInstance()->reset();
    testing::internal::CaptureStderr();
    // Binds the variable symbols in the operand to their declarations, which the evaluator then
    // reads.
    Analyzer analyzer(OpenCode, OpenCode);
    if (setInst->getSource() != nullptr) analyzer.analyze(setInst->getSource());
    ErrorInformationPool::GetInstance()->reset(); // binding reports are not the evaluator's
    IPExpr expr;
    Data value = expr.evaluate(setInst->getSource());
    // Read before the conversion, because convertA, convertB and convertC change the category of
    // the evaluator.
    out.category = expr.getType();
    switch (setInst->getType()) {
    case SET_TYPE_A: out.value = std::to_string(expr.convertA(value).AData); break;
    case SET_TYPE_B: out.value = expr.convertB(value).BData ? "1" : "0"; break;
    default: out.value = expr.convertC(value).CData; break;
    }
    out.err = testing::internal::GetCapturedStderr();
    // Collected after the conversion, so its reports are included, behind those of the evaluation.
    out.reports = records();
    return out;
}

Outcome ExprEnv::substitute(const std::string& text) {
    Outcome out;
    ErrorInformationPool::GetInstance()->reset();
    testing::internal::CaptureStderr();
    out.value = IPSubstitute().interpret(text);
    out.category = DATA_CAT_C;
    out.err = testing::internal::GetCapturedStderr();
    out.reports = records();
    return out;
}

} // namespace exprtest
