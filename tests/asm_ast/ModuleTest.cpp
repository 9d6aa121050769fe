// Module model: names, labels, qualifiers, sections, location counters, literals.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "AstFixture.h"
#include "assembler/AST/Instruction.h"
#include "assembler/AST/LOCTR.h"
#include "assembler/AST/Module.h"
#include "assembler/AST/NodePool.h"
#include "assembler/AST/Section.h"
#include "assembler/AST/Token.h"
#include "assembler/AST/TopLevel.h"
#include "assembler/AST/Word.h"

using namespace tavix;
using namespace tavix::assembler;

namespace {

// Instructions come from the node pool and are freed by the inherited TearDown, whereas sections
// made with new belong to the module they are inserted into.
class ModuleTest : public AstTest {
protected:
    // Makes an instruction that serves only as something with a name. LA and its 4 bytes carry no
    // meaning here, and an empty name gives an instruction without a label word.
    Instruction* named(const std::string& name) {
        Word* label = name.empty() ? nullptr : newNode<Word>(nullptr, newNode<Token>(name));
        return newNode<Instruction>(nullptr, I_INSTR_LA, label, nullptr, nullptr, 4);
    }
    static std::vector<std::string> names(Section& section) {
        std::vector<std::string> result;
        for (auto it = section.loctrListBegin(); it != section.loctrListEnd(); ++it) {
            result.push_back((*it)->getName());
        }
        return result;
    }
    // Copies the pointers out of the counter's list, so the result can be compared with a plain
    // vector and does not change with later additions.
    static std::vector<Instruction*> statements(LOCTR& loctr) {
        return {loctr.InstructionListBegin(), loctr.InstructionListEnd()};
    }
};

TEST_F(ModuleTest, ModuleNameIsTheBaseNameWithoutExtension) {
    // Only the last extension is removed, so "a.b.c" gives "a.b". A dot in a directory does not
    // count: "lib.d/PGM1" stays PGM1.
    const struct {
        const char* path;
        const char* name;
    } cases[] = {
        {"PGM1.asmi", "PGM1"},      {"PGM1", "PGM1"},          {"a.b.c", "a.b"},
        {"src/PGM1.asmi", "PGM1"},  {"lib.d/PGM1", "PGM1"},    {"/abs/dir.x/P.asmi", "P"},
        {"./PGM1.asmi", "PGM1"},    {"", ""},
    };
    for (const auto& c : cases) {
        Module module(c.path);
        EXPECT_EQ(module.getModuleName(), c.name) << c.path;
        EXPECT_EQ(module.getInputFileName(), c.path);
    }
}

TEST_F(ModuleTest, ProgramInstanceIsMadeOnceAndReleasable) {
    TopLevel* top = TopLevel::getTopLevelInstance("x");
    // The instance exists already, so the argument makes no difference and the same pointer comes
    // back.
    EXPECT_EQ(TopLevel::getTopLevelInstance(""), top);
    Module* first = top->getProgramInstance("src/PGM1.asmi");
    // The path of the first call sticks until the release; later paths are ignored, even a
    // different one.
    EXPECT_EQ(top->getProgramInstance("OTHER.asmi"), first);
    EXPECT_EQ(top->getProgramInstance(""), first);
    EXPECT_EQ(first->getInputFileName(), "src/PGM1.asmi");

    // The pointer in first must not be used after this. The new module is checked by its contents
    // and not by its address, since the allocator may hand out the same address again.
    top->releaseProgramInstance();
    Module* fresh = top->getProgramInstance("");
    EXPECT_EQ(fresh->getInputFileName(), "");
    EXPECT_EQ(fresh->getCurrentSection(), nullptr);
}

TEST_F(ModuleTest, LabelsAndQualifiersKeepTheFirstDefinition) {
    Module module("M.asmi");
    Instruction* s1 = named("X");
    Instruction* s2 = named("X");
    module.insertLabel("X", s1);
    module.insertLabel("X", s2);
    // An instruction without a name and a null instruction are both accepted, but looking up their
    // labels finds nothing.
    module.insertLabel("Y", named(""));
    module.insertLabel("Z", nullptr);
    EXPECT_EQ(module.findInstructionByLabel("X"), s1);
    EXPECT_EQ(module.findInstructionByLabel("Y"), nullptr);
    EXPECT_EQ(module.findInstructionByLabel("Z"), nullptr);
    // Labels are compared with regard to case.
    EXPECT_EQ(module.findInstructionByLabel("x"), nullptr);

    auto* a = new Section("A", SECTION_CONTROL);
    auto* b = new Section("B", SECTION_DUMMY);
    module.insertSection(a);
    module.insertSection(b);
    module.insertQualifier("Q", a);
    // The second use of a qualifier is ignored and Q goes on meaning section A.
    module.insertQualifier("Q", b);
    EXPECT_EQ(module.findSectionByQualifier("Q"), a);
    EXPECT_EQ(module.findSectionByQualifier("R"), nullptr);
}

TEST_F(ModuleTest, SectionsAreUniqueByNameInCreationOrder) {
    Module module("M.asmi");
    auto* a = new Section("A", SECTION_CONTROL);
    auto* b = new Section("!B", SECTION_COMMON);
    auto* again = new Section("A", SECTION_DUMMY);
    module.insertSection(a);
    module.insertSection(b);
    module.insertSection(again); // refused, still owned by the module
    module.insertSection(a);     // same section twice: listed and owned once
    std::vector<Section*> listed(module.sectionListBegin(), module.sectionListEnd());
    EXPECT_EQ(listed, (std::vector<Section*>{a, b}));
    EXPECT_EQ(module.findSectionByName("A"), a);
    EXPECT_EQ(module.findSectionByName("a"), nullptr);
    EXPECT_EQ(module.findSectionByName("!B")->getSectionType(), SECTION_COMMON);

    module.setUnnamedControlSection(a);
    // The unnamed control section is set once; the second call leaves the first in place.
    module.setUnnamedControlSection(b);
    EXPECT_EQ(module.getUnnamedControlSection(), a);
}

TEST_F(ModuleTest, LocationCountersOfASection) {
    Module module("M.asmi");
    auto* main = new Section("MAIN", SECTION_CONTROL);
    module.insertSection(main);
    // A new section starts with one location counter that bears its own name.
    EXPECT_EQ(names(*main), std::vector<std::string>{"MAIN"});
    LOCTR* first = *main->loctrListBegin();
    EXPECT_EQ(first->getSectionName(), "MAIN");

    Instruction* i1 = named("");
    Instruction* i2 = named("");
    Instruction* i3 = named("");
    main->addInstruction(i1);
    // This call also makes the counter current, so i2 goes to DATA. Asking for MAIN below returns
    // the existing counter and switches back to it, so i3 follows i1 there.
    LOCTR* data = module.addAndGetLOCTR(main, "DATA");
    main->addInstruction(i2);
    EXPECT_EQ(module.addAndGetLOCTR(main, "MAIN"), first);
    main->addInstruction(i3);
    EXPECT_EQ(names(*main), (std::vector<std::string>{"MAIN", "DATA"}));
    EXPECT_EQ(statements(*first), (std::vector<Instruction*>{i1, i3}));
    EXPECT_EQ(statements(*data), (std::vector<Instruction*>{i2}));
    // Without a section there is nowhere to put a counter, and the result is null.
    EXPECT_EQ(module.addAndGetLOCTR(nullptr, "X"), nullptr);

    // Merging follows the order in which the counters were made, not that of the source: MAIN
    // brings i1 and i3, then DATA brings i2. The null merge after the loop adds nothing.
    for (auto it = main->loctrListBegin(); it != main->loctrListEnd(); ++it) {
        main->mergeLOCTR(*it);
    }
    main->mergeLOCTR(nullptr);
    Instruction* literal = named("=F'1'");
    // Goes straight into the section's merged list and not into a counter, so the literal comes
    // after everything merged so far.
    main->addInstructionWithoutLOCTR(literal);
    const InstructionList merged = main->getInsructionList();
    EXPECT_EQ(std::vector<Instruction*>(merged.begin(), merged.end()),
              (std::vector<Instruction*>{i1, i3, i2, literal}));
}

TEST_F(ModuleTest, BaseLocationOnlyForDummySections) {
    const struct {
        SectionType type;
        int64_t expected;
    } cases[] = {{SECTION_DUMMY, 64}, {SECTION_CONTROL, 0}, {SECTION_COMMON, 0}};
    for (const auto& c : cases) {
        // This section is not inserted into a module, so it may live on the stack; an inserted one
        // is owned by the module and has to come from new.
        Section section("S", c.type);
        section.setBaseLC(64);
        EXPECT_EQ(section.getbaseLC(), c.expected) << c.type;
    }
}

TEST_F(ModuleTest, PendingLiterals) {
    Module module("M.asmi");
    // True means that no literal is waiting, which also holds for a new module.
    EXPECT_TRUE(module.isLiteralTranslated());
    Instruction* f1 = named("=F'1'");
    Instruction* f1Again = named("=F'1'");
    module.addLiteral(f1);
    // A literal with the same text is kept in the list, but lookup goes on returning the first
    // one. That is why the list holds 3 entries for two different texts.
    module.addLiteral(f1Again);
    module.addLiteral(named("=H'2'"));
    EXPECT_FALSE(module.isLiteralTranslated());
    EXPECT_EQ(module.findLiteral("=F'1'"), f1);
    EXPECT_EQ(module.findLiteral("=F'2'"), nullptr);
    // The list is copied before the clear, so its 3 entries remain usable afterwards.
    const InstructionList copy = module.getLiteralList();
    module.clearLiteralList();
    EXPECT_TRUE(module.isLiteralTranslated());
    EXPECT_EQ(module.findLiteral("=F'1'"), nullptr);
    EXPECT_EQ(copy.size(), 3u);
}

TEST_F(ModuleTest, LiteralsPendingAgainAfterAClear) {
    Module module("M.asmi");
    Instruction* old = named("=F'1'");
    module.addLiteral(old);
    // The clear has to empty the lookup by name as well; otherwise the old instruction would be
    // found below in place of the fresh one.
    module.clearLiteralList();
    Instruction* fresh = named("=F'1'");
    Instruction* freshAgain = named("=F'1'");
    module.addLiteral(fresh);
    module.addLiteral(freshAgain);
    EXPECT_EQ(module.findLiteral("=F'1'"), fresh);
    EXPECT_EQ(module.getLiteralList().size(), 2u);
    // The numbers run from 2 to 1001, so =F'501' is present and =F'1002' is not.
    for (int i = 0; i < 1000; ++i) {
        module.addLiteral(named("=F'" + std::to_string(i + 2) + "'"));
    }
    EXPECT_EQ(module.findLiteral("=F'1'"), fresh);
    EXPECT_EQ(module.findLiteral("=F'501'")->getNameString(), "=F'501'");
    EXPECT_EQ(module.findLiteral("=F'1002'"), nullptr);
}

TEST_F(ModuleTest, ManySectionsAndLocationCounters) {
    Module module("M.asmi");
    std::vector<Section*> made;
    for (int i = 0; i < 500; ++i) {
        made.push_back(new Section("S" + std::to_string(i), SECTION_CONTROL));
        module.insertSection(made.back());
        // Each round offers a second section of the same name and then the first one again.
        // Neither may add an entry, so exactly the 500 in made are listed.
        module.insertSection(new Section("S" + std::to_string(i), SECTION_DUMMY)); // refused
        module.insertSection(made.back());
    }
    EXPECT_EQ(std::vector<Section*>(module.sectionListBegin(), module.sectionListEnd()), made);
    EXPECT_EQ(module.findSectionByName("S377"), made[377]);
    EXPECT_EQ(module.findSectionByName("S500"), nullptr);

    Section* s = made[0];
    // The section's own counter S0 takes index 0 and the loop starts at 1, so counter L150 stands
    // at index 150.
    std::vector<LOCTR*> counters{*s->loctrListBegin()};
    for (int i = 1; i < 300; ++i) {
        counters.push_back(module.addAndGetLOCTR(s, "L" + std::to_string(i)));
    }
    EXPECT_EQ(module.addAndGetLOCTR(s, "L150"), counters[150]);
    // Finding S0 again also makes it current, so the statement added below lands there and not in
    // the counter made last.
    EXPECT_EQ(module.addAndGetLOCTR(s, "S0"), counters[0]);
    EXPECT_EQ(std::vector<LOCTR*>(s->loctrListBegin(), s->loctrListEnd()), counters);
    Instruction* statement = named("");
    s->addInstruction(statement);
    EXPECT_EQ(statements(*counters[0]), std::vector<Instruction*>{statement});
}

} // namespace
