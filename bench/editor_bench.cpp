// The editor's patient look-ups on the current schema at 20,000 and 200,000 patients (one to
// three episodes each, forty providers), both databases at once so that every figure comes
// from rounds interleaved over the two sizes, the size that goes first alternating:
//   - the type-ahead's keys 'S', 'Smith', 'Smith, J' and a text that matches nobody, for a
//     user restricted to the shown provider's patients and for an unrestricted one: each
//     key under 5 ms at 200,000, and at most 2 x its time at 20,000;
//   - the patient search dialog of the unrestricted user at 200,000 (the practice's whole
//     list): its first rows painted under 30 ms, and the whole list in it within 1.3 x raw
//     libpq reading the same rows (interleaved); the other lists for information.
// VL_BENCH_EXPLAIN=1 prints the look-ups' plans at 200,000 first.
// VL_BENCH_ROUNDS sets the rounds (default 21).
#include "bench/bench_support.h"
#include "core/dezazida.h"
#include "editor/frmspatnt.h"
#include "editor/patients.h"
#include "platform/controls/ctList.h"
#include "platform/win/InstallSettings.h"
#include "testsupport/TestDatabase.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QElapsedTimer>
#include <QThread>
#include <libpq-fe.h>
#include <QStringList>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <random>
#include <vector>

namespace {

constexpr int kProviders = 40;
const QStringList kTyped = {QStringLiteral("S"), QStringLiteral("Smith"), QStringLiteral("Smith, J"),
                            QStringLiteral("Smith, Qx")};

int Rounds() {
    const int n = qEnvironmentVariableIntValue("VL_BENCH_ROUNDS");
    return n > 0 ? n : 21;
}

using vl::bench::Seconds;

double MedianMs(const std::vector<double>& v) { return vl::bench::Median(v) * 1000.0; }

// A practice's names: one in a hundred is a Smith, the common surnames often, the rest spread
// over made-up names whose first letters follow an English list's shares (many S, few Q).
QString LastName(std::mt19937& rng) {
    static const QStringList common = {"Smith", "Johnson", "Williams", "Brown", "Jones", "Garcia", "Miller", "Davis",
                                       "Sanchez", "Scott", "Stewart", "Sanders", "Simmons", "Stevens", "Sullivan",
                                       "Martinez", "Taylor", "Moore", "Thomas", "Wilson", "O'Brien", "Van Dyke"};
    static const QString initials = QStringLiteral("SSSSSSSSSSBBBBBBBBMMMMMMMMCCCCCCCHHHHHHHWWWWWRRRRRPPPPPGGGGLLLLTTTDDDAAKKFFNNEJJOVIYUZQ");
    static const QString letters = QStringLiteral("aeiouaeiourstlnmkbdgh");
    const unsigned r = rng() % 100;
    if (r == 0) return QStringLiteral("Smith");
    if (r < 30) return common.at(static_cast<int>(rng() % common.size()));
    QString name(initials.at(static_cast<int>(rng() % initials.size())));
    const int len = 4 + static_cast<int>(rng() % 6);
    for (int i = 0; i < len; ++i) name += letters.at(static_cast<int>(rng() % letters.size()));
    return name;
}

QString FirstName(std::mt19937& rng) {
    static const QStringList names = {"James", "John", "Jane", "Julia", "Mary", "Robert", "Patricia", "Michael",
                                      "Linda", "David", "Susan", "Karen", "Nancy", "Paul", "Anna", "Mark"};
    return names.at(static_cast<int>(rng() % names.size()));
}

void Fill(vl::db::Connection& c, int patients) {
    std::vector<vl::db::Params> providers;
    for (int p = 1; p <= kProviders; ++p)
        providers.push_back({QStringLiteral("P%1").arg(p), QStringLiteral("Provider %1").arg(p)});
    c.CopyRows(QStringLiteral("provider_info"), {QStringLiteral("id"), QStringLiteral("prov_lastname")}, providers);

    std::mt19937 rng(31);
    std::vector<vl::db::Params> rows, episodes, access;
    rows.reserve(static_cast<std::size_t>(patients));
    for (int g = 1; g <= patients; ++g) {
        const QString id = QStringLiteral("PT%1").arg(g);
        const QString provider = QStringLiteral("P%1").arg(1 + static_cast<int>(rng() % kProviders));
        const int count = 1 + static_cast<int>(rng() % 3);
        const bool archived = rng() % 20 == 0;
        rows.push_back({id, LastName(rng), FirstName(rng), QString(QChar(u'A' + static_cast<char16_t>(rng() % 26))),
                        QStringLiteral("A%1").arg(g), QStringLiteral("555%1").arg(g, 7, 10, QLatin1Char('0')),
                        QStringLiteral("555%1").arg(g, 7, 10, QLatin1Char('1')), QStringLiteral("90834"), provider,
                        archived ? 1 : 0, count});
        for (int e = 1; e <= count; ++e) episodes.push_back({id, e, provider});
        if (rng() % 250 == 0 && provider != QLatin1String("P1")) access.push_back({id, QStringLiteral("P1")});
    }
    c.CopyRows(QStringLiteral("patient_info"),
               {"id", "last_name", "first_name", "middle_init", "acctnbr", "telephone_h", "telephone_b", "defaultcpt",
                "provider_id", "archive", "incident_nbr"},
               rows);
    c.CopyRows(QStringLiteral("incident_hx"), {"patient_id", "incident_nbr", "provider_id"}, episodes);
    c.CopyRows(QStringLiteral("PatientAccess"), {"patientid", "providerid"}, access);
    // Vacuumed as well: a maintained database has its hint bits and visibility map set, and no
    // autovacuum of the rows just loaded then runs during the measurement.
    c.Execute(QStringLiteral("VACUUM (ANALYZE)"));
}

struct User {
    const char* name;
    std::int16_t accessType;
};
const User kUsers[] = {{"restricted", 0}, {"unrestricted", 2}};

bool g_ok = true;

void Verdict(bool good, const QString& line) {
    g_ok = g_ok && good;
    std::printf("%s %s\n", line.toUtf8().constData(), good ? "OK" : "OVER TARGET");
}

// One practice: its database, the main connection the program reads it by, and a raw libpq
// connection for the raw side.
struct Practice {
    int patients = 0;
    std::unique_ptr<vl::test::TestDatabase> db;
    std::unique_ptr<vl::db::Connection> main;
    QString connection;
};

// Runs f with the practice as the program's database.
template <class F>
auto With(Practice& p, F&& f) {
    auto& s = vl::core::State();
    std::swap(s.MainConnection, p.main);
    std::swap(s.MainConnectionString, p.connection);
    struct Back {
        Practice& p;
        ~Back() {
            auto& s = vl::core::State();
            std::swap(s.MainConnection, p.main);
            std::swap(s.MainConnectionString, p.connection);
        }
    } back{p};
    return f();
}

// Raw libpq reading every row of the statement.
double RawRead(PGconn* conn, const vl::editor::PatientListQuery& q, int* rows) {
    QString numbered;
    vl::db::TranslateMarkers(q.sql, &numbered);
    const QByteArray sql = numbered.toUtf8();
    std::vector<QByteArray> texts;
    for (const vl::db::Value& v : q.params) texts.push_back(v.toParameterText());
    std::vector<const char*> values;
    for (const QByteArray& t : texts) values.push_back(t.constData());
    return Seconds([&] {
        PGresult* r = PQexecParams(conn, sql.constData(), static_cast<int>(values.size()), nullptr, values.data(), nullptr,
                                   nullptr, 0);
        if (PQresultStatus(r) != PGRES_TUPLES_OK) {
            std::fprintf(stderr, "raw read failed: %s\n", PQresultErrorMessage(r));
            std::exit(2);
        }
        *rows = PQntuples(r);
        PQclear(r);
    });
}

struct DialogTimes {
    double firstPainted = 0;  // from the click to the first rows painted
    double whole = 0;         // from the click to the whole list in the dialog
    int first = 0, listed = 0;
};

DialogTimes OpenDialog() {
    DialogTimes t;
    QElapsedTimer clock;
    clock.start();
    vl::editor::frmspatnt dialog(nullptr);
    dialog.resize(900, 600);
    dialog.show();
    (void)dialog.ctList1->viewport()->grab();
    t.firstPainted = clock.nsecsElapsed() / 1e9;
    t.first = dialog.ctList1->ListCount();
    while (dialog.Filling()) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 1);
        if (clock.elapsed() > 60000) break;
    }
    (void)dialog.ctList1->viewport()->grab();
    t.whole = clock.nsecsElapsed() / 1e9;
    t.listed = dialog.ctList1->ListCount();
    return t;
}

}  // namespace

int main(int argc, char** argv) {
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // The offscreen platform's note on every dialog shown would bury the figures.
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& text) {
        if (!text.contains(QLatin1String("propagateSizeHints"))) std::fprintf(stderr, "%s\n", text.toUtf8().constData());
        if (type == QtFatalMsg) std::abort();
    });
    vl::win::SetInstallSettingsOverride(vl::win::InstallSettings::Defaults());
    auto& s = vl::core::State();
    s.ProviderId = QStringLiteral("P1");
    s.PhoneMask = QStringLiteral("(###) ###-####");
    Practice sizes[2];
    for (int k = 0; k < 2; ++k) {
        Practice& p = sizes[k];
        p.patients = k == 0 ? 20000 : 200000;
        p.db = std::make_unique<vl::test::TestDatabase>(QStringLiteral("vl_current"));
        Fill(p.db->Conn(), p.patients);
        vl::core::OpenMainConnection(p.db->ConnectionString());
        p.main = std::move(s.MainConnection);
        p.connection = s.MainConnectionString;
    }
    Practice& large = sizes[1];
    const int rounds = Rounds();
    // Both sizes in every round, the size that goes first alternating.
    auto interleaved = [&](int round, const std::function<void(Practice&, int)>& f) {
        for (int side = 0; side < 2; ++side) {
            const int k = (side == 0) == (round % 2 == 0) ? 0 : 1;
            With(sizes[k], [&] { f(sizes[k], k); });
        }
    };

    if (qEnvironmentVariableIsSet("VL_BENCH_EXPLAIN")) {
        // The plans of the look-ups at 200,000, as the server's notices.
        With(large, [&] {
            vl::db::Connection& c = vl::core::MainDb();
            c.Execute(QStringLiteral("LOAD 'auto_explain'"));
            c.Execute(QStringLiteral("SET auto_explain.log_min_duration = 0"));
            c.Execute(QStringLiteral("SET auto_explain.log_analyze = on"));
            c.Execute(QStringLiteral("SET auto_explain.log_buffers = on"));
            c.Execute(QStringLiteral("SET auto_explain.log_level = notice"));
            PQsetNoticeProcessor(c.Raw(), [](void*, const char* m) { std::fprintf(stdout, "%s", m); }, nullptr);
            for (const User& user : kUsers) {
                s.UserAccessType = user.accessType;
                std::printf("== %s user\n", user.name);
                for (const QString& typed : kTyped) (void)vl::editor::QueryPatients(typed, true);
                (void)vl::editor::ListFirstPatients(vl::editor::frmspatnt::kFirstRows);
            }
            c.Execute(QStringLiteral("SET auto_explain.log_min_duration = -1"));
        });
    }
    for (const User& user : kUsers) {
        s.UserAccessType = user.accessType;
        // times[size][key]
        std::vector<std::vector<double>> times[2];
        std::vector<std::size_t> found[2];
        for (int k = 0; k < 2; ++k) {
            times[k].resize(static_cast<std::size_t>(kTyped.size()));
            found[k].resize(static_cast<std::size_t>(kTyped.size()));
            With(sizes[k], [&] {
                for (const QString& typed : kTyped) (void)vl::editor::QueryPatients(typed, true);  // warm the caches
            });
        }
        for (int round = 0; round < rounds; ++round)
            interleaved(round, [&](Practice&, int k) {
                for (int key = 0; key < kTyped.size(); ++key)
                    times[k][static_cast<std::size_t>(key)].push_back(Seconds([&] {
                        found[k][static_cast<std::size_t>(key)] = vl::editor::QueryPatients(kTyped.at(key), true).size();
                    }));
            });
        for (int key = 0; key < kTyped.size(); ++key) {
            const auto u = static_cast<std::size_t>(key);
            const double at20 = MedianMs(times[0][u]), at200 = MedianMs(times[1][u]);
            const double growth = at200 / at20;
            Verdict(at200 < 5.0 && growth <= 2.0,
                    QStringLiteral("key '%1', %2 user: %3 ms at 200,000 patients (%4), %5 ms at 20,000 (%6), growth %7 "
                                   "(targets: < 5 ms, growth <= 2.00)")
                        .arg(kTyped.at(key), QLatin1String(user.name))
                        .arg(at200, 0, 'f', 2)
                        .arg(found[1][u] ? QStringLiteral("found") : QStringLiteral("none"))
                        .arg(at20, 0, 'f', 2)
                        .arg(found[0][u] ? QStringLiteral("found") : QStringLiteral("none"))
                        .arg(growth, 0, 'f', 2));
        }

        // The dialog against raw libpq reading the same rows, interleaved.
        std::vector<double> first[2], whole[2], raw[2];
        int firstRows[2] = {0, 0}, listed[2] = {0, 0}, rawRows[2] = {0, 0};
        for (int k = 0; k < 2; ++k) With(sizes[k], [&] { (void)OpenDialog(); });
        const int dialogRounds = std::max(5, rounds / 2);
        for (int round = 0; round < dialogRounds; ++round)
            interleaved(round, [&](Practice& p, int k) {
                const vl::editor::PatientListQuery q = vl::editor::PatientListStatement();
                auto dialog = [&] {
                    const DialogTimes t = OpenDialog();
                    first[k].push_back(t.firstPainted);
                    whole[k].push_back(t.whole);
                    firstRows[k] = t.first;
                    listed[k] = t.listed;
                };
                auto rawSide = [&] { raw[k].push_back(RawRead(p.db->Conn().Raw(), q, &rawRows[k])); };
                if (round % 2 == 0) {
                    dialog();
                    rawSide();
                } else {
                    rawSide();
                    dialog();
                }
            });
        for (int k = 0; k < 2; ++k) {
            const double painted = MedianMs(first[k]), all = MedianMs(whole[k]), rawMs = MedianMs(raw[k]);
            const double ratio = all / rawMs;
            // The verdict is on the practice's whole list, the one that is large: a restricted
            // user's list and the smaller practice's are printed for information.
            const bool judged = k == 1 && user.accessType >= 1;
            const bool good = painted < 30.0 && ratio <= 1.3 && listed[k] == rawRows[k];
            const QString line =
                QStringLiteral("search dialog, %1 user, %2 patients: first %3 rows painted in %4 ms; the whole list (%5 rows) "
                               "in %6 ms against raw libpq reading the same rows in %7 ms (%8 rows): %9x")
                    .arg(QLatin1String(user.name))
                    .arg(sizes[k].patients)
                    .arg(firstRows[k])
                    .arg(painted, 0, 'f', 2)
                    .arg(listed[k])
                    .arg(all, 0, 'f', 1)
                    .arg(rawMs, 0, 'f', 1)
                    .arg(rawRows[k])
                    .arg(ratio, 0, 'f', 2);
            if (judged)
                Verdict(good, line + QStringLiteral(" (targets: first rows < 30 ms, whole list <= 1.30x)"));
            else
                std::printf("%s (for information)\n", line.toUtf8().constData());
        }
    }
    for (Practice& p : sizes) p.main.reset();
    return g_ok ? 0 : 1;
}
