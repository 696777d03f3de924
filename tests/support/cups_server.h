// A CUPS server of the test's own: cupsd with a private configuration, spool and socket, run as
// the test's user, and two kinds of queue. The fixture's own queues are PDF printers described by
// a PPD of the fixture's own, whose filter keeps each job as a file, jobs/job-<n>.pdf, so that
// cupsd tells a client the papers and margins a real printer would and takes the PDF as it is
// sent. CUPS-PDF queues are described by that driver's own PPD (printer-driver-cups-pdf) and
// go through the filters cupsd chooses for it; the page they make is kept as cups-pdf's backend
// would keep it (see add_pdf_queue).
#pragma once
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/process.h"
#include "tests/support/test_support.h"

// The papers of the fixture's queues: their sizes and the PPD's printable areas, in points.
struct CupsPaper {
    const char* media;     // the IPP name a queue's default is set to
    const char* page_size; // the PPD's name for it
    double width, length;
    double left, right, top, bottom;
};
extern const CupsPaper CUPS_A4;     // 595 x 842, margins 20 left and right, 30 top and bottom
extern const CupsPaper CUPS_LETTER; // 612 x 792, margins 18 left and right, 36 top and bottom
// The CUPS-PDF PPD's A4 and US Letter: the same sizes, printable to the edges.
extern const CupsPaper CUPS_PDF_A4;
extern const CupsPaper CUPS_PDF_LETTER;

class CupsServer {
  public:
    // Starts cupsd and waits until it listens; check started() (ASSERT) before use.
    CupsServer();
    ~CupsServer();
    CupsServer(const CupsServer&) = delete;
    CupsServer& operator=(const CupsServer&) = delete;

    bool started() const { return !failure_.empty() ? false : true; }
    const std::string& failure() const { return failure_; }
    // The server's socket, as CUPS_SERVER names it.
    const std::string& socket() const { return socket_; }
    // A client's environment for this server (and no other configuration of the host's): its
    // server, an empty client configuration directory, a home of its own, no PAPERSIZE, and for
    // /etc/papersize the file papersize_file() (which a test may write).
    std::vector<std::string> client_env(const std::string& server = "") const;
    std::string papersize_file() const { return root_.path + "/papersize"; }

    // A queue with the fixture's filter and that paper as its default; false with *why.
    bool add_queue(const std::string& name, const CupsPaper& paper, std::string* why);
    // A queue with the fixture's filter whose PPD names no paper at all: the server reports no
    // default media for it.
    bool add_paperless_queue(const std::string& name, std::string* why);
    // A CUPS-PDF queue: the driver's own PPD, at its default (A4) or with the paper's PageSize
    // set as a user sets it (lpadmin -o PageSize=Letter, which makes it the PPD's default).
    // cups-pdf's own backend writes into the user's home and as anyone but root may not run at
    // all, so cupsd's file: device takes the page instead (the PostScript the PPD's filters
    // make), and await_pdf_page turns it into a PDF with the backend's own Ghostscript command.
    bool add_pdf_queue(const std::string& name, const CupsPaper& paper, std::string* why);
    bool set_default(const std::string& name, std::string* why);
    bool set_paper(const std::string& name, const CupsPaper& paper, std::string* why);
    // The queue takes no more jobs (cupsreject): the server refuses them.
    bool refuse_jobs(const std::string& name, std::string* why);

    // Waits until the job's file is kept; its path, or "" on time-out.
    std::string await_job(int job, int timeout_ms);
    // Waits until the CUPS-PDF queue has written its `count`-th page (1 for its first job), and
    // makes it a PDF as cups-pdf does; the PDF's path, or "" with *why.
    std::string await_pdf_page(const std::string& queue, int count, int timeout_ms,
                               std::string* why);

    // Ends cupsd at once, as a crash would: its socket stays, with no one listening on it.
    void kill();

  private:
    // Runs lpadmin, or that other administration program, with these arguments.
    bool admin(const std::vector<std::string>& args, std::string* why,
               const char* program = nullptr);
    // Until `ready` holds, reading the jobs directory's events as they come; false on time-out.
    bool await_event(const std::function<bool()>& ready, int timeout_ms);

    TempDir root_;
    std::string socket_, jobs_, failure_;
    std::unique_ptr<Child> cupsd_;
    int watch_ = -1;
    std::map<std::string, int> closes_; // writes ended, per file of the jobs directory
};

// A stand-in for the server's socket that holds every client until released: the test knows a
// client has reached its server, and that it waits for an answer that has not come, without
// guessing at times; never released, it is a server that takes connections and never answers.
// Released, it passes every connection on to the real server.
class HeldSocket {
  public:
    HeldSocket(const std::string& path, const std::string& server);
    ~HeldSocket();
    HeldSocket(const HeldSocket&) = delete;
    HeldSocket& operator=(const HeldSocket&) = delete;

    // Until a client has connected and sent its first bytes; false on time-out.
    bool await_client(int timeout_ms);
    // From now on, each client's bytes go to the server and back. With `requests` (0 or more),
    // a connection is hung up on as its client begins the request after that many, and every
    // connection after it at once, as a server that dies in the middle of a job leaves them.
    void release(int requests = -1);

  private:
    struct Relay;
    std::unique_ptr<Relay> relay_;
};
