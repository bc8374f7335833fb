/*
 * Tests GetFileVersionParts, which reads a version note out of an ELF file. It is checked against
 * this program's own image and against small ELF files built in memory. ElfWriter makes the bytes:
 * Note and Parts build one note record and its four-word payload, and Build wraps the notes in a
 * header plus either two program headers or a three-entry section table, in the chosen word width
 * and byte order. VersionFiles writes each image into a temporary directory so the reader gets a
 * real path. Every file without a usable note must give the fixed answer that ExpectCrash checks.
 */
#include "zorUni_Lib_Program.h"

#include "VersionNote.h"

#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtEndian>

#include <gtest/gtest.h>

// This test program carries a version note of its own, read back through /proc/self/exe. No other source file of
// the core tests may add one.
VORPLEX_VERSION_NOTE(7, 3, 12, 4321);

namespace {

// Fields start at values the reader would not produce, so a test can see any output left
// unwritten.
struct Version {
    QString text = "unset";
    bool isDebug = false;
    Integer release = 99, build = 99;
    QString suffix = "unset";
};

Version ReadVersion(const QString &FileName)
{
    Version v;
    // All parts come back through reference arguments; the suffix goes through a pointer.
    GetFileVersionParts(FileName, v.text, v.isDebug, v.release, v.build, &v.suffix);
    return v;
}

// Checks the answer given for a file with no usable note: text "CRASH", debug flag set, release 0,
// build -1 and an empty suffix.
void ExpectCrash(const QString &FileName)
{
    const Version v = ReadVersion(FileName);
    EXPECT_EQ(v.text, "CRASH") << FileName.toStdString();
    EXPECT_TRUE(v.isDebug);
    EXPECT_EQ(v.release, 0);
    EXPECT_EQ(v.build, -1);
    EXPECT_EQ(v.suffix, "");
}

// A small ELF file laid out as a linker does: header, then either program headers and the notes, or the notes and
// a section header table at the end.
struct ElfShape {
    bool is64;
    bool bigEndian;
    bool sectionsNotSegments;
};

class ElfWriter {
public:
    explicit ElfWriter(const ElfShape &Shape) : FShape(Shape) {}

    QByteArray Build(const QByteArray &Notes) const
    {
        const bool w = FShape.is64;
        // ELF sizes by class: the header is 64 or 52 bytes, a program header 56 or 32, and a
        // section header 64 or 40.
        const int headerSize = w ? 64 : 52;
        const int phSize = w ? 56 : 32, shSize = w ? 64 : 40;
        QByteArray file(headerSize, '\0');
        // Identification bytes: the magic, the class (2 is 64-bit), the data encoding (2 is
        // big-endian) and version 1.
        file[0] = 0x7f, file[1] = 'E', file[2] = 'L', file[3] = 'F';
        file[4] = w ? 2 : 1;
        file[5] = FShape.bigEndian ? 2 : 1;
        file[6] = 1;
        // e_type sits at offset 16, and e_ehsize follows at 52 or 40.
        Put(file, 16, 2, 2); // executable
        Put(file, w ? 52 : 40, 2, headerSize);
        if (!FShape.sectionsNotSegments) {
            // The notes follow the header and two program headers; for 64-bit that is 64 + 2 * 56
            // = 176.
            const quint64 notesAt = headerSize + 2 * phSize;
            // e_phoff, e_phentsize and e_phnum = 2.
            Put(file, w ? 32 : 28, w ? 8 : 4, headerSize);
            Put(file, w ? 54 : 42, 2, phSize);
            Put(file, w ? 56 : 44, 2, 2);
            // Type 1 is PT_LOAD and type 4 is PT_NOTE, so the reader must choose a segment by its
            // type, not take the first one.
            file += Segment(1, 0, notesAt); // a load segment first, to be skipped
            file += Segment(4, notesAt, Notes.size());
            file += Notes;
        } else {
            const quint64 notesAt = headerSize;
            file += Notes;
            // e_shoff is the current size, which puts the section table right after the notes;
            // e_shnum is 3.
            Put(file, w ? 40 : 32, w ? 8 : 4, file.size());
            Put(file, w ? 58 : 46, 2, shSize);
            Put(file, w ? 60 : 48, 2, 3);
            file += QByteArray(shSize, '\0');             // the null section
            // Type 1 (SHT_PROGBITS) covers the same bytes as the notes, so only the type 7
            // (SHT_NOTE) entry may be taken as notes.
            file += Section(1, notesAt, Notes.size(), 1); // data, to be skipped
            file += Section(7, notesAt, Notes.size(), 4); // the notes
        }
        return file;
    }

    // Note layout: name size, descriptor size and type as 32-bit words, then the name and the
    // descriptor, each zero-padded to a multiple of 4. A 3-byte name gets (4 - 3) % 4 = 1 pad
    // byte, and an 8-byte name gets none.
    QByteArray Note(const QByteArray &Name, uint32_t Type, const QByteArray &Desc) const
    {
        QByteArray note(12, '\0');
        Put(note, 0, 4, Name.size());
        Put(note, 4, 4, Desc.size());
        Put(note, 8, 4, Type);
        note += Name + QByteArray((4 - Name.size() % 4) % 4, '\0');
        note += Desc + QByteArray((4 - Desc.size() % 4) % 4, '\0');
        return note;
    }

    // Four 32-bit words in the file's byte order, 16 bytes in all.
    QByteArray Parts(uint32_t A, uint32_t B, uint32_t C, uint32_t D) const
    {
        QByteArray desc(16, '\0');
        const uint32_t parts[] = {A, B, C, D};
        for (int i = 0; i < 4; ++i)
            Put(desc, 4 * i, 4, parts[i]);
        return desc;
    }

private:
    // Writes the low Width bytes of Value at Offset, most significant byte first when big-endian.
    // Data must already reach Offset + Width.
    void Put(QByteArray &Data, int Offset, int Width, quint64 Value) const
    {
        for (int i = 0; i < Width; ++i) {
            const int shift = FShape.bigEndian ? 8 * (Width - 1 - i) : 8 * i;
            Data[Offset + i] = char((Value >> shift) & 0xFF);
        }
    }

    // p_type is at 0, p_offset at 8 or 4, p_filesz at 32 or 16, and p_align (4) at 48 or 28. All
    // other fields stay zero.
    QByteArray Segment(uint32_t Type, quint64 Offset, quint64 Size) const
    {
        const bool w = FShape.is64;
        QByteArray ph(w ? 56 : 32, '\0');
        Put(ph, 0, 4, Type);
        Put(ph, w ? 8 : 4, w ? 8 : 4, Offset);
        Put(ph, w ? 32 : 16, w ? 8 : 4, Size);
        Put(ph, w ? 48 : 28, w ? 8 : 4, 4);
        return ph;
    }

    // sh_type is at 4, sh_offset at 24 or 16, sh_size at 32 or 20, and sh_addralign at 48 or 32.
    QByteArray Section(uint32_t Type, quint64 Offset, quint64 Size, quint64 Align) const
    {
        const bool w = FShape.is64;
        QByteArray sh(w ? 64 : 40, '\0');
        Put(sh, 4, 4, Type);
        Put(sh, w ? 24 : 16, w ? 8 : 4, Offset);
        Put(sh, w ? 32 : 20, w ? 8 : 4, Size);
        Put(sh, w ? 48 : 32, w ? 8 : 4, Align);
        return sh;
    }

    ElfShape FShape;
};

// Takes all sizeof(VersionNote::Name) bytes, not a length up to a zero byte.
const QByteArray OwnerName(VersionNote::Name, sizeof(VersionNote::Name));

class VersionFiles : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(FDir.isValid()); }

    // Creates or truncates the file in the temporary directory. The path is returned even if the
    // open fails, because the failure is only an EXPECT.
    QString Write(const QString &Name, const QByteArray &Data)
    {
        const QString path = FDir.filePath(Name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(Data);
        return path;
    }

    QTemporaryDir FDir;
};

TEST(VersionNoteOfProgram, ReadsTheNoteTheLinkerWrote)
{
    // VORPLEX_VERSION_NOTE(7, 3, 12, 4321) at the top should read back as "7.3", release 12 and
    // build 4321.
    const Version v = ReadVersion("/proc/self/exe");
    EXPECT_EQ(v.text, "7.3");
    EXPECT_FALSE(v.isDebug);
    EXPECT_EQ(v.release, 12);
    EXPECT_EQ(v.build, 4321);
    EXPECT_EQ(v.suffix, "");
}

TEST_F(VersionFiles, NoteFoundThroughSegmentsWhenSectionsAreLost)
{
    QFile self("/proc/self/exe");
    ASSERT_TRUE(self.open(QIODevice::ReadOnly));
    // The copy keeps no section table, so the note can only be reached through the program
    // headers. The first 64 bytes alone hold no usable note and must give CRASH.
    const QByteArray head = self.read(4096); // program headers and notes; the section table lies far behind
    EXPECT_EQ(ReadVersion(Write("head", head)).build, 4321);
    ExpectCrash(Write("header-only", head.left(64)));
}

TEST_F(VersionFiles, FilesWithoutANoteGiveCrash)
{
    // An empty name, a missing file, a directory, an empty file and plain text all give CRASH.
    ExpectCrash(QString());
    ExpectCrash(FDir.filePath("missing"));
    ExpectCrash(FDir.path());
    ExpectCrash(Write("empty", {}));
    ExpectCrash(Write("text", "just some text, long enough to pass for a header of any kind at all......"));
    ExpectCrash("/bin/sh"); // an ELF program with notes of other owners only
    const ElfWriter writer({true, false, true});
    const QByteArray parts = writer.Parts(1, 2, 3, 4);
    // Each of these files is wrong in only one way: the note type, the owner name, or a descriptor
    // of 12 bytes instead of four words.
    ExpectCrash(Write("other-type", writer.Build(writer.Note(OwnerName, VersionNote::Type + 1, parts))));
    ExpectCrash(Write("other-owner", writer.Build(writer.Note(QByteArray("Zorvanx", 8), VersionNote::Type, parts))));
    ExpectCrash(Write("short-desc", writer.Build(writer.Note(OwnerName, VersionNote::Type, QByteArray(12, '\1')))));
}

TEST_F(VersionFiles, EveryLayoutAndByteOrder)
{
    // Six of the eight combinations of width, byte order and layout.
    const ElfShape shapes[] = {{true, false, true},  {true, false, false}, {false, false, true},
                               {false, true, false}, {true, true, true},   {false, true, true}};
    for (const ElfShape &shape : shapes) {
        const ElfWriter writer(shape);
        // Another owner's note comes first and must be stepped over.
        const QByteArray notes = writer.Note("GNU", 3, QByteArray(20, '\x5a')) +
                                 writer.Note(OwnerName, VersionNote::Type, writer.Parts(2, 0, 2, 0xFFFFFFFE));
        // From parts 2, 0, 2, 0xFFFFFFFE: the first two make "2.0", the third is the release, and
        // the fourth, read as a signed 32-bit value, is build -2.
        const Version v = ReadVersion(Write("shape", writer.Build(notes)));
        EXPECT_EQ(v.text, "2.0") << shape.is64 << shape.bigEndian << shape.sectionsNotSegments;
        EXPECT_EQ(v.release, 2);
        EXPECT_EQ(v.build, -2);
        EXPECT_FALSE(v.isDebug);
    }
}

// Outside files: every truncation and random damage of a small note file must give a plain answer, never a crash.
TEST_F(VersionFiles, TruncatedAndDamagedFiles)
{
    // A fixed seed keeps the damaged files the same on every run.
    QRandomGenerator random(7001);
    for (const ElfShape shape : {ElfShape{true, false, true}, ElfShape{false, true, false}}) {
        const ElfWriter writer(shape);
        const QByteArray good = writer.Build(writer.Note(OwnerName, VersionNote::Type, writer.Parts(1, 2, 3, 4)));
        ASSERT_EQ(ReadVersion(Write("good", good)).text, "1.2");
        // Every shorter prefix of the good file, the empty one included, must give CRASH.
        for (qsizetype length = 0; length < good.size(); ++length)
            ExpectCrash(Write("cut", good.left(length)));
        for (int round = 0; round < 3000; ++round) {
            QByteArray bad = good;
            // One to four random bytes are overwritten. The result may be CRASH or some dotted
            // version text, but a read must always finish.
            for (int flips = 1 + random.bounded(4); flips > 0; --flips)
                bad[random.bounded(int(bad.size()))] = char(random.bounded(256));
            const Version v = ReadVersion(Write("bad", bad));
            EXPECT_TRUE(v.text == "CRASH" || v.text.contains(u'.')) << v.text.toStdString();
        }
    }
    // Random bytes of up to 599 in length are given a 64-bit little-endian ELF identification, cut
    // short when the noise is under 6 bytes, and must still give CRASH.
    for (int round = 0; round < 500; ++round) {
        QByteArray noise(random.bounded(600), '\0');
        for (char &c : noise)
            c = char(random.bounded(256));
        noise.replace(0, qMin<qsizetype>(6, noise.size()),
                      QByteArray("\x7f"
                                 "ELF\x02\x01",
                                 6)
                          .left(noise.size()));
        ExpectCrash(Write("noise", noise));
    }
}

} // namespace
