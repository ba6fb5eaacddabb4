/*
 * Starts qmtool as a child process, waits for it to end and collects its exit code and both output
 * streams.
 */
#include "tests/support/tool_run_helpers.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>
#include <sys/resource.h>

#ifndef QM_QMTOOL_PATH
#error "QM_QMTOOL_PATH must name the qmtool executable"
#endif

ToolRun RunQmTool(const std::vector<std::string>& args, const std::vector<std::string>& unset, uint64_t fileSizeLimit)
{
    QStringList list;
    for (const std::string& a : args) list << QString::fromStdString(a);
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const std::string& name : unset) environment.remove(QString::fromStdString(name));
    process.setProcessEnvironment(environment);
    if (fileSizeLimit)
        process.setChildProcessModifier([fileSizeLimit] {
            const rlimit limit{rlim_t(fileSizeLimit), rlim_t(fileSizeLimit)};
            setrlimit(RLIMIT_FSIZE, &limit);
        });
    process.start(QStringLiteral(QM_QMTOOL_PATH), list);
    ToolRun run;
    // After two minutes, or if qmtool cannot start, the result keeps exit code -1 and empty texts;
    // a crash also gives -1.
    if (!process.waitForFinished(120000)) return run;
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.out = process.readAllStandardOutput().toStdString();
    run.err = process.readAllStandardError().toStdString();
    return run;
}
