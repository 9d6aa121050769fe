/* A caller of the host layer written in C: the vexa codes and the kelp entry record must compile as C. */
#include "host/KelpEntry.h"
#include "host/VexaCodes.h"

int volume_of_entry(const kelp_entry* entry, char* volser, int rc)
{
    int i;
    if (rc != VEXA_OK)
        return rc == VEXA_ERR_NOT_CATALOGED ? VEXA_ERR_NOT_FOUND : rc;
    for (i = 0; i < (int)sizeof entry->volser; ++i)
        volser[i] = entry->volser[i];
    return VEXA_OPEN_INPUT | VEXA_OPEN_SEQUENTIAL;
}
