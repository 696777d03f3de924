/* A module for the loader's tests: one entry, named as the program's modules name theirs. */
int velmora_probe_entry(void);
int velmora_probe_entry(void) {
    return 42;
}
