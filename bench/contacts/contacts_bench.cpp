// Times the contacts book over a generated store of 100,000 friends:
// the search engine beside iconv + grep over the same file, the search and
// the listing from the click to the shown result, and one add and one modify.
#include "GeneratedStore.h"

#include "app/contacts/ContactSearch.h"
#include "app/contacts/ContactStore.h"
#include "app/contacts/ContactsCommands.h"
#include "app/contacts/FriendEdits.h"
#include "app/contacts/MyFuzzyQuery.h"
#include "common/MessageBoxService.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

constexpr int kFriends = 100000;
constexpr int kRuns = 7;

// Runs run the given number of times and returns the middle of the sorted timings, in ms. For an
// even count this is the upper of the two middle values, so 4 runs give times[2]. runs must be at
// least 1.
double MedianMs(int runs, const std::function<void()>& run)
{
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer clock;
        clock.start();
        run();
        times.push_back(clock.nsecsElapsed() / 1e6);
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

// The yardstick: decode the store to UTF-8 and pick the lines holding the term.
void IconvGrep(const QString& store, const QString& term, const QString& out)
{
    QProcess shell;
    // The term and the paths go in as the positional arguments $1 to $3 of sh -c, not spliced into
    // the script, so spaces or quotes in them are not parsed by the shell. LC_ALL=C makes grep
    // compare plain bytes.
    shell.start("sh", {"-c", "iconv -f GB18030 -t UTF-8 \"$1\" | LC_ALL=C grep -F -e \"$2\" > \"$3\"", "sh", store,
                       term, out});
    // Waits with no time limit, so the timing covers the whole pipeline.
    shell.waitForFinished(-1);
}

// Builds a visible 1200x800 window holding a hidden frame, a label, a progress bar and a 1 ms
// timer under fixed object names. All of them are children of the form, so deleting the form frees
// them.
QWidget* StandInMainForm()
{
    auto* form = new QWidget;
    form->resize(1200, 800);
    auto* frame = new QFrame(form);
    frame->setObjectName("WaitFrame");
    frame->setGeometry(0, 0, 400, 90);
    frame->hide();
    (new QLabel(frame))->setObjectName("Label1");
    (new QProgressBar(frame))->setObjectName("ProBar");
    auto* timer = new QTimer(form);
    timer->setObjectName("WaitTimer");
    timer->setInterval(1);
    form->show();
    return form;
}

// From the menu command to the listing on screen.
double ListingMs(qw::ContactsCommands& commands)
{
    QElapsedTimer clock;
    double shownAt = -1;
    QTimer poll;
    // On each pass the zero-interval timer looks for a visible modal window. The first one it sees
    // is taken as the listing: it is painted, timed and closed, which ends the wait loop below.
    QObject::connect(&poll, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || !modal->isVisible())
            return;
        QApplication::processEvents();  // let it paint
        shownAt = clock.nsecsElapsed() / 1e6;
        poll.stop();
        modal->close();
    });
    // Started before the command, so the polling runs during whatever event processing the command
    // does, as well as in the loop below.
    poll.start(0);
    clock.start();
    commands.MyViewer();
    while (shownAt < 0)
        QApplication::processEvents(QEventLoop::WaitForMoreEvents);
    return shownAt;
}

}  // namespace

int main(int argc, char** argv)
{
    // The offscreen platform and a fresh temporary data root are set before QApplication is made,
    // so no screen is needed and no real data is touched.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir home;
    qputenv("QUENWICK_HOME", home.path().toLocal8Bit());
    QApplication app(argc, argv);
    qw::ScriptedMessageBoxes boxes;
    // Message boxes go to a scripted recorder instead of the screen.
    qw::SetMessageBoxService(&boxes);

    const QByteArray store = GenerateContactStore(kFriends);
    {
        QFile file(qw::ContactStorePath());
        // A failed or short write ends the run with exit code 1.
        if (!file.open(QIODevice::WriteOnly) || file.write(store) != store.size())
            return 1;
    }
    std::printf("store: %d friends, %.1f MB GB18030\n\n", kFriends, store.size() / 1e6);

    std::printf("%-34s %10s %12s %7s\n", "search term (matches)", "engine ms", "iconv+grep", "ratio");
    const QString grepOut = home.filePath("grep.out");
    for (const QString& term : {QStringLiteral("13900012345"), QStringLiteral("王芳"), QStringLiteral("同事"),
                                QStringLiteral("电话")}) {
        qsizetype matches = 0;
        // matches keeps the count from the last run; every run searches the same store, so every
        // run gives the same count.
        const double engine = MedianMs(kRuns, [&] { matches = qw::SearchContacts(term).matches; });
        const double baseline = MedianMs(kRuns, [&] { IconvGrep(qw::ContactStorePath(), term, grepOut); });
        const QString label = QStringLiteral("%1 (%2)").arg(term).arg(matches);
        std::printf("%-34s %10.1f %12.1f %7.2f\n", label.toUtf8().constData(), engine, baseline, engine / baseline);
    }

    QWidget* mainForm = StandInMainForm();
    auto* commands = new qw::ContactsCommands(mainForm);
    {
        qw::MyFuzzyQuery search(mainForm);
        search.show();
        search.findChild<QLineEdit*>("Text1")->setText(QStringLiteral("电话"));
        auto* ok = search.findChild<QPushButton*>("Command1");
        // Three clicks, each followed by one pass of event processing; the median of the three is
        // printed.
        const double ms = MedianMs(3, [&] {
            ok->click();
            QApplication::processEvents();
        });
        std::printf("\nsearch matching every friend, click to result: %.0f ms\n", ms);
    }
    std::vector<double> listings;
    // Three listings are timed and sorted, and the middle one is printed.
    for (int i = 0; i < 3; ++i)
        listings.push_back(ListingMs(*commands));
    std::sort(listings.begin(), listings.end());
    std::printf("full listing, menu command to result:          %.0f ms\n", listings[1]);

    int added = 0;
    const double add = MedianMs(5, [&] {
        // Each run adds a friend with a new number, so the five adds never repeat a name. The
        // modify runs then all change the first of these, number 0.
        qw::AddFriend({QStringLiteral("新朋友%1号").arg(added++), "1", "", "", "", ""});
    });
    const double modify = MedianMs(5, [&] { qw::ModifyFriend({QStringLiteral("新朋友0号"), "2", "", "", "", ""}); });
    std::printf("add one friend:                                %.0f ms\n", add);
    std::printf("modify one friend:                             %.0f ms\n", modify);
    delete mainForm;
    return 0;
}
