#include "SettingsStore.h"

#include "ChildProcess.h"
#include "ScopedOverride.h"
#include "WinRegistry.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QSet>
#include <QTemporaryDir>
#include <csignal>
#include <chrono>
#include <fcntl.h>
#include <functional>
#include <future>
#include <grp.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using ValueType = SettingsStore::ValueType;

QByteArray ReadBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void WriteBytes(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

// Everything in the folder of a file, hidden names too.
QStringList EntriesBeside(const QString &file)
{
    return QDir(QFileInfo(file).path())
        .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
}

// Lines that the store could not read and keeps as comments.
qsizetype DamagedLineCount(const QByteArray &file)
{
    qsizetype count = 0;
    for (const QByteArray &line : file.split('\n'))
        count += line.startsWith("#? ");
    return count;
}

// The child ends with _exit: no destructors, no buffers flushed, as when the program is ended after a write.
pid_t ForkChild(const std::function<bool()> &body)
{
    const pid_t pid = fork();
    if (pid == 0)
        _exit(body() ? 0 : 1);
    return pid;
}

int ExitCodeOf(pid_t pid)
{
    int status = 0;
    if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}

// Makes the process an ordinary user, the owner of folder, when it is root: a read-only file stops only such a user.
// Empty when done, else "SKIP: why".
std::string BecomeOrdinaryUser(const QString &folder)
{
    if (getuid() != 0)
        return {};
    const uid_t user = uid_t(2000000000u + unsigned(getpid()));
    if (chown(QFile::encodeName(folder).constData(), user, gid_t(user)) != 0 || setgroups(0, nullptr) != 0 ||
        setgid(gid_t(user)) != 0 || setuid(user) != 0)
        return "SKIP: cannot switch to an unprivileged user";
    return {};
}

class SettingsStoreTest : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(FConfigHome.isValid()); }

    QString StorePath() const { return FConfigHome.path() + "/vorplex/settings.txt"; }
    static SettingsStore Store() { return SettingsStore::CurrentUser(); }

    static std::optional<Integer> ReadInt(const QString &key, const QString &name)
    {
        const auto value = Store().ReadValue(key, name);
        if (!value || value->Type != ValueType::Integer)
            return std::nullopt;
        return value->Number;
    }
    static std::optional<QString> ReadStr(const QString &key, const QString &name)
    {
        const auto value = Store().ReadValue(key, name);
        if (!value || value->Type != ValueType::String)
            return std::nullopt;
        return value->Text;
    }

    QTemporaryDir FConfigHome;
    EnvOverride FConfigHomeVariable{"XDG_CONFIG_HOME", QFile::encodeName(FConfigHome.path())};
};

TEST_F(SettingsStoreTest, FileLivesInTheConfigFolderOrTheHomeFallback)
{
    const EnvOverride home("HOME", QByteArray("/home/someone"));
    struct Case {
        const char *ConfigHome;
        QString Expected;
    };
    const Case cases[] = {
        {"/tmp/cfg", "/tmp/cfg/vorplex/settings.txt"},
        {"", "/home/someone/.config/vorplex/settings.txt"},
        {"relative/cfg", "/home/someone/.config/vorplex/settings.txt"}, // the XDG rules ignore it
    };
    for (const Case &c : cases) {
        const EnvOverride configHome("XDG_CONFIG_HOME", QByteArray(c.ConfigHome));
        EXPECT_EQ(SettingsStore::CurrentUserFilePath(), c.Expected) << c.ConfigHome;
    }
}

// Written by a process that is ended at once, read back by another with each value's own type.
TEST_F(SettingsStoreTest, ValuesSurviveAnAbruptExitWithTheirTypes)
{
    const QString key = "Software\\Zorvane\\Vorplex";
    const pid_t child = ForkChild([&] {
        SettingsStore store = Store();
        return store.WriteInteger(key, "Time", 20) == ERROR_SUCCESS &&
               store.WriteString(key, "TimeText", "20") == ERROR_SUCCESS &&
               store.WriteInteger(key, "Lowest", INT32_MIN) == ERROR_SUCCESS &&
               store.WriteInteger(key, "Highest", INT32_MAX) == ERROR_SUCCESS &&
               store.WriteString(key, "Place", "0:1920x1080:\"10\",20\n\\second line") == ERROR_SUCCESS;
    });
    ASSERT_EQ(ExitCodeOf(child), 0);

    EXPECT_EQ(ReadInt(key, "Time"), 20);
    EXPECT_EQ(ReadStr(key, "Time"), std::nullopt);
    EXPECT_EQ(ReadStr(key, "TimeText"), "20");
    EXPECT_EQ(ReadInt(key, "TimeText"), std::nullopt);
    EXPECT_EQ(ReadInt(key, "Lowest"), INT32_MIN);
    EXPECT_EQ(ReadInt(key, "Highest"), INT32_MAX);
    EXPECT_EQ(ReadStr(key, "Place"), "0:1920x1080:\"10\",20\n\\second line");
    EXPECT_EQ(EntriesBeside(StorePath()), QStringList{"settings.txt"});
}

TEST_F(SettingsStoreTest, OverwritingChangesTypeAndValue)
{
    SettingsStore store = Store();
    ASSERT_EQ(store.WriteInteger("K", "V", 1), ERROR_SUCCESS);
    ASSERT_EQ(store.WriteString("K", "V", "one"), ERROR_SUCCESS);
    EXPECT_EQ(ReadStr("K", "V"), "one");
    ASSERT_EQ(store.WriteInteger("K", "V", -1), ERROR_SUCCESS);
    EXPECT_EQ(ReadInt("K", "V"), -1);
    EXPECT_EQ(ReadStr("K", "V"), std::nullopt);
}

TEST_F(SettingsStoreTest, MissingKeysValuesAndInvalidPathsReadAsNothing)
{
    SettingsStore store = Store();
    EXPECT_FALSE(store.ReadValue("A", "V")); // no file yet
    EXPECT_EQ(store.ReadError(), 0);
    EXPECT_FALSE(store.SubKeyNames("A"));
    ASSERT_EQ(store.WriteInteger("A\\B", "V", 7), ERROR_SUCCESS);

    EXPECT_FALSE(store.ReadValue("A", "V")) << "a value belongs to its own key only";
    EXPECT_FALSE(store.ReadValue("A\\B", "W"));
    EXPECT_FALSE(store.ReadValue("A\\C", "V"));
    EXPECT_FALSE(store.KeyExists("A\\C"));
    EXPECT_EQ(store.SubKeyNames("A\\B"), QStringList());
    EXPECT_EQ(store.SubKeyNames("A"), QStringList{"B"});
    EXPECT_FALSE(store.SubKeyNames("A\\C"));

    // One leading and one trailing backslash are allowed; an empty key name in between is not another key.
    EXPECT_EQ(ReadInt("\\A\\B\\", "V"), 7);
    for (const QString invalid : {"A\\\\B", "\\\\A\\B", "A\\B\\\\"}) {
        EXPECT_FALSE(store.ReadValue(invalid, "V")) << invalid.toStdString();
        EXPECT_EQ(store.WriteInteger(invalid, "V", 1), ERROR_INVALID_PARAMETER) << invalid.toStdString();
        EXPECT_EQ(store.DeleteKeyTree(invalid), ERROR_INVALID_PARAMETER) << invalid.toStdString();
    }
    EXPECT_EQ(ReadInt("A\\B", "V"), 7);
}

// The root key holds values like any other key: written through either spelling of its path, or by hand,
// they are there after later writes.
TEST_F(SettingsStoreTest, ValuesOfTheRootKeyAreStoredAndKept)
{
    WriteBytes(StorePath(), "int \"\" \"hand\" 7\n");
    SettingsStore store = Store();
    EXPECT_EQ(ReadInt("", "hand"), 7);
    ASSERT_EQ(store.WriteString("", "Text", "root"), ERROR_SUCCESS);
    ASSERT_EQ(store.WriteInteger("\\", "Number", -3), ERROR_SUCCESS);
    ASSERT_EQ(store.WriteInteger("K", "other", 1), ERROR_SUCCESS);

    EXPECT_EQ(ReadInt("", "hand"), 7);
    EXPECT_EQ(ReadStr("\\", "text"), "root");
    EXPECT_EQ(ReadInt("", "Number"), -3);
    EXPECT_EQ(ReadInt("K", "other"), 1);
    EXPECT_FALSE(store.ReadValue("K", "hand")) << "a root value belongs to the root only";
    EXPECT_EQ(store.SubKeyNames(""), QStringList{"K"});
    EXPECT_EQ(DamagedLineCount(ReadBytes(StorePath())), 0);
}

TEST_F(SettingsStoreTest, NamesIgnoreCaseAndKeepTheirFirstSpelling)
{
    SettingsStore store = Store();
    ASSERT_EQ(store.WriteInteger("Software\\Zorvane\\Vorplex", "Time", 20), ERROR_SUCCESS);
    ASSERT_EQ(store.WriteInteger("SOFTWARE\\zorvane\\VORPLEX", "TIME", 5), ERROR_SUCCESS);
    ASSERT_EQ(store.WriteString("Software\\Ärger", "Größe", "x"), ERROR_SUCCESS);
    ASSERT_EQ(store.WriteString("software\\äRGER", "gRÖSSE", "distinct"), ERROR_SUCCESS);
    ASSERT_EQ(store.WriteString("software\\äRGER", "gRÖße", "same"), ERROR_SUCCESS);

    EXPECT_EQ(ReadInt("software\\Zorvane\\vorplex", "time"), 5);
    EXPECT_EQ(store.SubKeyNames(""), QStringList{"Software"});
    EXPECT_EQ(store.SubKeyNames("SoftWare"), (QStringList{"Zorvane", "Ärger"}));
    EXPECT_EQ(ReadStr("SOFTWARE\\ärger", "größe"), "same");
    EXPECT_EQ(ReadStr("SOFTWARE\\ärger", "GRÖSSE"), "distinct") << "folding is per character, not per spelling";

    const QString file = QString::fromUtf8(ReadBytes(StorePath()));
    EXPECT_TRUE(file.contains("\"Time\" 5"));
    EXPECT_FALSE(file.contains("TIME"));
    EXPECT_FALSE(file.contains("VORPLEX"));
}

TEST_F(SettingsStoreTest, SubKeysAreListedInOrderAndDeletedAsTrees)
{
    SettingsStore store = Store();
    for (const QString key : {"T\\b\\x", "T\\c\\deep\\er", "T\\A", "T\\b c", "T\\a b", "T\\b]", "T\\b!"})
        ASSERT_EQ(store.WriteInteger(key, "V", 1), ERROR_SUCCESS) << key.toStdString();
    ASSERT_EQ(store.WriteString("T\\b", "Own", "gone"), ERROR_SUCCESS);
    EXPECT_EQ(store.SubKeyNames("T"), (QStringList{"A", "a b", "b", "b c", "b!", "b]", "c"}));

    // Keys whose names merely start with the deleted one's name stay.
    ASSERT_EQ(store.DeleteKeyTree("t\\B"), ERROR_SUCCESS);
    EXPECT_EQ(store.SubKeyNames("T"), (QStringList{"A", "a b", "b c", "b!", "b]", "c"}));
    EXPECT_FALSE(store.KeyExists("T\\b\\x"));
    EXPECT_FALSE(store.ReadValue("T\\b", "Own"));
    EXPECT_EQ(ReadInt("T\\b c", "V"), 1);

    EXPECT_EQ(store.DeleteKeyTree("T\\b"), ERROR_FILE_NOT_FOUND);
    for (const QString root : {"", "\\"})
        EXPECT_EQ(store.DeleteKeyTree(root), ERROR_ACCESS_DENIED);
    EXPECT_EQ(ReadInt("T\\A", "V"), 1);

    // A key left without values or subkeys is kept, and stays apart from a missing one.
    ASSERT_EQ(store.DeleteKeyTree("T\\c\\deep\\er"), ERROR_SUCCESS);
    EXPECT_EQ(SettingsStore(StorePath()).SubKeyNames("T\\c\\deep"), QStringList());
    EXPECT_EQ(SettingsStore(StorePath()).SubKeyNames("T\\c"), QStringList{"deep"});
}

// Names that would break a naive file format, or collide after escaping, each reach their own entry.
TEST_F(SettingsStoreTest, HostileNamesReachOnlyTheirOwnEntry)
{
    const QStringList keyNames = {
        "a/b",
        "a:b",
        "\"quoted\"",
        "[section]",
        "key \"x\"",
        "ünï©ødé 𝄞",
        QString(5000, 'x'),
        " ",
        "tab\there",
        "new\nline",
        "cr\rret",
        QString("nul") + QChar(0) + "x",
        "=",
        "#hash",
        "#? fake",
        QString(QChar(0xD800)),
        QString(QChar(0xDC00)) + "z",
        QString("a") + QChar(0xDC00),
        QString("a") + QChar(0xDC01),
        QString("x") + QChar(0xD800) + "y",
        QString(QChar(0xFEFF)) + "bom",
        "bom",
        ".",
        "..",
        "%2F",
        "int \"K\" \"V\" 1",
        "left\\u0041 as text",
    };
    QStringList valueNames = keyNames;
    valueNames << "a\\b"
               << "\\u0041"
               << "trailing\\"
               << "";
    // "left\\u0041 as text" holds a backslash, so as a key path it names two levels.
    const QStringList &keyPaths = keyNames;

    SettingsStore store = Store();
    for (qsizetype i = 0; i < keyPaths.size(); ++i)
        ASSERT_EQ(store.WriteInteger("H\\" + keyPaths[i], "V", Integer(i)), ERROR_SUCCESS) << i;
    for (qsizetype i = 0; i < valueNames.size(); ++i)
        ASSERT_EQ(store.WriteString("N", valueNames[i], "value " + QString::number(i)), ERROR_SUCCESS) << i;

    for (qsizetype i = 0; i < keyPaths.size(); ++i)
        EXPECT_EQ(ReadInt("H\\" + keyPaths[i], "V"), Integer(i)) << i;
    for (qsizetype i = 0; i < valueNames.size(); ++i)
        EXPECT_EQ(ReadStr("N", valueNames[i]), "value " + QString::number(i)) << i;

    QStringList expectedTop;
    for (const QString &path : keyPaths)
        expectedTop << path.section('\\', 0, 0);
    const std::optional<QStringList> listed = store.SubKeyNames("H");
    ASSERT_TRUE(listed);
    EXPECT_EQ(QSet<QString>(listed->begin(), listed->end()), QSet<QString>(expectedTop.begin(), expectedTop.end()));
    EXPECT_EQ(listed->size(), expectedTop.size());
    EXPECT_EQ(store.SubKeyNames("N"), QStringList()) << "a backslash in a value name makes no key";
    EXPECT_EQ(DamagedLineCount(ReadBytes(StorePath())), 0) << "every line written reads back";
}

// Random bytes in place of the store: reads give nothing, and the store is writable again at once.
TEST_F(SettingsStoreTest, RandomBytesGiveDefaultsAndStayWritable)
{
    const QByteArray alphabet = "int str key \"\\\n\r\t#?u0123456789-abcK";
    for (quint32 seed = 1; seed <= 150; ++seed) {
        QRandomGenerator random(seed);
        QByteArray bytes(random.bounded(0, 3000), '\0');
        const bool tokens = seed % 2 == 0; // half from the format's own characters, to reach deeper paths
        for (char &byte : bytes)
            byte = tokens ? alphabet[random.bounded(alphabet.size())] : char(random.bounded(256));
        WriteBytes(StorePath(), bytes);

        SettingsStore store = Store();
        store.ReadValue("K", "V");
        store.SubKeyNames("");
        store.KeyExists("K\\a");
        ASSERT_EQ(store.WriteInteger("Fresh", "Seed", Integer(seed)), ERROR_SUCCESS) << seed;
        ASSERT_EQ(store.WriteString("Fresh", "Text", "after " + QString::number(seed)), ERROR_SUCCESS) << seed;
        EXPECT_EQ(ReadInt("Fresh", "Seed"), Integer(seed)) << seed;
        EXPECT_EQ(ReadStr("Fresh", "Text"), "after " + QString::number(seed)) << seed;
    }
}

// However a file is cut, the lines before the cut read as written and those after it not at all. The store never
// leaves a file cut (each write replaces it whole), so the cut line is read as a hand edit without its last
// newline would be: a string or a path cut inside its quotes is not read, an integer as the digits left.
TEST_F(SettingsStoreTest, TruncatedFileKeepsEveryCompleteLine)
{
    struct Entry {
        QString Name;
        SettingsStore::Value Data;
    };
    const QList<Entry> entries = {
        {"Time", {ValueType::Integer, {}, 20}},        {"Threads", {ValueType::Integer, {}, 12345}},
        {"Priority", {ValueType::Integer, {}, -7}},    {"Place", {ValueType::String, "1920x1080:10,20", 0}},
        {"Lang", {ValueType::String, "de \"CH\"", 0}},
    };
    SettingsStore store = Store();
    for (const Entry &e : entries) {
        const Integer result = e.Data.Type == ValueType::Integer ? store.WriteInteger("K", e.Name, e.Data.Number)
                                                                 : store.WriteString("K", e.Name, e.Data.Text);
        ASSERT_EQ(result, ERROR_SUCCESS);
    }
    const QByteArray whole = ReadBytes(StorePath());

    for (qsizetype cut = 0; cut <= whole.size(); ++cut) {
        WriteBytes(StorePath(), whole.left(cut));
        for (const Entry &e : entries) {
            const qsizetype lineStart = whole.lastIndexOf('\n', whole.indexOf("\"" + e.Name.toUtf8() + "\"")) + 1;
            const qsizetype lineEnd = whole.indexOf('\n', lineStart);
            const auto value = store.ReadValue("K", e.Name);
            SCOPED_TRACE("cut " + std::to_string(cut) + " " + e.Name.toStdString());
            if (cut >= lineEnd) {
                ASSERT_TRUE(value);
                EXPECT_EQ(value->Type, e.Data.Type);
                EXPECT_EQ(value->Text, e.Data.Text);
                EXPECT_EQ(value->Number, e.Data.Number);
            } else if (value) {
                const QByteArray left = whole.mid(lineStart, cut - lineStart);
                ASSERT_EQ(e.Data.Type, ValueType::Integer) << "a string is read only with its closing quote";
                EXPECT_EQ(QByteArray::number(value->Number), left.mid(left.lastIndexOf(' ') + 1));
            }
        }
    }
}

TEST_F(SettingsStoreTest, HandEditedLinesAreReadStrictly)
{
    struct Case {
        QByteArray Line;
        std::optional<SettingsStore::Value> Expected;
    };
    const auto integer = [](Integer n) { return SettingsStore::Value{ValueType::Integer, {}, n}; };
    const auto text = [](const QString &s) { return SettingsStore::Value{ValueType::String, s, 0}; };
    const Case cases[] = {
        {R"(int "K" "a" 42)", integer(42)},
        {R"(int "k" "A" -2147483648)", integer(INT32_MIN)},
        {R"(int "K" "a" 2147483648)", std::nullopt},
        {R"(int "K" "a" 99999999999999999999)", std::nullopt},
        {R"(int "K" "a" 0x2A)", std::nullopt},
        {R"(int "K" "a" 4 2)", std::nullopt},
        {R"(int "K" "a" "42")", std::nullopt},
        {R"(int "K" "a")", std::nullopt},
        {R"(dword "K" "a" 42)", std::nullopt},
        {R"(str "K" "a" 42)", std::nullopt},
        {R"(str "K" "a" "unterminated)", std::nullopt},
        {R"(str "K" "a" "bad \q escape")", std::nullopt},
        {R"(str "K" "a" "short \u12")", std::nullopt},
        {R"(str "K" "a" "\u00e9\u263A\\\"")", text(u8"é☺\\\"")},
        {R"(str "K" "a" "x"trailing)", std::nullopt},
        {"  str \t \"K\"   \"a\"\t\"spaced\"  ", text("spaced")},
        {"str \"K\" \"a\" \"crlf\"\r", text("crlf")},
        {"str \"K\" \"a\" \"\xff\"", std::nullopt},
        {R"(str "K\\" "a" "trailing separator")", text("trailing separator")},
        {R"(str "K\\\\x" "a" "empty key name")", std::nullopt},
        {R"(# int "K" "a" 1)", std::nullopt},
        {R"(key "K")", std::nullopt},
    };
    for (const Case &c : cases) {
        WriteBytes(StorePath(), c.Line + "\n");
        const auto value = Store().ReadValue("K", "a");
        ASSERT_EQ(value.has_value(), c.Expected.has_value()) << c.Line.toStdString();
        if (value) {
            EXPECT_EQ(value->Type, c.Expected->Type) << c.Line.toStdString();
            EXPECT_EQ(value->Text, c.Expected->Text) << c.Line.toStdString();
            EXPECT_EQ(value->Number, c.Expected->Number) << c.Line.toStdString();
        }
    }
}

// What cannot be read is kept, as a comment that is never read back, and so is what a person wrote, also on a
// last line that an editor saved without its newline.
TEST_F(SettingsStoreTest, UnreadableLinesAndCommentsSurviveLaterWrites)
{
    for (const QByteArray last : {"int \"K\" \"edited\" 2", "str \"K\" \"edited\" \"2\"\r"}) {
        WriteBytes(StorePath(), "int \"K\" \"good\" 1\n"
                                "int \"K\" \"typo\" 0x2A\n"
                                "# my note\n" +
                                    last);
        SettingsStore store = Store();
        EXPECT_EQ(ReadInt("K", "good"), 1);
        EXPECT_FALSE(store.ReadValue("K", "typo"));
        const auto edited = store.ReadValue("K", "edited");
        ASSERT_TRUE(edited) << last.toStdString();
        EXPECT_EQ(edited->Type == ValueType::Integer ? QString::number(edited->Number) : edited->Text, "2");

        ASSERT_EQ(store.WriteInteger("K", "new", 3), ERROR_SUCCESS);
        ASSERT_EQ(store.WriteInteger("K", "newer", 4), ERROR_SUCCESS);
        const QByteArray file = ReadBytes(StorePath());
        EXPECT_EQ(file.count("#? int \"K\" \"typo\" 0x2A\n"), 1);
        EXPECT_EQ(file.count("# my note\n"), 1);
        EXPECT_EQ(DamagedLineCount(file), 1);
        EXPECT_EQ(ReadInt("K", "good"), 1);
        EXPECT_TRUE(store.ReadValue("K", "edited"));
        EXPECT_EQ(ReadInt("K", "newer"), 4);
    }
}

// A file of nothing but rubbish, as large as a store may be: its first write keeps only a bounded part of it,
// so the file stays readable and writable from then on.
TEST_F(SettingsStoreTest, RubbishIsCarriedOnlyUpToABound)
{
    QByteArray rubbish;
    const QByteArray line = "this is no entry of the settings file at all\n";
    while (rubbish.size() + line.size() <= 16 * 1024 * 1024)
        rubbish += line;
    WriteBytes(StorePath(), rubbish);
    SettingsStore store = Store();
    ASSERT_EQ(store.ReadError(), 0);
    ASSERT_EQ(store.WriteInteger("K", "V", 1), ERROR_SUCCESS);
    const QByteArray file = ReadBytes(StorePath());
    EXPECT_LE(file.size(), SettingsStore::MaxKeptBytes + 1024);
    EXPECT_GT(DamagedLineCount(file), 100) << "what fits is still kept";
    EXPECT_EQ(store.ReadError(), 0);
    ASSERT_EQ(store.WriteInteger("K", "W", 2), ERROR_SUCCESS);
    EXPECT_EQ(ReadInt("K", "V"), 1);
    EXPECT_EQ(ReadInt("K", "W"), 2);
}

// A key path deeper or longer than a key path may be is a damaged line, kept as such lines are; the lines beside
// it read as written. One such line used to cost memory with the square of its depth.
TEST_F(SettingsStoreTest, KeyPathsPastTheirDepthOrLengthAreDamagedLines)
{
    const auto path = [](qsizetype levels, qsizetype nameLength = 1) {
        QStringList names;
        for (qsizetype i = 0; i < levels; ++i)
            names << QString(nameLength, QChar(char16_t(u'a' + i % 26)));
        return names.join('\\');
    };
    const auto line = [](const QString &keyPath) {
        QString escaped = keyPath;
        return "int \"" + escaped.replace("\\", "\\\\").toUtf8() + "\" \"V\" 7";
    };
    const qsizetype depth = SettingsStore::MaxKeyDepth, length = SettingsStore::MaxKeyPathLength;
    const QString deepest = path(depth);
    const QString longest = path(1, length - 2) + "\\z";
    const QString tooDeep = path(depth + 1), tooLong = longest + "z", thousands = path(2000);
    WriteBytes(StorePath(), line(deepest) + "\n" + line(longest) + "\n" + line(tooDeep) + "\n" + line(tooLong) + "\n" +
                                line(thousands) + "\n");
    SettingsStore store = Store();
    EXPECT_EQ(ReadInt(deepest, "V"), 7);
    EXPECT_EQ(ReadInt(longest, "V"), 7);
    for (const QString &bad : {tooDeep, tooLong, thousands}) {
        EXPECT_FALSE(store.ReadValue(bad, "V")) << bad.size();
        EXPECT_FALSE(store.KeyExists(bad)) << bad.size();
        EXPECT_EQ(store.WriteInteger(bad, "V", 1), ERROR_INVALID_PARAMETER) << bad.size();
    }
    EXPECT_EQ(store.SubKeyNames(path(depth - 1)), QStringList{path(depth).section('\\', -1)});

    ASSERT_EQ(store.WriteInteger("K", "V", 1), ERROR_SUCCESS);
    const QByteArray file = ReadBytes(StorePath());
    EXPECT_EQ(DamagedLineCount(file), 3);
    for (const QString &bad : {tooDeep, tooLong, thousands})
        EXPECT_TRUE(file.contains("#? " + line(bad) + "\n")) << bad.size();
    EXPECT_EQ(ReadInt(deepest, "V"), 7);
    EXPECT_EQ(ReadInt(longest, "V"), 7);
    EXPECT_EQ(ReadInt("K", "V"), 1);

    // A damaged line larger than the bound of what is kept goes at the next write, as any rubbish does.
    WriteBytes(StorePath(), line(path(3, SettingsStore::MaxKeptBytes)) + "\nint \"K\" \"V\" 2\n");
    ASSERT_EQ(store.WriteInteger("K", "W", 3), ERROR_SUCCESS);
    EXPECT_EQ(DamagedLineCount(ReadBytes(StorePath())), 0);
    EXPECT_EQ(ReadInt("K", "V"), 2);
}

// A file holds at most so many keys and values, so that one of many small lines costs memory in proportion to what
// the store may hold: the lines past them are damaged lines, and a write past them fails and changes nothing.
TEST_F(SettingsStoreTest, KeysAndValuesPastTheirNumberAreDamagedLinesAndRefusedWrites)
{
    QByteArray file;
    for (qsizetype i = 0; i < SettingsStore::MaxEntries - 2; ++i)
        file += "int \"K\" \"v" + QByteArray::number(i) + "\" 1\n";
    file += "int \"K\" \"last\" 2\n" // the key and this value: the last two entries
            "int \"K\" \"past\" 3\n" // one too many
            "key \"Other\"\n"        // and so is this key
            "int \"K\" \"v0\" 4\n";  // a value that is there already is no new entry
    WriteBytes(StorePath(), file);
    SettingsStore store = Store();
    EXPECT_EQ(ReadInt("K", "last"), 2);
    EXPECT_EQ(ReadInt("K", "past"), std::nullopt);
    EXPECT_FALSE(store.KeyExists("Other"));
    EXPECT_EQ(ReadInt("K", "v0"), 4);
    EXPECT_EQ(store.WriteInteger("K", "new", 5), ERROR_FILE_TOO_LARGE);
    EXPECT_EQ(store.WriteValues({{"K", "v1", {ValueType::Integer, {}, 6}}, {"New", "V", {ValueType::Integer, {}, 7}}}),
              ERROR_FILE_TOO_LARGE);
    EXPECT_EQ(ReadBytes(StorePath()), file) << "a refused write changes nothing";
    ASSERT_EQ(store.WriteInteger("K", "v1", 8), ERROR_SUCCESS) << "a value that is there may change";
    EXPECT_EQ(DamagedLineCount(ReadBytes(StorePath())), 2);
    ASSERT_EQ(store.DeleteKeyTree("K"), ERROR_SUCCESS);
    EXPECT_EQ(store.WriteInteger("K", "new", 5), ERROR_SUCCESS) << "room again";
}

// Escapes make a file longer than it was read: raw control characters come back as six bytes each. A write whose
// file no later read would take fails and leaves the file as it was, still readable.
TEST_F(SettingsStoreTest, AWriteThatWouldPassTheReadLimitLeavesTheFileAsItWas)
{
    const qsizetype controls = SettingsStore::MaxFileSize / 5;
    const QByteArray before = "str \"K\" \"Raw\" \"" + QByteArray(controls, '\x01') + "\"\n";
    ASSERT_LE(before.size(), SettingsStore::MaxFileSize);
    WriteBytes(StorePath(), before);
    SettingsStore store = Store();
    ASSERT_EQ(ReadStr("K", "Raw")->size(), controls);
    EXPECT_EQ(store.WriteInteger("K", "V", 1), ERROR_FILE_TOO_LARGE);
    EXPECT_EQ(store.WriteValues({{"K", "W", {ValueType::Integer, {}, 2}}}), ERROR_FILE_TOO_LARGE);
    EXPECT_EQ(ReadBytes(StorePath()), before);
    EXPECT_EQ(store.ReadError(), 0);
    EXPECT_EQ(ReadStr("K", "Raw")->size(), controls);
    EXPECT_FALSE(store.ReadValue("K", "V")); // nothing of the refused writes
    EXPECT_FALSE(store.ReadValue("K", "W"));
    // A write that makes the file smaller again goes through.
    ASSERT_EQ(store.DeleteKeyTree("K"), ERROR_SUCCESS);
    ASSERT_EQ(store.WriteInteger("K", "V", 1), ERROR_SUCCESS);
    EXPECT_EQ(ReadInt("K", "V"), 1);
}

// A settings file that the user made read-only is left as it is, as the INI files are: no write replaces it, also
// for root, whom the system would let write it.
TEST_F(SettingsStoreTest, AReadOnlyFileIsLeftAlone)
{
    const QByteArray before = "# mine\nint \"K\" \"V\" 1\n";
    WriteBytes(StorePath(), before);
    const QByteArray path = QFile::encodeName(StorePath());
    for (const mode_t mode : {0444, 0400, 0000}) {
        ASSERT_EQ(chmod(path.constData(), mode), 0);
        SettingsStore store = Store();
        EXPECT_EQ(store.WriteInteger("K", "V", 2), ERROR_ACCESS_DENIED) << mode;
        EXPECT_EQ(store.WriteValues({{"K", "W", {ValueType::String, "x", 0}}}), ERROR_ACCESS_DENIED) << mode;
        EXPECT_EQ(store.DeleteKeyTree("K"), ERROR_ACCESS_DENIED) << mode;
        struct stat info {};
        ASSERT_EQ(stat(path.constData(), &info), 0);
        EXPECT_EQ(info.st_mode & 07777, mode);
        ASSERT_EQ(chmod(path.constData(), 0600), 0);
        EXPECT_EQ(ReadBytes(StorePath()), before) << mode;
    }
    ASSERT_EQ(Store().WriteInteger("K", "V", 2), ERROR_SUCCESS);
    EXPECT_EQ(ReadInt("K", "V"), 2);
}

// A disk that fills up or a folder that cannot be written (on a read-only file system, which holds for root too)
// fails the write with its code and leaves the file whole, with no temporary file beside it. A small file system
// of its own needs the right to mount one; without it the case is passed over.
TEST_F(SettingsStoreTest, AFullOrReadOnlyFileSystemFailsTheWriteAndKeepsTheFile)
{
    const QByteArray mountPoint = QFile::encodeName(FConfigHome.path() + "/small");
    ASSERT_TRUE(QDir().mkpath(QString::fromUtf8(mountPoint)));
    EXPECT_CHILD_PASSES(RunInChild([&](std::string &report) {
        if (unshare(CLONE_NEWNS) != 0 || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            mount("tmpfs", mountPoint.constData(), "tmpfs", 0, "size=64k") != 0) {
            report = "SKIP: cannot mount a small file system";
            return;
        }
        const QString file = QString::fromUtf8(mountPoint) + "/settings.txt";
        SettingsStore store(file);
        if (store.WriteString("K", "V", "kept") != ERROR_SUCCESS)
            report += "the first write failed\n";
        const QByteArray before = ReadBytes(file);
        if (store.WriteString("K", "Big", QString(60 * 1024, 'x')) != ERROR_DISK_FULL)
            report += "a write beyond the free space did not fail as a full disk\n";
        if (ReadBytes(file) != before || EntriesBeside(file) != QStringList{"settings.txt"})
            report += "the full disk changed the file\n";
        if (store.ReadValue("K", "Big") || !store.ReadValue("K", "V"))
            report += "a read after the full disk shows other than the file\n";
        if (mount(nullptr, mountPoint.constData(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) != 0) {
            report += "cannot make the file system read-only\n";
            return;
        }
        if (store.WriteString("K", "V", "new") != ERROR_ACCESS_DENIED)
            report += "a write on a read-only file system did not fail as denied\n";
        if (ReadBytes(file) != before)
            report += "the read-only file system changed the file\n";
    }));
}

// What stands at the name of a temporary file beside the settings file (a link, a pipe, a file or a folder left by an
// earlier version) is neither written through, nor waited on, nor in the way: each write makes a temporary of its
// own, and what stood there stays as it was.
TEST_F(SettingsStoreTest, WhatStandsBesideTheFileIsNeitherWrittenThroughNorWaitedOn)
{
    const QString beside = StorePath() + ".tmp";
    const QByteArray besidePath = QFile::encodeName(beside);
    const QString outside = FConfigHome.path() + "/outside.txt";
    const QByteArray outsideBytes = "the user's own file\n";
    const auto put = [](const QString &path, const QByteArray &bytes) {
        QFile file(path);
        return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
    };
    const auto modeIs = [&](mode_t type, mode_t permissions) {
        struct stat info {};
        return lstat(besidePath.constData(), &info) == 0 && (info.st_mode & S_IFMT) == type &&
               (permissions == 0 || (info.st_mode & 07777) == permissions);
    };
    struct Case {
        const char *What;
        std::function<bool()> Make;
        std::function<bool()> StillThere;
        bool OutsideExists;
    };
    const Case cases[] = {
        {"a link to another file of the user",
         [&] {
             return put(outside, outsideBytes) &&
                    symlink(QFile::encodeName(outside).constData(), besidePath.constData()) == 0;
         },
         [&] { return modeIs(S_IFLNK, 0); }, true},
        {"a link to a file still to be made",
         [&] { return symlink(QFile::encodeName(outside).constData(), besidePath.constData()) == 0; },
         [&] { return modeIs(S_IFLNK, 0); }, false},
        {"a pipe that nobody reads", [&] { return mkfifo(besidePath.constData(), 0600) == 0; },
         [&] { return modeIs(S_IFIFO, 0); }, false},
        {"a read-only file left by an ended write",
         [&] { return put(beside, "int \"K\" \"V\" 0\n") && chmod(besidePath.constData(), 0400) == 0; },
         [&] { return modeIs(S_IFREG, 0400) && ReadBytes(beside) == "int \"K\" \"V\" 0\n"; }, false},
        {"a folder", [&] { return mkdir(besidePath.constData(), 0700) == 0; }, [&] { return modeIs(S_IFDIR, 0); },
         false},
    };
    EXPECT_CHILD_PASSES(RunInChild([&](std::string &report) {
        report = BecomeOrdinaryUser(FConfigHome.path());
        if (!report.empty())
            return;
        for (const Case &c : cases) {
            const std::string what = std::string(c.What) + ": ";
            QDir(QFileInfo(StorePath()).path()).removeRecursively();
            QFile::remove(outside);
            SettingsStore store = Store();
            if (store.WriteInteger("K", "V", 1) != ERROR_SUCCESS || !c.Make()) {
                report += what + "cannot set the case up\n";
                continue;
            }
            std::future<Integer> write =
                std::async(std::launch::async, [&] { return store.WriteInteger("K", "V", 2); });
            if (write.wait_for(std::chrono::seconds(20)) != std::future_status::ready) {
                report += what + "the write waits\n";
                // A reader of the pipe lets the writer go on.
                const int reader = open(besidePath.constData(), O_RDONLY | O_NONBLOCK);
                for (char buffer[4096]; write.wait_for(std::chrono::milliseconds(10)) != std::future_status::ready;)
                    if (read(reader, buffer, sizeof buffer) < 0 && errno != EAGAIN)
                        break;
                close(reader);
            }
            if (write.get() != ERROR_SUCCESS)
                report += what + "the write failed\n";
            if (!QFileInfo(StorePath()).isFile() || QFileInfo(StorePath()).isSymLink() || ReadInt("K", "V") != 2)
                report += what + "the settings file is no file of the new value\n";
            if (c.OutsideExists ? ReadBytes(outside) != outsideBytes : QFile::exists(outside))
                report += what + "the file outside was written\n";
            if (!c.StillThere())
                report += what + "what stood beside the file changed\n";
            if (EntriesBeside(StorePath()) != QStringList({"settings.txt", "settings.txt.tmp"}))
                report += what + "a temporary file was left\n";
        }
    }));
}

// Whatever stands where the store should be and cannot be read gives defaults, and is never replaced.
TEST_F(SettingsStoreTest, UnreadableFileIsNeverReplaced)
{
    const QByteArray path = QFile::encodeName(StorePath());
    const QByteArray pipePath = QFile::encodeName(FConfigHome.path() + "/vorplex/pipe");
    struct Case {
        const char *What;
        std::function<void()> Make;
        std::function<bool()> StillThere;
        Integer Refusal = ERROR_ACCESS_DENIED;
    };
    const Case cases[] = {
        {"a folder", [&] { QDir().mkpath(StorePath()); }, [&] { return QFileInfo(StorePath()).isDir(); }},
        {"a pipe that nobody writes to", [&] { ASSERT_EQ(mkfifo(path.constData(), 0600), 0); },
         [&] { return QFileInfo(StorePath()).exists() && !QFileInfo(StorePath()).isFile(); }},
        {"a link to a pipe",
         [&] {
             ASSERT_EQ(mkfifo(pipePath.constData(), 0600), 0);
             ASSERT_EQ(symlink(pipePath.constData(), path.constData()), 0);
         },
         [&] { return QFileInfo(StorePath()).isSymLink() && QFileInfo(QString::fromUtf8(pipePath)).exists(); }},
        {"a file too large to be a store",
         [&] {
             WriteBytes(StorePath(), "int \"K\" \"V\" 1\n");
             ASSERT_EQ(truncate(path.constData(), 17 * 1024 * 1024), 0);
         },
         [&] { return QFileInfo(StorePath()).size() == 17 * 1024 * 1024; }, ERROR_FILE_TOO_LARGE},
    };
    for (const Case &c : cases) {
        QDir(FConfigHome.path()).removeRecursively();
        QDir().mkpath(FConfigHome.path() + "/vorplex");
        c.Make();
        SettingsStore store = Store();
        EXPECT_NE(store.ReadError(), 0) << c.What;
        EXPECT_FALSE(store.ReadValue("K", "V")) << c.What;
        EXPECT_EQ(store.SubKeyNames(""), QStringList()) << c.What; // the root is always there
        EXPECT_EQ(store.WriteInteger("K", "W", 2), c.Refusal) << c.What;
        EXPECT_EQ(store.DeleteKeyTree("K"), c.Refusal) << c.What;
        EXPECT_TRUE(c.StillThere()) << c.What;
    }
}

TEST_F(SettingsStoreTest, WriteFailsWithACodeWhenTheFolderCannotBeMade)
{
    const QString blocker = FConfigHome.path() + "/file";
    WriteBytes(blocker, "not a folder");
    const EnvOverride configHome("XDG_CONFIG_HOME", QFile::encodeName(blocker));
    SettingsStore store = Store();
    EXPECT_EQ(store.WriteString("K", "V", "x"), ERROR_ACCESS_DENIED);
    EXPECT_EQ(store.DeleteKeyTree("K"), ERROR_ACCESS_DENIED);
    EXPECT_FALSE(store.ReadValue("K", "V"));
    EXPECT_EQ(ReadBytes(blocker), "not a folder");
}

// What one process has read or written of the file never hides what another made of it since: the next read
// shows the file as it is, and the next write changes the file as it is, also when the change keeps the file's
// size, time and inode.
TEST_F(SettingsStoreTest, AChangeFromOutsideIsSeenByTheNextReadAndWrite)
{
    const QByteArray path = QFile::encodeName(StorePath());
    struct Case {
        const char *What;
        std::function<bool()> Change;
        std::optional<Integer> Seen; // the value of K\V after the change
    };
    const Case cases[] = {
        {"a digit changed in place, with the time put back",
         [&] {
             struct stat before {};
             const int fd = open(path.constData(), O_WRONLY | O_CLOEXEC);
             const QByteArray bytes = ReadBytes(StorePath());
             const qsizetype at = bytes.indexOf("\"V\" 1") + 4;
             const bool changed = fd >= 0 && fstat(fd, &before) == 0 && pwrite(fd, "7", 1, at) == 1;
             const timespec times[2] = {before.st_atim, before.st_mtim};
             return changed && futimens(fd, times) == 0 && close(fd) == 0;
         },
         7},
        {"a write of another process",
         [&] { return ExitCodeOf(ForkChild([] { return Store().WriteInteger("K", "V", 8) == ERROR_SUCCESS; })) == 0; },
         8},
        {"the same bytes written again", [&] { return (WriteBytes(StorePath(), ReadBytes(StorePath())), true); }, 1},
        {"the file removed", [&] { return QFile::remove(StorePath()); }, std::nullopt},
    };
    // The first use of the file after the change is a read or a write.
    for (const bool readFirst : {true, false}) {
        for (const Case &c : cases) {
            const std::string what = std::string(c.What) + (readFirst ? ", then a read" : ", then a write");
            QDir(QFileInfo(StorePath()).path()).removeRecursively();
            SettingsStore store = Store();
            ASSERT_EQ(
                store.WriteValues({{"K", "V", {ValueType::Integer, {}, 1}}, {"K", "U", {ValueType::Integer, {}, 2}}}),
                ERROR_SUCCESS)
                << what;
            ASSERT_EQ(ReadInt("K", "V"), 1) << what;
            ASSERT_TRUE(c.Change()) << what;
            if (readFirst) {
                EXPECT_EQ(ReadInt("K", "V"), c.Seen) << what;
            }
            ASSERT_EQ(store.WriteInteger("K", "W", 3), ERROR_SUCCESS) << what;
            EXPECT_EQ(ReadInt("K", "W"), 3) << what;
            EXPECT_EQ(ReadInt("K", "V"), c.Seen) << what;
            EXPECT_EQ(ReadInt("K", "U"), c.Seen ? std::optional<Integer>(2) : std::nullopt) << what;
        }
    }
}

// Two processes writing at the same time: every value of each arrives, each with its own type.
TEST_F(SettingsStoreTest, ConcurrentWritersLoseNothing)
{
    constexpr int ValuesPerWriter = 100;
    // Each writer also makes keys of its own below a shared parent.
    const auto ownKey = [](int id, int i) { return QStringLiteral("Own\\Writer%1\\Run%2").arg(id).arg(i % 3); };
    int gate[2];
    ASSERT_EQ(pipe(gate), 0);
    const auto writer = [&](int id) {
        return ForkChild([&, id] {
            ::close(gate[1]);
            char byte;
            while (::read(gate[0], &byte, 1) < 0 && errno == EINTR) {
            } // both start when the parent closes the gate
            SettingsStore store = Store();
            for (int i = 0; i < ValuesPerWriter; ++i) {
                const QString name = QStringLiteral("w%1-%2").arg(id).arg(i);
                const Integer shared = id == 0 ? store.WriteInteger("Shared", name, i)
                                               : store.WriteString("Shared", name, QString::number(i));
                if (shared != ERROR_SUCCESS)
                    return false;
                if (i % 4 == 0 && store.WriteInteger(ownKey(id, i), name, i) != ERROR_SUCCESS)
                    return false;
            }
            return true;
        });
    };
    const pid_t first = writer(0);
    const pid_t second = writer(1);
    ::close(gate[0]);
    ::close(gate[1]);
    ASSERT_EQ(ExitCodeOf(first), 0);
    ASSERT_EQ(ExitCodeOf(second), 0);

    for (int i = 0; i < ValuesPerWriter; ++i) {
        EXPECT_EQ(ReadInt("Shared", QStringLiteral("w0-%1").arg(i)), i);
        EXPECT_EQ(ReadStr("Shared", QStringLiteral("w1-%1").arg(i)), QString::number(i));
        for (int id = 0; id < 2 && i % 4 == 0; ++id)
            EXPECT_EQ(ReadInt(ownKey(id, i), QStringLiteral("w%1-%2").arg(id).arg(i)), i);
    }
    EXPECT_EQ(Store().SubKeyNames("Own"), (QStringList{"Writer0", "Writer1"}));
}

// Several values written as one: a writer killed at any moment leaves all of a write's values or none.
TEST_F(SettingsStoreTest, AWriteOfSeveralValuesLandsWhole)
{
    SettingsStore store = Store();
    const auto writes = [](Integer n) {
        QList<SettingsStore::Write> list;
        for (const char *name : {"PauseBefore", "Time", "Priority", "ClassPriority", "Rhythm", "Threads"})
            list.append({"Run", name, {ValueType::Integer, {}, n}});
        list.append({"Run", "Place", {ValueType::String, QString::number(n), 0}});
        return list;
    };
    ASSERT_EQ(store.WriteValues(writes(0)), ERROR_SUCCESS);
    for (int round = 0; round < 20; ++round) {
        int ready[2];
        ASSERT_EQ(pipe(ready), 0);
        const pid_t child = ForkChild([&] {
            ::close(ready[0]);
            SettingsStore own = Store();
            for (Integer n = 1;; ++n) {
                if (own.WriteValues(writes(n)) != ERROR_SUCCESS)
                    return false;
                if (n == 1 && ::write(ready[1], "x", 1) != 1) // the kill may come at any later moment
                    return false;
            }
        });
        ::close(ready[1]);
        char byte;
        ASSERT_EQ(::read(ready[0], &byte, 1), 1);
        ::close(ready[0]);
        ::usleep(useconds_t(QRandomGenerator::global()->bounded(3000)));
        ::kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        const std::optional<Integer> time = ReadInt("Run", "Time");
        ASSERT_TRUE(time);
        for (const SettingsStore::Write &w : writes(*time)) {
            const auto value = store.ReadValue(w.KeyPath, w.ValueName);
            ASSERT_TRUE(value) << w.ValueName.toStdString();
            EXPECT_EQ(value->Type == ValueType::Integer ? value->Number : value->Text.toInt(), *time)
                << w.ValueName.toStdString() << " in round " << round;
        }
    }
    // A temporary file that a killed writer left goes with the next write.
    ASSERT_EQ(store.WriteValues(writes(-1)), ERROR_SUCCESS);
    EXPECT_EQ(EntriesBeside(StorePath()), QStringList{"settings.txt"});

    // One invalid path stops the whole write before anything is written.
    QList<SettingsStore::Write> broken = writes(-5);
    broken.append({"Run\\\\Bad", "V", {ValueType::Integer, {}, 1}});
    const Integer before = *ReadInt("Run", "Time");
    EXPECT_EQ(store.WriteValues(broken), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(ReadInt("Run", "Time"), before);
}

// A settings file that is a symbolic link (to a file kept with other dot files, say) stays a link: writes go to
// the file it names, also one that does not exist yet, and no lock or temporary file is left beside either.
TEST_F(SettingsStoreTest, ALinkedFileIsWrittenThroughTheLink)
{
    QTemporaryDir elsewhere;
    ASSERT_TRUE(elsewhere.isValid());
    const QString target = elsewhere.filePath("dots/vorplex.txt");
    QDir().mkpath(QFileInfo(target).path());
    QDir().mkpath(QFileInfo(StorePath()).path());
    struct Case {
        const char *What;
        QString LinkText;
        bool TargetExists;
    };
    const Case cases[] = {
        {"an absolute link", target, true},
        {"a relative link", QDir(QFileInfo(StorePath()).path()).relativeFilePath(target), true},
        {"a link to a file still to be made", target, false},
    };
    for (const Case &c : cases) {
        QFile::remove(StorePath());
        QFile::remove(target);
        if (c.TargetExists)
            WriteBytes(target, "# mine\nint \"K\" \"Old\" 7\n");
        ASSERT_EQ(::symlink(QFile::encodeName(c.LinkText).constData(), QFile::encodeName(StorePath()).constData()), 0);
        SettingsStore store = Store();
        ASSERT_EQ(store.WriteInteger("K", "V", 1), ERROR_SUCCESS) << c.What;
        ASSERT_EQ(store.WriteValues({{"K", "W", {ValueType::String, "two", 0}}}), ERROR_SUCCESS) << c.What;
        EXPECT_TRUE(QFileInfo(StorePath()).isSymLink()) << c.What;
        const QByteArray file = ReadBytes(target);
        EXPECT_TRUE(file.contains("\"V\" 1")) << c.What;
        EXPECT_TRUE(file.contains("\"two\"")) << c.What;
        EXPECT_EQ(file.contains("# mine"), c.TargetExists) << c.What;
        EXPECT_EQ(ReadInt("K", "Old"), c.TargetExists ? std::optional<Integer>(7) : std::nullopt) << c.What;
        EXPECT_EQ(EntriesBeside(StorePath()), QStringList{"settings.txt"}) << c.What;
        EXPECT_EQ(EntriesBeside(target), QStringList{"vorplex.txt"}) << c.What;
    }
    // A loop of links is no file to write.
    QFile::remove(StorePath());
    const QString other = QFileInfo(StorePath()).path() + "/other";
    ASSERT_EQ(::symlink(QFile::encodeName(other).constData(), QFile::encodeName(StorePath()).constData()), 0);
    ASSERT_EQ(::symlink(QFile::encodeName(StorePath()).constData(), QFile::encodeName(other).constData()), 0);
    EXPECT_NE(Store().WriteInteger("K", "V", 1), ERROR_SUCCESS);
    EXPECT_TRUE(QFileInfo(StorePath()).isSymLink());
}

} // namespace
