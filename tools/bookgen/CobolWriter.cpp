/*
 * Walks the DSECTs of topModule and writes their statements as copybook text through one
 * CopybookLine. convertMacro picks the name, opens the output and runs a Converter over the
 * sections; the first nonzero status abandons the file. Nesting follows topModule.currentLevel: a
 * DS flagged org opens an -ORG group and leaves the level one deeper, and a later ORG returns to
 * that level and opens a REDEFINES group beside it. Levels, group sizes and WriterState carry over
 * from statement to statement, so statements must be converted in list order and tidyModule must
 * run between inputs.
 */
#include "CobolWriter.h"

#include "Analysis.h"
#include "AsmModule.h"
#include "BookgenError.h"
#include "CopybookLine.h"
#include "CopybookPath.h"

#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdarg>

#include "common/files/CommFile.h"
#include "common/files/CommittedFile.h"

namespace {

// Writer state that lives beside topModule; reset by tidyModule.
struct WriterState {
    // Numbers unnamed items and -RED- groups alike: after an item ending in -0001, the next
    // REDEFINES group is -RED-02.
    int symbolNum = 1;      // number of the next generated name
    int orgIdx = 0;         // ORG groups opened
    // While set, item sizes are counted in redefineSize, and the ORG group sizes stand still
    // unless sizeCheck is set.
    bool inRedefine = false;
    int redefineSize = 0;   // bytes received by the open REDEFINES group
    bool lastRedefine = false;  // the open REDEFINES group is full and closes before the next item
    bool sizeCheck = false;     // an ORG group was opened inside a REDEFINES group
};

WriterState writer;

// Base name of a DSECT without name.
constexpr const char* unnamedSectionName = "DSECT";

// Implicit width in bits of a non-character item without byte length.
constexpr int implicitWidths[] = {
    /* C  */ 0,   /* G  */ 16,  /* X  */ 8,   /* B  */ 8,   /* F  */ 32,  /* H  */ 16,  /* E  */ 32,
    /* D  */ 64,  /* P  */ 8,   /* Z  */ 8,   /* A  */ 32,  /* Y  */ 16,  /* S  */ 16,  /* V  */ 32,
    /* J  */ 32,  /* Q  */ 64,  /* R  */ 32,  /* U  */ 32,  /* CA */ 8,   /* CE */ 8,   /* CU */ 16,
    /* EH */ 32,  /* EB */ 32,  /* ED */ 32,  /* DH */ 64,  /* DB */ 64,  /* DD */ 64,  /* LH */ 128,
    /* LB */ 128, /* LQ */ 128, /* FD */ 64,  /* AD */ 64,  /* VD */ 64,  /* JD */ 64,  /* QD */ 64,
    /* QY */ 20,  /* RD */ 64,  /* SY */ 20,  /* LD */ 128, /* LABEL */ 0, /* NONE */ 0,
};
// The table is indexed by enumerator, so a new data type needs an entry at its own position; this
// checks the count, not the order.
static_assert(std::size(implicitWidths) == I_TYPE_NONE + 1);

int implicitWidth(asmDataType type)
{
    return type >= 0 && type <= I_TYPE_NONE ? implicitWidths[type] : 0;
}

std::string formatText(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Formats twice: the first pass only measures, on a copy because vsnprintf uses up its argument
// list. The second writes the text, its terminator falling on the string's own.
std::string formatText(const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    va_list measure;
    va_copy(measure, arguments);
    const int length = std::vsnprintf(nullptr, 0, format, measure);
    va_end(measure);
    std::string text(length > 0 ? static_cast<std::size_t>(length) : 0, '\0');
    std::vsnprintf(text.data(), text.size() + 1, format, arguments);
    va_end(arguments);
    return text;
}

// Sizes are added in 64 bits and clamped here, so a huge duplication factor cannot overflow the
// int counters.
int saturate(std::int64_t value)
{
    return value > INT_MAX ? INT_MAX : value < INT_MIN ? INT_MIN : static_cast<int>(value);
}

// Grows the table on demand, new groups starting at 0 bytes. The reference is good only until a
// later call grows the table again.
int& orgSizeOf(int group)
{
    if (group >= static_cast<int>(topModule.orgSize.size()))
        topModule.orgSize.resize(static_cast<std::size_t>(group) + 1, 0);
    return topModule.orgSize[static_cast<std::size_t>(group)];
}

std::string sectionBaseName(const asmDSection* section)
{
    return section && section->sectionName ? section->sectionName->simpleString : unnamedSectionName;
}

class Converter {
public:
    Converter(std::FILE* copybook, bool displayMode) : line_(copybook, displayMode, topModule.currentCol) {}

    int convertSection(asmDSection* section)
    {
        line_.clear();
        topModule.currentSection = section;
        const std::string name = sectionBaseName(section) + ".";
        // The record header uses the plain puts and is never split over two lines: from column
        // counter 7, "01 " and the period leave 72 - 7 - 4 = 61 characters for the name.
        if (!line_.placeName("01 "))
            return levelTooDeep(1);
        if (!line_.placeName(name))
            return nameTooLong(name);
        line_.writeOut();
        ++topModule.currentLevel;
        for (asmInstruction* statement = getInstructionBegin(section->instList); statement; statement = statement->next)
            if (int status = convertInst(statement))
                return status;
        return 0;
    }

private:
    int convertInst(asmInstruction* statement)
    {
        return statement->instType == I_INSTR_ORG ? convertOrg(statement) : convertDs(statement);
    }

    int convertDs(asmInstruction* statement)
    {
        // Closing is delayed by one item, so that the item filling the group still belongs to it.
        // With an ORG group of 8 bytes and items of 4, 4 and 2, the second brings the count to 8
        // and sets lastRedefine; the third steps the level back and is written beside the group.
        if (writer.inRedefine) {
            writer.redefineSize = saturate(std::int64_t{writer.redefineSize} + statement->instAllocSize);
            if (writer.lastRedefine) {
                --topModule.currentLevel;
                writer.inRedefine = false;
                writer.redefineSize = 0;
                writer.lastRedefine = false;
            }
            if (orgSizeOf(topModule.currOrgIndex) <= writer.redefineSize)
                writer.lastRedefine = true;
        }

        // A statement without a data expression writes no item, but its allocated size has already
        // been counted above.
        const asmOperand* operand = getOperandBegin(statement->instOperandVec);
        const auto* data = operand ? dynamic_cast<const asmDataExpression*>(operand->opExprList) : nullptr;
        if (!data)
            return 0;
        // A missing factor means one item; a factor of 0 writes nothing and takes no generated
        // number.
        const int duplication = data->duplicationFactor ? decimalValue(data->duplicationFactor) : 1;
        if (duplication < 1)
            return 0;

        // Relative move: it relies on the counter standing at 7, where each writeOut leaves it.
        // Level 2 then starts at 9, level 3 at 11.
        line_.advance((topModule.currentLevel - 1) * 2);
        if (int status = formatLevel())
            return status;

        std::string name;
        if (statement->instSymbol) {
            name = statement->instSymbol->simpleString;
        } else {
            name = formatText("%s-%04d", sectionBaseName(topModule.currentSection).c_str(), writer.symbolNum++);
        }

        // The target of an ORG is wrapped in a group for REDEFINES to name. A target A at level 2
        // gives "02 A-ORG." and then "03 A" with its picture; the level stays at 3, so the items
        // after it join the group.
        if (statement->org) {
            if (int status = placeFitted(name + "-ORG."))
                return status;
            line_.writeOut();
            // convertOrg reads these two back, so a target has to be converted before the ORG that
            // returns to it.
            statement->orgLevel = topModule.currentLevel;
            statement->orgIndex = writer.orgIdx;
            orgSizeOf(writer.orgIdx++);
            ++topModule.currentLevel;
            line_.moveTo(CopybookLine::firstColumn + (topModule.currentLevel - 1) * 2);
            if (int status = formatLevel())
                return status;
            if (writer.inRedefine)
                writer.sizeCheck = true;
        }
        if (int status = placeFitted(name))
            return status;

        // Zero here means no length in bytes, and the picture below falls back on the implicit
        // length or width.
        const int length = data->lengthModifierType == I_LENGTH_BYTE_MODIFIER ? decimalValue(data->lengthModifier) : 0;
        // An item enlarges the groups opened so far, including one this statement has just opened,
        // because orgIdx has already moved on. A factor of 3 with length 8 adds 24 bytes.
        if (!writer.inRedefine || writer.sizeCheck) {
            const std::int64_t bytes = std::int64_t{length} * duplication;
            for (int group = writer.sizeCheck ? 1 : 0; group < writer.orgIdx; ++group)
                orgSizeOf(group) = saturate(orgSizeOf(group) + bytes);
        }

        int status = 0;
        if (data->dataEType == I_TYPE_C) {
            // A character item without byte length takes the type's implicit length of 1.
            const int pictureLength = length < 1 ? 1 : length;
            status = duplication == 1 ? clauseFitted(formatText(" PIC X(%04d).", pictureLength))
                                      : clauseFitted(formatText(" PIC X(%04d)", pictureLength));
        } else {
            // A length of 4 bytes gives PIC 1(0032). The product is taken in 64 bits because eight
            // times a large length can pass the int range.
            const std::int64_t bits = std::int64_t{length} * 8;
            const int width = bits < 1 ? implicitWidth(data->dataEType) : saturate(bits);
            status = duplication == 1 ? clauseFitted(formatText(" PIC 1(%04d) USAGE BIT.", width))
                                      : clauseFitted(formatText(" PIC 1(%04d) USAGE BIT", width));
        }
        // The period ends the item, so the picture carries it only when no OCCURS follows. Each
        // clause is placed separately and may move to a fresh line.
        if (status == 0 && duplication > 1)
            status = clauseFitted(formatText(" OCCURS %03d TIMES.", duplication));
        if (status)
            return status;
        line_.writeOut();
        return 0;
    }

    int convertOrg(asmInstruction* statement)
    {
        // The next group counts from zero; a lastRedefine left set would close it at its first
        // item.
        writer.sizeCheck = false;
        writer.lastRedefine = false;
        writer.redefineSize = 0;
        const asmInstruction* target = statement->orgTarget;
        // Without a target that takes up bytes there is nothing to redefine: no line is written
        // and the level stays.
        if (!target || target->instAllocSize < 1)
            return 0;
        // Returning to the target's own level leaves any deeper groups and puts the new group
        // beside the -ORG group it redefines.
        topModule.currentLevel = target->orgLevel;
        topModule.currOrgIndex = target->orgIndex;
        writer.inRedefine = true;

        line_.advance((topModule.currentLevel - 1) * 2);
        if (int status = formatLevel())
            return status;
        const std::string base = target->instSymbol ? target->instSymbol->simpleString : std::string();
        if (int status = placeFitted(formatText("%s-RED-%02d REDEFINES ", base.c_str(), writer.symbolNum++)))
            return status;
        // Must spell the group name just as convertDs wrote it, symbol plus "-ORG.", or REDEFINES
        // would refer to an unknown item.
        if (int status = placeFitted(base + "-ORG."))
            return status;
        line_.writeOut();
        ++topModule.currentLevel;
        return 0;
    }

    // The level number goes where the column counter stands, without the fit rule.
    int formatLevel()
    {
        // Level 32 starts at 7 + 31 * 2 = 69 and its three characters just reach 72; level 33
        // would start at 71 and is refused.
        if (topModule.currentLevel < 0 || !line_.formatClause(formatText("%02d ", topModule.currentLevel)))
            return levelTooDeep(topModule.currentLevel);
        return 0;
    }

    int placeFitted(const std::string& name)
    {
        return line_.placeNameFitted(name) ? 0 : nameTooLong(name);
    }

    int clauseFitted(const std::string& clause)
    {
        return line_.formatClauseFitted(clause) ? 0 : nameTooLong(clause);
    }

    static int nameTooLong(const std::string& name)
    {
        return bookgenError("Name does not fit a copybook line: %s\n", name.c_str());
    }

    static int levelTooDeep(int level)
    {
        return bookgenError("Level %d does not fit a copybook line\n", level);
    }

    CopybookLine line_;
};

} // namespace

std::string copybookName(const char* inputPath, CopybookOutputs& outputs)
{
    // With two -o names and three inputs, the third input gets the name derived from its path.
    if (outputs.next < outputs.count)
        return outputs.names[outputs.next++];
    return copybookPathFor(inputPath);
}

int convertMacro(const char* inputPath, CopybookOutputs& outputs)
{
    const std::string name = copybookName(inputPath, outputs);
    // Tested before the output is opened, while the input is still untouched.
    if (tavix::refuseOutputOverInput("bookgen", inputPath, name))
        return BOOKGEN_FAILURE;
    tavix::CommittedFile copybook(name);
    if (!copybook.open())
        return bookgenError("Error opening output file: %s (%s)\n", name.c_str(), copybook.error().c_str());
    Converter converter(copybook.stream(), outputs.displayMode);
    for (asmDSection* section = topModule.dsecList ? getDSectionBegin(topModule.dsecList) : nullptr; section;
         section = section->next)
        if (int status = converter.convertSection(section)) {
            // A partly converted copybook is given up rather than committed; the flush then pushes
            // out lines already shown in display mode.
            copybook.abandon();
            std::fflush(stdout);
            return status;
        }
    if (!copybook.commit())
        return bookgenError("Error writing output file: %s (%s)\n", name.c_str(), copybook.error().c_str());
    std::printf("output filename = %s\n", name.c_str());
    std::fflush(stdout);
    return 0;
}

// Without this reset the next input would inherit levels, group sizes and generated numbers. The
// list pointer is cleared after the release so that nothing reaches the freed sections.
void tidyModule()
{
    asmDSectionListFree(topModule.dsecList);
    topModule.dsecList = nullptr;
    topModule.currentSection = nullptr;
    topModule.currentAddress = 0;
    topModule.orgSize.clear();
    topModule.currOrgIndex = 0;
    topModule.currentLevel = 1;
    topModule.currentCol = CopybookLine::firstColumn;
    writer = WriterState{};
}
