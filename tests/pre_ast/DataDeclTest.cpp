// SET-symbol values, declarations, frames and the global table.

#include <gtest/gtest.h>

#include "AstTestSupport.h"

using namespace tavix::preprocessor;

namespace tavix::test {
namespace {

// Each element is a separate default object, so tests can recognize elements by address. The
// result is meant for setStorage.
DataStorage* elements(size_t n) {
    auto* storage = new DataStorage();
    for (size_t i = 0; i < n; ++i) storage->push_back(new Data());
    return storage;
}

TEST(AstDataTest, StoreMarksAssigned) {
    Data fresh;
    EXPECT_EQ(fresh.AData, 0);
    EXPECT_FALSE(fresh.BData);
    EXPECT_EQ(fresh.CData, "");
    EXPECT_FALSE(fresh.Number);

    Data target;
    // Number records that a store took place and says nothing about the value, so storing defaults
    // sets it as well.
    target.store(Data());
    EXPECT_TRUE(target.Number);  // even when the stored values are the defaults

    Data source;
    source.AData = -7;
    source.BData = true;
    source.CData = "ABC";
    target.store(source);
    EXPECT_EQ(target.AData, -7);
    EXPECT_TRUE(target.BData);
    EXPECT_EQ(target.CData, "ABC");

    // Construction by copy, assignment and move all carry the flag along with the values.
    Data copy(target);
    EXPECT_TRUE(copy.Number);
    Data assigned;
    assigned = target;
    EXPECT_TRUE(assigned.Number);
    Data moved;
    moved = std::move(copy);
    EXPECT_TRUE(moved.Number);
    EXPECT_EQ(moved.CData, "ABC");
    // The source of the move still has its text, so moving a Data acts as a copy.
    EXPECT_EQ(copy.CData, "ABC");

    // The way back to the unassigned state: the flag is cleared together with the three values.
    target.initialize();
    EXPECT_EQ(target.AData, 0);
    EXPECT_FALSE(target.BData);
    EXPECT_EQ(target.CData, "");
    EXPECT_FALSE(target.Number);
}

TEST(AstDataDeclTest, ConstructionAndFields) {
    auto* dim = new LitExpression(pos(), LIT_TYPE_NUMERIC, "10");
    DataDecl decl(DATA_DECL_C, "&TABLE", dim, nullptr);
    EXPECT_EQ(decl.getType(), DATA_DECL_C);
    EXPECT_EQ(decl.getName(), "&TABLE");
    EXPECT_EQ(decl.getDim(), dim);
    // The literal says 10, but the constructor does not evaluate it. The size stays 1 until
    // setDimSize is called.
    EXPECT_EQ(decl.getDimSize(), 1u);
    EXPECT_FALSE(decl.isAllocated());
    EXPECT_EQ(decl.getArgValue(), nullptr);
    EXPECT_EQ(decl.getDataValue(), nullptr);
    EXPECT_EQ(decl.getDataValueSize(), 0u);
    EXPECT_EQ(decl.loadData(), nullptr);  // nothing allocated yet
}

// Element lookup by subscript list for the three SET kinds.
TEST(AstDataDeclTest, LoadBySubscripts) {
    // Each case gives the subscripts, the element they should find and the error messages
    // expected. Only a second subscript is reported; a subscript out of range just finds nothing.
    struct Case {
        const char* name;
        std::vector<int32_t> subscripts;
        int element;  // 0-based expected element, -1 none
        std::vector<std::string> records;
    } cases[] = {
        {"no subscript", {}, 0, {}},
        {"first", {1}, 0, {}},
        {"last", {3}, 2, {}},
        {"zero", {0}, -1, {}},
        {"negative", {-1}, -1, {}},
        {"past dimension", {4}, -1, {}},
        {"most negative", {INT32_MIN}, -1, {}},
        {"two subscripts", {1, 1}, -1, {"One dimension is allowed for variable symbol"}},
    };
    for (DataDeclType kind : {DATA_DECL_A, DATA_DECL_B, DATA_DECL_C}) {
        DataDecl decl(kind, "&S", new LitExpression(pos(), LIT_TYPE_NUMERIC, "3"), nullptr);
        DataStorage* storage = elements(3);
        decl.setStorage(storage);
        // Storage and dimension size are set separately, so a test has to keep them in agreement,
        // here at 3.
        decl.setDimSize(3);
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + " kind " + std::to_string(kind));
            DataVec s;
            for (int32_t n : c.subscripts) {
                Data d;
                d.AData = n;
                s.push_back(d);
            }
            Data* got = nullptr;
            // Only the lookup runs inside the capture, so the records compared below come from it
            // alone.
            ErrorCapture errors = captureErrors([&] { got = decl.loadData(&s); });
            // Compares addresses, which shows that the stored element itself is returned and not a
            // copy.
            EXPECT_EQ(got, c.element < 0 ? nullptr : (*storage)[c.element]);
            EXPECT_EQ(errors.records, c.records);
            if (!c.records.empty()) {
                EXPECT_EQ(errors.stderrText, c.records[0] + "\n");
            }
        }
    }
}

TEST(AstDataDeclTest, LoadWithoutListOrKind) {
    DataDecl decl(DATA_DECL_A, "&A", nullptr, nullptr);
    decl.setStorage(elements(1));
    // The cast selects the subscript list overload; a bare nullptr would fit the overload taking a
    // Data pointer equally well.
    ErrorCapture errors = captureErrors([&] { EXPECT_EQ(decl.loadData(static_cast<DataVec*>(nullptr)), nullptr); });
    EXPECT_EQ(errors.records, std::vector<std::string>{"impossible"});
    EXPECT_EQ(errors.stderrText, "impossible\n");

    DataDecl none(DATA_DECL_NONE, "&N", nullptr, nullptr);
    none.setStorage(elements(1));
    DataVec empty;
    // An empty list finds the first element for the three SET kinds. Here storage is present as
    // well, so the null result comes from the kind.
    EXPECT_EQ(none.loadData(&empty), nullptr);
}

TEST(AstDataDeclTest, LoadByNumberAndIndex) {
    DataDecl decl(DATA_DECL_A, "&A", nullptr, nullptr);
    DataStorage* storage = elements(4);
    decl.setStorage(storage);
    decl.setDimSize(4);
    Data number;
    number.AData = 2;
    // The number in a Data counts from 1, so 2 is index 1 of the storage. The plain int in the
    // next check is the index itself.
    EXPECT_EQ(decl.loadData(&number), (*storage)[1]);
    EXPECT_EQ(decl.loadData(3), (*storage)[3]);
    EXPECT_EQ(decl.loadData(), (*storage)[0]);
    // Outside the storage nothing is returned instead of reading past it.
    EXPECT_EQ(decl.loadData(4), nullptr);
    EXPECT_EQ(decl.loadData(-1), nullptr);
    // Subscript 0 would become index -1 and so finds no element.
    number.AData = 0;
    EXPECT_EQ(decl.loadData(&number), nullptr);
}

TEST(AstDataDeclTest, ParameterValueBySubscripts) {
    DataDecl param(DATA_DECL_S, "&P", nullptr, nullptr);
    auto* list = new MacroParamValueList{new MacroParamValue(pos(), "A"), new MacroParamValue(pos(), "B"),
                                         new MacroParamValue(pos(), "C")};
    param.setDataValue(new MacroParamValue(pos(), "", list));
    EXPECT_EQ(param.getDataValueSize(), 3u);
    struct Case {
        std::vector<int32_t> subscripts;
        std::string text;
    } cases[] = {{{}, "(A,B,C)"}, {{2}, "B"}, {{4}, ""}, {{1, 1}, "A"}};
    // No subscript gives the whole sublist and {2} its second item. {4} is past the end and gives
    // empty text instead of null. In {1, 1} the second subscript applies to A, which is no
    // sublist, and yields A itself.
    for (const Case& c : cases) {
        DataVec s;
        for (int32_t n : c.subscripts) {
            Data d;
            d.AData = n;
            s.push_back(d);
        }
        Data* got = param.loadData(&s);
        ASSERT_NE(got, nullptr);
        EXPECT_EQ(got->CData, c.text);
        // A parameter lookup builds its result on each call, whereas a SET symbol hands out its
        // stored element.
        EXPECT_NE(got, param.loadData(&s));  // a new value each time
    }
    DataDecl unbound(DATA_DECL_S, "&U", nullptr, nullptr);
    DataVec none;
    // A parameter without a value still returns an object with empty text, so null is not the sign
    // of an unbound parameter.
    ASSERT_NE(unbound.loadData(&none), nullptr);
    EXPECT_EQ(unbound.loadData(&none)->CData, "");
    EXPECT_EQ(unbound.getDataValueSize(), 0u);
}

TEST(AstDataDeclTest, InitializeResetsEveryElement) {
    DataDecl decl(DATA_DECL_C, "&C", nullptr, nullptr);
    DataStorage* storage = elements(3);
    decl.setStorage(storage);
    decl.setDimSize(3);
    Data value;
    value.CData = "X";
    value.AData = 5;
    for (Data* d : *storage) d->store(value);
    decl.initialize();
    for (Data* d : *storage) {
        EXPECT_EQ(d->CData, "");
        EXPECT_EQ(d->AData, 0);
        EXPECT_FALSE(d->Number);
    }
    DataDecl unallocated(DATA_DECL_C, "&U", nullptr, nullptr);
    // The size says 5 but there is no storage. initialize must cope with that and not walk over
    // elements the size only promises.
    unallocated.setDimSize(5);
    unallocated.initialize();  // nothing to reset
    EXPECT_FALSE(unallocated.isAllocated());
}

TEST(AstDataDeclTest, FramesSaveAndRestore) {
    DataDecl decl(DATA_DECL_S, "&P", nullptr, nullptr);
    DataStorage* outerStorage = elements(2);
    // Storage and data value are both filled because a frame saves and restores the two together.
    decl.setStorage(outerStorage);
    decl.setDataValue(new MacroParamValue(pos(), "", new MacroParamValueList{new MacroParamValue(pos(), "A"),
                                                                             new MacroParamValue(pos(), "B")}));
    (*outerStorage)[1]->CData = "kept";

    // Sets the current frame aside and leaves the declaration empty, ready for values of its own.
    decl.pushStack();
    EXPECT_FALSE(decl.isAllocated());
    EXPECT_EQ(decl.getDataValue(), nullptr);
    EXPECT_EQ(decl.getDataValueSize(), 0u);

    // An inner frame with its own values.
    decl.setStorage(elements(1));
    decl.setDataValue(new MacroParamValue(pos(), "INNER"));
    // This push and the pop after it cancel out, which brings INNER back. The second pop then
    // returns to the outermost frame.
    decl.pushStack();
    decl.popStack();
    EXPECT_EQ(decl.getDataValue()->toString(), "INNER");
    decl.popStack();

    EXPECT_TRUE(decl.isAllocated());
    EXPECT_EQ(decl.loadData(1), (*outerStorage)[1]);
    EXPECT_EQ(decl.loadData(1)->CData, "kept");
    ASSERT_NE(decl.getDataValue(), nullptr);
    EXPECT_EQ(decl.getDataValue()->toString(), "(A,B)");
    // The item count comes back with the value: 2 for (A,B), after 0 in the empty frame.
    EXPECT_EQ(decl.getDataValueSize(), 2u);

    // A frame without a bound value comes back without one.
    DataDecl set(DATA_DECL_A, "&A", nullptr, nullptr);
    set.pushStack();
    // Storage attached after the push belongs to the inner frame, so the pop removes it and
    // restores the state without any.
    set.setStorage(elements(1));
    set.popStack();
    EXPECT_FALSE(set.isAllocated());
    EXPECT_EQ(set.getDataValue(), nullptr);

    // Popping more than was pushed leaves the current frame as it is.
    DataStorage* current = elements(1);
    set.setStorage(current);
    // No saved frame is left at this point, so the call must not touch the storage just attached.
    set.popStack();
    EXPECT_EQ(set.loadData(), (*current)[0]);
}

TEST(AstDataDeclTest, CloneCopiesDeclarationOnly) {
    auto* dim = new LitExpression(pos(), LIT_TYPE_NUMERIC, "8");
    auto* init = new MacroParamValue(pos(), "", new MacroParamValueList{new MacroParamValue(pos(), "X")});
    DataDecl decl(DATA_DECL_S, "&K", dim, init);
    // The original gets storage, a size, an argument and a value first, so that the checks can
    // show the clone takes none of them.
    decl.setStorage(elements(8));
    decl.setDimSize(8);
    decl.setArgValue(new MacroParamValue(pos(), "ARG"));
    decl.setDataValue(new MacroParamValue(pos(), "BOUND"));
    DataDecl* copy = decl.clone();
    EXPECT_EQ(copy->getType(), DATA_DECL_S);
    EXPECT_EQ(copy->getName(), "&K");
    ASSERT_NE(copy->getDim(), nullptr);
    // A different address with equal text means the dimension is duplicated and not shared. The
    // default value is checked the same way.
    EXPECT_NE(copy->getDim(), dim);
    EXPECT_EQ(copy->getDim()->getData(), "8");
    ASSERT_NE(copy->getInitValue(), nullptr);
    EXPECT_NE(copy->getInitValue(), init);
    EXPECT_EQ(copy->getInitValue()->toString(), "(X)");
    EXPECT_FALSE(copy->isAllocated());
    EXPECT_EQ(copy->getArgValue(), nullptr);
    EXPECT_EQ(copy->getDataValue(), nullptr);
    // The clone has size 1 although the original was set to 8, since the size belongs to the frame
    // and not to the declaration.
    EXPECT_EQ(copy->getDimSize(), 1u);

    DataDecl scalar(DATA_DECL_B, "&B", nullptr, nullptr);
    DataDecl* scalarCopy = scalar.clone();
    EXPECT_EQ(scalarCopy->getDim(), nullptr);
    EXPECT_EQ(scalarCopy->getInitValue(), nullptr);
}

TEST(AstGlobalSymbolTableTest, OneProcessWideList) {
    // The list lives as long as the process and may hold entries already, so the test compares
    // with this count and not with zero.
    size_t before = GlobalSymbolTable::getGlobalDataListSize();
    DataDeclList& list = GlobalSymbolTable::getGlobalDataList();
    EXPECT_EQ(list.size(), before);
    list.push_back(new DataDecl(DATA_DECL_C, "&G", nullptr, nullptr));
    EXPECT_EQ(GlobalSymbolTable::getGlobalDataListSize(), before + 1);
    EXPECT_EQ(&GlobalSymbolTable::getGlobalDataList(), &list);
    EXPECT_EQ(GlobalSymbolTable::getGlobalDataList().back()->getName(), "&G");
    // Takes the entry out again so that later tests in the same process find the list as it was.
    list.pop_back();
}

} // namespace
} // namespace tavix::test
