/* A Wayland window's module built for another version of the program: its entry refuses every
 * version it is called with, as a module from another tree does. */
const void* velmora_wayland_entry(unsigned version, const void* core);
const void* velmora_wayland_entry(unsigned version, const void* core) {
    (void)version;
    (void)core;
    return 0;
}
