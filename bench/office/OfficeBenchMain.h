#pragma once
// The main of a benchmark that drives the headless LibreOffice: the benchmarks run, then the office
// that they started is shut down.
#include "platform/office/UnoOffice.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

namespace ortelan::bench {

inline int RunOfficeBenchmarks(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    ShutdownLibreOffice();
    return 0;
}

} // namespace ortelan::bench
