#include "tools/cicstx/BoundedLine.h"

namespace tavix::cicstx {

BoundedLine readBoundedLine(std::FILE* file, LineLimit& lines, std::string& line) {
    line.clear();
    if (lines.cut()) return BoundedLine::TooLong;
    char chunk[4096];
    for (;;) {
        // Byte by byte up to the LF, so that nothing after it is taken from the stream.
        std::size_t count = 0;
        int c = 0;
        while (count < sizeof chunk && (c = std::getc(file)) != EOF) {
            chunk[count++] = static_cast<char>(c);
            if (c == '\n') break;
        }
        const std::size_t passed = lines.pass(chunk, count);
        if (passed < count) {
            line.append(chunk, passed);
            return BoundedLine::TooLong;
        }
        if (count > 0 && chunk[count - 1] == '\n') {
            line.append(chunk, count - 1);
            return BoundedLine::Line;
        }
        line.append(chunk, count);
        if (c != EOF) continue;
        if (std::ferror(file) != 0) return BoundedLine::Failed;
        if (line.empty()) return BoundedLine::End;
        lines.pass("\n", 1); // the last line ends at the end of the file
        return BoundedLine::Line;
    }
}

} // namespace tavix::cicstx
