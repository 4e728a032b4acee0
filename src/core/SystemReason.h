#pragma once

#include <QString>

// Why the system refused to write or read a file, in the program's own Portuguese
// words, whatever language the C library or Windows speaks. The phrase ends a
// sentence that names the file ("Não foi possível gravar o arquivo ...: <phrase>."):
// it starts in lower case and has no full stop.
namespace SystemReason {

// From an error number of the C library (errno). Numbers without a phrase of ours
// are told in Qt's words.
QString fromErrno(int error);

#ifdef Q_OS_WIN
// From a Windows error code (GetLastError). Codes without a phrase of ours are told
// in the system's words.
QString fromWindows(unsigned long error);
#endif

// The reason of the system call that failed last on this thread: errno's on Unix,
// GetLastError()'s on Windows.
QString ofLastCall();

// A reason as the end of a sentence: one full stop, however it was written.
QString sentenceEnd(const QString &reason);

} // namespace SystemReason
