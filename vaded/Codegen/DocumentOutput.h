#pragma once
// Where a finished document goes: the names "stdout" and "stderr" stand for
// the process's standard output and standard error files, any other name is
// a file written whole (temporary file beside it, then renamed).
#include <string>
#include <string_view>

namespace tavix_vaded {

class DocumentOutput {
public:
    // The descriptor that "stdout" documents are written to; 1 unless the
    // program moved its standard output aside while it runs.
    static int standardOutput();
    static void setStandardOutput(int fd);

    // Writes the text under the name: true, or false with the reason in `error`.
    static bool write(const std::string& name, std::string_view text, std::string& error);
};

} // namespace tavix_vaded
