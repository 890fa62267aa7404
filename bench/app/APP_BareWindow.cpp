// APP_BareWindow.cpp - the peer of Tarvik's start: a bare Qt window of the same size, from the
// start of its process to its first paint (measured as Tarvik measures its first map).

#include <QApplication>
#include <QPainter>
#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <ctime>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

namespace {

double BareMillisSinceStart()
{
    std::ifstream in("/proc/self/stat");
    std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::size_t close = all.rfind(')');
    if (close == std::string::npos) return -1;
    std::istringstream fields(all.substr(close + 2));
    std::string field;
    unsigned long long start = 0;
    for (int i = 3; i <= 22 && fields >> field; ++i)
        if (i == 22) start = std::stoull(field);
    timespec boot{};
    ::clock_gettime(CLOCK_BOOTTIME, &boot);
    return (boot.tv_sec + boot.tv_nsec / 1e9 - start / static_cast<double>(::sysconf(_SC_CLK_TCK))) * 1000.0;
}

class BareWindow_t : public QWidget {
protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter(this).fillRect(rect(), Qt::white);
        if (reported_) return;
        reported_ = true;
        std::printf("first-map-ms %.1f\n", BareMillisSinceStart());
        std::fflush(stdout);
        QTimer::singleShot(0, qApp, &QApplication::quit);
    }

private:
    bool reported_ = false;
};

} // namespace

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    BareWindow_t window;
    window.resize(1024, 720);
    window.show();
    return application.exec();
}
