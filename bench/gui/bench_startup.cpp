// The main window's start-up and its refresh after a large navigator reply.
//
// BM_ProcessStartup/*: a fresh process of this program runs main as the real
// program does (application object, window, show, first connection attempt)
// and reports the time from entering main to the first paint of the window;
// "MainWindow" is the real window, "Minimal" a QMainWindow with one label,
// so the two figures of one run compare the program with the least a widgets
// program costs.
//
// BM_StartupMainWindow / BM_StartupMinimalWindow: the same two windows built
// and painted inside this process, where the application object already
// exists: what the window itself costs.
//
// BM_NavigatorReply*: a navigator reply of 10,000 configurations handed to
// the window as the bridge hands it (AdminNavigator on the GUI thread) until
// both views have processed the change and repainted; "Fill" into an empty
// window, "Unchanged" the same tree again (the steady state of every command).
#include "mainwindow.h"

#include <QApplication>
#include <QDir>
#include <QProcess>
#include <QLabel>
#include <QMainWindow>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <unistd.h>

namespace {

// Runs the event loop until the widget has been painted once.
class PaintWatch : public QObject {
public:
    explicit PaintWatch(QWidget *w) { w->installEventFilter(this); }
    bool painted = false;

protected:
    bool eventFilter(QObject *, QEvent *e) override
    {
        if (e->type() == QEvent::Paint)
            painted = true;
        return false;
    }
};

void ShowAndPaint(QWidget *w)
{
    PaintWatch watch(w);
    w->show();
    for (int i = 0; i < 1000 && !watch.painted; ++i)
        QApplication::processEvents(QEventLoop::AllEvents, 5);
}

// Start-up needs a working directory without settings, as on a first start.
struct ScratchDir {
    ScratchDir() : old(QDir::currentPath()) { QDir::setCurrent(dir.path()); }
    ~ScratchDir() { QDir::setCurrent(old); }
    QTemporaryDir dir;
    QString old;
};

const char kChildFlag[] = "--startup-child=";
QString g_self;

void ProcessStartup(benchmark::State &state, const char *kind)
{
    ScratchDir scratch;
    for (auto _ : state) {
        QProcess child;
        child.start(g_self, {QString::fromLatin1(kChildFlag) + QLatin1String(kind)});
        if (!child.waitForFinished(30000) || child.exitCode() != 0) {
            state.SkipWithError("the child did not report");
            return;
        }
        const double ns = child.readAllStandardOutput().trimmed().toDouble();
        state.SetIterationTime(ns / 1e9);
    }
}

void BM_ProcessStartupMainWindow(benchmark::State &state) { ProcessStartup(state, "main"); }
void BM_ProcessStartupMinimal(benchmark::State &state) { ProcessStartup(state, "minimal"); }
BENCHMARK(BM_ProcessStartupMainWindow)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_ProcessStartupMinimal)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_StartupMainWindow(benchmark::State &state)
{
    ScratchDir scratch;
    for (auto _ : state) {
        auto window = std::make_unique<MainWindow>();
        ShowAndPaint(window.get());
        state.PauseTiming();
        window.reset();
        QApplication::processEvents();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_StartupMainWindow)->Unit(benchmark::kMillisecond)->MinTime(1.0);

void BM_StartupMinimalWindow(benchmark::State &state)
{
    ScratchDir scratch;
    for (auto _ : state) {
        auto window = std::make_unique<QMainWindow>();
        window->setFixedSize(1000, 740);
        window->setCentralWidget(new QLabel(QStringLiteral("Tarvik"), window.get()));
        ShowAndPaint(window.get());
        state.PauseTiming();
        window.reset();
        QApplication::processEvents();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_StartupMinimalWindow)->Unit(benchmark::kMillisecond)->MinTime(1.0);

std::string Guid(uint32_t kind, uint32_t n)
{
    char text[64];
    std::snprintf(text, sizeof text, "{%08x-0000-4000-8000-%012x}", kind, n);
    return text;
}

// sets x configsPerSet configurations in the repository (one project per ten
// sets) and workConfigs in the working set.
std::shared_ptr<NavigatorNodeCopy> MakeTree(int sets, int configsPerSet, int workConfigs)
{
    auto root = std::make_shared<NavigatorNodeCopy>();
    root->type = NavigatorNodeCopy::kRoot;
    NavigatorNodeCopy work;
    work.type = NavigatorNodeCopy::kProject;
    NavigatorNodeCopy workSet;
    workSet.type = NavigatorNodeCopy::kSet;
    for (int c = 0; c < workConfigs; ++c) {
        NavigatorNodeCopy cfg;
        cfg.type = NavigatorNodeCopy::kConfig;
        cfg.id = uint32_t(c + 1) | (c == 0 ? 0x10000u : 0u);
        cfg.description = "Рабочая " + std::to_string(c);
        cfg.guidText = Guid(3, uint32_t(c));
        workSet.children.push_back(std::move(cfg));
    }
    work.children.push_back(std::move(workSet));
    root->children.push_back(std::move(work));
    uint32_t configId = uint32_t(workConfigs) + 1;
    for (int s = 0; s < sets; ++s) {
        if (s % 10 == 0) {
            NavigatorNodeCopy project;
            project.type = NavigatorNodeCopy::kProject;
            project.id = uint32_t(s / 10 + 1);
            project.description = "Проект " + std::to_string(s / 10);
            project.guidText = Guid(1, uint32_t(s / 10));
            root->children.push_back(std::move(project));
        }
        NavigatorNodeCopy set;
        set.type = NavigatorNodeCopy::kSet;
        set.id = uint32_t(s + 1);
        set.description = "Набор " + std::to_string(s);
        set.guidText = Guid(2, uint32_t(s));
        for (int c = 0; c < configsPerSet; ++c, ++configId) {
            NavigatorNodeCopy cfg;
            cfg.type = NavigatorNodeCopy::kConfig;
            cfg.id = configId & 0xFFFF;
            cfg.description = "Конфигурация " + std::to_string(c);
            cfg.descriptionEx = "описание";
            cfg.guidText = Guid(4, configId);
            set.children.push_back(std::move(cfg));
        }
        root->children.back().children.push_back(std::move(set));
    }
    return root;
}

void Refreshed(MainWindow *window)
{
    QApplication::processEvents();
    window->repaint();
}

void NavigatorFill(benchmark::State &state, int sets, int perSet, int work)
{
    ScratchDir scratch;
    const auto tree = MakeTree(sets, perSet, work);
    for (auto _ : state) {
        state.PauseTiming();
        auto window = std::make_unique<MainWindow>();
        ShowAndPaint(window.get());
        state.ResumeTiming();
        MainWindow::AdminNavigator(*tree, window.get());
        Refreshed(window.get());
        state.PauseTiming();
        window.reset();
        QApplication::processEvents();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * (int64_t(sets) * perSet + work));
}

void NavigatorUnchanged(benchmark::State &state, int sets, int perSet, int work)
{
    ScratchDir scratch;
    const auto tree = MakeTree(sets, perSet, work);
    MainWindow window;
    ShowAndPaint(&window);
    MainWindow::AdminNavigator(*tree, &window);
    Refreshed(&window);
    for (auto _ : state) {
        MainWindow::AdminNavigator(*tree, &window);
        Refreshed(&window);
    }
    state.SetItemsProcessed(state.iterations() * (int64_t(sets) * perSet + work));
}

void BM_NavigatorReplyFillRepository(benchmark::State &s) { NavigatorFill(s, 100, 100, 2); }
void BM_NavigatorReplyUnchangedRepository(benchmark::State &s) { NavigatorUnchanged(s, 100, 100, 2); }
void BM_NavigatorReplyFillWorkingSet(benchmark::State &s) { NavigatorFill(s, 1, 1, 10000); }
void BM_NavigatorReplyUnchangedWorkingSet(benchmark::State &s) { NavigatorUnchanged(s, 1, 1, 10000); }
BENCHMARK(BM_NavigatorReplyFillRepository)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NavigatorReplyUnchangedRepository)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NavigatorReplyFillWorkingSet)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NavigatorReplyUnchangedWorkingSet)->Unit(benchmark::kMillisecond);

// The child of BM_ProcessStartup: main of a widgets program up to the first
// paint, then the time in nanoseconds on stdout and an immediate exit.
int StartupChild(int argc, char **argv, const char *kind, std::chrono::steady_clock::time_point entered)
{
    QApplication::setOrganizationName(QStringLiteral("Dolmir"));
    QApplication::setApplicationName(QStringLiteral("TarvikAdmin"));
    QApplication app(argc, argv);
    std::unique_ptr<QWidget> window;
    if (std::strcmp(kind, "main") == 0) {
        auto main = std::make_unique<MainWindow>();
        PaintWatch watch(main.get());
        main->show();
        main->ConnectToMIRELServer();
        while (!watch.painted)
            QApplication::processEvents(QEventLoop::WaitForMoreEvents);
        window = std::move(main);
    } else {
        auto minimal = std::make_unique<QMainWindow>();
        minimal->setFixedSize(1000, 740);
        minimal->setCentralWidget(new QLabel(QStringLiteral("Tarvik"), minimal.get()));
        PaintWatch watch(minimal.get());
        minimal->show();
        while (!watch.painted)
            QApplication::processEvents(QEventLoop::WaitForMoreEvents);
        window = std::move(minimal);
    }
    const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - entered);
    std::printf("%lld\n", static_cast<long long>(ns.count()));
    std::fflush(stdout);
    _exit(0);
}

} // namespace

// A full widgets application: the window benchmarks need one. Without a
// display the offscreen platform is used.
int main(int argc, char **argv)
{
    const auto entered = std::chrono::steady_clock::now();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (argc > 1 && std::strncmp(argv[1], kChildFlag, std::strlen(kChildFlag)) == 0)
        return StartupChild(1, argv, argv[1] + std::strlen(kChildFlag), entered);
    QApplication app(argc, argv);
    g_self = QCoreApplication::applicationFilePath();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
