#pragma once

// Runs a program of the machine the tests run on, such as python3, the
// reader we did not write that checks our files, and gives it paths in the
// form it understands. Needs QtCore only (library tronvel_test_host).
//
// Under Wine the tests are Windows programs and python3 is a Unix one. Wine
// does start a Unix program, but hands back no process handle (so its end
// cannot be waited for) and no pipes (it writes to the terminal of the whole
// run). There it runs through /bin/sh, with files for its standard streams
// and for its exit code, and paths are turned into Unix ones.

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace host_program {

const char* const kPython = "/usr/bin/python3";

struct Run {
    bool started = false;
    bool finished = false;  // ended by itself within the time given
    int exit_code = -1;
    QByteArray out;
    QByteArray err;
    bool ok() const { return finished && exit_code == 0; }
    // What to show when it went wrong.
    QString failure() const;
};

// True in a Windows program that runs under Wine.
bool under_wine();

// `path` (a file of this program's) as a host program must be given it.
QString path(const QString& path);

// Whether the host has `program` (a Unix path).
bool present(const QString& program);

// Runs `program` (a Unix path) with `args`, `input` on its standard input
// and the NAME=value settings of `environment` added to its environment.
// Paths among the args must have gone through path().
Run run(const QString& program, const QStringList& args, const QByteArray& input = {},
        int timeout_ms = 120000, const QStringList& environment = {});

inline Run python(const QStringList& args, const QByteArray& input = {}, int timeout_ms = 120000) {
    return run(QString::fromLatin1(kPython), args, input, timeout_ms);
}

}  // namespace host_program
