// The editor's patient look-ups on the current schema at 20,000 and 200,000 patients (one to
// three episodes each, forty providers): the type-ahead's keys 'S', 'Smith', 'Smith, J' and a
// text that matches nobody, for a user restricted to the shown provider's patients and for
// an unrestricted one, and the opening of the patient search dialog. Targets: every key
// under 20 ms (median of the rounds), the dialog open under 250 ms at 200,000.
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
#include <QStringList>

#include <algorithm>
#include <cstdio>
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

void Verdict(const char* what, double ms, double target, double slowest) {
    const bool good = ms < target;
    g_ok = g_ok && good;
    std::printf("%-52s %8.2f ms (slowest round %8.2f ms; target < %.0f ms) %s\n", what, ms, slowest, target,
                good ? "OK" : "OVER TARGET");
}

void MeasureSize(int patients) {
    vl::test::TestDatabase db(QStringLiteral("vl_current"));
    Fill(db.Conn(), patients);
    vl::core::OpenMainConnection(db.ConnectionString());
    auto& s = vl::core::State();
    s.ProviderId = QStringLiteral("P1");
    s.PhoneMask = QStringLiteral("(###) ###-####");
    const int rounds = Rounds();
    for (const User& user : kUsers) {
        s.UserAccessType = user.accessType;
        // Rounds interleave the keys, so a busy moment of the machine does not hit one key only.
        std::vector<std::vector<double>> times(static_cast<std::size_t>(kTyped.size()));
        std::vector<std::size_t> found(static_cast<std::size_t>(kTyped.size()));
        for (const QString& typed : kTyped) (void)vl::editor::QueryPatients(typed, true);  // warm the caches
        for (int round = 0; round < rounds; ++round)
            for (int k = 0; k < kTyped.size(); ++k)
                times[static_cast<std::size_t>(k)].push_back(Seconds([&] {
                    found[static_cast<std::size_t>(k)] = vl::editor::QueryPatients(kTyped.at(k), true).size();
                }));
        for (int k = 0; k < kTyped.size(); ++k) {
            const auto& t = times[static_cast<std::size_t>(k)];
            const QByteArray what = QStringLiteral("key '%1', %2 user, %3 patients (%4)")
                                        .arg(kTyped.at(k), QLatin1String(user.name))
                                        .arg(patients)
                                        .arg(found[static_cast<std::size_t>(k)] ? QStringLiteral("found")
                                                                                : QStringLiteral("none"))
                                        .toUtf8();
            Verdict(what.constData(), MedianMs(t), 20.0, *std::max_element(t.begin(), t.end()) * 1000.0);
        }
        std::vector<double> opens;
        int listed = 0;
        for (int round = 0; round < std::max(3, rounds / 4); ++round)
            opens.push_back(Seconds([&] {
                vl::editor::frmspatnt dialog(nullptr);
                dialog.show();
                QApplication::processEvents();
                listed = dialog.ctList1->ListCount();
            }));
        const QByteArray what =
            QStringLiteral("search dialog open, %1 user, %2 patients (%3 listed)").arg(QLatin1String(user.name)).arg(patients).arg(listed).toUtf8();
        Verdict(what.constData(), MedianMs(opens), 250.0, *std::max_element(opens.begin(), opens.end()) * 1000.0);
    }
    vl::core::CloseMainConnection();
}

}  // namespace

int main(int argc, char** argv) {
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    vl::win::SetInstallSettingsOverride(vl::win::InstallSettings::Defaults());
    for (int patients : {20000, 200000}) MeasureSize(patients);
    return g_ok ? 0 : 1;
}
