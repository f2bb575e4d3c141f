#include "shell/AppContext.h"

#include <QtGlobal>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <optional>
#include <pthread.h>

using namespace Qt::StringLiterals;

namespace {

constexpr size_t kContextStackBytes = 8 * 1024 * 1024;

AppContext fixedContext()
{
    AppContext context;
    context.productName = u"Lerchruf"_s;
    context.version = QStringLiteral(LERCHRUF_VERSION);
    context.identifier = u"com.hornwache.clock"_s;
    context.description = u"A modern alarm clock with weekly schedules for macOS"_s;
    context.window = {u"main"_s, u"Lerchruf"_s, 700, 650};
    return context;
}

struct Job
{
    std::optional<AppContext> context;
};

void* buildOnThread(void* argument)
{
    auto* job = static_cast<Job*>(argument);
    try {
        job->context = fixedContext();
    } catch (const std::exception& error) {
        std::fprintf(stderr, "failed to build the application context during creation: %s\n", error.what());
        std::fflush(stderr);
        std::_Exit(101);
    } catch (...) {
        std::fprintf(stderr, "failed to build the application context during creation\n");
        std::fflush(stderr);
        std::_Exit(101);
    }
    return nullptr;
}

} // namespace

AppContext buildAppContext()
{
    Job job;
    pthread_attr_t attributes;
    pthread_t thread {};
    const bool created = pthread_attr_init(&attributes) == 0
        && pthread_attr_setstacksize(&attributes, kContextStackBytes) == 0
        && pthread_create(&thread, &attributes, &buildOnThread, &job) == 0;
    pthread_attr_destroy(&attributes);
    if (!created)
        qFatal("unable to create thread with 8MiB stack");
#ifdef Q_OS_LINUX
    pthread_setname_np(thread, "app-context");
#endif
    pthread_join(thread, nullptr);
    if (!job.context) {
        std::fprintf(stderr, "failed to build the application context during creation\n");
        std::exit(101);
    }
    return *job.context;
}
