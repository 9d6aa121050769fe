#pragma once
// Where a document goes, written piece by piece as it is made: the names
// "stdout" and "stderr" stand for the process's standard output and standard
// error files, any other name is a file written whole (temporary file beside
// it, then renamed). A document for a standard stream is held in an unnamed
// temporary file until it is complete, so that one given up shows nothing.
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>

namespace tavix {
class CommittedFile;
}

namespace tavix_vaded {

class DocumentOutput {
public:
    // The descriptor that "stdout" documents are written to; 1 unless the
    // program moved its standard output aside while it runs.
    static int standardOutput();
    static void setStandardOutput(int fd);

    explicit DocumentOutput(std::string name);
    ~DocumentOutput(); // discards what was not committed
    DocumentOutput(const DocumentOutput&) = delete;
    DocumentOutput& operator=(const DocumentOutput&) = delete;

    // Ready to take the document: false, with the reason in error(), when not.
    bool open();
    // Failures are kept for commit(); later writes are skipped.
    void write(std::string_view text);
    // Puts the whole document in place: true, or false with the reason in error().
    bool commit();
    // Drops what was written: a file stays as it was, a stream gets nothing.
    void discard();

    const std::string& error() const { return error_; }

private:
    void fail(int error);
    bool copySpoolTo(int fd);
    void startWriteBack(std::size_t written);

    std::string name_;
    int streamFd_ = -1; // a standard stream's descriptor; -1 for a file
    std::unique_ptr<tavix::CommittedFile> file_;
    std::FILE* spool_ = nullptr;
    std::size_t unsynced_ = 0; // bytes written since the last write-back was started
    std::string error_;
};

} // namespace tavix_vaded
