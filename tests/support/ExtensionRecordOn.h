#pragma once
// The record of an unfinished extension on a file (its extended attribute), as the tests
// of extensions read and make it. A suite that includes it links tavixCommon.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/xattr.h>

#include <filesystem>
#include <string>

#include "common/files/Extension.h"

namespace tavix::test {

// The record's text on `file`; empty when it holds none.
inline std::string extensionRecordOn(const std::filesystem::path& file) {
    char text[4096];
    const ssize_t got = ::getxattr(file.c_str(), kExtensionAttribute, text, sizeof text);
    return got > 0 ? std::string(text, static_cast<std::size_t>(got)) : "";
}

// The process the record on `file` names as its extender; -1 when there is none.
inline pid_t extenderOn(const std::filesystem::path& file) {
    const std::string text = extensionRecordOn(file);
    const std::size_t at = text.find("\nowner ");
    return at == std::string::npos ? -1 : static_cast<pid_t>(std::stol(text.substr(at + 7)));
}

// Puts `text` on `file` as its record.
inline void putExtensionRecordText(const std::filesystem::path& file, const std::string& text) {
    ASSERT_EQ(::setxattr(file.c_str(), kExtensionAttribute, text.data(), text.size(), 0), 0) << file;
}

// A record any writer of a file can forge: of a size whose sum with its pending bytes
// overflows, and more hashes than a record has room for.
inline std::string forgedExtensionRecord() {
    std::string text = "tavix extension\nlength 0\nowner 2147483647\nsize 9223372036854775807\nmtime 0\n"
                       "pending 2\nhashes";
    for (int hash = 0; hash < 110; ++hash) text += " 00000000deadbeef";
    return text + "\n";
}

// Puts on `file` the record that an extender leaves, killed while it wrote `pending` onto
// the file as it is now, having found it `length` bytes long. The extender is a process
// id no process has (2147483647).
inline void putExtensionRecord(const std::filesystem::path& file, long long length, const std::string& pending = "") {
    struct stat info {};
    ASSERT_EQ(::stat(file.c_str(), &info), 0) << file;
    ExtensionRecord record{length, 2147483647, static_cast<long long>(info.st_size),
                           info.st_mtim.tv_sec * 1000000000LL + info.st_mtim.tv_nsec};
    record.setPending(pending.data(), pending.size());
    ASSERT_EQ(record.pending, static_cast<long long>(pending.size())) << "more than one write records";
    putExtensionRecordText(file, extensionRecordText(record));
}

} // namespace tavix::test
