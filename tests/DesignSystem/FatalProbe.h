#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

// Runs DesignFatalProbe, which stops the process on a broken resource, and collects what it printed.
struct FatalProbe
{
    bool stopped = false; // crashed or exited with a failure
    QString out;
    QStringList errLines;

    static FatalProbe run(const QStringList& args)
    {
        QProcess process;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove(QStringLiteral("QT_MESSAGE_PATTERN"));
        process.setProcessEnvironment(env);
        process.start(QStringLiteral(DESIGN_FATAL_PROBE), args);
        process.waitForFinished(30000);
        FatalProbe result;
        result.stopped = process.exitStatus() == QProcess::CrashExit || process.exitCode() != 0;
        result.out = QString::fromUtf8(process.readAllStandardOutput()).trimmed();
        result.errLines = QString::fromUtf8(process.readAllStandardError()).split(QLatin1Char('\n'));
        return result;
    }
};
