#pragma once
// A longest line for a source read in chunks (a scanner filling its buffer): each chunk
// is checked as it is read, and the input ends before the first line longer than the
// limit, or at a NUL byte where the source holds none. An input without line ends (an
// endless stream such as /dev/zero) so ends in bounded time and memory, with a message
// that names the file and the line. Header only: the tools that link no library of the
// system use it too. readLimitedLine reads one line of a stream with the same bound.
#include <cstddef>
#include <cstring>
#include <istream>
#include <string>

namespace tavix {

// Longest line of a source: far beyond any statement the preprocessor writes, so that
// only input without line ends reaches it.
inline constexpr std::size_t kMaxSourceLineLength = std::size_t{1} << 20;

class LineLimit {
public:
    enum class Nul { Allowed, Refused };

    explicit LineLimit(std::size_t maxLineLength = kMaxSourceLineLength, Nul nul = Nul::Allowed)
        : maxLineLength_(maxLineLength), nul_(nul) {}

    // Of the `count` bytes just read into `data`, how many may be used: all of them, or
    // those before the first fault. Once a fault is found nothing more passes.
    std::size_t pass(const char* data, std::size_t count) {
        if (fault_ != Fault::None) return 0;
        for (std::size_t at = 0; at < count;) {
            const auto* lineFeed = static_cast<const char*>(std::memchr(data + at, '\n', count - at));
            const std::size_t end = lineFeed != nullptr ? static_cast<std::size_t>(lineFeed - data) : count;
            const std::size_t room = maxLineLength_ - column_; // bytes the line may still take
            if (nul_ == Nul::Refused) {
                const auto* nul = static_cast<const char*>(std::memchr(data + at, '\0', end - at));
                if (nul != nullptr && static_cast<std::size_t>(nul - (data + at)) < room) {
                    column_ += static_cast<std::size_t>(nul - (data + at));
                    fault_ = Fault::NulByte;
                    return static_cast<std::size_t>(nul - data); // what came before is used
                }
            }
            if (end - at > room) {
                fault_ = Fault::TooLong;
                return at + room;
            }
            if (lineFeed == nullptr) {
                column_ += end - at;
                break;
            }
            ++line_;
            column_ = 0;
            at = end + 1;
        }
        return count;
    }

    // True once the input was cut short.
    bool cut() const { return fault_ != Fault::None; }

    // Where and why the input was cut: "<file>:<line> : line longer than <n> characters; ..."
    // or "<file>:<line> : column <c>: NUL byte (0x00): ...".
    std::string message(const std::string& file) const {
        const std::string where = file + ":" + std::to_string(line_) + " : ";
        if (fault_ == Fault::NulByte)
            return where + "column " + std::to_string(column_ + 1) +
                   ": NUL byte (0x00): a source holds no NUL bytes; the input is not read further";
        return where + "line longer than " + std::to_string(maxLineLength_) +
               " characters; the input is not read further";
    }

private:
    enum class Fault { None, TooLong, NulByte };

    std::size_t maxLineLength_;
    Nul nul_;
    Fault fault_ = Fault::None;
    unsigned long line_ = 1;  // line of the next byte
    std::size_t column_ = 0;  // bytes of that line passed so far
};

// What readLimitedLine found: a line, a line longer than the limit, or the end.
enum class LimitedLine { Line, TooLong, End };

// Reads the next line of `in` into `line` without its LF (the last line may lack it),
// keeping at most `maxLength` bytes. A longer line is TooLong and is read no further
// than its first maxLength + 1 bytes, so an endless line is never read whole.
inline LimitedLine readLimitedLine(std::istream& in, std::string& line, std::size_t maxLength) {
    line.clear();
    std::streambuf* buffer = in.rdbuf();
    bool any = false;
    for (;;) {
        const int c = buffer != nullptr ? buffer->sbumpc() : std::char_traits<char>::eof();
        if (c == std::char_traits<char>::eof()) {
            in.setstate(std::ios::eofbit);
            return any ? LimitedLine::Line : LimitedLine::End;
        }
        any = true;
        if (c == '\n') return LimitedLine::Line;
        if (line.size() == maxLength) return LimitedLine::TooLong;
        line.push_back(static_cast<char>(c));
    }
}

} // namespace tavix
