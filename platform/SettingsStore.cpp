#include "SettingsStore.h"

#include "WholeFile.h"
#include "WinRegistry.h"

#include <QByteArray>
#include <QFile>
#include <QMutex>
#include <QStringDecoder>
#include <cerrno>
#include <fcntl.h>
#include <map>
#include <memory>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QByteArray HeaderLines[] = {
    "# Vorplex settings. One entry a line: key \"PATH\" | int \"PATH\" \"NAME\" NUMBER | str \"PATH\" \"NAME\" "
    "\"TEXT\"",
    "# Escapes inside quotes: \\\\ \\\" \\n \\r \\t \\uXXXX; a PATH separates its keys with \\\\.",
};
const QByteArray DamagedLinePrefix = "#? ";

using Value = SettingsStore::Value;
using ValueType = SettingsStore::ValueType;

// Folds code point by code point and leaves a lone surrogate as it is: Qt's own string folding turns one
// into U+FFFD, which would make two different names the same.
QString Folded(QStringView name)
{
    QString folded;
    folded.reserve(name.size());
    for (qsizetype i = 0; i < name.size(); ++i) {
        if (name[i].isHighSurrogate() && i + 1 < name.size() && name[i + 1].isLowSurrogate()) {
            folded += QChar::fromUcs4(QChar::toCaseFolded(QChar::surrogateToUcs4(name[i], name[i + 1])));
            ++i;
        } else if (name[i].isSurrogate())
            folded += name[i];
        else
            folded += name[i].toCaseFolded();
    }
    return folded;
}

bool SameValue(const Value &a, const Value &b)
{
    if (a.Type != b.Type)
        return false;
    return a.Type == ValueType::String ? a.Text == b.Text : a.Number == b.Number;
}

// One leading and one trailing backslash are allowed; an empty name between two backslashes makes the
// path invalid rather than quietly meaning another key, and so does a path deeper or longer than a key path
// may be.
std::optional<QStringList> SplitKeyPath(QStringView path)
{
    if (path.startsWith(u'\\'))
        path = path.mid(1);
    if (path.endsWith(u'\\'))
        path.chop(1);
    if (path.isEmpty())
        return QStringList();
    if (path.size() > SettingsStore::MaxKeyPathLength || path.count(u'\\') >= SettingsStore::MaxKeyDepth)
        return std::nullopt;
    const QStringList names = path.toString().split(u'\\');
    for (const QString &name : names)
        if (name.isEmpty())
            return std::nullopt;
    return names;
}

struct NamedValue {
    QString Name;
    Value Data;
};

// A key holds only its own name, so the tree takes space in proportion to the paths it was read from.
struct KeyNode {
    QString Name;                                         // as first written
    std::map<QString, NamedValue> Values;                 // by case-folded name
    std::map<QString, std::unique_ptr<KeyNode>> Children; // by case-folded name
};

// Printable text stays readable; what an editor would mangle or a decoder would drop is escaped.
void AppendEscaped(QString &out, QStringView text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        const bool pairedSurrogate = QChar::isHighSurrogate(c) && i + 1 < text.size() && text[i + 1].isLowSurrogate();
        if (c == u'\\')
            out += u"\\\\";
        else if (c == u'"')
            out += u"\\\"";
        else if (c == u'\n')
            out += u"\\n";
        else if (c == u'\r')
            out += u"\\r";
        else if (c == u'\t')
            out += u"\\t";
        else if (pairedSurrogate) {
            out += text[i];
            out += text[++i];
        } else if (c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0xFEFF || QChar::isSurrogate(c))
            out += QStringLiteral("\\u%1").arg(unsigned(c), 4, 16, QChar(u'0'));
        else
            out += text[i];
    }
}

QString Quoted(QStringView text)
{
    QString out;
    out.reserve(text.size() + 2);
    out += u'"';
    AppendEscaped(out, text);
    out += u'"';
    return out;
}

// Keys and values count against MaxEntries, so that a file costs memory in proportion to what the store holds.
class KeyTree {
public:
    const KeyNode *Find(const QStringList &names) const { return Walk(&FRoot, names); }

    // Makes the key and its parents as needed; false, with nothing made, when that would pass MaxEntries.
    bool AddKey(const QStringList &names)
    {
        if (FEntries + NewEntries(names, nullptr) > SettingsStore::MaxEntries)
            return false;
        Ensure(names);
        return true;
    }

    enum class Setting { Changed, Unchanged, Full };
    // Sets a value in the key, made as needed, keeping the name's first case; nothing changes when the value
    // was there already or when it would pass MaxEntries.
    Setting SetValue(const QStringList &names, const QString &name, const Value &value)
    {
        if (FEntries + NewEntries(names, &name) > SettingsStore::MaxEntries)
            return Setting::Full;
        KeyNode &node = Ensure(names);
        const QString folded = Folded(name);
        const auto it = node.Values.find(folded);
        if (it == node.Values.end()) {
            node.Values.emplace(folded, NamedValue{name, value});
            ++FEntries;
            return Setting::Changed;
        }
        if (SameValue(it->second.Data, value))
            return Setting::Unchanged;
        it->second.Data = value;
        return Setting::Changed;
    }

    QStringList ChildNames(const KeyNode &node) const
    {
        QStringList children;
        for (const auto &[folded, child] : node.Children)
            children.append(child->Name);
        return children;
    }

    // False when there is no such key; the root is never erased.
    bool Erase(const QStringList &names)
    {
        KeyNode *parent = names.isEmpty() ? nullptr : Walk(&FRoot, names.first(names.size() - 1));
        if (!parent)
            return false;
        const auto it = parent->Children.find(Folded(names.last()));
        if (it == parent->Children.end())
            return false;
        FEntries -= EntriesIn(*it->second);
        parent->Children.erase(it);
        return true;
    }

    QByteArray Serialise(const QList<QByteArray> &keptLines) const
    {
        QByteArray out;
        for (const QByteArray &line : HeaderLines)
            out += line + '\n';
        QString entries;
        QString path;                          // the escaped path of the key being written, without its quotes
        SerialiseValues(FRoot, path, entries); // values of the root itself, under the empty path
        for (const auto &[folded, child] : FRoot.Children)
            SerialiseKey(*child, path, entries);
        out += entries.toUtf8();
        for (const QByteArray &line : keptLines)
            out += line + '\n';
        return out;
    }

private:
    KeyNode &Ensure(const QStringList &names)
    {
        KeyNode *node = &FRoot;
        for (const QString &name : names) {
            std::unique_ptr<KeyNode> &child = node->Children[Folded(name)];
            if (!child) {
                child = std::make_unique<KeyNode>(KeyNode{name, {}, {}});
                ++FEntries;
            }
            node = child.get();
        }
        return *node;
    }

    // The entries that a key (with a value of that name, when one is given) would add: its missing keys, and
    // the value unless it is there.
    qsizetype NewEntries(const QStringList &names, const QString *valueName) const
    {
        const KeyNode *node = &FRoot;
        qsizetype found = 0;
        for (; found < names.size(); ++found) {
            const auto it = node->Children.find(Folded(names[found]));
            if (it == node->Children.end())
                break;
            node = it->second.get();
        }
        const qsizetype missing = names.size() - found;
        const bool newValue = valueName && (missing > 0 || !node->Values.contains(Folded(*valueName)));
        return missing + (newValue ? 1 : 0);
    }

    // The key itself, its values and everything below it.
    static qsizetype EntriesIn(const KeyNode &node)
    {
        qsizetype count = 1 + qsizetype(node.Values.size());
        for (const auto &[folded, child] : node.Children)
            count += EntriesIn(*child);
        return count;
    }

    template <typename Node>
    static Node *Walk(Node *node, const QStringList &names)
    {
        for (const QString &name : names) {
            const auto it = node->Children.find(Folded(name));
            if (it == node->Children.end())
                return nullptr;
            node = it->second.get();
        }
        return node;
    }

    // Depth-first: a key's path grows by its own name only, so writing costs what the paths written cost.
    static void SerialiseKey(const KeyNode &node, QString &path, QString &entries)
    {
        const qsizetype parentLength = path.size();
        if (parentLength > 0)
            path += u"\\\\";
        AppendEscaped(path, node.Name);
        if (node.Values.empty() && node.Children.empty())
            entries += QStringLiteral("key \"") + path + QStringLiteral("\"\n");
        SerialiseValues(node, path, entries);
        for (const auto &[folded, child] : node.Children)
            SerialiseKey(*child, path, entries);
        path.truncate(parentLength);
    }

    static void SerialiseValues(const KeyNode &node, const QString &path, QString &entries)
    {
        for (const auto &[foldedName, value] : node.Values) {
            const bool isInteger = value.Data.Type == ValueType::Integer;
            entries += (isInteger ? QStringLiteral("int \"") : QStringLiteral("str \"")) + path +
                       QStringLiteral("\" ") + Quoted(value.Name) + u' ' +
                       (isInteger ? QString::number(value.Data.Number) : Quoted(value.Data.Text)) + u'\n';
        }
    }

    KeyNode FRoot;
    qsizetype FEntries = 0;
};

struct Field {
    bool Quoted = false;
    QString Text;
};

int HexDigit(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9')
        return u - u'0';
    if (u >= u'a' && u <= u'f')
        return u - u'a' + 10;
    if (u >= u'A' && u <= u'F')
        return u - u'A' + 10;
    return -1;
}

// Splits a line into bare words and quoted strings; nothing when a string is malformed.
std::optional<QList<Field>> SplitFields(QStringView line)
{
    QList<Field> fields;
    qsizetype i = 0;
    const qsizetype n = line.size();
    const auto isBlank = [&](qsizetype at) { return line[at] == u' ' || line[at] == u'\t'; };
    while (true) {
        while (i < n && isBlank(i))
            ++i;
        if (i == n)
            return fields;
        Field field;
        if (line[i] != u'"') {
            while (i < n && !isBlank(i)) {
                if (line[i] == u'"')
                    return std::nullopt;
                field.Text += line[i++];
            }
            fields.append(field);
            continue;
        }
        field.Quoted = true;
        ++i;
        while (true) {
            if (i == n)
                return std::nullopt;
            const QChar c = line[i++];
            if (c == u'"')
                break;
            if (c != u'\\') {
                field.Text += c;
                continue;
            }
            if (i == n)
                return std::nullopt;
            switch (line[i++].unicode()) {
            case u'\\':
                field.Text += u'\\';
                break;
            case u'"':
                field.Text += u'"';
                break;
            case u'n':
                field.Text += u'\n';
                break;
            case u'r':
                field.Text += u'\r';
                break;
            case u't':
                field.Text += u'\t';
                break;
            case u'u': {
                if (n - i < 4)
                    return std::nullopt;
                int code = 0;
                for (int k = 0; k < 4; ++k) {
                    const int digit = HexDigit(line[i++]);
                    if (digit < 0)
                        return std::nullopt;
                    code = code * 16 + digit;
                }
                field.Text += QChar(char16_t(code));
                break;
            }
            default:
                return std::nullopt;
            }
        }
        if (i < n && !isBlank(i))
            return std::nullopt;
        fields.append(field);
    }
}

bool ParseEntry(QByteArrayView line, KeyTree &tree)
{
    // A line that does not start with a tag is passed over before the costly decoding.
    const QByteArrayView trimmed = line.trimmed();
    if (trimmed.size() < 4 || (trimmed[3] != ' ' && trimmed[3] != '\t'))
        return false;
    const QByteArrayView start = trimmed.first(3);
    if (start != "key" && start != "int" && start != "str")
        return false;
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::ConvertInitialBom);
    const QString text = decoder.decode(line);
    if (decoder.hasError())
        return false;
    const std::optional<QList<Field>> fields = SplitFields(text);
    if (!fields || fields->size() < 2 || fields->at(0).Quoted || !fields->at(1).Quoted)
        return false;
    const QString &tag = fields->at(0).Text;
    const std::optional<QStringList> path = SplitKeyPath(fields->at(1).Text);
    if (!path)
        return false;
    if (tag == u"key" && fields->size() == 2)
        return tree.AddKey(*path);
    if (fields->size() != 4 || !fields->at(2).Quoted)
        return false;
    Value value;
    if (tag == u"int" && !fields->at(3).Quoted) {
        bool ok = false;
        const qlonglong number = fields->at(3).Text.toLongLong(&ok, 10);
        if (!ok || number < INT32_MIN || number > INT32_MAX)
            return false;
        value.Type = ValueType::Integer;
        value.Number = Integer(number);
    } else if (tag == u"str" && fields->at(3).Quoted) {
        value.Type = ValueType::String;
        value.Text = fields->at(3).Text;
    } else
        return false;
    return tree.SetValue(*path, fields->at(2).Text, value) != KeyTree::Setting::Full;
}

struct ParsedFile {
    KeyTree Tree;
    QList<QByteArray> KeptLines; // comments and unreadable lines, carried into the next write
};

ParsedFile Parse(const QByteArray &bytes)
{
    ParsedFile parsed;
    qsizetype keptBytes = 0;
    const auto keep = [&](const QByteArray &line) {
        keptBytes += line.size() + 1;
        if (keptBytes <= SettingsStore::MaxKeptBytes)
            parsed.KeptLines.append(line);
    };
    qsizetype pos = bytes.startsWith("\xEF\xBB\xBF") ? 3 : 0;
    while (pos < bytes.size()) {
        qsizetype end = bytes.indexOf('\n', pos);
        if (end < 0)
            end = bytes.size();
        const QByteArray raw = bytes.mid(pos, end - pos);
        pos = end + 1;
        QByteArrayView line = raw;
        if (line.endsWith('\r'))
            line.chop(1);
        const bool isHeader = std::find(std::begin(HeaderLines), std::end(HeaderLines), line) != std::end(HeaderLines);
        if (line.trimmed().isEmpty() || isHeader)
            continue;
        if (line.startsWith('#'))
            keep(raw);
        else if (!ParseEntry(line, parsed.Tree))
            keep(DamagedLinePrefix + raw);
    }
    return parsed;
}

Integer RegistryError(int error)
{
    switch (error) {
    case ENOSPC:
    case EDQUOT:
        return ERROR_DISK_FULL;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
    case ENOTDIR:
        return ERROR_ACCESS_DENIED;
    case EFBIG:
        return ERROR_FILE_TOO_LARGE;
    default:
        return ERROR_WRITE_FAULT;
    }
}

// Creates the folder and its parents, private to the user as the XDG folders are; 0 or an errno.
int MakeFolders(const QByteArray &folder)
{
    for (qsizetype slash = folder.indexOf('/', 1);; slash = folder.indexOf('/', slash + 1)) {
        const QByteArray prefix = slash < 0 ? folder : folder.left(slash);
        if (::mkdir(prefix.constData(), 0700) != 0 && errno != EEXIST)
            return errno;
        if (slash < 0)
            return 0;
    }
}

// The file that a write replaces: a symbolic link is followed to the file it names (which need not exist
// yet), so that the link itself stays. 0 or an errno.
int WriteTarget(const QByteArray &path, QByteArray &target)
{
    target = path;
    for (int hops = 0; hops < 40; ++hops) { // as many links as the system itself follows
        struct stat info {};
        if (::lstat(target.constData(), &info) != 0 || !S_ISLNK(info.st_mode))
            return 0;
        QByteArray link(qsizetype(info.st_size) + 1, '\0');
        const ssize_t length = ::readlink(target.constData(), link.data(), size_t(link.size()));
        if (length < 0)
            return errno;
        if (length >= link.size())
            return ENAMETOOLONG; // the link changed while it was read
        link.truncate(length);
        target = link.startsWith('/') ? link : FolderOf(target) + '/' + link;
    }
    return ELOOP;
}

enum class Change { Made, NotNeeded, KeyMissing, TooLarge };

// One read-modify-write under an exclusive lock on the file's folder (the file itself is replaced by each
// write, so it cannot carry the lock, and a lock file would stay behind).
template <typename Changer>
Integer ModifyFile(const QString &filePath, Changer change)
{
    QByteArray path = QFile::encodeName(filePath);
    if (const int error = MakeFolders(FolderOf(path)))
        return RegistryError(error);
    if (const int error = WriteTarget(QByteArray(path), path))
        return RegistryError(error);
    FileDescriptor lock(::open(FolderOf(path).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (lock.Get() < 0)
        return RegistryError(errno);
    while (::flock(lock.Get(), LOCK_EX) != 0)
        if (errno != EINTR)
            return RegistryError(errno);
    // A file the user made read-only is left as it is, whoever may write it.
    if (IsReadOnlyFile(path))
        return ERROR_ACCESS_DENIED;
    const FileContents contents = ReadWholeFile(path, SettingsStore::MaxFileSize);
    if (contents.State == FileState::Unreadable)
        return RegistryError(contents.Error); // never replace what could not be read
    ParsedFile parsed = Parse(contents.Bytes);
    switch (change(parsed.Tree)) {
    case Change::NotNeeded:
        return ERROR_SUCCESS;
    case Change::KeyMissing:
        return ERROR_FILE_NOT_FOUND;
    case Change::TooLarge:
        return ERROR_FILE_TOO_LARGE;
    case Change::Made:
        break;
    }
    // Escapes can make a file longer than it was read (a raw control character comes back as six bytes): a
    // file that no later read would take is not written.
    const QByteArray bytes = parsed.Tree.Serialise(parsed.KeptLines);
    if (bytes.size() > SettingsStore::MaxFileSize)
        return ERROR_FILE_TOO_LARGE;
    RemoveLeftoverTemporaries(path);
    if (const int error = ReplaceFileDurably(path, bytes, 0600))
        return RegistryError(error);
    return ERROR_SUCCESS;
}

// Parsing is most of a read's cost and start-up reads one file many times, so the last parse is kept with
// the bytes it came from and reused while the file holds exactly those bytes.
std::shared_ptr<const KeyTree> ReadTree(const QString &filePath)
{
    static QMutex cacheLock;
    static QString cachedPath;
    static QByteArray cachedBytes;
    static std::shared_ptr<const KeyTree> cachedTree;

    const FileContents contents = ReadWholeFile(QFile::encodeName(filePath), SettingsStore::MaxFileSize);
    if (contents.State != FileState::Read)
        return std::make_shared<const KeyTree>();
    const QMutexLocker locker(&cacheLock);
    if (!cachedTree || cachedPath != filePath || cachedBytes != contents.Bytes) {
        cachedTree = std::make_shared<const KeyTree>(std::move(Parse(contents.Bytes).Tree));
        cachedPath = filePath;
        cachedBytes = contents.Bytes;
    }
    return cachedTree;
}

QString ConfigHome()
{
    const QByteArray configHome = qgetenv("XDG_CONFIG_HOME");
    if (configHome.startsWith('/')) // the XDG rules ignore a relative folder
        return QFile::decodeName(configHome);
    QByteArray home = qgetenv("HOME");
    if (!home.startsWith('/')) {
        passwd entry{};
        passwd *found = nullptr;
        char buffer[4096];
        if (getpwuid_r(getuid(), &entry, buffer, sizeof buffer, &found) == 0 && found && found->pw_dir)
            home = found->pw_dir;
    }
    return QFile::decodeName(home) + QStringLiteral("/.config");
}

} // namespace

SettingsStore::SettingsStore(QString filePath) : FFilePath(std::move(filePath)) {}

QString SettingsStore::CurrentUserFilePath() { return ConfigHome() + QStringLiteral("/vorplex/settings.txt"); }

SettingsStore SettingsStore::CurrentUser() { return SettingsStore(CurrentUserFilePath()); }

std::optional<SettingsStore::Value> SettingsStore::ReadValue(const QString &keyPath, const QString &valueName) const
{
    const std::optional<QStringList> names = SplitKeyPath(keyPath);
    if (!names)
        return std::nullopt;
    const std::shared_ptr<const KeyTree> tree = ReadTree(FFilePath);
    const KeyNode *node = tree->Find(*names);
    if (!node)
        return std::nullopt;
    const auto it = node->Values.find(Folded(valueName));
    if (it == node->Values.end())
        return std::nullopt;
    return it->second.Data;
}

bool SettingsStore::KeyExists(const QString &keyPath) const
{
    const std::optional<QStringList> names = SplitKeyPath(keyPath);
    return names && ReadTree(FFilePath)->Find(*names);
}

std::optional<QStringList> SettingsStore::SubKeyNames(const QString &keyPath) const
{
    const std::optional<QStringList> names = SplitKeyPath(keyPath);
    if (!names)
        return std::nullopt;
    const std::shared_ptr<const KeyTree> tree = ReadTree(FFilePath);
    const KeyNode *node = tree->Find(*names);
    if (!node)
        return std::nullopt;
    return tree->ChildNames(*node);
}

Integer SettingsStore::WriteString(const QString &keyPath, const QString &valueName, const QString &text)
{
    return WriteValues({{keyPath, valueName, Value{ValueType::String, text, 0}}});
}

Integer SettingsStore::WriteInteger(const QString &keyPath, const QString &valueName, Integer number)
{
    return WriteValues({{keyPath, valueName, Value{ValueType::Integer, QString(), number}}});
}

Integer SettingsStore::WriteValues(const QList<Write> &writes)
{
    QList<QStringList> paths;
    for (const Write &write : writes) {
        const std::optional<QStringList> names = SplitKeyPath(write.KeyPath);
        if (!names)
            return ERROR_INVALID_PARAMETER;
        paths.append(*names);
    }
    return ModifyFile(FFilePath, [&](KeyTree &tree) {
        bool changed = false;
        for (qsizetype i = 0; i < writes.size(); ++i) {
            const KeyTree::Setting setting = tree.SetValue(paths[i], writes[i].ValueName, writes[i].Data);
            if (setting == KeyTree::Setting::Full)
                return Change::TooLarge; // nothing of the write is written
            changed = changed || setting == KeyTree::Setting::Changed;
        }
        return changed ? Change::Made : Change::NotNeeded;
    });
}

int SettingsStore::ReadError() const
{
    const FileContents contents = ReadWholeFile(QFile::encodeName(FFilePath), MaxFileSize);
    return contents.State == FileState::Unreadable ? contents.Error : 0;
}

Integer SettingsStore::DeleteKeyTree(const QString &keyPath)
{
    const std::optional<QStringList> names = SplitKeyPath(keyPath);
    if (!names)
        return ERROR_INVALID_PARAMETER;
    if (names->isEmpty())
        return ERROR_ACCESS_DENIED;
    return ModifyFile(FFilePath, [&](KeyTree &tree) { return tree.Erase(*names) ? Change::Made : Change::KeyMissing; });
}
