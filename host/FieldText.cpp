#include "host/FieldText.h"

#include <algorithm>
#include <cstring>

namespace tavix::host {

std::string fieldText(const char* field, std::size_t size) {
    if (field == nullptr) return "";
    std::size_t length = 0;
    while (length < size && field[length] != ' ' && field[length] != '\0') ++length;
    return std::string(field, length);
}

std::string nameArgument(const char* name, int size) {
    return fieldText(name, size < 0 ? kMaxNameText : static_cast<std::size_t>(size));
}

void fillField(char* field, std::size_t size, const std::string& text, char pad) {
    const std::size_t length = std::min(size, text.size());
    std::memcpy(field, text.data(), length);
    std::memset(field + length, pad, size - length);
}

char printableByte(char byte) { return byte < 0x20 || byte > 0x7E ? '.' : byte; }

std::string printableText(std::string_view bytes) {
    std::string text(bytes);
    for (char& c : text) c = printableByte(c);
    return text;
}

} // namespace tavix::host
