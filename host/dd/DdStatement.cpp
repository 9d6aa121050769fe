/*
 * Parses the text value of a DD into a list of data sets or an error text. parseDdValue cuts the
 * value at each ';' and gives the pieces to parseItem, which picks the form. The DSN= and
 * host-path forms may carry options: parseOptions splits them and checks the keys, then
 * takeAttributes checks the values and stores them. Parsing stops at the first problem with error
 * set, and what was parsed until then is dropped, so a half-filled DdDataSet does not reach the
 * caller.
 */
#include "host/dd/DdStatement.h"

#include <cctype>
#include <map>
#include <string>

#include "host/DataSetName.h"
#include "host/RecordFormat.h"
#include "host/store/CatalogEntry.h"

namespace tavix::host {
namespace {

// substr stops at the end of the text, so a text shorter than the prefix simply compares unequal.
bool startsWith(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }

// What stands as a blank around a separator: any white space (a tab pasted from a job).
constexpr std::string_view kBlanks = " \t\n\v\f\r";

bool isBlank(char c) { return kBlanks.find(c) != std::string_view::npos; }

// `text` without the blanks that stand around a separator (',' '=' of an attribute).
std::string_view trimmed(std::string_view text) {
    const std::size_t first = text.find_first_not_of(kBlanks);
    // A text of blanks alone must leave here, since substr throws when it starts at npos.
    if (first == std::string_view::npos) return {};
    return text.substr(first, text.find_last_not_of(kBlanks) - first + 1);
}

// "A, B and C".
std::string listed(const std::vector<std::string_view>& names) {
    std::string text;
    // The first name is tested before the last, so a single name gets no " and ". Three names take
    // nothing, ", " and " and " in front of them.
    for (std::size_t i = 0; i < names.size(); ++i)
        text += std::string(i == 0 ? "" : i + 1 == names.size() ? " and " : ", ") + std::string(names[i]);
    return text;
}

// "KEY=VALUE,KEY=VALUE" into a map of upper-case keys, blanks around ',' and '='
// ignored; false with `error` set on a malformed, unknown or repeated key (an
// unknown one with what `form`, "a host path", takes).
bool parseOptions(std::string_view text, std::string_view form, const std::vector<std::string_view>& allowed,
                  std::map<std::string, std::string>& options, std::string& error) {
    while (true) {
        const std::size_t comma = text.find(',');
        const std::string_view option = trimmed(text.substr(0, comma));
        // Catches a doubled comma, a trailing one and a list with nothing in it: "LRECL=80,"
        // passes its first round and fails here on the second.
        if (option.empty()) {
            error = "empty option after ','";
            return false;
        }
        const std::size_t equal = option.find('=');
        const std::string_view key = trimmed(option.substr(0, equal));
        // The split is at the first '=', so a value may contain others. A missing '=' is handled
        // apart because npos + 1 wraps to 0 and would take the key as its own value.
        const std::string_view value = equal == std::string_view::npos ? "" : trimmed(option.substr(equal + 1));
        if (key.empty() || value.empty()) {
            error = "option '" + std::string(option) + "' is not KEY=VALUE";
            return false;
        }
        const std::string upperKey = upperName(key);
        bool known = false;
        for (std::string_view name : allowed) known = known || upperKey == name;
        if (!known) {
            error = "unknown option '" + upperKey + "': " + std::string(form) + " takes " + listed(allowed);
            return false;
        }
        // emplace refuses a key already present. Since keys are stored in upper case,
        // "lrecl=80,LRECL=90" counts as a repeat; the value keeps its case for error texts.
        if (!options.emplace(upperKey, std::string(value)).second) {
            error = "option '" + upperKey + "' given twice";
            return false;
        }
        if (comma == std::string_view::npos) return true;
        text = text.substr(comma + 1);
    }
}

bool parseNumber(const std::string& key, const std::string& text, int low, int high, int& value, std::string& error) {
    long number = 0;
    // Five digits at most keep number below 100000, so it cannot overflow. Leading zeros count:
    // "00080" gives 80, but "000080" is refused. A sign or a blank fails the digit test, and value
    // is left unchanged on failure.
    bool digits = !text.empty() && text.size() <= 5;
    for (char c : text) {
        digits = digits && c >= '0' && c <= '9';
        if (digits) number = number * 10 + (c - '0');
    }
    if (!digits || number < low || number > high) {
        error = key + "=" + text + " is not a number from " + std::to_string(low) + " to " + std::to_string(high);
        return false;
    }
    value = static_cast<int>(number);
    return true;
}

// RECFM, LRECL, BLKSIZE, DSORG, KEYLEN and KEYOFF of `options` into `attributes`.
bool takeAttributes(const std::map<std::string, std::string>& options, DataSetAttributes& attributes,
                    std::string& error) {
    // For the numeric keys parseNumber sits in the condition: a good number is stored and makes
    // the condition false, the branches after it test other keys, and the loop goes on. Those
    // branches are entered only on failure. The map is sorted, so of two bad values BLKSIZE is
    // reported before LRECL, whatever order they were written in.
    for (const auto& [key, value] : options) {
        if (key == "RECFM") {
            attributes.recfm = upperName(value);
            if (!recordKindOf(attributes.recfm)) {
                error = "RECFM=" + value + " is not a known record format";
                return false;
            }
        } else if (key == "DSORG") {
            attributes.dsorg = upperName(value);
            if (attributes.dsorg != "PS" && attributes.dsorg != "PO" && attributes.dsorg != "DA" &&
                attributes.dsorg != "IS") {
                error = "DSORG=" + value + " is not PS, PO, DA or IS";
                return false;
            }
        } else if (key == "LRECL" && !parseNumber(key, value, kLrecl.least, kLrecl.most, attributes.lrecl, error)) {
            return false;
        } else if (key == "BLKSIZE" &&
                   !parseNumber(key, value, kBlksize.least, kBlksize.most, attributes.blksize, error)) {
            return false;
        } else if (key == "KEYLEN" && !parseNumber(key, value, 1, kKeyLength.most, attributes.keyLength, error)) {
            return false;
        } else if (key == "KEYOFF" &&
                   !parseNumber(key, value, kKeyOffset.least, kKeyOffset.most, attributes.keyOffset, error)) {
            return false;
        }
    }
    return true;
}

bool parseCataloged(std::string_view text, DdDataSet& dataSet, std::string& error) {
    dataSet.kind = DdKind::Cataloged;
    const std::size_t comma = text.find(',');
    const std::string_view given = trimmed(text.substr(0, comma));
    std::string_view name, member;
    if (!splitMemberName(given, name, member)) {
        error = "'" + std::string(given) + "' is not NAME or NAME(MEMBER)";
        return false;
    }
    if (!isValidDataSetName(name)) {
        error = "'" + std::string(name) + "' is not a valid data-set name";
        return false;
    }
    if (!member.empty() && !isValidMemberName(member)) {
        error = "'" + std::string(member) + "' is not a valid member name";
        return false;
    }
    dataSet.dsname = upperName(name);
    dataSet.member = upperName(member);
    if (comma == std::string_view::npos) return true;
    std::map<std::string, std::string> options;
    if (!parseOptions(text.substr(comma + 1), "DSN=",
                      {"DISP", "DSORG", "RECFM", "LRECL", "BLKSIZE", "KEYLEN", "KEYOFF"}, options, error))
        return false;
    if (const auto disp = options.find("DISP"); disp != options.end()) {
        static const std::map<std::string, Disp> disps = {
            {"SHR", Disp::Shr}, {"OLD", Disp::Old}, {"MOD", Disp::Mod}, {"NEW", Disp::New}};
        const auto known = disps.find(upperName(disp->second));
        if (known == disps.end()) {
            error = "DISP=" + disp->second + " is not SHR, OLD, MOD or NEW";
            return false;
        }
        dataSet.disp = known->second;
        // DISP is taken out so that options holds attributes alone; otherwise the next test would
        // refuse a plain "DSN=A.B,DISP=SHR".
        options.erase(disp);
    }
    if (!options.empty() && dataSet.disp != Disp::New) {
        error = "DSORG, RECFM, LRECL, BLKSIZE, KEYLEN and KEYOFF are allowed only with DISP=NEW";
        return false;
    }
    if (!takeAttributes(options, dataSet.attributes, error)) return false;
    // A member without a DSORG is let through; only an organisation that was written and is not PO
    // contradicts it.
    if (!dataSet.member.empty() && !dataSet.attributes.dsorg.empty() && dataSet.attributes.dsorg != "PO") {
        error = "a member needs DSORG=PO";
        return false;
    }
    // The map is asked because it shows which keys were written, which the numbers in attributes
    // need not reveal.
    if ((options.count("KEYLEN") != 0 || options.count("KEYOFF") != 0) && dataSet.attributes.dsorg != "IS") {
        error = "KEYLEN and KEYOFF need DSORG=IS";
        return false;
    }
    return true;
}

// Where the attributes after a host path begin: its first ",KEYWORD=" (a
// letter, then letters and digits; blanks may stand around the ',' and the '='),
// so that an attribute a host path does not take is refused by name, never read
// as part of the path; npos when none. Any other comma belongs to the path
// ("a, b.txt").
std::size_t attributesStart(std::string_view text) {
    // Returns text.size() when only blanks follow, so the result has to be compared with the size
    // before it is used as an index.
    const auto skipBlanks = [text](std::size_t at) {
        while (at < text.size() && isBlank(text[at])) ++at;
        return at;
    };
    // In "/tmp/a, b.txt,LRECL=80" the comma at 6 is followed by the word "b", which ends at '.',
    // so the search goes on. After the comma at 13 the word LRECL ends at '=', and 13 is returned.
    for (std::size_t comma = text.find(','); comma != std::string_view::npos; comma = text.find(',', comma + 1)) {
        std::size_t end = skipBlanks(comma + 1);
        // The cast is needed because isalpha is undefined for negative char values, which bytes
        // above 127 can be.
        if (end == text.size() || std::isalpha(static_cast<unsigned char>(text[end])) == 0) continue;
        while (end < text.size() && std::isalnum(static_cast<unsigned char>(text[end])) != 0) ++end;
        end = skipBlanks(end);
        if (end < text.size() && text[end] == '=') return comma;
    }
    return std::string_view::npos;
}

bool parseHostPath(std::string_view text, DdDataSet& dataSet, std::string& error) {
    dataSet.kind = DdKind::HostPath;
    const std::size_t pathEnd = attributesStart(text);
    if (pathEnd == std::string_view::npos) {
        // Without attributes the text is taken as it stands, blanks at its end included.
        dataSet.path = std::string(text);
        return true;
    }
    // The blanks before the attributes' ',' are no part of the path.
    const std::string_view path = text.substr(0, pathEnd);
    // When nothing but blanks comes before the comma, npos + 1 wraps to 0 and the path becomes
    // empty, which the next test reports.
    dataSet.path = std::string(path.substr(0, path.find_last_not_of(kBlanks) + 1));
    if (dataSet.path.empty()) {
        error = "no host path before '" + std::string(trimmed(text.substr(pathEnd))) + "'";
        return false;
    }
    std::map<std::string, std::string> options;
    return parseOptions(text.substr(pathEnd + 1), "a host path", {"RECFM", "LRECL", "BLKSIZE"}, options, error) &&
           takeAttributes(options, dataSet.attributes, error);
}

bool parseItem(std::string_view item, DdDataSet& dataSet, std::string& error) {
    // The upper-case copy only serves to recognise the form. The original item is passed on, so a
    // host path keeps its case.
    const std::string upper = upperName(item);
    if (upper == "DUMMY") {
        dataSet.kind = DdKind::Dummy;
        return true;
    }
    if (upper == "SYSOUT=*") {
        dataSet.kind = DdKind::Sysout;
        return true;
    }
    // Tested before the search for '/', so "DSN=A/B" is refused as a data-set name and not taken
    // for a path.
    if (startsWith(upper, "DSN=")) return parseCataloged(item.substr(4), dataSet, error);
    if (item.find('/') != std::string_view::npos) return parseHostPath(item, dataSet, error);
    error = "'" + std::string(item) + "' is neither DSN=, a host path (with a '/'), SYSOUT=* nor DUMMY";
    return false;
}

} // namespace

DdParse parseDdValue(std::string_view value) {
    DdParse result;
    if (value.empty()) {
        result.error = "empty value";
        return result;
    }
    while (true) {
        const std::size_t semicolon = value.find(';');
        DdDataSet dataSet;
        if (!parseItem(value.substr(0, semicolon), dataSet, result.error)) {
            // Data sets already parsed are dropped too: one bad item refuses the whole value.
            result.dataSets.clear();
            return result;
        }
        result.dataSets.push_back(std::move(dataSet));
        if (semicolon == std::string_view::npos) return result;
        // After a trailing ';' an empty item remains, which parseItem refuses, so "DUMMY;" is an
        // error.
        value = value.substr(semicolon + 1);
    }
}

} // namespace tavix::host
