#pragma once
// Data: one SET-symbol value, arithmetic, boolean and character at once,
// with the flag that a value was stored.

#include <cstdint>
#include <string>
#include <vector>

namespace tavix::preprocessor {

class Data {
public:
    Data() = default;
    Data(const Data& other) = default;
    // Takes the source's text (a new element from a value about to end).
    Data(Data&& other) noexcept = default;
    Data& operator=(const Data& other) = default;
    // Copies as well: the source keeps its value.
    Data& operator=(Data&& other) { return *this = static_cast<const Data&>(other); }

    // Back to the defaults (Number false).
    void initialize();
    // Takes the three values of `other` and marks this element assigned.
    void store(const Data& other);

    int32_t AData = 0;
    bool BData = false;
    std::string CData;
    bool Number = false;
};

// Evaluated subscripts, in written order; a subscript's number is its AData.
typedef std::vector<Data> DataVec;
typedef DataVec::iterator DataVecIt;
typedef DataVec::const_iterator DataVecConstIt;

// The elements of one frame of a SET symbol.
typedef std::vector<Data*> DataStorage;

} // namespace tavix::preprocessor
