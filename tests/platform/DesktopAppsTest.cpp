#include "DesktopApps.h"

#include "ProgramRecorder.h"
#include "ScopedOverride.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

struct LookupCase {
    const char *What;
    const char *Then; // run by the type lookup after it has written down its arguments; null: no lookup at all
    bool HasApplication;
};

void PrintTo(const LookupCase &C, std::ostream *Out) { *Out << C.What; }

class DesktopLookup : public testing::TestWithParam<LookupCase> {};

TEST_P(DesktopLookup, OnlyAnEmptyAnswerMeansNoApplication)
{
    const LookupCase &C = GetParam();
    QTemporaryDir Bin;
    ASSERT_TRUE(Bin.isValid());
    QString Lookup;
    if (C.Then)
        Lookup = ProgramRecorder::WriteScript(Bin.path(), QStringLiteral("xdg-mime"), QString::fromUtf8(C.Then));
    const EnvOverride Path("PATH", QFile::encodeName(Bin.path()));
    QObject Context;
    std::vector<bool> Answers;
    AskDesktopHasApplicationFor(QStringLiteral("/nowhere/Help (en).chm"), &Context,
                                [&](bool Has) { Answers.push_back(Has); });
    EXPECT_TRUE(Answers.empty()) << "answered from the event loop only";
    ASSERT_TRUE(QTest::qWaitFor([&] { return !Answers.empty(); }, 20000));
    QCoreApplication::processEvents();
    EXPECT_EQ(Answers, std::vector<bool>{C.HasApplication});
    if (C.Then) {
        EXPECT_EQ(ProgramRecorder::RecordedArgs(Lookup),
                  QStringList({QStringLiteral("query"), QStringLiteral("default"),
                               QStringLiteral("application/vnd.ms-htmlhelp")}));
    }
}

INSTANTIATE_TEST_SUITE_P(Desktop, DesktopLookup,
                         testing::Values(LookupCase{"an application is named", "echo viewer.desktop", true},
                                         LookupCase{"nothing is named", ":", false},
                                         LookupCase{"only blank lines", "echo; echo '  '", false},
                                         LookupCase{"the lookup fails", "echo viewer.desktop; exit 3", true},
                                         LookupCase{"the lookup is killed", "kill -9 $$", true},
                                         LookupCase{"there is no lookup", nullptr, true}));

} // namespace
