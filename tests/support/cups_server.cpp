#include "tests/support/cups_server.h"

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <pwd.h>
#include <signal.h>
#include <sys/inotify.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>

const CupsPaper CUPS_A4 = {"iso_a4_210x297mm", "A4", 595, 842, 20, 20, 30, 30};
const CupsPaper CUPS_LETTER = {"na_letter_8.5x11in", "Letter", 612, 792, 18, 18, 36, 36};
const CupsPaper CUPS_PDF_A4 = {"iso_a4_210x297mm", "A4", 595, 842, 0, 0, 0, 0};
const CupsPaper CUPS_PDF_LETTER = {"na_letter_8.5x11in", "Letter", 612, 792, 0, 0, 0, 0};

namespace {

constexpr const char* CUPSD = "/usr/sbin/cupsd";
constexpr const char* LPADMIN = "/usr/sbin/lpadmin";
constexpr const char* CUPSREJECT = "/usr/sbin/cupsreject";
constexpr const char* CUPS_PDF_PPD = "/usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd";
constexpr const char* GHOSTSCRIPT = "/usr/bin/gs";

// %g drops trailing zeros, so 595.0 becomes "595"; it keeps six significant digits, enough for
// these sizes.
std::string number(double v) {
    char s[32];
    std::snprintf(s, sizeof s, "%g", v);
    return s;
}

// The PPD of a PDF printer whose one filter keeps the job: the document goes to it unchanged.
// Without papers it names none, as no real printer's does.
std::string ppd(const std::string& filter, bool papers_too = true) {
    std::string text = "*PPD-Adobe: \"4.3\"\n*FormatVersion: \"4.3\"\n*FileVersion: \"1.0\"\n"
                       "*LanguageVersion: English\n*LanguageEncoding: ISOLatin1\n"
                       "*PCFileName: \"VELMORA.PPD\"\n*Manufacturer: \"Velmora tests\"\n"
                       "*Product: \"(Job keeper)\"\n*ModelName: \"Job keeper\"\n"
                       "*ShortNickName: \"Job keeper\"\n*NickName: \"Job keeper\"\n"
                       "*PSVersion: \"(3010.000) 0\"\n*LanguageLevel: \"3\"\n*ColorDevice: True\n"
                       "*DefaultColorSpace: RGB\n*FileSystem: False\n*Throughput: \"1\"\n"
                       "*LandscapeOrientation: Plus90\n*TTRasterizer: Type42\n"
                       "*cupsFilter2: \"application/pdf application/vnd.cups-pdf 0 " +
                       filter + "\"\n";
    if (!papers_too) return text;
    const CupsPaper papers[] = {CUPS_A4, CUPS_LETTER};
    for (const char* ui : {"PageSize", "PageRegion"}) {
        text += std::string("*OpenUI *") + ui + ": PickOne\n*OrderDependency: 10 AnySetup *" + ui +
                "\n*Default" + ui + ": A4\n";
        for (const CupsPaper& p : papers)
            text += std::string("*") + ui + " " + p.page_size + ": \"<</PageSize[" +
                    number(p.width) + " " + number(p.length) + "]>>setpagedevice\"\n";
        text += std::string("*CloseUI: *") + ui + "\n";
    }
    text += "*DefaultImageableArea: A4\n*DefaultPaperDimension: A4\n";
    for (const CupsPaper& p : papers) {
        text += std::string("*ImageableArea ") + p.page_size + ": \"" + number(p.left) + " " +
                number(p.bottom) + " " + number(p.width - p.right) + " " +
                number(p.length - p.top) + "\"\n";
        text += std::string("*PaperDimension ") + p.page_size + ": \"" + number(p.width) + " " +
                number(p.length) + "\"\n";
    }
    return text;
}

} // namespace

CupsServer::CupsServer() {
    const std::string r = root_.path;
    // cupsd runs the filter as its own user (lp, when the test is root): it must reach it.
    chmod(r.c_str(), 0755);
    for (const char* d :
         {"conf", "client", "home", "spool", "cache", "state", "log", "bin", "jobs"})
        mkdir((r + "/" + d).c_str(), 0755);
    jobs_ = r + "/jobs";
    chmod(jobs_.c_str(), 0777);
    socket_ = r + "/cups.sock";
    write_file(r + "/conf/cupsd.conf",
               "Listen " + socket_ +
                   "\nLogLevel info\nWebInterface No\n"
                   "Browsing No\nDefaultAuthType None\n"
                   "<Location />\nOrder allow,deny\nAllow all\n</Location>\n"
                   "<Policy default>\n<Limit All>\nOrder deny,allow\n"
                   "</Limit>\n</Policy>\n");
    std::string files = "FileDevice Yes\nServerRoot " + r + "/conf\nRequestRoot " + r +
                        "/spool\nCacheDir " + r + "/cache\nStateDir " + r + "/state\nTempDir " + r +
                        "/spool\nErrorLog stderr\nAccessLog " + r + "/log/access_log\nPageLog " +
                        r + "/log/page_log\nPrintcap " + r + "/printcap\n";
    // As root, cupsd runs filters as lp; as anyone else, as that user, who must be named.
    if (geteuid() != 0) {
        const passwd* pw = getpwuid(geteuid());
        const group* gr = getgrgid(getegid());
        if (!pw || !gr) {
            failure_ = "the test's user or group has no name";
            return;
        }
        files += std::string("User ") + pw->pw_name + "\nGroup " + gr->gr_name + "\nSystemGroup " +
                 gr->gr_name + "\n";
    }
    write_file(r + "/conf/cups-files.conf", files);
    // The filter: arguments job, user, title, copies, options and the file (or standard input).
    const std::string keep = r + "/bin/keep";
    write_file(keep, "#!/bin/sh\nt=\"" + jobs_ +
                         "/.job-$1\"\n"
                         "if [ -n \"$6\" ]; then cat \"$6\"; else cat; fi >\"$t\" && "
                         "mv \"$t\" \"" +
                         jobs_ + "/job-$1.pdf\"\n");
    chmod(keep.c_str(), 0755);
    write_file(r + "/keeper.ppd", ppd(keep));
    write_file(r + "/paperless.ppd", ppd(keep, false));

    watch_ = inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
    if (watch_ < 0 || inotify_add_watch(watch_, jobs_.c_str(), IN_MOVED_TO | IN_CLOSE_WRITE) < 0) {
        failure_ = std::string("inotify: ") + std::strerror(errno);
        return;
    }
    if (access(CUPSD, X_OK) != 0) {
        failure_ = std::string(CUPSD) + " is not installed";
        return;
    }
    cupsd_ = std::make_unique<Child>(CUPSD, r, std::vector<std::string>{},
                                     std::vector<std::string>{"-f", "-c", r + "/conf/cupsd.conf",
                                                              "-s", r + "/conf/cups-files.conf"});
    if (!cupsd_->wait_error("Listening to " + socket_, 20000))
        failure_ = "cupsd did not start listening:\n" + cupsd_->err();
}

// The server is ended before the members, its directory among them, are destroyed. Both checks are
// needed because the constructor may return before cupsd_ or watch_ is set.
CupsServer::~CupsServer() {
    if (cupsd_) cupsd_->terminate(5000);
    if (watch_ >= 0) close(watch_);
}

std::vector<std::string> CupsServer::client_env(const std::string& server) const {
    return {"CUPS_SERVER=" + (server.empty() ? socket_ : server),
            "CUPS_SERVERROOT=" + root_.path + "/client",
            "HOME=" + root_.path + "/home",
            "LPDEST",
            "PRINTER",
            "CUPS_USER",
            "PAPERSIZE",
            "PAPERCONF=" + papersize_file()};
}

bool CupsServer::admin(const std::vector<std::string>& args, std::string* why,
                       const char* program) {
    if (!program) program = LPADMIN;
    Child tool(program, root_.path, client_env(), args);
    const int status = tool.wait_exit(20000);
    if (status == 0) return true;
    *why = std::string(program) + " exited with " + std::to_string(status) + ": " + tool.err();
    return false;
}

// The device is /dev/null because the filter has already kept the document and sends nothing on;
// FileDevice Yes in the configuration is what lets a queue have a file: device.
bool CupsServer::add_queue(const std::string& name, const CupsPaper& paper, std::string* why) {
    return admin({"-p", name, "-E", "-v", "file:///dev/null", "-P", root_.path + "/keeper.ppd",
                  "-o", std::string("media-default=") + paper.media},
                 why);
}

bool CupsServer::add_paperless_queue(const std::string& name, std::string* why) {
    return admin({"-p", name, "-E", "-v", "file:///dev/null", "-P", root_.path + "/paperless.ppd"},
                 why);
}

bool CupsServer::add_pdf_queue(const std::string& name, const CupsPaper& paper, std::string* why) {
    for (const char* needed : {CUPS_PDF_PPD, GHOSTSCRIPT})
        if (!file_exists(needed)) {
            *why = std::string(needed) + " is not installed (printer-driver-cups-pdf)";
            return false;
        }
    if (!admin({"-p", name, "-E", "-v", "file://" + jobs_ + "/" + name + ".ps", "-P", CUPS_PDF_PPD},
               why))
        return false;
    return std::string(paper.page_size) == "A4" ||
           admin({"-p", name, "-o", std::string("PageSize=") + paper.page_size}, why);
}

bool CupsServer::set_default(const std::string& name, std::string* why) {
    return admin({"-d", name}, why);
}

bool CupsServer::refuse_jobs(const std::string& name, std::string* why) {
    return admin({name}, why, CUPSREJECT);
}

bool CupsServer::set_paper(const std::string& name, const CupsPaper& paper, std::string* why) {
    return admin({"-p", name, "-o", std::string("media-default=") + paper.media}, why);
}

bool CupsServer::await_event(const std::function<bool()>& ready, int timeout_ms) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    for (;;) {
        if (ready()) return true;
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                              end - std::chrono::steady_clock::now())
                              .count();
        if (left <= 0) return false;
        pollfd p{watch_, POLLIN, 0};
        if (poll(&p, 1, static_cast<int>(left)) <= 0) continue;
        alignas(inotify_event) char events[4096];
        ssize_t n;
        while ((n = read(watch_, events, sizeof events)) > 0)
            for (ssize_t at = 0; at < n;) {
                const auto* e = reinterpret_cast<const inotify_event*>(events + at);
                if ((e->mask & IN_CLOSE_WRITE) && e->len > 0) ++closes_[e->name];
                at += ssize_t(sizeof(inotify_event) + e->len);
            }
    }
}

std::string CupsServer::await_job(int job, int timeout_ms) {
    const std::string path = jobs_ + "/job-" + std::to_string(job) + ".pdf";
    return await_event([&] { return file_exists(path); }, timeout_ms) ? path : "";
}

std::string CupsServer::await_pdf_page(const std::string& queue, int count, int timeout_ms,
                                       std::string* why) {
    // cupsd writes each job to the device file through one open file, shared with the last
    // filter: the file is closed once the job's last byte is in.
    const std::string ps = queue + ".ps";
    if (!await_event([&] { return closes_[ps] >= count; }, timeout_ms)) {
        *why = "no page " + std::to_string(count) + " from " + queue;
        return "";
    }
    const std::string pdf = jobs_ + "/" + queue + "-" + std::to_string(count) + ".pdf";
    // cups-pdf's own command (its GSCall, at its default PDF version), lossless images kept.
    Child gs(GHOSTSCRIPT, jobs_, {},
             {"-q", "-dCompatibilityLevel=1.4", "-dNOPAUSE", "-dBATCH", "-dSAFER",
              "-sDEVICE=pdfwrite", "-sOutputFile=" + pdf, "-dAutoRotatePages=/PageByPage",
              "-dAutoFilterColorImages=false", "-dColorImageFilter=/FlateEncode",
              "-dPDFSETTINGS=/prepress", "-c", "-f", jobs_ + "/" + ps});
    const int status = gs.wait_exit(timeout_ms);
    if (status == 0) return pdf;
    *why = "gs exited with " + std::to_string(status) + ": " + gs.err();
    return "";
}

void CupsServer::kill() {
    if (!cupsd_) return;
    ::kill(cupsd_->pid(), SIGKILL);
    cupsd_->wait_exit(5000);
}

// --- HeldSocket --------------------------------------------------------------------------------

struct HeldSocket::Relay {
    struct Link {
        int client, server = -1;
        bool spoke = false;
        int requests = 0; // begun by the client since its release
        bool cut = false; // hung up on at a request past those allowed
    };
    std::string server_path;
    int listener = -1;
    int wake[2] = {-1, -1};
    std::mutex lock;
    std::condition_variable changed;
    bool released = false, stopping = false, spoke = false;
    int requests_passed = -1; // once released: how many requests a connection may begin, or all
    bool dead = false;        // a connection was hung up on: later ones are too, at once
    std::vector<Link> links;
    std::thread thread;

    static int connect_to(const std::string& path) {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un a{};
        a.sun_family = AF_UNIX;
        std::snprintf(a.sun_path, sizeof a.sun_path, "%s", path.c_str());
        if (fd >= 0 && ::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0) return fd;
        if (fd >= 0) close(fd);
        return -1;
    }

    // Copies what is there; false when either side has ended, or when a client (`counted`) begins
    // a request past the `allowed` ones. libcups sends a request only once the one before it
    // has been answered, so a request begins a read: "POST ", IPP's only method.
    static bool pass(int from, int to, Link* counted = nullptr, int allowed = -1) {
        char buf[65536];
        const ssize_t n = read(from, buf, sizeof buf);
        if (n <= 0) return false;
        if (counted && n >= 5 && std::memcmp(buf, "POST ", 5) == 0 && allowed >= 0 &&
            ++counted->requests > allowed) {
            counted->cut = true;
            return false;
        }
        for (ssize_t done = 0; done < n;) {
            const ssize_t w = write(to, buf + done, std::size_t(n - done));
            if (w <= 0) return false;
            done += w;
        }
        return true;
    }

    void run() {
        for (;;) {
            bool now_released;
            int allowed;
            {
                std::lock_guard<std::mutex> g(lock);
                if (stopping) return;
                now_released = released;
                allowed = requests_passed;
            }
            if (now_released)
                for (Link& l : links)
                    if (l.server < 0) l.server = connect_to(server_path);
            std::vector<pollfd> fds = {{listener, POLLIN, 0}, {wake[0], POLLIN, 0}};
            for (const Link& l : links) {
                fds.push_back({l.client, short(now_released || !l.spoke ? POLLIN : 0), 0});
                fds.push_back({l.server, short(l.server >= 0 ? POLLIN : 0), 0});
            }
            if (poll(fds.data(), fds.size(), -1) < 0) continue;
            if (fds[1].revents) {
                char c[64];
                while (read(wake[0], c, sizeof c) > 0) {
                }
            }
            std::vector<Link> kept;
            for (std::size_t i = 0; i < links.size(); ++i) {
                Link l = links[i];
                const short from_client = fds[2 + 2 * i].revents,
                            from_server = fds[3 + 2 * i].revents;
                bool open = true;
                if (from_client && !now_released) {
                    l.spoke = true;
                    std::lock_guard<std::mutex> g(lock);
                    spoke = true;
                    changed.notify_all();
                } else if (from_client) {
                    open = pass(l.client, l.server, &l, allowed);
                }
                if (open && from_server) open = pass(l.server, l.client);
                if (open && now_released && l.server < 0) open = false; // no server to pass to
                if (open) {
                    kept.push_back(l);
                } else {
                    close(l.client);
                    if (l.server >= 0) close(l.server);
                }
                if (l.cut) {
                    std::lock_guard<std::mutex> g(lock);
                    dead = true;
                }
            }
            links = kept;
            if (fds[0].revents & POLLIN) {
                const int c = accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
                bool now_dead;
                {
                    std::lock_guard<std::mutex> g(lock);
                    now_dead = dead;
                }
                // A dead server's socket: a client that tries again is hung up on at once.
                if (c >= 0 && now_dead)
                    close(c);
                else if (c >= 0)
                    links.push_back({c});
            }
        }
    }
};

HeldSocket::HeldSocket(const std::string& path, const std::string& server)
    : relay_(std::make_unique<Relay>()) {
    Relay& r = *relay_;
    r.server_path = server;
    r.listener = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un a{};
    a.sun_family = AF_UNIX;
    std::snprintf(a.sun_path, sizeof a.sun_path, "%s", path.c_str());
    // bind fails if the path exists, even when nothing listens there any more.
    unlink(path.c_str());
    if (bind(r.listener, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
        listen(r.listener, 16) != 0 || pipe2(r.wake, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    chmod(path.c_str(), 0777);
    // Started last, when the listener and the pipe are ready. The reference stays valid because
    // relay_ keeps the Relay at one address and the destructor joins the thread first.
    r.thread = std::thread([&r] { r.run(); });
}

HeldSocket::~HeldSocket() {
    Relay& r = *relay_;
    if (r.thread.joinable()) {
        {
            std::lock_guard<std::mutex> g(r.lock);
            r.stopping = true;
        }
        (void)!write(r.wake[1], "s", 1);
        r.thread.join();
    }
    // The thread has ended by now or was never started, so links can be read without the lock.
    for (const Relay::Link& l : r.links) {
        close(l.client);
        if (l.server >= 0) close(l.server);
    }
    for (int fd : {r.listener, r.wake[0], r.wake[1]})
        if (fd >= 0) close(fd);
}

bool HeldSocket::await_client(int timeout_ms) {
    Relay& r = *relay_;
    std::unique_lock<std::mutex> g(r.lock);
    // The condition is checked before waiting, so a client that spoke earlier counts at once.
    // spoke is never reset: later calls do not wait for a further client.
    return r.changed.wait_for(g, std::chrono::milliseconds(timeout_ms), [&] { return r.spoke; });
}

void HeldSocket::release(int requests) {
    Relay& r = *relay_;
    {
        std::lock_guard<std::mutex> g(r.lock);
        r.released = true;
        r.requests_passed = requests;
        r.dead = false;
    }
    (void)!write(r.wake[1], "r", 1);
}
