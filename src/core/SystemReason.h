#pragma once

#include <QString>

// Why the system refused to write or read a file, in the program's own Portuguese
// words, whatever language the C library or Windows speaks. The phrase ends a
// sentence that names the file ("Não foi possível gravar o arquivo ...: <phrase>."):
// it starts in lower case and has no full stop.
namespace SystemReason {

// From an error number of the C library (errno). A number without a phrase of ours
// is told by its number, in Portuguese too.
QString fromErrno(int error);

// From a Windows error code (GetLastError), in the same phrases as the C library's
// numbers. The codes are Windows' own numbers, so the table is the same on every
// system that builds it.
QString fromWindows(unsigned long error);

// The reason of the system call that failed last on this thread: errno's on Unix,
// GetLastError()'s on Windows.
QString ofLastCall();

// A reason as the end of a sentence: one full stop, however it was written.
QString sentenceEnd(const QString &reason);

} // namespace SystemReason
