#include "SettingsStore.h"

#include "WholeFile.h"
#include "WinRegistry.h"

#include <QByteArray>
#include <QFile>
#include <QMutex>
#include <QStringDecoder>
#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <memory_resource>
#include <string_view>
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

// Folds code point by code point into out, which has room for as many units as the name has (a folded code
// point takes no more), and leaves a lone surrogate as it is: Qt's own string folding turns one into U+FFFD,
// which would make two different names the same. The units written.
qsizetype FoldInto(QStringView name, char16_t *out)
{
    qsizetype size = 0;
    for (qsizetype i = 0; i < name.size(); ++i) {
        const char16_t c = name[i].unicode();
        if (c < 0x80)
            out[size++] = c >= u'A' && c <= u'Z' ? char16_t(c + (u'a' - u'A')) : c;
        else if (QChar::isHighSurrogate(c) && i + 1 < name.size() && name[i + 1].isLowSurrogate()) {
            for (const char16_t unit :
                 QChar::fromUcs4(QChar::toCaseFolded(QChar::surrogateToUcs4(c, name[++i].unicode()))))
                out[size++] = unit;
        } else if (QChar::isSurrogate(c))
            out[size++] = c;
        else
            out[size++] = QChar::toCaseFolded(c);
    }
    return size;
}

QString Folded(QStringView name)
{
    QString folded(name.size(), Qt::Uninitialized);
    folded.truncate(FoldInto(name, reinterpret_cast<char16_t *>(folded.data())));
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
// may be. Each name is made a string by nameOf.
template <typename NameOf>
std::optional<QStringList> SplitKeyPath(QStringView path, NameOf nameOf)
{
    if (path.startsWith(u'\\'))
        path = path.mid(1);
    if (path.endsWith(u'\\'))
        path.chop(1);
    if (path.isEmpty())
        return QStringList();
    if (path.size() > SettingsStore::MaxKeyPathLength)
        return std::nullopt;
    QStringList names;
    names.reserve(std::min<qsizetype>(std::count(path.begin(), path.end(), u'\\') + 1, SettingsStore::MaxKeyDepth));
    for (qsizetype start = 0, end = 0; end <= path.size(); ++end) {
        if (end < path.size() && path[end] != u'\\')
            continue;
        if (end == start || names.size() == SettingsStore::MaxKeyDepth)
            return std::nullopt;
        names.append(nameOf(path.sliced(start, end - start)));
        start = end + 1;
    }
    return names;
}

std::optional<QStringList> SplitKeyPath(QStringView path)
{
    return SplitKeyPath(path, [](QStringView name) { return name.toString(); });
}

// The text of a parse, in a few large blocks rather than one allocation for each string: the strings of its tree
// point into them (QString::fromRawData), and are copied when they leave the tree.
class TextArena {
public:
    // Room for size units, to be kept in part by the next Keep.
    char16_t *Room(qsizetype size)
    {
        if (FEnd - FAt < size) {
            const qsizetype blockSize = std::max(size, FNextBlockSize);
            FNextBlockSize = std::min(2 * FNextBlockSize, MaxBlockSize);
            FBlocks.push_back(std::make_unique_for_overwrite<char16_t[]>(size_t(blockSize)));
            FAt = FBlocks.back().get();
            FEnd = FAt + blockSize;
        }
        return FAt;
    }

    // The first units of the last room, as a string that points into the arena.
    QString Keep(qsizetype units)
    {
        const QChar *start = reinterpret_cast<const QChar *>(FAt);
        FAt += units;
        return QString::fromRawData(start, units);
    }

private:
    static constexpr qsizetype MaxBlockSize = 1 << 22;
    std::vector<std::unique_ptr<char16_t[]>> FBlocks;
    char16_t *FAt = nullptr;
    char16_t *FEnd = nullptr;
    qsizetype FNextBlockSize = 1 << 12;
};

// A string of a tree, to be handed out of it.
QString Copied(const QString &text) { return QString(text.constData(), text.size()); }

// The UTF-8 bytes of text inside quotes: printable text stays readable; what an editor would mangle or a decoder
// would drop is escaped. Counts them, and writes them to out too when Write is set.
template <bool Write>
qsizetype Escape(QStringView text, char *out)
{
    qsizetype size = 0;
    const auto put = [&](unsigned byte) {
        if constexpr (Write)
            out[size] = char(byte);
        ++size;
    };
    const auto code = [&](char16_t c) {
        put('\\');
        put('u');
        for (int shift = 12; shift >= 0; shift -= 4)
            put(uchar("0123456789abcdef"[(c >> shift) & 15]));
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c >= 0x20 && c < 0x7F) {
            if (c == u'\\' || c == u'"')
                put('\\');
            put(c);
        } else if (c == u'\n' || c == u'\r' || c == u'\t') {
            put('\\');
            put(c == u'\n' ? 'n' : c == u'\r' ? 'r' : 't');
        } else if (c < 0xA0 || c == 0xFEFF)
            code(c);
        else if (c < 0x800) {
            put(0xC0 | c >> 6);
            put(0x80 | (c & 0x3F));
        } else if (QChar::isHighSurrogate(c) && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            const char32_t u = QChar::surrogateToUcs4(c, text[++i].unicode());
            put(0xF0 | u >> 18);
            put(0x80 | (u >> 12 & 0x3F));
            put(0x80 | (u >> 6 & 0x3F));
            put(0x80 | (u & 0x3F));
        } else if (QChar::isSurrogate(c))
            code(c);
        else {
            put(0xE0 | c >> 12);
            put(0x80 | (c >> 6 & 0x3F));
            put(0x80 | (c & 0x3F));
        }
    }
    return size;
}

// Writes into bytes whose size was counted beforehand.
struct ByteWriter {
    char *At;
    void Put(QByteArrayView bytes)
    {
        if (bytes.isEmpty())
            return; // its data may be null, which memcpy does not take
        std::memcpy(At, bytes.data(), size_t(bytes.size()));
        At += bytes.size();
    }
    void Put(char byte) { *At++ = byte; }
    void PutEscaped(QStringView text) { At += Escape<true>(text, At); }
};

struct NamedValue {
    QString Name;
    Value Data;
    QByteArray Line; // what follows the path on its line in the file; made when the file is written
};

// The part of a value's line after its path: the quoted name, the number or the quoted text, and the newline.
QByteArray ValueLine(const NamedValue &value)
{
    const bool isInteger = value.Data.Type == ValueType::Integer;
    char digits[16];
    const qsizetype digitCount =
        isInteger ? std::to_chars(digits, std::end(digits), value.Data.Number).ptr - digits : 0;
    const qsizetype nameSize = Escape<false>(value.Name, nullptr);
    const qsizetype dataSize = isInteger ? digitCount : Escape<false>(value.Data.Text, nullptr) + 2;
    QByteArray line(2 + nameSize + 2 + dataSize + 1, Qt::Uninitialized);
    ByteWriter out{line.data()};
    out.Put(" \"");
    out.PutEscaped(value.Name);
    out.Put("\" ");
    if (isInteger)
        out.Put(QByteArrayView(digits, digitCount));
    else {
        out.Put('"');
        out.PutEscaped(value.Data.Text);
        out.Put('"');
    }
    out.Put('\n');
    return line;
}

// Orders names by their UTF-16 units, as QString does, without a call into Qt for each comparison.
struct UnitOrder {
    static std::u16string_view Units(const QString &text)
    {
        return {reinterpret_cast<const char16_t *>(text.constData()), size_t(text.size())};
    }
    bool operator()(const QString &a, const QString &b) const { return Units(a) < Units(b); }
};

template <typename Entry>
using NameMap = std::pmr::map<QString, Entry, UnitOrder>; // by case-folded name

// The first entry of a map not before the name. A file the store wrote lists names in order, so that a name read
// is first compared with the last one.
template <typename Map>
typename Map::iterator LowerBound(Map &map, const QString &folded)
{
    if (map.empty() || map.key_comp()(map.rbegin()->first, folded))
        return map.end();
    return map.lower_bound(folded);
}

template <typename Map>
bool HoldsAt(const Map &map, typename Map::const_iterator at, const QString &folded)
{
    return at != map.end() && !map.key_comp()(folded, at->first);
}

struct KeyNode;

// Keys live in their tree's arena, so only their destructor runs when they go.
struct DestroyKey {
    void operator()(KeyNode *node) const;
};
using KeyPointer = std::unique_ptr<KeyNode, DestroyKey>;

// A key holds only its own name, so the tree takes space in proportion to the paths it was read from.
struct KeyNode {
    KeyNode(QString name, KeyNode *parent, std::pmr::memory_resource *memory)
        : Name(std::move(name)), Values(memory), Children(memory), Parent(parent)
    {
    }
    QString Name; // as first written
    NameMap<NamedValue> Values;
    NameMap<KeyPointer> Children;
    QByteArray EscapedName; // as a path in the file has it; made when the file is written
    KeyNode *Parent;
};

void DestroyKey::operator()(KeyNode *node) const { node->~KeyNode(); }

// Keys and values count against MaxEntries, so that a file costs memory in proportion to what the store holds.
// They live in an arena of the tree (a parse makes thousands and frees them at once), where what is erased stays.
class KeyTree {
public:
    KeyTree() = default;
    KeyTree(const KeyTree &) = delete;
    KeyTree &operator=(const KeyTree &) = delete;
    // A tree as parsed holds nothing outside the arenas (its strings point into the parse's text), so its keys
    // need no destructor and go with the arena; a tree that was changed or written holds strings of its own.
    ~KeyTree()
    {
        if (!FAsParsed)
            FRoot.~KeyNode();
    }

    // More erased than live keys and values: a new parse would take less memory.
    bool Worn() const { return FErased > std::max(FEntries, qsizetype(4096)); }

    const KeyNode *Find(const QStringList &names) const { return Walk(&FRoot, names); }

    // The key, made with its parents as needed, each name folded by fold; nullptr, with nothing made, when the keys
    // it needs and, in a key that is new, newValues values would pass MaxEntries. The walk may start at the key
    // `from` of the first `known` names.
    template <typename Fold>
    KeyNode *Make(const QStringList &names, qsizetype newValues, Fold fold, qsizetype known = 0,
                  KeyNode *from = nullptr)
    {
        KeyNode *node = from ? from : &FRoot;
        qsizetype found = known;
        QString folded;
        auto at = node->Children.end();
        for (; found < names.size(); ++found) {
            folded = fold(names[found]);
            at = LowerBound(node->Children, folded);
            if (!HoldsAt(node->Children, at, folded))
                break;
            node = at->second.get();
        }
        const qsizetype missing = names.size() - found;
        if (missing > 0 && FEntries + missing + newValues > SettingsStore::MaxEntries)
            return nullptr;
        for (qsizetype i = found; i < names.size(); ++i) {
            if (i > found) {
                folded = fold(names[i]);
                at = node->Children.end();
            }
            KeyPointer child(new (FMemory.allocate(sizeof(KeyNode), alignof(KeyNode)))
                                 KeyNode(names[i], node, &FMemory));
            node = node->Children.emplace_hint(at, folded, std::move(child))->second.get();
            ++FEntries;
        }
        return node;
    }

    enum class Setting { Changed, Unchanged, Full };
    // Sets a value in the key, made as needed, keeping the name's first case; nothing changes when the value
    // was there already or when it would pass MaxEntries.
    Setting SetValue(const QStringList &names, const QString &name, const Value &value)
    {
        FAsParsed = false;
        KeyNode *node = Make(names, 1, Folded);
        return node ? SetValue(*node, name, Folded(name), value) : Setting::Full;
    }

    Setting SetValue(KeyNode &node, const QString &name, const QString &folded, const Value &value)
    {
        const auto it = LowerBound(node.Values, folded);
        if (!HoldsAt(node.Values, it, folded)) {
            if (FEntries + 1 > SettingsStore::MaxEntries)
                return Setting::Full;
            node.Values.emplace_hint(it, folded, NamedValue{name, value, {}});
            ++FEntries;
            return Setting::Changed;
        }
        if (SameValue(it->second.Data, value))
            return Setting::Unchanged;
        it->second.Data = value;
        it->second.Line.clear();
        return Setting::Changed;
    }

    QStringList ChildNames(const KeyNode &node) const
    {
        QStringList children;
        for (const auto &[folded, child] : node.Children)
            children.append(Copied(child->Name));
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
        FAsParsed = false;
        const qsizetype erased = EntriesIn(*it->second);
        FEntries -= erased;
        FErased += erased;
        parent->Children.erase(it);
        return true;
    }

    // The file: the header, the entries and the kept lines, in one piece of the size counted first. The bytes of
    // a key's name and of a value's line are made at the first write after they changed and kept for the next.
    QByteArray Serialise(const QList<QByteArray> &keptLines)
    {
        FAsParsed = false;
        qsizetype size = MeasureValues(FRoot, 0); // values of the root itself, under the empty path
        for (const auto &[folded, child] : FRoot.Children)
            size += MeasureKey(*child, 0);
        for (const QByteArray &line : HeaderLines)
            size += line.size() + 1;
        for (const QByteArray &line : keptLines)
            size += line.size() + 1;
        QByteArray out(size, Qt::Uninitialized);
        ByteWriter writer{out.data()};
        for (const QByteArray &line : HeaderLines) {
            writer.Put(line);
            writer.Put('\n');
        }
        QByteArray path; // the escaped path of the key being written, without its quotes
        WriteValues(FRoot, path, writer);
        for (const auto &[folded, child] : FRoot.Children)
            WriteKey(*child, path, writer);
        for (const QByteArray &line : keptLines) {
            writer.Put(line);
            writer.Put('\n');
        }
        Q_ASSERT(writer.At == out.constData() + out.size());
        return out;
    }

private:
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

    static qsizetype KeyLineSize(qsizetype pathSize) { return 5 + pathSize + 2; } // key "PATH"\n
    static qsizetype ValueLineSize(qsizetype pathSize, const NamedValue &value)
    {
        return 5 + pathSize + 1 + value.Line.size();
    }

    // Depth-first: a key's path grows by its own name only, so writing costs what the paths written cost.
    static qsizetype MeasureKey(KeyNode &node, qsizetype parentSize)
    {
        if (node.EscapedName.isEmpty()) {
            node.EscapedName.resize(Escape<false>(node.Name, nullptr));
            Escape<true>(node.Name, node.EscapedName.data());
        }
        const qsizetype pathSize = parentSize + (parentSize > 0 ? 2 : 0) + node.EscapedName.size();
        qsizetype size = node.Values.empty() && node.Children.empty() ? KeyLineSize(pathSize) : 0;
        size += MeasureValues(node, pathSize);
        for (const auto &[folded, child] : node.Children)
            size += MeasureKey(*child, pathSize);
        return size;
    }

    static qsizetype MeasureValues(KeyNode &node, qsizetype pathSize)
    {
        qsizetype size = 0;
        for (auto &[folded, value] : node.Values) {
            if (value.Line.isEmpty())
                value.Line = ValueLine(value);
            size += ValueLineSize(pathSize, value);
        }
        return size;
    }

    static void WriteKey(const KeyNode &node, QByteArray &path, ByteWriter &writer)
    {
        const qsizetype parentSize = path.size();
        if (parentSize > 0)
            path += "\\\\";
        path += node.EscapedName;
        if (node.Values.empty() && node.Children.empty()) {
            writer.Put("key \"");
            writer.Put(path);
            writer.Put("\"\n");
        }
        WriteValues(node, path, writer);
        for (const auto &[folded, child] : node.Children)
            WriteKey(*child, path, writer);
        path.truncate(parentSize);
    }

    static void WriteValues(const KeyNode &node, const QByteArray &path, ByteWriter &writer)
    {
        for (const auto &[folded, value] : node.Values) {
            writer.Put(value.Data.Type == ValueType::Integer ? "int \"" : "str \"");
            writer.Put(path);
            writer.Put('"');
            writer.Put(value.Line);
        }
    }

    std::pmr::monotonic_buffer_resource FMemory;
    KeyNode &FRoot = *new (FMemory.allocate(sizeof(KeyNode), alignof(KeyNode))) KeyNode(QString(), nullptr, &FMemory);
    qsizetype FEntries = 0;
    qsizetype FErased = 0;
    bool FAsParsed = true;
};

int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// Without the white space at either end, as QByteArrayView::trimmed, which is no inline function.
QByteArrayView Trimmed(QByteArrayView line)
{
    const auto isSpace = [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); };
    qsizetype start = 0;
    qsizetype end = line.size();
    while (start < end && isSpace(line[start]))
        ++start;
    while (end > start && isSpace(line[end - 1]))
        --end;
    return line.sliced(start, end - start);
}

bool IsTag(QByteArrayView word, const char (&tag)[4])
{
    return word.size() == 3 && std::memcmp(word.data(), tag, 3) == 0;
}

bool IsTag(QByteArrayView word) { return IsTag(word, "key") || IsTag(word, "int") || IsTag(word, "str"); }

// A field of an entry line as the file has it: a bare word, or what stands between the quotes of a string.
struct RawField {
    bool Quoted = false;
    bool Escaped = false; // a string that holds escapes
    bool Known = false;   // the path that SplitFields was told of
    QByteArrayView Bytes;
};

// An entry line has at most this many fields.
constexpr qsizetype MaxFields = 4;

// Splits a line into bare words and quoted strings; false when a string or one of its escapes is malformed or
// there are more fields than an entry has. A second field that is knownPath (that of an earlier line, well-formed)
// is taken without a scan.
bool SplitFields(QByteArrayView line, std::optional<QByteArrayView> knownPath, RawField (&fields)[MaxFields],
                 qsizetype &count)
{
    count = 0;
    qsizetype i = 0;
    const qsizetype n = line.size();
    const char *const begin = line.data();
    while (true) {
        while (i < n && IsBlank(line[i]))
            ++i;
        if (i == n)
            return true;
        if (count == MaxFields)
            return false;
        RawField &field = fields[count++];
        if (line[i] != '"') {
            const qsizetype start = i;
            while (i < n && !IsBlank(line[i])) {
                if (line[i] == '"')
                    return false;
                ++i;
            }
            field.Bytes = line.sliced(start, i - start);
            continue;
        }
        const qsizetype start = ++i;
        field.Quoted = true;
        if (count == 2 && knownPath && n - start > knownPath->size() && line[start + knownPath->size()] == '"' &&
            std::memcmp(begin + start, knownPath->data(), size_t(knownPath->size())) == 0) {
            field.Known = true;
            i = start + knownPath->size() + 1;
        } else {
            // The closing quote is looked for first, then the backslashes before it, which most strings lack.
            const char *quote = static_cast<const char *>(std::memchr(begin + i, '"', size_t(n - i)));
            while (true) {
                if (!quote)
                    return false;
                const char *const backslash =
                    static_cast<const char *>(std::memchr(begin + i, '\\', size_t(quote - (begin + i))));
                if (!backslash) {
                    i = quote - begin + 1;
                    break;
                }
                field.Escaped = true;
                i = backslash - begin + 1;
                if (i == n)
                    return false;
                switch (line[i++]) {
                case '\\':
                case '"':
                case 'n':
                case 'r':
                case 't':
                    break;
                case 'u':
                    if (n - i < 4)
                        return false;
                    for (int k = 0; k < 4; ++k)
                        if (HexDigit(line[i++]) < 0)
                            return false;
                    break;
                default:
                    return false;
                }
                if (begin + i > quote) // the escape was that quote
                    quote = static_cast<const char *>(std::memchr(begin + i, '"', size_t(n - i)));
            }
        }
        field.Bytes = line.sliced(start, i - 1 - start);
        if (i < n && !IsBlank(line[i]))
            return false;
    }
}

// Replaces the escapes of a string's decoded text, which SplitFields found well-formed, in place; the new end.
QChar *Unescape(QChar *text, const QChar *end)
{
    QChar *out = text;
    for (const QChar *in = text; in < end; ++in) {
        if (*in != u'\\') {
            *out++ = *in;
            continue;
        }
        switch ((++in)->unicode()) {
        case u'n':
            *out++ = u'\n';
            break;
        case u'r':
            *out++ = u'\r';
            break;
        case u't':
            *out++ = u'\t';
            break;
        case u'u': {
            int code = 0;
            for (int k = 1; k <= 4; ++k)
                code = code * 16 + HexDigit(char(in[k].unicode()));
            *out++ = QChar(char16_t(code));
            in += 4;
            break;
        }
        default: // a backslash or a quote
            *out++ = *in;
        }
    }
    return out;
}

// A 32-bit decimal integer: the usual digits are read here, anything else the way QString reads a number.
std::optional<Integer> IntegerOf(QByteArrayView word)
{
    const QByteArrayView digits = word.startsWith('-') ? word.sliced(1) : word;
    qlonglong number = 0;
    bool ok = !digits.isEmpty() && digits.size() <= 18 &&
              std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; });
    if (ok) {
        for (const char c : digits)
            number = number * 10 + (c - '0');
        if (digits.size() < word.size())
            number = -number;
    } else
        number = QString::fromUtf8(word).toLongLong(&ok, 10);
    if (!ok || number < INT32_MIN || number > INT32_MAX)
        return std::nullopt;
    return Integer(number);
}

// A line as a decoder of that line alone reads it: without the start of a character cut off at its end (which
// the decoder keeps waiting for the rest), and nothing when it is no UTF-8.
std::optional<QByteArrayView> DecodableLine(QByteArrayView line)
{
    const auto isContinuation = [](char c) { return (uchar(c) & 0xC0) == 0x80; };
    for (qsizetype back = 1; back <= 3 && back <= line.size(); ++back) {
        const uchar lead = uchar(line[line.size() - back]);
        if (isContinuation(char(lead)))
            continue;
        const qsizetype length = lead >= 0xC2 && lead < 0xE0   ? 2
                                 : lead >= 0xE0 && lead < 0xF0 ? 3
                                 : lead >= 0xF0 && lead < 0xF5 ? 4
                                                               : 0;
        if (length > back)
            line.chop(back);
        break;
    }
    if (!line.isValidUtf8())
        return std::nullopt;
    return line;
}

// Reads entry lines into a tree, with their text in an arena. The lines of one key follow one another in a file
// the store wrote, so the key of the last line is kept with its path as the file has it, and found again without
// decoding the path.
class EntryReader {
public:
    EntryReader(KeyTree &tree, TextArena &text) : FTree(tree), FText(text) {}

    // False when the line (trimmed, as it is without its white space) is no entry or its entry does not fit.
    bool Read(QByteArrayView line, QByteArrayView trimmed, bool knownDecodable)
    {
        // A line that does not start with a tag is passed over before the costly decoding.
        if (trimmed.size() < 4 || !IsBlank(trimmed[3]))
            return false;
        if (!IsTag(trimmed.first(3)))
            return false;
        if (!knownDecodable) {
            const std::optional<QByteArrayView> decodable = DecodableLine(line);
            if (!decodable)
                return false;
            line = *decodable;
        }
        RawField fields[MaxFields];
        qsizetype count = 0;
        if (!SplitFields(line, FLastKey ? std::optional(FLastPath) : std::nullopt, fields, count) || count < 2 ||
            fields[0].Quoted || !fields[1].Quoted)
            return false;
        const QByteArrayView tag = fields[0].Bytes;
        const bool isKey = IsTag(tag, "key");
        if (isKey ? count != 2 : (count != 4 || !fields[2].Quoted))
            return false;
        Value value;
        if (IsTag(tag, "int") && !fields[3].Quoted) {
            const std::optional<Integer> number = IntegerOf(fields[3].Bytes);
            if (!number)
                return false;
            value = {ValueType::Integer, {}, *number};
        } else if (IsTag(tag, "str") && fields[3].Quoted)
            value = {ValueType::String, TextOf(fields[3]), 0};
        else if (!isKey)
            return false;
        KeyNode *key = FLastKey;
        if (!fields[1].Known) {
            const auto inArena = [](QStringView name) { return QString::fromRawData(name.data(), name.size()); };
            const std::optional<QStringList> names = SplitKeyPath(TextOf(fields[1]), inArena);
            if (!names)
                return false;
            // The keys this path shares with the last one are found by going up from its key.
            qsizetype shared = 0;
            while (shared < names->size() && shared < FLastNames.size() && names->at(shared) == FLastNames[shared])
                ++shared;
            KeyNode *from = FLastKey;
            for (qsizetype up = FLastNames.size(); up > shared; --up)
                from = from->Parent;
            key = FTree.Make(
                *names, isKey ? 0 : 1, [this](const QString &name) { return FoldedOf(name); }, shared, from);
            if (!key)
                return false;
            FLastPath = fields[1].Bytes;
            FLastNames = *names;
            FLastKey = key;
        }
        if (isKey)
            return true;
        const KnownName &name = NameOf(fields[2]);
        return FTree.SetValue(*key, name.Name, name.Folded, value) != KeyTree::Setting::Full;
    }

private:
    // A string field's text, decoded into the arena (text is never longer than its UTF-8 bytes) and unescaped there.
    QString TextOf(const RawField &field)
    {
        const QByteArrayView bytes = field.Bytes;
        QChar *const start = reinterpret_cast<QChar *>(FText.Room(bytes.size()));
        QChar *end = FDecoder.appendToBuffer(start, bytes);
        if (field.Escaped)
            end = Unescape(start, end);
        return FText.Keep(end - start);
    }

    // A value name with its folded form. The same names come in key after key, so the last ones are kept by their
    // bytes and neither decoded nor folded again.
    struct KnownName {
        bool Made = false;
        QByteArrayView Bytes;
        QString Name;
        QString Folded;
    };

    const KnownName &NameOf(const RawField &field)
    {
        const QByteArrayView bytes = field.Bytes;
        KnownName &known = FNames[(bytes.size() + (bytes.isEmpty() ? 0 : uchar(bytes.front()) + uchar(bytes.back()))) %
                                  std::size(FNames)];
        if (!known.Made || known.Bytes.size() != bytes.size() ||
            std::memcmp(known.Bytes.data(), bytes.data(), size_t(bytes.size())) != 0) {
            known.Made = true;
            known.Bytes = bytes;
            known.Name = TextOf(field);
            known.Folded = FoldedOf(known.Name);
        }
        return known;
    }

    QString FoldedOf(const QString &name)
    {
        char16_t *const start = FText.Room(name.size());
        const qsizetype size = FoldInto(name, start);
        if (QStringView(start, size) == name)
            return name;
        return FText.Keep(size);
    }

    KeyTree &FTree;
    TextArena &FText;
    // A byte order mark is a character like any other here: by default the decoder drops one at the start.
    QStringDecoder FDecoder{QStringDecoder::Utf8,
                            QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom};
    KnownName FNames[64];
    QByteArrayView FLastPath; // as the file has it
    QStringList FLastNames;
    KeyNode *FLastKey = nullptr;
};

struct ParsedFile {
    TextArena Text; // what the tree's strings point into, so it goes last
    KeyTree Tree;
    QList<QByteArray> KeptLines; // comments and unreadable lines, carried into the next write
};

std::unique_ptr<ParsedFile> Parse(const QByteArray &bytes)
{
    auto parsed = std::make_unique<ParsedFile>();
    EntryReader reader(parsed->Tree, parsed->Text);
    // Lines of a file that is UTF-8 throughout need no check of their own.
    const bool decodable = QByteArrayView(bytes).isValidUtf8();
    qsizetype keptBytes = 0;
    const auto keep = [&](const QByteArray &line) {
        keptBytes += line.size() + 1;
        if (keptBytes <= SettingsStore::MaxKeptBytes)
            parsed->KeptLines.append(line);
    };
    const char *const data = bytes.constData();
    qsizetype pos = bytes.startsWith("\xEF\xBB\xBF") ? 3 : 0;
    while (pos < bytes.size()) {
        const void *const newline = std::memchr(data + pos, '\n', size_t(bytes.size() - pos));
        const qsizetype end = newline ? static_cast<const char *>(newline) - data : bytes.size();
        const QByteArrayView raw(data + pos, end - pos);
        pos = end + 1;
        QByteArrayView line = raw;
        if (line.endsWith('\r'))
            line.chop(1);
        if (line.startsWith('#')) {
            if (std::find(std::begin(HeaderLines), std::end(HeaderLines), line) == std::end(HeaderLines))
                keep(raw.toByteArray());
            continue;
        }
        const QByteArrayView trimmed = Trimmed(line);
        if (!trimmed.isEmpty() && !reader.Read(line, trimmed, decodable))
            keep(DamagedLinePrefix + raw.toByteArray());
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

// Parsing is most of a read's cost, and start-up reads one file many times: the last parse is kept with the
// bytes it came from and used while a file holds exactly those bytes. A write takes it over and leaves it with
// the bytes it wrote, so that the next write or read parses nothing of its own process's writing. Readers look
// up under the lock and never hold the parse past it.
class ParseCache {
public:
    static ParseCache &Instance()
    {
        static ParseCache cache;
        return cache;
    }

    template <typename Lookup>
    auto Read(const QByteArray &bytes, Lookup lookup)
    {
        const QMutexLocker locker(&FLock);
        if (!FParsed || FBytes != bytes) {
            FParsed.reset(); // first, so that the new parse can take the old one's memory
            FParsed = Parse(bytes);
            FBytes = bytes;
        }
        return lookup(std::as_const(FParsed->Tree));
    }

    // The parse of bytes for a write to change.
    std::unique_ptr<ParsedFile> Take(const QByteArray &bytes)
    {
        {
            const QMutexLocker locker(&FLock);
            if (FParsed && FBytes == bytes)
                return std::move(FParsed);
        }
        return Parse(bytes);
    }

    void Keep(const QByteArray &bytes, std::unique_ptr<ParsedFile> parsed)
    {
        if (parsed->Tree.Worn())
            return;
        const QMutexLocker locker(&FLock);
        FBytes = bytes;
        FParsed = std::move(parsed);
    }

private:
    QMutex FLock;
    QByteArray FBytes;
    std::unique_ptr<ParsedFile> FParsed;
};

template <typename Lookup>
auto LookUp(const QString &filePath, Lookup lookup)
{
    const FileContents contents = ReadWholeFile(QFile::encodeName(filePath), SettingsStore::MaxFileSize);
    if (contents.State != FileState::Read)
        return lookup(KeyTree());
    return ParseCache::Instance().Read(contents.Bytes, lookup);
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
    ParseCache &cache = ParseCache::Instance();
    std::unique_ptr<ParsedFile> parsed = cache.Take(contents.Bytes);
    switch (change(parsed->Tree)) {
    case Change::NotNeeded:
        cache.Keep(contents.Bytes, std::move(parsed));
        return ERROR_SUCCESS;
    case Change::KeyMissing:
        cache.Keep(contents.Bytes, std::move(parsed));
        return ERROR_FILE_NOT_FOUND;
    case Change::TooLarge:
        return ERROR_FILE_TOO_LARGE; // the parse may hold part of the change, so it goes
    case Change::Made:
        break;
    }
    // Escapes can make a file longer than it was read (a raw control character comes back as six bytes): a
    // file that no later read would take is not written.
    const QByteArray bytes = parsed->Tree.Serialise(parsed->KeptLines);
    if (bytes.size() > SettingsStore::MaxFileSize)
        return ERROR_FILE_TOO_LARGE;
    RemoveLeftoverTemporaries(path);
    if (const int error = ReplaceFileDurably(path, bytes, 0600))
        return RegistryError(error);
    cache.Keep(bytes, std::move(parsed));
    return ERROR_SUCCESS;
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
    return LookUp(FFilePath, [&](const KeyTree &tree) -> std::optional<Value> {
        const KeyNode *node = tree.Find(*names);
        if (!node)
            return std::nullopt;
        const auto it = node->Values.find(Folded(valueName));
        if (it == node->Values.end())
            return std::nullopt;
        const Value &data = it->second.Data;
        return Value{data.Type, Copied(data.Text), data.Number};
    });
}

bool SettingsStore::KeyExists(const QString &keyPath) const
{
    const std::optional<QStringList> names = SplitKeyPath(keyPath);
    return names && LookUp(FFilePath, [&](const KeyTree &tree) { return tree.Find(*names) != nullptr; });
}

std::optional<QStringList> SettingsStore::SubKeyNames(const QString &keyPath) const
{
    const std::optional<QStringList> names = SplitKeyPath(keyPath);
    if (!names)
        return std::nullopt;
    return LookUp(FFilePath, [&](const KeyTree &tree) -> std::optional<QStringList> {
        const KeyNode *node = tree.Find(*names);
        if (!node)
            return std::nullopt;
        return tree.ChildNames(*node);
    });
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
