// Block chains, macro definitions and declarations built from instruction
// lists.
#include <gtest/gtest.h>

#include <pthread.h>

#include "TreeBuilders.h"
#include "preprocessor/BlockHandler/Block.h"
#include "preprocessor/BlockHandler/BlockHandler.h"
#include "preprocessor/Parser/TavixPreKeyWord.h"

using namespace tavix::preprocessor;
using namespace pretest;

namespace {

using Labels = std::vector<std::string>;

// Without sequence symbols there is nothing to split on, so all three statements land in the head
// block and the tail follows it directly.
TEST(BlockBuilding, PlainSourceStaysInTheHeadBlock) {
    std::vector<Instruction*> list = {model(1, "PROG", "CSECT", ""), model(2, "", "LR", "1,2"),
                                      model(3, "", "END", "")};
    KeptHandler handler;
    handler.buildBlock(list);
    Macro* open = handler.getOpenCode();
    EXPECT_TRUE(open->isOpenCode());
    EXPECT_EQ(chain(open), (Labels{"_BLOCK_HEAD_", "_BLOCK_TAIL_"}));
    // The comparison is between pointers, so the block must hold the very objects passed in, in
    // source order, and not copies of them.
    EXPECT_EQ(body(open->getBlockHead()), list);
    for (Instruction* i : list)
        EXPECT_EQ(i->getParent(), open->getBlockHead());
    // Open code declares nothing here, yet its list has nine entries, the system variables. Tests
    // below use this 9 as the offset of the first declaration of their own.
    EXPECT_EQ(open->getDataListSize(), 9u);
}

// A sequence symbol in the name field starts a new block whose label is that symbol. The labelled
// statement is the first one of its block, whether it is an ANOP (.L1) or an ordinary statement
// (.L2); SR comes before both and stays in the head.
TEST(BlockBuilding, SequenceSymbolsOpenBlocks) {
    Instruction* a = anop(2, ".L1");
    Instruction* b = model(3, "", "LR", "1,2");
    Instruction* c = model(4, ".L2", "DS", "0H");
    Instruction* d = model(5, "", "BR", "14");
    KeptHandler handler;
    handler.buildBlock(std::vector<Instruction*>{model(1, "", "SR", "1,1"), a, b, c, d});
    Macro* open = handler.getOpenCode();
    EXPECT_EQ(chain(open), (Labels{"_BLOCK_HEAD_", ".L1", ".L2", "_BLOCK_TAIL_"}));
    Block* l1 = open->getBlockHead()->getNextBlock();
    EXPECT_EQ(body(l1), (std::vector<Instruction*>{a, b}));
    EXPECT_EQ(body(l1->getNextBlock()), (std::vector<Instruction*>{c, d}));
    // The chain is linked both ways, so splitting or inserting a block has to keep the previous
    // pointers in step with the next pointers.
    EXPECT_EQ(l1->getNextBlock()->getPrevBlock(), l1);
}

// Building a definition takes its statements out of the enclosing run: the definition hangs under
// open code as a child macro, and statements after MEND continue in open code.
TEST(BlockBuilding, MacroDefinitionBecomesAChild) {
    Instruction* bodyInst = model(3, "", "LR", "1,2");
    Instruction* after = model(5, "", "BR", "14");
    KeptHandler handler;
    handler.buildBlock(std::vector<Instruction*>{macroHeader(1), prototype(2, "MAC", {"&A", "&K=7"}, "&NAME"), bodyInst,
                                                 mend(4), after});
    Macro* open = handler.getOpenCode();
    ASSERT_EQ(open->getMacroListSize(), 1u);
    Macro* mac = *open->getMacroListBegin();
    EXPECT_EQ(mac->getName(), "MAC");
    EXPECT_EQ(mac->getParent(), open);
    // Only the LR is in the body. The header, the prototype and the MEND shape the macro but are
    // not kept as statements of it.
    EXPECT_EQ(body(mac->getBlockHead()), std::vector<Instruction*>{bodyInst});
    EXPECT_EQ(body(open->getLastBlock()), std::vector<Instruction*>{after});

    // Nine system variables, then the parameters in order.
    ASSERT_EQ(mac->getDataListSize(), 11u);
    // Indexes 0 to 8 are the system variables, so the positional &A is at 9 and the keyword &K at
    // 10.
    DataDecl* a = *(mac->getDataListBegin() + 9);
    DataDecl* k = *(mac->getDataListBegin() + 10);
    EXPECT_EQ(a->getName(), "&A");
    EXPECT_EQ(a->getType(), DATA_DECL_S);
    // A positional parameter has a null initial value, while a keyword parameter carries its
    // default as an expression. Code that reads the value must test for null first, as the
    // assertion for &K does before calling toString().
    EXPECT_EQ(a->getInitValue(), nullptr);
    EXPECT_EQ(k->getName(), "&K");
    ASSERT_NE(k->getInitValue(), nullptr);
    EXPECT_EQ(k->getInitValue()->toString(), "7");
    // The name-field parameter is held apart from the data list. That is why the list has 9 + 2 =
    // 11 entries and not 12, and why it has its own getter.
    ASSERT_NE(mac->getNameFieldDecl(), nullptr);
    EXPECT_EQ(mac->getNameFieldDecl()->getName(), "&NAME");
    EXPECT_EQ(mac->getNameFieldDecl()->getType(), DATA_DECL_C);

    // Later statements using the name are scanned as macro calls.
    EXPECT_EQ(TavixPreKeyWord::getReference()->lookupKeyWord("MAC"), TavixPreParser::token::MACRO_NAME);
}

// Two macros are called INNER, one inside OUTER and one directly in open code, so both the shape
// of the tree and the choice made by lookup can be checked.
TEST(BlockBuilding, NestedDefinitionsAreFoundDepthFirst) {
    KeptHandler handler;
    handler.buildBlock(std::vector<Instruction*>{macroHeader(1), prototype(2, "OUTER"), macroHeader(3),
                                                 prototype(4, "INNER"), mend(5), mend(6), macroHeader(7),
                                                 prototype(8, "INNER"), mend(9)});
    Macro* open = handler.getOpenCode();
    // Open code counts its direct children only: OUTER and the second INNER. The first INNER
    // belongs to OUTER, because its MACRO statement came before OUTER's MEND.
    ASSERT_EQ(open->getMacroListSize(), 2u);
    Macro* outer = *open->getMacroListBegin();
    ASSERT_EQ(outer->getMacroListSize(), 1u);
    Macro* nested = *outer->getMacroListBegin();
    EXPECT_EQ(nested->getParent(), outer);
    // OUTER is searched, children included, before its next sibling, so the nested INNER wins over
    // the one defined directly in open code.
    EXPECT_EQ(open->getMacro("INNER"), nested);
    EXPECT_EQ(open->getMacro("OUTER"), outer);
    EXPECT_EQ(open->getMacro("NONE"), nullptr);
    // A macro prints its [MACROLIST] pair only when it has children, so neither INNER entry has
    // one. The nested INNER is closed before OUTER's list ends, and the second INNER follows as
    // OUTER's sibling.
    EXPECT_EQ(open->toString(), "[MACRO name : _OPEN_CODE_]\n[BLOCKLIST]\n[/BLOCKLIST]\n[MACROLIST]\n"
                                "[MACRO name : OUTER]\n[BLOCKLIST]\n[/BLOCKLIST]\n[MACROLIST]\n"
                                "[MACRO name : INNER]\n[BLOCKLIST]\n[/BLOCKLIST]\n[/MACRO END]\n[/MACROLIST]\n"
                                "[/MACRO END]\n"
                                "[MACRO name : INNER]\n[BLOCKLIST]\n[/BLOCKLIST]\n[/MACRO END]\n[/MACROLIST]\n"
                                "[/MACRO END]\n");
}

// M1 and M2 both declare the global &GONCE, and M1 also declares two locals. The global must end
// up as one shared entry, while the locals belong to the macro that declares them.
TEST(BlockBuilding, GlobalsOnceLocalsPerMacro) {
    KeptHandler handler;
    handler.buildBlock(std::vector<Instruction*>{
        macroHeader(1), prototype(2, "M1"), decl(3, DECL_TYPE_GBLC, {"&GONCE"}), decl(4, DECL_TYPE_LCLA, {"&L", "&L2"}),
        mend(5), macroHeader(6), prototype(7, "M2"), decl(8, DECL_TYPE_GBLC, {"&GONCE"}), mend(9)});
    Macro* open = handler.getOpenCode();
    // Finding the name would show that an entry exists but not that there is just one, so the
    // whole table is walked. Counting by name also keeps the check independent of other globals in
    // the table.
    int declared = 0;
    for (DataDecl* d : GlobalSymbolTable::getGlobalDataList())
        declared += d->getName() == "&GONCE" ? 1 : 0;
    EXPECT_EQ(declared, 1);
    ASSERT_NE(open->findGlobalDataDecl("&GONCE"), nullptr);
    EXPECT_EQ(open->findGlobalDataDecl("&GONCE")->getType(), DATA_DECL_C);
    for (const char* name : {"&SYSDATC", "&SYSDATE", "&SYSPARM", "&SYSSPLV"})
        EXPECT_NE(open->findGlobalDataDecl(name), nullptr) << name;

    Macro* m1 = open->getMacro("M1");
    Macro* m2 = open->getMacro("M2");
    // Nine system variables plus &L and &L2 make 11; the GBLC in the same macro adds nothing to
    // this list.
    ASSERT_EQ(m1->getDataListSize(), 11u);
    EXPECT_EQ((*(m1->getDataListBegin() + 9))->getName(), "&L");
    EXPECT_EQ((*(m1->getDataListBegin() + 9))->getType(), DATA_DECL_A);
    // M2 declares only the global, so it stays at the nine it starts with.
    EXPECT_EQ(m2->getDataListSize(), 9u);
    // Declarations leave no statement behind.
    EXPECT_TRUE(body(m1->getBlockHead()).empty());
}

// Of the four statements only FLD is recorded. &X is a variable symbol whose final name is not
// known yet, .S is a sequence symbol, and the MVC is neither DC nor DS.
TEST(BlockBuilding, DcWithVariableOperandRecordsAPlaceholder) {
    KeptHandler handler;
    handler.buildBlock(std::vector<Instruction*>{model(1, "FLD", "DC", "CL&N' '"), model(2, "&X", "DC", "F'1'"),
                                                 model(3, ".S", "DS", "F"), model(4, "", "MVC", "A,B")});
    Macro* open = handler.getOpenCode();
    ASSERT_EQ(open->getOrdSymbolListSize(), 1u);
    DCDSInstruction* fld = *open->getOrdSymbolListBegin();
    EXPECT_EQ(fld->getName(), "FLD");
    EXPECT_EQ(fld->getType(), DCDS_TYPE_DC);
    // The length modifier contains &N, so the operand cannot be evaluated while blocks are built.
    // The entry keeps the name and the DC kind, with type DC_TYPE_NONE and length -1 in place of
    // real attributes.
    EXPECT_EQ(fld->getOperandType(), DC_TYPE_NONE);
    EXPECT_EQ(fld->getLength(), -1);
    EXPECT_EQ(fld->getNominalValue(), "");
}

// X is defined as DC CL2, then Y, then X again as DS H. The new entry takes over the old slot, so
// the list still has two entries and X still comes before Y.
TEST(BlockBuilding, SecondDefinitionOfASymbolReplacesTheFirst) {
    KeptHandler handler;
    handler.buildBlock(std::vector<Instruction*>{model(1, "X", "DC", "CL2'AB'"), model(2, "Y", "DS", "F"),
                                                 model(3, "X", "DS", "H")});
    Macro* open = handler.getOpenCode();
    ASSERT_EQ(open->getOrdSymbolListSize(), 2u);
    DCDSInstruction* x = *open->getOrdSymbolListBegin();
    EXPECT_EQ(x->getName(), "X");
    EXPECT_EQ(x->getType(), DCDS_TYPE_DS);
    EXPECT_EQ(x->getOperandType(), DC_TYPE_H);
    EXPECT_EQ((*(open->getOrdSymbolListBegin() + 1))->getName(), "Y");
}

TEST(BlockBuilding, UnparsableDcRecordsNothingAndLeavesEarlierSymbols) {
    // The operand's remark is cut before parsing; operands the grammar
    // refuses must not touch the symbol parsed before them.
    KeptHandler handler;
    ::testing::internal::CaptureStderr();
    handler.buildBlock(std::vector<Instruction*>{model(1, "Y", "DC", "F'1' ONE WORD"), model(2, "X", "DC", "("),
                                                 model(3, "Y", "DC", "((")});
    ::testing::internal::GetCapturedStderr();
    Macro* open = handler.getOpenCode();
    // The operand "(" is refused, so X never enters the list and Y is the only entry.
    ASSERT_EQ(open->getOrdSymbolListSize(), 1u);
    DCDSInstruction* y = *open->getOrdSymbolListBegin();
    EXPECT_EQ(y->getName(), "Y");
    // The third statement names Y again with an operand that is refused. Replacement happens only
    // for an operand that parses, so the fullword type from the first statement remains.
    EXPECT_EQ(y->getOperandType(), DC_TYPE_F);
}

// A COPY statement gets a block to itself, and whatever follows it goes into a separate
// _COPY_DUMMY_ block. The statements before and after the COPY therefore never share a block with
// it.
TEST(BlockBuilding, CopySplitsTheRun) {
    Instruction* before = model(1, "", "LR", "1,2");
    Instruction* cp = copy(2, "MEMBER");
    Instruction* after = model(3, "", "BR", "14");
    KeptHandler handler;
    handler.buildBlock(std::vector<Instruction*>{before, cp, after});
    Macro* open = handler.getOpenCode();
    EXPECT_EQ(chain(open), (Labels{"_BLOCK_HEAD_", "_COPY_BLOCK_", "_COPY_DUMMY_", "_BLOCK_TAIL_"}));
    Block* copyBlock = open->getBlockHead()->getNextBlock();
    EXPECT_EQ(body(open->getBlockHead()), std::vector<Instruction*>{before});
    EXPECT_EQ(body(copyBlock), std::vector<Instruction*>{cp});
    EXPECT_EQ(body(copyBlock->getNextBlock()), std::vector<Instruction*>{after});
}

TEST(BlockBuilding, StrayMendInOpenCodeChangesNothing) {
    Instruction* a = model(1, "", "LR", "1,2");
    Instruction* b = model(3, "", "BR", "14");
    // Errors counted by earlier tests may still be there, so checks compare against this baseline
    // and not against zero.
    const size_t errors = errorCount();
    KeptHandler handler;
    handler.buildBlock(std::vector<Instruction*>{a, mend(2), b});
    Macro* open = handler.getOpenCode();
    // The MEND is dropped without splitting the run: both neighbours stay in the head block, no
    // macro is created and no error is counted.
    EXPECT_EQ(body(open->getBlockHead()), (std::vector<Instruction*>{a, b}));
    EXPECT_EQ(open->getMacroListSize(), 0u);
    EXPECT_EQ(errorCount(), errors);
}

TEST(BlockBuilding, MissingMendFailsNamingTheDefinition) {
    const size_t errors = errorCount();
    testing::internal::CaptureStderr();
    KeptHandler handler;
    handler.buildBlock(std::vector<Instruction*>{model(1, "", "LR", "1,2"), macroHeader(2), prototype(3, "OPENM"),
                                                 model(4, "", "BR", "14"), model(5, "", "END", "")});
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("T.asm:2: MACRO definition OPENM has no MEND"), std::string::npos) << err;
    // This must hold before lastError() is read; otherwise the checks below could look at an error
    // left by another test.
    ASSERT_EQ(errorCount(), errors + 1);
    EXPECT_EQ(lastError().GetErrorFilename(), "T.asm");
    EXPECT_EQ(lastError().GetBeginLineNum(), 2u);
    EXPECT_EQ(lastError().GetErrorCode(), -1);
}

// A null list is accepted like an empty one: open code still exists with its head and tail, so
// callers can walk the chain without a special case.
TEST(BlockBuilding, NullListIsEmpty) {
    KeptHandler handler;
    handler.buildBlock(nullptr);
    EXPECT_EQ(chain(handler.getOpenCode()), (Labels{"_BLOCK_HEAD_", "_BLOCK_TAIL_"}));
}

// Runs `work` on a thread with a small stack (256 KiB).
void onSmallStack(void (*work)()) {
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    pthread_attr_setstacksize(&attributes, 256 * 1024);
    pthread_t thread;
    // The function pointer travels through the thread's void* argument and is cast back inside the
    // thread. If creation fails, ASSERT_EQ returns from this function, so an unset thread handle
    // is never joined.
    ASSERT_EQ(pthread_create(&thread, &attributes, [](void* arg) -> void* {
        reinterpret_cast<void (*)()>(arg)();
        return nullptr;
    }, reinterpret_cast<void*>(work)), 0);
    // Joining here means the checks made inside `work` have finished before the calling test goes
    // on.
    pthread_join(thread, nullptr);
    pthread_attr_destroy(&attributes);
}

TEST(MacroTree, LookupIsDepthFirstAndTakesAnyNesting) {
    auto* open = new Macro(Macro::OPEN_CODE_NAME);
    keep(open);
    auto* a = new Macro("A");
    auto* inner = new Macro("T");
    auto* b = new Macro("T");
    open->insertMacro(a);
    a->insertMacro(inner);
    open->insertMacro(b);
    EXPECT_EQ(open->getMacro("T"), inner); // inside A before A's next sibling

    // Definitions nested deeper than a small stack could follow call by call.
    static Macro* top;
    // These two are static because onSmallStack() takes a plain function pointer: only a lambda
    // without captures converts to one, and such a lambda can still use static locals.
    static Macro* deepest;
    top = open;
    deepest = b;
    // The chain hangs under b and ends at D19999. A 256 KiB stack leaves 262144 / 20000, about 13
    // bytes, for each level, less than a nested call needs, so getMacro() must keep its own
    // worklist and not recurse.
    for (int level = 0; level < 20000; ++level) {
        auto* child = new Macro("D" + std::to_string(level));
        deepest->insertMacro(child);
        deepest = child;
    }
    onSmallStack([] {
        EXPECT_EQ(top->getMacro("D19999"), deepest);
        // A miss has to visit the whole tree, so the unsuccessful search must also get by on the
        // small stack.
        EXPECT_EQ(top->getMacro("NOSUCH"), nullptr);
    });
}

// The clone takes over the name, the declarations and the name-field parameter. It leaves out the
// body statements and the place in the tree.
TEST(MacroTree, CloneCopiesDeclarationsOnly) {
    KeptHandler handler;
    handler.buildBlock(std::vector<Instruction*>{macroHeader(1), prototype(2, "CL", {"&P"}, "&N"),
                                                 model(3, "", "LR", "1,2"), mend(4)});
    Macro* original = handler.getOpenCode()->getMacro("CL");
    Macro* copy = original->clone();
    keep(copy);
    EXPECT_EQ(copy->getName(), "CL");
    // The clone starts with its own nine system variables, and the original's whole list is then
    // appended. The original has 9 + 1 = 10 entries, so the clone has 19, with &P last.
    EXPECT_EQ(copy->getDataListSize(), 9u + original->getDataListSize());
    EXPECT_EQ((*(copy->getDataListEnd() - 1))->getName(), "&P");
    // Equal names but different pointers: the clone has declaration objects of its own, so a
    // change to one does not show in the other.
    EXPECT_NE(*(copy->getDataListEnd() - 1), *(original->getDataListEnd() - 1));
    ASSERT_NE(copy->getNameFieldDecl(), nullptr);
    EXPECT_EQ(copy->getNameFieldDecl()->getName(), "&N");
    EXPECT_TRUE(body(copy->getBlockHead()).empty());
    EXPECT_EQ(copy->getParent(), nullptr);
}

// A new macro has no ordinary symbols yet. Asking for them still gives size 0 and equal begin and
// end iterators, so a loop runs zero times, but the access can be reported as an error.
TEST(MacroTree, OrdinarySymbolListWithoutEntriesReports) {
    auto* macro = new Macro("M");
    keep(macro);
    const size_t errors = errorCount();
    testing::internal::CaptureStderr();
    EXPECT_EQ(macro->getOrdSymbolListSize(), 0u);
    EXPECT_EQ(macro->getOrdSymbolListBegin(), macro->getOrdSymbolListEnd());
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("Null Reference"), std::string::npos);
    // Three getters were called since the baseline and two errors were counted, so not every
    // getter reports. Callers that must not add errors should test the size before taking
    // iterators.
    EXPECT_EQ(errorCount(), errors + 2);
    // Adding null is accepted and leaves the list at size 0.
    macro->addOrdSymbol(nullptr);
    EXPECT_EQ(macro->getOrdSymbolListSize(), 0u);
}

TEST(MacroTree, InsertAfterABlockWithoutSuccessorReports) {
    auto* lone = new Block("LONE");
    auto* other = new Block("OTHER");
    keep(lone);
    keep(other);
    const size_t errors = errorCount();
    testing::internal::CaptureStderr();
    // insertNext() needs an existing successor to link the new block in front of. A lone block has
    // none, so the call reports and leaves both blocks unlinked.
    lone->insertNext(other);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(err, "NULL Reference\n");
    EXPECT_EQ(errorCount(), errors + 1);
    EXPECT_EQ(lone->getNextBlock(), nullptr);
}

} // namespace
