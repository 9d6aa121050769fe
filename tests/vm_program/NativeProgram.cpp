// The native program PROGNAT the program-management tests LINK to: RC 9.
extern "C" __attribute__((visibility("default"))) int PROGNAT_TAVIX_VM_EXIT(char*, char*, char*, char*, char*, char*,
                                                                             char*, char*, char*, char*) {
    return 9;
}
