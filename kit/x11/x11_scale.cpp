#include "kit/x11/x11_scale.h"

int x11_choose_scale(Display*) {
    return 1;
}
