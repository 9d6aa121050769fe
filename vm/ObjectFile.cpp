#include "vm/ObjectFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>

#include "common/ObjectRecordLayout.h"
#include "common/RecordType.h"
#include "vm/ProgramName.h"

namespace tavix::vm {

namespace {

// An unsigned little-endian integer field of a record.
uint64_t intField(const uint8_t* record, RecordField field) {
    uint64_t v = 0;
    for (size_t i = field.length; i-- > 0;)
        v = (v << 8) | record[field.offset + i];
    return v;
}

// At most `length` bytes of a field (capped at its width), ended early by a NUL.
std::string textField(const uint8_t* record, RecordField field, size_t length) {
    const uint8_t* p = record + field.offset;
    const size_t n = std::min(length, field.length);
    const auto* end = static_cast<const uint8_t*>(std::memchr(p, 0, n));
    return std::string(reinterpret_cast<const char*>(p), end != nullptr ? static_cast<size_t>(end - p) : n);
}
std::string textField(const uint8_t* record, RecordField field) { return textField(record, field, field.length); }

// A name field whose length is in its length byte.
std::string nameField(const uint8_t* record, RecordField lengthByte, RecordField field) {
    return textField(record, field, record[lengthByte.offset]);
}

// A name whose length byte says it is longer than the record's field holds: cut, it would
// name another program or entry. Entry and external-symbol records share the name columns.
std::string nameTooLong(const char* kind, const uint8_t* record) {
    return std::string(kind) + " NAME " + textField(record, EntryRecordLayout::name) + "... OF " +
           std::to_string(record[EntryRecordLayout::nameLength.offset]) + " CHARACTERS IS LONGER THAN " +
           std::to_string(programNameWidth);
}

} // namespace

bool ObjectFile::fail(const std::string& text) {
    errorText = text;
    return false;
}

bool ObjectFile::read(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return fail("CANNOT BE READ");
    // Room for the whole file and one byte more, so one read takes it and the next sees its end.
    struct stat st {};
    const bool known = ::fstat(fd, &st) == 0;
    if (known)
        fileIdentity = FileIdentity::of(st);
    const bool sized = known && st.st_size > 0;
    std::vector<uint8_t> bytes(sized ? static_cast<size_t>(st.st_size) + 1 : 4096);
    size_t used = 0;
    bool readError = false;
    for (;;) {
        if (used == bytes.size())
            bytes.resize(bytes.size() * 2);
        const ssize_t n = ::read(fd, bytes.data() + used, bytes.size() - used);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            readError = n < 0;
            break;
        }
        used += static_cast<size_t>(n);
    }
    ::close(fd);
    if (readError)
        return fail("CANNOT BE READ");
    bytes.resize(used);
    return parse(std::move(bytes));
}

bool ObjectFile::parse(std::vector<uint8_t> bytes) {
    data = std::move(bytes);
    sizeRecordMissing = false;
    errorText.clear();
    codePaths.clear();
    items.clear();
    programSize = 0;
    amode = rmode = AMODE_ANY;

    const size_t records = data.size() / recordSize;
    if (records == 0 || static_cast<int8_t>(data[0]) != RECORD_PROGRAM_SIZE) {
        sizeRecordMissing = true;
        return fail("PROGRAM SIZE NOT FOUND");
    }
    programSize = intField(&data[0], ProgramSizeRecordLayout::size);
    if (records < 2 || static_cast<int8_t>(data[recordSize]) != RECORD_PROGRAM_OPTION)
        return fail("RECORD 2 IS NOT AN OPTION RECORD");
    const auto mode = [](uint8_t byte) { return byte == AMODE_24 || byte == AMODE_31 || byte == AMODE_ANY; };
    const uint8_t* option = &data[recordSize];
    const uint8_t amodeByte = option[ProgramOptionRecordLayout::amode.offset];
    const uint8_t rmodeByte = option[ProgramOptionRecordLayout::rmode.offset];
    if (!mode(amodeByte) || !mode(rmodeByte))
        return fail("INVALID ADDRESSING OR RESIDENCY MODE IN RECORD 2");
    amode = static_cast<AddressModeType>(amodeByte);
    rmode = static_cast<AddressModeType>(rmodeByte);

    // Every path record in a row: their count byte wraps for long paths.
    size_t index = 2;
    while (index < records && static_cast<int8_t>(data[index * recordSize]) == RECORD_CODE_PATH) {
        codePaths.push_back(textField(&data[index * recordSize], CodePathRecordLayout::path));
        ++index;
    }
    return parseBody(index, records);
}

bool ObjectFile::parseBody(size_t first, size_t records) {
    uint64_t textOffset = 0;
    bool relocationSeen = false;
    for (size_t index = first; index < records; ++index) {
        const uint8_t* r = &data[index * recordSize];
        const std::string where = " IN RECORD " + std::to_string(index + 1);
        switch (static_cast<int8_t>(r[0])) {
        case RECORD_EOF:
            return true;
        case RECORD_SYMBOL: {
            using Layout = SymbolRecordLayout;
            items.emplace_back(Symbol{nameField(r, Layout::nameLength, Layout::name),
                                      nameField(r, Layout::programLength, Layout::program),
                                      intField(r, Layout::location), intField(r, Layout::size)});
            break;
        }
        case RECORD_EXTERNAL_SYMBOL: {
            if (r[EntryRecordLayout::nameLength.offset] > programNameWidth)
                return fail(nameTooLong("EXTERNAL", r) + where);
            using Layout = ExternalSymbolRecordLayout;
            External e{nameField(r, Layout::nameLength, Layout::name), intField(r, Layout::location),
                       intField(r, Layout::size)};
            if (!isValidProgramName(e.name))
                return fail("INVALID EXTERNAL NAME" + where);
            if (e.size != 0 && (e.size < 4 || e.location > programSize || programSize - e.location < 4))
                return fail("EXTERNAL REFERENCE BEYOND PROGRAM SIZE" + where);
            items.emplace_back(std::move(e));
            break;
        }
        case RECORD_ENTRY: {
            if (r[EntryRecordLayout::nameLength.offset] > programNameWidth)
                return fail(nameTooLong("ENTRY", r) + where);
            using Layout = EntryRecordLayout;
            Entry e{nameField(r, Layout::nameLength, Layout::name), intField(r, Layout::location)};
            if (!isValidProgramName(e.name))
                return fail("INVALID ENTRY NAME" + where);
            if (e.location > programSize)
                return fail("ENTRY BEYOND PROGRAM SIZE" + where);
            items.emplace_back(std::move(e));
            break;
        }
        case RECORD_LABEL: {
            using Layout = LabelRecordLayout;
            items.emplace_back(Label{nameField(r, Layout::textLength, Layout::text), intField(r, Layout::location)});
            break;
        }
        case RECORD_TEXT: {
            const size_t count = r[TextRecordLayout::count.offset];
            if (relocationSeen)
                return fail("TEXT RECORD AFTER RELOCATION" + where);
            if (count > textBytesPerRecord)
                return fail("INVALID TEXT LENGTH" + where);
            if (textOffset > programSize || count > programSize - textOffset)
                return fail("TEXT BEYOND PROGRAM SIZE" + where);
            items.emplace_back(Text{textOffset, count, index});
            textOffset += count;
            break;
        }
        case RECORD_RELOCATE: {
            using Layout = RelocateRecordLayout;
            Relocation rel{intField(r, Layout::location), intField(r, Layout::elemSize), intField(r, Layout::count),
                           textField(r, Layout::section)};
            if (rel.elemSize == 0 || rel.count == 0)
                return fail("INVALID RELOCATION" + where);
            if (rel.location > programSize || rel.elemSize > programSize - rel.location ||
                rel.count > (programSize - rel.location) / rel.elemSize)
                return fail("RELOCATION BEYOND PROGRAM SIZE" + where);
            relocationSeen = true;
            items.emplace_back(std::move(rel));
            break;
        }
        case RECORD_DEBUG_INFO: {
            using Layout = DebugInfoRecordLayout;
            items.emplace_back(Debug{intField(r, Layout::location), static_cast<uint32_t>(intField(r, Layout::line)),
                                     textField(r, Layout::opcode), textField(r, Layout::name)});
            break;
        }
        default:
            return fail("UNEXPECTED RECORD KIND " + std::to_string(static_cast<int8_t>(r[0])) + where);
        }
    }
    if (data.size() % recordSize != 0)
        return fail("TRUNCATED RECORD AT END OF FILE");
    return fail("END RECORD MISSING (TRUNCATED FILE)");
}

void ObjectFile::copyText(uint8_t* image) const {
    for (const Item& item : items) {
        if (const auto* text = std::get_if<Text>(&item); text != nullptr && text->count != 0)
            std::memcpy(image + text->offset, &data[text->record * recordSize + TextRecordLayout::data.offset],
                        text->count);
    }
}

uint64_t ObjectFile::readElement(const uint8_t* field, uint64_t size) {
    const uint64_t width = std::min<uint64_t>(size, 8);
    const uint8_t* p = field + (size - width);
    uint64_t v = 0;
    for (uint64_t i = 0; i < width; ++i)
        v = (v << 8) | p[i];
    return v;
}

void ObjectFile::relocate(uint8_t* image, const Relocation& relocation, uint64_t base) {
    const uint64_t width = std::min<uint64_t>(relocation.elemSize, 8);
    for (uint64_t k = 0; k < relocation.count; ++k) {
        uint8_t* field = image + relocation.location + k * relocation.elemSize;
        uint64_t v = readElement(field, relocation.elemSize) + base;
        uint8_t* p = field + (relocation.elemSize - width);
        for (uint64_t i = width; i-- > 0;) {
            p[i] = static_cast<uint8_t>(v);
            v >>= 8;
        }
    }
}

std::map<std::string, uint64_t> ObjectFile::commonSectionExtents(const uint8_t* image) const {
    std::map<std::string, uint64_t> extents;
    for (const Item& item : items) {
        const auto* rel = std::get_if<Relocation>(&item);
        if (rel == nullptr || rel->section.empty() || rel->section[0] != '!')
            continue;
        uint64_t& extent = extents[rel->section];
        for (uint64_t k = 0; k < rel->count; ++k) {
            const uint64_t v = readElement(image + rel->location + k * rel->elemSize, rel->elemSize);
            const uint64_t end = v == std::numeric_limits<uint64_t>::max() ? v : v + 1;
            extent = std::max(extent, end);
        }
    }
    return extents;
}

} // namespace tavix::vm
