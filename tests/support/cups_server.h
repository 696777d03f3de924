// A CUPS server of the test's own: cupsd with a private configuration, spool and socket, run as
// the test's user, and queues whose filter keeps each job as a file, jobs/job-<n>.pdf. The
// queues are PDF printers described by a PPD of the fixture's own, so that cupsd tells a client
// the papers and margins a real printer would, and takes the PDF as it is sent.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "tests/support/process.h"
#include "tests/support/test_support.h"

// The papers of the fixture's queues: their sizes and the PPD's printable areas, in points.
struct CupsPaper {
    const char* media; // the IPP name a queue's default is set to
    double width, length;
    double left, right, top, bottom;
};
extern const CupsPaper CUPS_A4;     // 595 x 842, margins 20 left and right, 30 top and bottom
extern const CupsPaper CUPS_LETTER; // 612 x 792, margins 18 left and right, 36 top and bottom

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
    // server, an empty client configuration directory, a home of its own.
    std::vector<std::string> client_env(const std::string& server = "") const;

    // A queue with the fixture's filter and that paper as its default; false with *why.
    bool add_queue(const std::string& name, const CupsPaper& paper, std::string* why);
    bool set_default(const std::string& name, std::string* why);
    bool set_paper(const std::string& name, const CupsPaper& paper, std::string* why);

    // Waits until the job's file is kept; its path, or "" on time-out.
    std::string await_job(int job, int timeout_ms);

  private:
    bool admin(const std::vector<std::string>& args, std::string* why);

    TempDir root_;
    std::string socket_, jobs_, failure_;
    std::unique_ptr<Child> cupsd_;
    int watch_ = -1;
};

// A stand-in for the server's socket that holds every client until released: the test knows a
// client has reached its server, and that it waits for an answer that has not come, without
// guessing at times. Released, it passes every connection on to the real server.
class HeldSocket {
  public:
    HeldSocket(const std::string& path, const std::string& server);
    ~HeldSocket();
    HeldSocket(const HeldSocket&) = delete;
    HeldSocket& operator=(const HeldSocket&) = delete;

    // Until a client has connected and sent its first bytes; false on time-out.
    bool await_client(int timeout_ms);
    // From now on, each client's bytes go to the server and back.
    void release();

  private:
    struct Relay;
    std::unique_ptr<Relay> relay_;
};
