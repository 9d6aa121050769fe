/*
 * Cuts the path at the last period of its final component and adds the new ending.
 */
#include "CopybookPath.h"

std::string copybookPathFor(const std::string& inputPath)
{
    const size_t slash = inputPath.rfind('/');
    const size_t componentStart = slash == std::string::npos ? 0 : slash + 1;
    const size_t period = inputPath.rfind('.');
    // "a.d/NAME" has its period before the component and becomes "a.d/NAME.cpy"; "A.B.asmi"
    // becomes "A.B.cpy".
    if (period == std::string::npos || period < componentStart)
        return inputPath + ".cpy";
    return inputPath.substr(0, period) + ".cpy";
}
