#pragma once
// Runs a blocking piece of work (a network transfer) on a worker thread while
// the calling thread keeps processing its events, so windows keep painting and
// signals sent by the work (progress) arrive in order before the call returns.

#include <QEventLoop>
#include <QThread>
#include <exception>
#include <optional>
#include <type_traits>

namespace velmarp {

template <class Work>
auto RunOnWorkerThread(Work&& work) -> std::invoke_result_t<Work&> {
    using Result = std::invoke_result_t<Work&>;
    std::optional<Result> result;
    std::exception_ptr failure;
    QThread* thread = QThread::create([&] {
        try {
            result.emplace(work());
        } catch (...) {
            failure = std::current_exception();
        }
    });
    QEventLoop loop;
    QObject::connect(thread, &QThread::finished, &loop, &QEventLoop::quit);
    thread->start();
    loop.exec();
    thread->wait();
    delete thread;
    if (failure) std::rethrow_exception(failure);
    return std::move(*result);
}

}  // namespace velmarp
