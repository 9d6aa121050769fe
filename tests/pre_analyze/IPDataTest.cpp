// Frames of SET symbols and macro parameters, system variable values and
// the growth of SET arrays.
#include <gtest/gtest.h>

#include <regex>

#include "AnalyzeHelpers.h"
#include "preprocessor/Interpreter/IPData.h"
#include "support/LocalTime.h"

using namespace tavix::preprocessor;
using namespace pretest;
using tavix::test::localTimeText;

namespace {

// Control block as the open code run leaves it before the first statement.
struct IPDataTest : testing::Test {
    // The control block is fetched through getPCB and not built here, so its state would carry
    // over from test to test. The reset before each test, repeated in TearDown, puts nesting
    // level, macro names and expansion counter back to their start.
    void SetUp() override {
        pcb = IPPCB::getPCB();
        pcb->reset();
        // Has to follow the reset. This name stays at the bottom of the list, which is why an
        // expansion at depth n sees n + 1 names in &SYSMAC.
        pcb->addSYSMAC("OPEN CODE");
    }
    void TearDown() override { pcb->reset(); }

    // What the caller of an expansion does before the frames are set up.
    void enter(const std::string& name) {
        // All three updates must come before interpretAll, because the frames take their system
        // variable values from the control block when they are set up. After the first enter these
        // are level 1, index 0001 and the macro's name in front of OPEN CODE.
        pcb->incSYSNEST();
        pcb->addSYSMAC(name);
        pcb->incSYSNDX();
    }
    void leave() {
        // Takes back the level and the name but not the SYSNDX count, which numbers expansions and
        // not depth.
        pcb->decSYSNEST();
        pcb->removeSYSMAC();
    }

    // Sets up one frame for each declaration in the macro's list. That list also holds the system
    // variables, which the tests look up without having added them.
    static void interpretAll(Macro* macro) {
        for (auto it = macro->getDataListBegin(); it != macro->getDataListEnd(); ++it)
            IPData::interpret(*it);
    }
    // Drops one frame per declaration, so each call has to match one interpretAll, with the
    // innermost expansion unloaded first.
    static void unloadAll(Macro* macro) {
        for (auto it = macro->getDataListBegin(); it != macro->getDataListEnd(); ++it)
            IPData::unload(*it);
    }

    // Borrowed from getPCB in SetUp; the fixture never deletes it.
    IPPCB* pcb = nullptr;
};

Macro* newMacro(const std::string& name) {
    auto* macro = new Macro(name);
    keep(macro);
    return macro;
}

// Builds a plain value from the text, or a sublist when a list is given. With an empty text and
// the items X and Y the value reads (X,Y). The list and its items are handed to keep one by one,
// next to the value itself.
MacroParamValue* value(const std::string& text, MacroParamValueList* list = nullptr) {
    Node n = at(1);
    auto* v = new MacroParamValue(&n, text, list);
    keep(v);
    if (list != nullptr) {
        keep(list);
        for (MacroParamValue* item : *list)
            keep(item);
    }
    return v;
}

std::string text(DataDecl* decl, int number = 1) {
    Data* d = decl->loadData(number - 1);
    return d != nullptr ? d->CData : "<none>";
}

// Runs over the storage size and not the dimension size, so each index has an element and the
// result can be dereferenced without a null check.
std::vector<std::string> elementsOf(DataDecl* decl) {
    std::vector<std::string> list;
    for (size_t i = 0; i < decl->getStorageSize(); ++i)
        list.push_back(decl->loadData(static_cast<int>(i))->CData);
    return list;
}

// Uses the overload that takes a subscript list, which counts from 1 as the source language does:
// subscripted(decl, 1) is the element of loadData(0). The result is null when the subscript has no
// element, and tests rely on that.
Data* subscripted(DataDecl* decl, int32_t n) {
    DataVec subscripts(1);
    subscripts[0].AData = n;
    return decl->loadData(&subscripts);
}

// The digits stay text so that a test can pass a number too large for any integer type. The line
// ends up in the error record of a bad dimension.
LitExpression* dim(const std::string& digits, unsigned line = 3) {
    Node n = at(line);
    auto* lit = new LitExpression(&n, LIT_TYPE_NUMERIC, digits);
    keep(lit);
    return lit;
}

TEST_F(IPDataTest, SystemVariablesOfTheOpenCode) {
    Macro* open = newMacro(Macro::OPEN_CODE_NAME);
    // No enter comes first, since open code is not an expansion. The level therefore stays 0 and
    // the index 0000.
    interpretAll(open);
    EXPECT_EQ(text(localDecl(open, "&SYSNDX")), "0000");
    EXPECT_EQ(localDecl(open, "&SYSNEST")->loadData()->AData, 0);
    EXPECT_EQ(elementsOf(localDecl(open, "&SYSMAC")), std::vector<std::string>{"OPEN CODE"});
    EXPECT_EQ(localDecl(open, "&SYSMAC")->getDimSize(), 1u);
    EXPECT_EQ(text(localDecl(open, "&SYSECT")), "");
    EXPECT_EQ(text(localDecl(open, "&SYSLOC")), "");
    EXPECT_EQ(text(localDecl(open, "&SYSIN_MEMBER")), "");
    EXPECT_EQ(text(localDecl(open, "&SYSIN_DSN")), "");
    DataDecl* syslist = localDecl(open, "&SYSLIST");
    // Without operands &SYSLIST still has a value object. It is empty and counts no items, but it
    // is not null.
    ASSERT_NE(syslist->getDataValue(), nullptr);
    EXPECT_EQ(syslist->getDataValue()->toString(), "");
    EXPECT_EQ(syslist->getDataValueSize(), 0u);
    // Values set by the frame count as assigned.
    EXPECT_TRUE(localDecl(open, "&SYSNDX")->loadData()->Number);
    unloadAll(open);
}

TEST_F(IPDataTest, SystemVariablesOfNestedExpansions) {
    Macro* outer = newMacro("OUTER");
    Macro* inner = newMacro("INNER");
    // Section and location are set before the frames are built, because a frame keeps the values
    // that were current at that moment.
    pcb->setSYSECT("PROG");
    pcb->setSYSLOC("LOC1");
    enter("OUTER");
    interpretAll(outer);
    // &SYSNDX is compared as text padded to four digits, while &SYSNEST is compared as a number.
    EXPECT_EQ(text(localDecl(outer, "&SYSNDX")), "0001");
    EXPECT_EQ(localDecl(outer, "&SYSNEST")->loadData()->AData, 1);
    // Names run from the innermost expansion outwards and end with the open code.
    EXPECT_EQ(elementsOf(localDecl(outer, "&SYSMAC")), (std::vector<std::string>{"OUTER", "OPEN CODE"}));
    EXPECT_EQ(text(localDecl(outer, "&SYSECT")), "PROG");
    EXPECT_EQ(text(localDecl(outer, "&SYSLOC")), "LOC1");

    // A later unnamed CSECT: the next expansion sees an empty section name.
    pcb->setSYSECT("");
    enter("INNER");
    interpretAll(inner);
    EXPECT_EQ(text(localDecl(inner, "&SYSNDX")), "0002");
    EXPECT_EQ(localDecl(inner, "&SYSNEST")->loadData()->AData, 2);
    EXPECT_EQ(elementsOf(localDecl(inner, "&SYSMAC")), (std::vector<std::string>{"INNER", "OUTER", "OPEN CODE"}));
    EXPECT_EQ(localDecl(inner, "&SYSMAC")->getDimSize(), 3u);
    EXPECT_EQ(text(localDecl(inner, "&SYSECT")), "");
    unloadAll(inner);
    leave();

    // The outer frame did not see the inner one.
    EXPECT_EQ(text(localDecl(outer, "&SYSECT")), "PROG");
    EXPECT_EQ(text(localDecl(outer, "&SYSNDX")), "0001");
    unloadAll(outer);
    leave();
}

TEST_F(IPDataTest, SysTimeIsHourDotMinute) {
    Macro* open = newMacro(Macro::OPEN_CODE_NAME);
    // The clock is read on both sides of the setup because the minute may change in between. With
    // 10.59 before and 11.00 after, either value is right.
    const std::string before = localTimeText("%H.%M");
    interpretAll(open);
    const std::string after = localTimeText("%H.%M");
    const std::string value = text(localDecl(open, "&SYSTIME"));
    // Checks the shape only; it would also accept an hour such as 29, which the comparison with
    // the clock rules out.
    EXPECT_TRUE(std::regex_match(value, std::regex("[0-2][0-9]\\.[0-5][0-9]"))) << value;
    EXPECT_TRUE(value == before || value == after) << value;
    unloadAll(open);
}

TEST_F(IPDataTest, RecursionRestoresEveryFrame) {
    // MAC &P with LCLA &L(3) and an element value per level.
    Macro* mac = newMacro("REC");
    // The same two declarations serve all three levels, so the values of an outer level survive
    // only in its saved frame.
    auto* param = new DataDecl(DATA_DECL_S, "&P", nullptr, nullptr);
    auto* array = new DataDecl(DATA_DECL_A, "&L", dim("3"), nullptr);
    mac->addDataDecl(param);
    mac->addDataDecl(array);

    std::vector<std::string> seenNdx;
    for (int level = 1; level <= 3; ++level) {
        // The argument has to be in place before interpretAll, which turns it into the data value
        // of the new frame.
        param->setArgValue(value("ARG" + std::to_string(level)));
        enter("REC");
        interpretAll(mac);
        EXPECT_EQ(param->getDataValue()->toString(), "ARG" + std::to_string(level));
        EXPECT_EQ(array->getStorageSize(), 3u);
        for (int i = 1; i <= 3; ++i) {
            // The previous level stored into element 2 of this same declaration, so zeros and
            // cleared flags show that the elements are new and not inherited.
            EXPECT_EQ(subscripted(array, i)->AData, 0);
            EXPECT_FALSE(subscripted(array, i)->Number);
        }
        Data value;
        value.AData = level * 10;
        // Element 2 becomes 10, 20 and 30 on levels 1 to 3, which lets the unwinding tell which
        // frame is back.
        subscripted(array, 2)->store(value);
    }
    // Unwind: each level finds its own values again.
    for (int level = 3; level >= 1; --level) {
        // The checks come before unloadAll because the frame of this level is still attached. The
        // first pass sees level 3, index 0003 and the value 30.
        EXPECT_EQ(localDecl(mac, "&SYSNEST")->loadData()->AData, level);
        EXPECT_EQ(text(localDecl(mac, "&SYSNDX")), "000" + std::to_string(level));
        EXPECT_EQ(param->getDataValue()->toString(), "ARG" + std::to_string(level));
        EXPECT_EQ(subscripted(array, 2)->AData, level * 10);
        // One name per level plus the open code: level 3 has four elements, with OPEN CODE at
        // subscript 4.
        EXPECT_EQ(localDecl(mac, "&SYSMAC")->getStorageSize(), static_cast<size_t>(level) + 1);
        EXPECT_EQ(localDecl(mac, "&SYSMAC")->getDimSize(), static_cast<uint64_t>(level) + 1);
        EXPECT_EQ(subscripted(localDecl(mac, "&SYSMAC"), level + 1)->CData, "OPEN CODE");
        unloadAll(mac);
        leave();
    }
    // The third unload returns to the state before the first interpret, which had neither storage
    // nor a value.
    EXPECT_FALSE(array->isAllocated());
    EXPECT_EQ(param->getDataValue(), nullptr);
}

TEST_F(IPDataTest, ParameterValueSources) {
    // Here init is the default given in the declaration, value the expected text and items the
    // expected number of sublist entries, which is 0 for a value that is no sublist.
    struct Case {
        const char* what;
        MacroParamValue* arg;
        MacroParamValue* init;
        std::string value;
        size_t items;
    };
    const std::vector<Case> cases = {
        {"argument first", value("A"), value("D"), "A", 0},
        {"default without argument", nullptr, value("D"), "D", 0},
        {"empty without either", nullptr, nullptr, "", 0},
        {"sublist argument", value("", new MacroParamValueList{value("X"), value("Y")}), nullptr, "(X,Y)", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DataDecl decl(DATA_DECL_S, "&Q", nullptr, c.init);
        // Passing null stands for an omitted operand. The value then comes from the default, and
        // without a default it is an empty value object.
        decl.setArgValue(c.arg);
        IPData::interpret(&decl);
        ASSERT_NE(decl.getDataValue(), nullptr);
        EXPECT_EQ(decl.getDataValue()->toString(), c.value);
        EXPECT_EQ(decl.getDataValueSize(), c.items);
        // A copy: the call's operand is not the frame's value.
        EXPECT_NE(decl.getDataValue(), c.arg);
        IPData::unload(&decl);
        EXPECT_EQ(decl.getDataValue(), nullptr);
    }
}

TEST_F(IPDataTest, ParameterValueSurvivesALaterBinding) {
    // A nested call of the same definition binds a new argument; the outer
    // frame keeps the value it was set up with.
    DataDecl decl(DATA_DECL_S, "&P", nullptr, nullptr);
    // Binding only sets the argument. The frame's own value is made by interpret, so the later
    // binding of INNER leaves the OUTER value alone.
    decl.setArgValue(value("OUTER"));
    IPData::interpret(&decl);
    decl.setArgValue(value("INNER"));
    IPData::interpret(&decl);
    EXPECT_EQ(decl.getDataValue()->toString(), "INNER");
    IPData::unload(&decl);
    EXPECT_EQ(decl.getDataValue()->toString(), "OUTER");
    // Two interprets saved two frames and one unload took one back, so a depth of 1 remains and
    // one more unload is due.
    EXPECT_EQ(decl.getFrameDepth(), 1u);
    IPData::unload(&decl);
}

TEST_F(IPDataTest, AllocateStorageResetsAnAttachedFrameInPlace) {
    DataDecl decl(DATA_DECL_C, "&R", dim("2"), nullptr);
    IPData::allocateStorage(&decl);
    ASSERT_EQ(decl.getStorageSize(), 2u);
    Data* second = decl.loadData(1);
    Data value;
    value.CData = "X";
    second->store(value);
    // The second call finds storage attached and clears its elements instead of replacing them, so
    // the pointer taken earlier stays valid. The store before it had set Number, which makes the
    // later check for false meaningful.
    IPData::allocateStorage(&decl);
    EXPECT_EQ(decl.loadData(1), second);
    EXPECT_EQ(second->CData, "");
    EXPECT_FALSE(second->Number);
    EXPECT_EQ(decl.getDimSize(), 2u);
    // A scalar: one element.
    DataDecl scalar(DATA_DECL_B, "&S", nullptr, nullptr);
    IPData::allocateStorage(&scalar);
    EXPECT_EQ(scalar.getStorageSize(), 1u);
    EXPECT_EQ(scalar.getDimSize(), 1u);
    // allocateStorage was called without interpret, so no frame was saved that unload could go
    // back to. The storage is given up with releaseFrame instead.
    decl.releaseFrame();
    scalar.releaseFrame();
}

TEST_F(IPDataTest, UnloadWithoutSavedFrameKeepsTheStorage) {
    DataDecl decl(DATA_DECL_A, "&G", nullptr, nullptr);
    IPData::allocateStorage(&decl);
    Data* element = decl.loadData();
    // Nothing was saved, so unload has no frame to restore and leaves the current one attached.
    // Comparing addresses shows it is the same element and not a new one.
    IPData::unload(&decl);
    EXPECT_EQ(decl.loadData(), element);
    decl.releaseFrame();
}

TEST_F(IPDataTest, GlobalRefresh) {
    auto* datc = new DataDecl(DATA_DECL_C, "&SYSDATC", nullptr, nullptr);
    auto* date = new DataDecl(DATA_DECL_C, "&SYSDATE", nullptr, nullptr);
    auto* parm = new DataDecl(DATA_DECL_C, "&SYSPARM", nullptr, nullptr);
    auto* splv = new DataDecl(DATA_DECL_A, "&SYSSPLV", nullptr, nullptr);
    auto* user = new DataDecl(DATA_DECL_A, "&GUSER", dim("4"), nullptr);
    // The refresh treats names differently: the system variables get their values again, while
    // &GUSER stands for any other global and only needs storage.
    for (DataDecl* d : {datc, date, parm, splv, user}) {
        keep(d);
        IPData::interpretGlobal(d);  // allocates on first refresh
        ASSERT_TRUE(d->isAllocated()) << d->getName();
    }
    EXPECT_EQ(user->getStorageSize(), 4u);
    // Read after the refresh, so only year and month are compared with it. The day is compared
    // between the two variables, and a midnight before this reading matters only if it ends the
    // month.
    const std::string day = localTimeText("%Y%m%d");
    EXPECT_TRUE(std::regex_match(text(datc), std::regex("20[0-9]{6}"))) << text(datc);
    EXPECT_EQ(text(datc).substr(0, 6), day.substr(0, 6));
    EXPECT_TRUE(std::regex_match(text(date), std::regex("[01][0-9]/[0-3][0-9]/[0-9]{2}"))) << text(date);
    EXPECT_EQ(text(date).substr(0, 2), day.substr(4, 2));
    // &SYSDATE has a two-digit year at position 6, which matches position 2 of the eight-digit
    // text, just past the century.
    EXPECT_EQ(text(date).substr(6, 2), day.substr(2, 2));
    EXPECT_EQ(text(date).substr(3, 2), text(datc).substr(6, 2));
    EXPECT_EQ(text(parm), "");
    EXPECT_EQ(splv->loadData()->AData, 1);

    // SPLEVEL stores a character value; the refresh puts the 1 back. Other
    // globals keep their values without a new frame.
    Data changed;
    changed.AData = 5;
    changed.CData = "5";
    splv->loadData()->store(changed);
    subscripted(user, 3)->store(changed);
    Data* userElement = subscripted(user, 3);
    for (DataDecl* d : {datc, date, parm, splv, user})
        IPData::interpretGlobal(d);
    EXPECT_EQ(splv->loadData()->AData, 1);
    EXPECT_EQ(subscripted(user, 3), userElement);
    EXPECT_EQ(userElement->AData, 5);
    // Two refreshes saved no frame, so globals need no unload to match interpretGlobal.
    EXPECT_EQ(user->getFrameDepth(), 0u);
}

TEST_F(IPDataTest, LocalArrayIsFreshInEveryExpansion) {
    Macro* mac = newMacro("ARR5");
    auto* array = new DataDecl(DATA_DECL_A, "&ARR", dim("5"), nullptr);
    mac->addDataDecl(array);
    for (int expansion = 0; expansion < 3; ++expansion) {
        enter("ARR5");
        interpretAll(mac);
        ASSERT_EQ(array->getStorageSize(), 5u);
        EXPECT_EQ(array->getDimSize(), 5u);
        for (int i = 1; i <= 5; ++i) {
            EXPECT_EQ(subscripted(array, i)->AData, 0);
            EXPECT_FALSE(subscripted(array, i)->Number);
        }
        Data value;
        value.AData = 7;
        // The last element is left at 7 before the unload. The expansions follow one another and
        // do not nest, so the next pass would find this 7 if old elements came back.
        subscripted(array, 5)->store(value);
        unloadAll(mac);
        leave();
    }
}

TEST_F(IPDataTest, BadDimensionsAttachNoElements) {
    // The records are the messages expected in order. A number too long to convert gives two, the
    // failed conversion and then the range message with the digits as written.
    struct Case {
        std::string digits;
        std::vector<std::string> records;
    };
    const std::string limits = "dimension of &BAD must be from 1 to 1000000 ";
    const std::vector<Case> cases = {
        {"0", {limits + "(0)"}},
        {"1000001", {limits + "(1000001)"}},
        {"99999999999999999999", {"Conversion fail", limits + "(99999999999999999999)"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.digits);
        DataDecl decl(DATA_DECL_A, "&BAD", dim(c.digits, 9), nullptr);
        // Error records add up over the cases, so the new ones are found by counting from this
        // mark.
        const size_t before = errorCount();
        testing::internal::CaptureStderr();
        IPData::interpret(&decl);
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_NE(err.find("T.asm:9: " + c.records.back() + "\n"), std::string::npos) << err;
        const auto& list = ErrorInformationPool::GetInstance()->GetErrorInformationList();
        ASSERT_EQ(list.size(), before + c.records.size());
        for (size_t i = 0; i < c.records.size(); ++i)
            EXPECT_EQ(list[before + i].GetErrorString(), c.records[i]);
        EXPECT_EQ(lastError().GetErrorFilename(), "T.asm");
        EXPECT_EQ(lastError().GetBeginLineNum(), 9u);
        // A refused dimension still leaves a frame with empty storage. isAllocated alone therefore
        // does not promise that element 0 exists.
        EXPECT_TRUE(decl.isAllocated());
        EXPECT_EQ(decl.getStorageSize(), 0u);
        EXPECT_EQ(decl.getDimSize(), 0u);
        // Every reference finds no element.
        EXPECT_EQ(decl.loadData(), nullptr);
        EXPECT_EQ(subscripted(&decl, 1), nullptr);
        EXPECT_EQ(subscripted(&decl, 0), nullptr);
        IPData::unload(&decl);
    }
}

TEST_F(IPDataTest, SetArraysGrowOnStore) {
    DataDecl decl(DATA_DECL_C, "&GROW", dim("2"), nullptr);
    IPData::interpret(&decl);
    Data* first = decl.loadData(0);
    Data value;
    value.CData = "FIVE";

    // Reading beyond stays without element; storing beyond extends.
    EXPECT_EQ(subscripted(&decl, 5), nullptr);
    // Takes a subscript counted from 1. Storing at 5 extends the array from 2 to 5 elements, so 3
    // and 4 appear as well, with default values and not marked as assigned.
    Data* fifth = decl.loadDataForStore(5);
    ASSERT_NE(fifth, nullptr);
    fifth->store(value);
    EXPECT_EQ(decl.getStorageSize(), 5u);
    EXPECT_EQ(decl.getDimSize(), 5u);
    EXPECT_EQ(subscripted(&decl, 5), fifth);
    EXPECT_EQ(subscripted(&decl, 5)->CData, "FIVE");
    EXPECT_EQ(decl.loadData(0), first);  // earlier elements stay where they were
    for (int i = 3; i <= 4; ++i) {
        EXPECT_EQ(subscripted(&decl, i)->CData, "");
        EXPECT_FALSE(subscripted(&decl, i)->Number);
    }
    EXPECT_EQ(subscripted(&decl, 6), nullptr);
    // Within the array nothing grows.
    EXPECT_EQ(decl.loadDataForStore(2), decl.loadData(1));
    EXPECT_EQ(decl.getStorageSize(), 5u);
    // Below 1: nothing.
    EXPECT_EQ(decl.loadDataForStore(0), nullptr);
    EXPECT_EQ(decl.loadDataForStore(-3), nullptr);
    EXPECT_EQ(decl.getStorageSize(), 5u);

    // The next frame starts from the declared dimension again.
    IPData::interpret(&decl);
    // Growth belongs to the frame and not to the declaration. The new frame has 2 elements again,
    // and after its unload the outer frame still has its 5.
    EXPECT_EQ(decl.getStorageSize(), 2u);
    EXPECT_EQ(decl.getDimSize(), 2u);
    IPData::unload(&decl);
    EXPECT_EQ(subscripted(&decl, 5)->CData, "FIVE");
    IPData::unload(&decl);
}

TEST_F(IPDataTest, SetArrayGrowthHasALimit) {
    DataDecl decl(DATA_DECL_A, "&HUGE", nullptr, nullptr);
    IPData::interpret(&decl);
    Node where = at(12);
    const size_t before = errorCount();
    testing::internal::CaptureStderr();
    // The sum is done in 64 bits and gives 1000001, the first subscript above the limit.
    EXPECT_EQ(decl.loadDataForStore(int64_t{DataDecl::MAX_ELEMENTS} + 1, &where), nullptr);
    EXPECT_EQ(decl.loadDataForStore(INT64_C(2147483647), &where), nullptr);
    const std::string message = "&HUGE(1000001): SET symbol subscript above the limit of 1000000 elements";
    // The prefix "T.asm:12: " has 10 characters, so the comparison covers the first message with
    // its position and leaves out the second one.
    EXPECT_EQ(testing::internal::GetCapturedStderr().substr(0, message.size() + 10), "T.asm:12: " + message);
    ASSERT_EQ(errorCount(), before + 2);
    EXPECT_EQ(ErrorInformationPool::GetInstance()->GetErrorInformationList()[before].GetErrorString(), message);
    EXPECT_EQ(ErrorInformationPool::GetInstance()->GetErrorInformationList()[before].GetBeginLineNum(), 12u);
    // A refused store adds nothing, so the scalar keeps its single element.
    EXPECT_EQ(decl.getStorageSize(), 1u);
    EXPECT_EQ(decl.getDimSize(), 1u);
    // Growth up to a large count stays possible.
    EXPECT_NE(decl.loadDataForStore(1000), nullptr);
    EXPECT_EQ(decl.getStorageSize(), 1000u);
    // Parameters and declarations without a frame have no elements to grow.
    DataDecl param(DATA_DECL_S, "&PRM", nullptr, nullptr);
    IPData::interpret(&param);
    EXPECT_EQ(param.loadDataForStore(1), nullptr);
    DataDecl none(DATA_DECL_A, "&NONE", nullptr, nullptr);
    // This declaration was never interpreted, which is why only the other two are unloaded below.
    EXPECT_EQ(none.loadDataForStore(1), nullptr);
    IPData::unload(&param);
    IPData::unload(&decl);
}

} // namespace
