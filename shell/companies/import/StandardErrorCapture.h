#pragma once
// Collects what a C library writes to standard error during the calls made
// through this object, so that its complaints reach the user's message
// instead of a terminal nobody reads. Standard error is one for the whole
// process: use it on the interface thread around library calls only, never
// around code of ours that may log.

#include <QStringList>

namespace velmarp {

class StandardErrorCapture {
public:
    StandardErrorCapture();
    ~StandardErrorCapture();
    StandardErrorCapture(const StandardErrorCapture&) = delete;
    StandardErrorCapture& operator=(const StandardErrorCapture&) = delete;

    // Runs the call with standard error written into the capture.
    template <class Call>
    decltype(auto) operator()(Call&& call) {
        const Redirection redirected(*this);
        return call();
    }

    // The non-blank lines written so far.
    QStringList lines() const;

private:
    struct Redirection {
        explicit Redirection(StandardErrorCapture& c);
        ~Redirection();
        int saved = -1;  // the real standard error while redirected
    };
    int file_ = -1;  // an unnamed temporary file
};

}  // namespace velmarp
