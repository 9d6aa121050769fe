#include "VmObjectFuzz.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <variant>
#include <vector>

#include "vm/DataArea.h"
#include "vm/Loader.h"
#include "vm/Logger.h"
#include "vm/ObjectFile.h"

using namespace tavix::vm;

namespace tavix::fuzz {

namespace {

// Inputs larger than these are only decoded: loading them would only cost time.
constexpr uint64_t kMaxImage = 1 << 20;
constexpr std::size_t kMaxCommonSections = 4;

// The object's directory (in memory when /dev/shm exists), the search list of the
// loader, removed at exit.
class ObjectDirectory {
public:
    ObjectDirectory() {
        const std::filesystem::path top =
            std::filesystem::is_directory("/dev/shm") ? "/dev/shm" : std::filesystem::temp_directory_path();
        dir_ = top / ("tavix_object_fuzz_" + std::to_string(getpid()));
        std::filesystem::create_directories(dir_);
        setenv("STEPLIB", dir_.c_str(), 1);
        unsetenv("LD_LIBRARY_PATH");
    }
    ~ObjectDirectory() {
        std::error_code ignored;
        std::filesystem::remove_all(dir_, ignored);
    }
    std::string path() const { return dir_.string(); }

    bool write(const uint8_t* data, std::size_t size) const {
        std::FILE* out = std::fopen((dir_ / "FUZZPROG.asmo").c_str(), "wb");
        if (out == nullptr)
            return false;
        const bool ok = std::fwrite(data, 1, size, out) == size;
        return std::fclose(out) == 0 && ok;
    }

private:
    std::filesystem::path dir_;
};

// What the loader does to the image, on a buffer of exactly the program's size.
bool applyToImage(const ObjectFile& object) {
    std::vector<uint8_t> image(object.getProgramSize());
    object.copyText(image.data());
    const auto extents = object.commonSectionExtents(image.data());
    bool loadable = extents.size() <= kMaxCommonSections;
    for (const auto& [name, extent] : extents)
        loadable = loadable && extent <= kMaxImage;
    std::set<std::string> entries;
    for (const ObjectFile::Item& item : object.getItems()) {
        if (const auto* relocation = std::get_if<ObjectFile::Relocation>(&item))
            ObjectFile::relocate(image.data(), *relocation, 0x12345678);
        // A second entry of one name in a file ends the process by design.
        if (const auto* entry = std::get_if<ObjectFile::Entry>(&item))
            loadable = entries.insert(entry->name).second && loadable;
    }
    return loadable;
}

} // namespace

bool loadObjectInput(const uint8_t* data, std::size_t size) {
    ObjectFile object;
    if (!object.parse(std::vector<uint8_t>(data, data + size)) || object.getProgramSize() > kMaxImage)
        return false;
    if (!applyToImage(object))
        return true;

    static const ObjectDirectory directory;
    static DataArea* const storage = new DataArea();
    if (!directory.write(data, size)) {
        std::perror(directory.path().c_str());
        std::abort();
    }
    storage->clear();
    Loader loader(storage, Logger::getInstance(), false);
    loader.loadAsmProgram("FUZZPROG", "FUZZPROG", directory.path());
    loader.resolveExternalSymbol();
    return true;
}

} // namespace tavix::fuzz

#ifndef TAVIX_FUZZ_REPLAY
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    tavix::fuzz::loadObjectInput(data, size);
    return 0;
}
#endif
