// Node locations, text forms and the printed form of parser locations.
#include <gtest/gtest.h>

#include <sstream>

#include "vaded/AST/AST.h"
#include "vaded/Parser/VadedLocation.h"

using namespace tavix_vaded;

namespace {

// End columns are stored one past the last character and printed one lower: 10 to 15 gives
// "3.10-3.14". An end column of 0 stays 0 instead of wrapping around. The debug form keeps the
// begin line and only the file name after the last slash, so "dir/" leaves an empty name.
TEST(VadedNode, LastColumnAndLocationTexts)
{
    struct Case {
        const char* file;
        uint32_t bl, bc, el, ec;
        const char* loc;
        const char* debug;
    } const cases[] = {
        {"prog.asm", 3, 10, 3, 15, "(3.10-3.14)", "[prog.asm:3]"},
        {"prog.asm", 3, 1, 3, 0, "(3.1-3.0)", "[prog.asm:3]"},
        {"/src/app/prog.asm", 7, 1, 7, 2, "(7.1-7.1)", "[prog.asm:7]"},
        {"dir/", 2, 4, 5, 9, "(2.4-5.8)", "[:2]"},
    };
    for (const auto& c : cases) {
        Node node(c.file, c.bl, c.bc, c.el, c.ec);
        EXPECT_EQ(node.GetLocString(), c.loc) << c.file;
        EXPECT_EQ(node.GetLocDebug(), c.debug) << c.file;
    }
}

TEST(VadedNode, CopiesAndEmptyLocations)
{
    Node located("prog.asm", 4, 12, 4, 20);
    // The new value takes its file and position from the node passed in, so end column 20 prints
    // as 19.
    Value copy(&located, Value::SYMBOL, "X");
    EXPECT_EQ(copy.GetFileName(), "prog.asm");
    EXPECT_EQ(copy.GetLocString(), "(4.12-4.19)");

    // A null node is accepted and gives an empty file name and zero positions.
    Operand empty(nullptr, nullptr);
    EXPECT_EQ(empty.GetFileName(), "");
    EXPECT_EQ(empty.GetLocString(), "(0.0-0.0)");

    // Setting a null node must wipe the location copied earlier, not keep it.
    copy.SetNode(nullptr);
    EXPECT_EQ(copy.GetFileName(), "");
    EXPECT_EQ(copy.GetEndCol(), 0u);

    // A default Program names its file "empty", unlike the empty string of a node without
    // location.
    Program program;
    EXPECT_EQ(program.GetFileName(), "empty");
    EXPECT_EQ(program.GetLocString(), "(0.0-0.0)");
}

TEST(VadedNode, TextForms)
{
    Node at("p", 1, 1, 1, 2);
    const std::pair<Value::ValueType, const char*> kinds[] = {
        {Value::SYMBOL, "SYMBOL"},   {Value::STRING, "STRING"},       {Value::DECIMAL, "DECIMAL"},
        {Value::HEXADECIMAL, "HEXADECIMAL"}, {Value::BINARY, "BINARY"}, {Value::CHARACTER, "CHARACTER"},
        {Value::LOCATION_COUNTER, "LOCATION_COUNTER"}, {Value::OPERATOR, "OPERATOR"},
    };
    for (const auto& [kind, name] : kinds)
        EXPECT_EQ(Value(&at, kind, "D").toString(), std::string("<VALUE TYPE=\"") + name + "\" LOC=\"(1.1-1.1)\">D</VALUE>");

    auto* type = new TermList{new Value(&at, Value::STRING, "C")};
    auto* nominal = new TermList{new Value(&at, Value::STRING, "'A'")};
    // Of the seven lists only the second and the last are set. The null ones must leave no element
    // in the text.
    DataExpression data(&at, nullptr, type, nullptr, nullptr, nullptr, nullptr, nominal);
    EXPECT_EQ(data.toString(), "<DATA_EXPRESSION LOC=\"(1.1-1.1)\"><DATA_TYPE><VALUE TYPE=\"STRING\" LOC=\"(1.1-1.1)\">C"
                               "</VALUE></DATA_TYPE><NOMINAL_VALUE><VALUE TYPE=\"STRING\" LOC=\"(1.1-1.1)\">'A'</VALUE>"
                               "</NOMINAL_VALUE></DATA_EXPRESSION>");

    AttributeReference length(&at, AttributeReference::LENGTH, nullptr);
    EXPECT_EQ(length.toString(), "<ATTRIBUTE_REFERENCE TYPE=\"LENGTH\" LOC=\"(1.1-1.1)\"></ATTRIBUTE_REFERENCE>");

    // A null name prints no element at all, whereas an Opcode with a null value still prints an
    // empty OPCODE element.
    Instruction bare(&at, nullptr, new Opcode(&at, nullptr), new OperandList{new Operand(nullptr, nullptr)});
    bare.SetSupported(true);
    EXPECT_EQ(bare.toString(), "<INSTRUCTION IS_SUPPORTED=\"YES\" LOC=\"(1.1-1.1)\"><OPCODE LOC=\"(1.1-1.1)\"></OPCODE>"
                               "<OPERAND LOC=\"(0.0-0.0)\"></OPERAND></INSTRUCTION>");
}

// The printed end is also one lower than the stored one. A span of one column or none prints its
// start alone, and the end line appears only when it differs from the begin line: 5.3 to 6.2 gives
// "5.3-6.1".
TEST(VadedLocation, PrintedForm)
{
    const std::string file = "prog.asm";
    struct Case {
        uint32_t bl, bc, el, ec;
        const char* printed;
    } const cases[] = {
        {5, 10, 5, 15, "prog.asm:5.10-14"},
        {5, 23, 5, 24, "prog.asm:5.23"},
        {5, 1, 5, 1, "prog.asm:5.1"},
        {5, 3, 6, 2, "prog.asm:5.3-6.1"},
    };
    for (const auto& c : cases) {
        location loc;
        loc.begin.initialize(&file, c.bl, c.bc);
        loc.end.initialize(&file, c.el, c.ec);
        std::ostringstream out;
        out << loc;
        EXPECT_EQ(out.str(), c.printed);
    }

    location loc;
    loc.initialize(&file, 1, 3);
    // Moving the end from 3 by -10 would give -7, so it stops at column 1.
    loc.columns(-10);
    EXPECT_EQ(loc.end.column, 1u);
    // The end goes from 1 to 5, and step() then pulls the begin up to it.
    loc.columns(4);
    loc.step();
    EXPECT_EQ(loc.begin.column, 5u);
}

} // namespace
