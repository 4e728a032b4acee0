/*
 * Runs the tests under a QCoreApplication, as the window they examine belongs to a child process.
 */
#include "tst_atspi.h"

QTEST_GUILESS_MAIN(TestAtSpi)
