// RandR's requests in Xlib's request and reply calls. The extension's opcode is learnt once per
// display and forgotten when it closes (the Generic Event extension, which libXext's own
// extension list would register RandR with, is never asked for); every error of RandR's is
// taken here as it comes to the reply it was waiting for, so Xlib's error handler never sees
// it. The replies' lists are read whole and checked against their own counts before use.
#include "kit/x11/x11_randr.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

// Xlib's request and reply calls, after the C++ headers: Xlibint.h defines min and max.
#include <X11/Xlibint.h>
#include <X11/extensions/randr.h>
#include <X11/extensions/randrproto.h>
#undef min
#undef max

namespace {

// More than any screen's monitors or outputs come to: a longer list is taken as no answer.
constexpr std::size_t MOST_BYTES = std::size_t(1) << 20;

struct Known {
    Display* dpy;
    int opcode; // -1: the display has no RandR
};
std::mutex known_lock;
std::vector<Known> known; // the displays open now whose RandR was asked for

int on_close(Display* dpy, XExtCodes*) {
    const std::lock_guard<std::mutex> g(known_lock);
    std::erase_if(known, [dpy](const Known& k) { return k.dpy == dpy; });
    return 0;
}

// An error of a RandR request reaches a reply of this file's, which gives up on it.
int on_error(Display*, xError* error, XExtCodes* codes, int* ret_code) {
    if (error->majorCode != codes->major_opcode) return False; // not RandR's: Xlib's handler
    *ret_code = 0;
    return True;
}

// RandR's major opcode on this display, -1 where it has none. The list's lock is not held while
// Xlib's display lock is taken (asking, or closing, which calls on_close with it held).
int randr_opcode(Display* dpy) {
    {
        const std::lock_guard<std::mutex> g(known_lock);
        for (const Known& k : known)
            if (k.dpy == dpy) return k.opcode;
    }
    XExtCodes* codes = XInitExtension(dpy, RANDR_NAME);
    const int opcode = codes ? codes->major_opcode : -1;
    if (codes) XESetError(dpy, codes->extension, on_error);
    // A display without RandR has an entry of its own for the close to be heard.
    if (!codes) codes = XAddExtension(dpy);
    if (codes) XESetCloseDisplay(dpy, codes->extension, on_close);
    const std::lock_guard<std::mutex> g(known_lock);
    known.push_back({dpy, opcode});
    return opcode;
}

// A RandR request of `size` bytes, its own fields set by fill, and its reply, whose fixed part
// has `fixed` bytes, with the data after it read whole; false (any data skipped) for an error,
// no RandR, or data longer than MOST_BYTES.
template <typename Request, typename Reply, typename Fill>
bool ask(Display* dpy, CARD8 minor, std::size_t size, Fill fill, Reply* rep, std::size_t fixed,
         std::vector<char>* data) {
    const int opcode = randr_opcode(dpy);
    if (opcode < 0) return false;
    const std::size_t rest = fixed - sz_xReply; // beyond the 32 bytes every reply has
    LockDisplay(dpy);
    auto* req = static_cast<Request*>(_XGetRequest(dpy, minor, size));
    req->reqType = static_cast<CARD8>(opcode);
    req->randrReqType = minor;
    fill(req);
    bool answered =
        _XReply(dpy, reinterpret_cast<xReply*>(rep), static_cast<int>(rest >> 2), xFalse) != 0 &&
        std::size_t(rep->length) * 4 >= rest;
    const std::size_t bytes = answered ? std::size_t(rep->length) * 4 - rest : 0;
    if (bytes > MOST_BYTES) {
        _XEatDataWords(dpy, static_cast<unsigned long>(bytes >> 2));
        answered = false;
    } else if (answered) {
        data->resize(bytes);
        if (bytes) _XRead(dpy, data->data(), static_cast<long>(bytes));
    }
    UnlockDisplay(dpy);
    SyncHandle();
    return answered;
}

template <typename T> T read_at(const std::vector<char>& data, std::size_t at) {
    T v;
    std::memcpy(&v, data.data() + at, sizeof v);
    return v;
}

// The screen's current outputs; false where there is no answer.
bool current_outputs(Display* dpy, std::vector<CARD32>* outputs, CARD32* config_time) {
    xRRGetScreenResourcesCurrentReply rep{};
    std::vector<char> data;
    const auto fill = [dpy](xRRGetScreenResourcesCurrentReq* req) {
        req->window = static_cast<CARD32>(DefaultRootWindow(dpy));
    };
    if (!ask<xRRGetScreenResourcesCurrentReq>(dpy, X_RRGetScreenResourcesCurrent,
                                              sz_xRRGetScreenResourcesCurrentReq, fill, &rep,
                                              sz_xRRGetScreenResourcesCurrentReply, &data))
        return false;
    const std::size_t before = std::size_t(rep.nCrtcs) * 4; // the CRTCs come first
    if (before + std::size_t(rep.nOutputs) * 4 > data.size()) return false;
    for (std::size_t i = 0; i < rep.nOutputs; ++i)
        outputs->push_back(read_at<CARD32>(data, before + i * 4));
    *config_time = rep.configTimestamp;
    return true;
}

// An output's name; false where there is no answer (it went meanwhile).
bool output_name(Display* dpy, CARD32 output, CARD32 config_time, std::string* name) {
    xRRGetOutputInfoReply rep{};
    std::vector<char> data;
    const auto fill = [output, config_time](xRRGetOutputInfoReq* req) {
        req->output = output;
        req->configTimestamp = config_time;
    };
    if (!ask<xRRGetOutputInfoReq>(dpy, X_RRGetOutputInfo, sz_xRRGetOutputInfoReq, fill, &rep,
                                  sz_xRRGetOutputInfoReply, &data))
        return false;
    // The CRTCs, modes and clones come before the name.
    const std::size_t before =
        (std::size_t(rep.nCrtcs) + std::size_t(rep.nModes) + std::size_t(rep.nClones)) * 4;
    if (before + rep.nameLength > data.size()) return false;
    name->assign(data.data() + before, rep.nameLength);
    return true;
}

} // namespace

bool x11_randr_monitors(Display* dpy, std::vector<X11RandrMonitor>* out) {
    xRRGetMonitorsReply rep{};
    std::vector<char> data;
    const auto fill = [dpy](xRRGetMonitorsReq* req) {
        req->window = static_cast<CARD32>(DefaultRootWindow(dpy));
        req->get_active = xTrue;
    };
    if (!ask<xRRGetMonitorsReq>(dpy, X_RRGetMonitors, sz_xRRGetMonitorsReq, fill, &rep,
                                sz_xRRGetMonitorsReply, &data))
        return false;
    // Each monitor: its fixed part, then its outputs.
    std::size_t at = 0;
    for (CARD32 i = 0; i < rep.nmonitors; ++i) {
        if (at + sz_xRRMonitorInfo > data.size()) return false;
        const auto m = read_at<xRRMonitorInfo>(data, at);
        at += sz_xRRMonitorInfo + std::size_t(m.noutput) * 4;
        out->push_back({m.x, m.y, m.width, m.height, m.primary != 0});
    }
    return true;
}

bool x11_randr_output_names(Display* dpy, std::vector<std::string>* out) {
    std::vector<CARD32> outputs;
    CARD32 config_time = 0;
    if (!current_outputs(dpy, &outputs, &config_time)) return false;
    for (const CARD32 output : outputs) {
        std::string name;
        if (output_name(dpy, output, config_time, &name)) out->push_back(name);
    }
    return true;
}

bool x11_randr_output_name(Display* dpy, unsigned long output, std::string* name) {
    return output_name(dpy, static_cast<CARD32>(output), CurrentTime, name);
}
