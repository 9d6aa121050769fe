#include "LoaderHarness.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <stdexcept>

#include "vm/DataArea.h"
#include "vm/Loader.h"
#include "vm/Logger.h"

using namespace tavix::vm;

namespace tavix::test {

const std::string& objectBytes(const std::string& name, bool debug) {
    static std::map<std::string, std::string> cache;
    const std::string key = name + (debug ? "-g" : "");
    auto it = cache.find(key);
    if (it != cache.end())
        return it->second;
    const std::filesystem::path object = std::filesystem::path(TAVIX_LOADER_OBJECT_DIR) / (key + ".asmo");
    if (!std::filesystem::is_regular_file(object))
        throw std::runtime_error("not assembled: " + object.string());
    return cache.emplace(key, readFile(object)).first->second;
}

std::filesystem::path installObject(const std::filesystem::path& dir, const std::string& name, bool debug) {
    std::filesystem::create_directories(dir);
    const std::filesystem::path path = dir / (name + ".asmo");
    std::FILE* out = std::fopen(path.c_str(), "wb");
    const std::string& bytes = objectBytes(name, debug);
    std::fwrite(bytes.data(), 1, bytes.size(), out);
    std::fclose(out);
    return path;
}

ScopedEnv::ScopedEnv(std::string name, const std::optional<std::string>& value) : name_(std::move(name)) {
    if (const char* old = std::getenv(name_.c_str()))
        saved_ = old;
    if (value)
        setenv(name_.c_str(), value->c_str(), 1);
    else
        unsetenv(name_.c_str());
}

ScopedEnv::~ScopedEnv() {
    if (saved_)
        setenv(name_.c_str(), saved_->c_str(), 1);
    else
        unsetenv(name_.c_str());
}

Machine::Machine()
    : data_(std::make_unique<DataArea>()),
      loader_(std::make_unique<Loader>(data_.get(), Logger::getInstance(), false)) {}

Machine::~Machine() = default;

uint32_t Machine::word(uint64_t addr) const { return data_->getMemory()->getUInt32Value(addr); }

std::vector<uint8_t> Machine::bytes(uint64_t addr, size_t count) const {
    std::vector<uint8_t> out(count);
    data_->getMemory()->copyTavixToVirtual(out.data(), addr, count);
    return out;
}

std::filesystem::path nativeLibrary() { return TAVIX_LOADER_NATIVE_LIBRARY; }

} // namespace tavix::test
