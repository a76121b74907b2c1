// The start-up anchor of bench_startup: a program that links Qt Widgets and
// nothing of the IDE, showing a maximized main window. Started by the bench,
// it prints the seconds from its spawn to its window shown and idle, then its
// own peak memory, and ends.
#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QMainWindow>

#include <cstdio>
#include <cstdlib>

#include "benchfair.h"

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    QMainWindow window;
    window.setWindowTitle("Minimal");
    window.showMaximized();
    QObject::connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock, [] {
        const char* at = std::getenv("KORVEX_BENCH_SPAWNED");
        std::printf("%.6f 0 0 0 %.1f\n", at ? bench::WallSeconds() - std::atof(at) : 0, bench::OwnPeakMegabytes());
        std::fflush(stdout);
        std::_Exit(0);
    });
    QApplication::exec();
    return 1;
}
