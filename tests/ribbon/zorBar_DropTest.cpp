// Tools and files dropped on a ribbon, headless: the tool block and its data object, the drop effects, the search
// for the insertion place on a laid-out list, and what a drop inserts.
#include "ToolsTestSupport.h"

#include "zorBar_Drop.h"

#include <QRandomGenerator>
#include <QtEndian>

#include <gtest/gtest.h>

namespace {

// Builds a raw tool block whose lengths may disagree with its real size. The 12-byte head holds
// the thread id, the text length N and the name length M, each as 32-bit little-endian, and filler
// 'x' runs to Size. For example, Block(1, 4, 2, 20) leaves 8 bytes after the head, exactly 4 text
// bytes plus 2 UTF-16 units of 2 bytes each.
QByteArray Block(DWORD ThreadId, Int64 N, Int64 M, qsizetype Size)
{
    QByteArray B(Size, 'x');
    qToLittleEndian<quint32>(ThreadId, B.data());
    qToLittleEndian<qint32>(qint32(N), B.data() + 4);
    qToLittleEndian<qint32>(qint32(M), B.data() + 8);
    return B;
}

} // namespace

// ---- The tool block ----

TEST(ToolBlock, LayoutOfTextAndFileName)
{
    const QByteArray Text(100, 'T');
    const QString Name = QStringLiteral("/bars/\u00e9tude123456789"); // 20 characters, one beyond ASCII
    ASSERT_EQ(Name.size(), 20);
    // The expected size is 12 head bytes + 100 text bytes + 20 name units × 2 bytes = 152.
    const QByteArray B = EncodeToolBlock({0x01020304, Text, Name});
    ASSERT_EQ(B.size(), 152);
    EXPECT_EQ(qFromLittleEndian<quint32>(B.constData()), 0x01020304u);
    EXPECT_EQ(qFromLittleEndian<qint32>(B.constData() + 4), 100);
    EXPECT_EQ(qFromLittleEndian<qint32>(B.constData() + 8), 20);
    EXPECT_EQ(B.mid(12, 100), Text);
    // The name starts at 12 + 100 = 112, and the é is unit 6 after "/bars/", so its two bytes
    // start at 112 + 2 × 6 = 124.
    EXPECT_EQ(qFromLittleEndian<quint16>(B.constData() + 112 + 12), 0x00e9); // UTF-16, little-endian
    TToolBlock Out;
    ASSERT_TRUE(DecodeToolBlock(B, Out));
    EXPECT_EQ(Out.ThreadId, 0x01020304u);
    EXPECT_EQ(Out.ToolsText, Text);
    EXPECT_EQ(Out.FileNameW, Name);
}

TEST(ToolBlock, DamagedBlocksAreRefused)
{
    struct Case {
        const char *Name;
        QByteArray Data;
        bool Ok;
    };
    // Every length is checked against the bytes after the head, with the name counted at 2 bytes
    // per unit. Block(1, 9, 0, 20) has 8 bytes left and asks for 9, and Block(1, 4, 3, 20) asks
    // for 4 + 3 × 2 = 10. Extra bytes past the name are accepted.
    const Case Cases[] = {
        {"empty", QByteArray(), false},
        {"shorter than the head", QByteArray(11, '\0'), false},
        {"head only, nothing in it", Block(1, 0, 0, 12), true},
        {"text and name exactly fill it", Block(1, 4, 2, 20), true},
        {"bytes after the name are ignored", Block(1, 4, 2, 64), true},
        {"text one byte longer than the block", Block(1, 9, 0, 20), false},
        {"name one unit longer than the block", Block(1, 4, 3, 20), false},
        {"negative text length", Block(1, -1, 0, 20), false},
        {"negative name length", Block(1, 0, -4, 20), false},
        {"largest text length", Block(1, 0x7fffffff, 0, 20), false},
        {"lengths whose sum wraps in 32 bits", Block(1, 0x7ffffff0, 0x40000010, 20), false},
    };
    for (const Case &C : Cases) {
        SCOPED_TRACE(C.Name);
        TToolBlock Out;
        EXPECT_EQ(DecodeToolBlock(C.Data, Out), C.Ok);
    }
    // Every cut of a good block is refused.
    const QByteArray Good = EncodeToolBlock({7, QByteArrayLiteral("Tool=0,Button,a\r\n"), QStringLiteral("/b")});
    // The good block is exactly head, text and name, so every shorter prefix lacks bytes its head
    // demands; cuts below 12 lose the head itself.
    for (qsizetype Cut = 0; Cut < Good.size(); ++Cut) {
        TToolBlock Out;
        EXPECT_FALSE(DecodeToolBlock(Good.left(Cut), Out)) << Cut;
    }
    TToolBlock Out;
    // The lengths are zero and would fit, so this block is refused on its size alone.
    EXPECT_FALSE(DecodeToolBlock(Block(1, 0, 0, MaxToolBlockSize + 1), Out));
}

TEST(ToolBlock, RandomBlocksNeverReadOutside)
{
    // The fixed seed makes every run read the same 2000 blocks of 0 to 39 bytes.
    QRandomGenerator Rand(115);
    for (Integer I = 0; I < 2000; ++I) {
        QByteArray B(qsizetype(Rand.bounded(40)), '\0');
        for (char &C : B)
            C = char(Rand.bounded(256));
        if (B.size() >= 12 && Rand.bounded(2))
            qToLittleEndian<qint32>(qint32(Rand.bounded(30)), B.data() + 4); // often a plausible length
        TToolBlock Out;
        if (DecodeToolBlock(B, Out)) {
            // On success the head, the text and the name at 2 bytes per unit must fit inside the
            // input.
            EXPECT_LE(12 + Out.ToolsText.size() + 2 * Out.FileNameW.size(), B.size());
        }
    }
}

// ---- The data object ----

TEST(ToolDataObject, AnswersOnlyItsOwnFormatAndMedium)
{
    // The third argument marks a drag that carries a group; only such an object answers
    // ToolFormat2.
    const THDropTool Plain(QStringLiteral("/b.bar"), QByteArrayLiteral("Tool=0,Button,a"), false);
    const THDropTool WithGroup(QStringLiteral("/b.bar"), QByteArrayLiteral("Tool=0,Group,g"), true);
    struct Case {
        const char *Name;
        const THDropTool &Obj;
        Word Format;
        DWORD Aspect, Tymed;
        HRESULT Res;
    };
    const Case Cases[] = {
        {"own format", Plain, ToolFormat1, DVASPECT_CONTENT, TYMED_HGLOBAL, S_OK},
        {"the group format from a plain drag", Plain, ToolFormat2, DVASPECT_CONTENT, TYMED_HGLOBAL, DV_E_FORMATETC},
        {"the group format from a group drag", WithGroup, ToolFormat2, DVASPECT_CONTENT, TYMED_HGLOBAL, S_OK},
        {"HGLOBAL or'ed with another medium", Plain, ToolFormat1, DVASPECT_CONTENT, TYMED_HGLOBAL | 4, DV_E_FORMATETC},
        {"another aspect", Plain, ToolFormat1, 2, TYMED_HGLOBAL, DV_E_FORMATETC},
    };
    for (const Case &C : Cases) {
        SCOPED_TRACE(C.Name);
        FORMATETC F;
        F.cfFormat = C.Format;
        F.dwAspect = C.Aspect;
        F.tymed = C.Tymed;
        EXPECT_EQ(C.Obj.QueryGetData(F), C.Res);
        // The medium starts non-empty, so a refusal must also empty it.
        QByteArray Medium("stale");
        EXPECT_EQ(C.Obj.GetData(F, Medium), C.Res);
        EXPECT_EQ(Medium.isEmpty(), C.Res != S_OK);
    }
    std::unique_ptr<TEnumFormatEtc> Enum;
    // Only DATADIR_GET is enumerated; any other direction gives E_NOTIMPL and leaves Enum null.
    EXPECT_EQ(WithGroup.EnumFormatEtc(2, Enum), E_NOTIMPL);
    EXPECT_FALSE(Enum);
    ASSERT_EQ(WithGroup.EnumFormatEtc(DATADIR_GET, Enum), S_OK);
    QList<FORMATETC> Listed;
    // Asking for two formats when one is left gives S_FALSE; the group object lists only
    // ToolFormat2.
    EXPECT_EQ(Enum->Next(2, Listed), S_FALSE);
    ASSERT_EQ(Listed.size(), 1);
    EXPECT_EQ(Listed[0].cfFormat, ToolFormat2);
}

// A receiver reads the block through Qt's data interface: it names this process and carries text and file.
TEST(ToolDataObject, QtReceiverGetsTheBlock)
{
    const THDropTool Obj(QStringLiteral("/bars/b.bar"), QByteArrayLiteral("Tool=0,Button,a\r\n"), false);
    // Qt keys data by MIME type, so the numeric clipboard format is turned into the name Qt uses
    // for it.
    const QString Mime = ClipboardFormatMimeType(ToolFormat1);
    EXPECT_EQ(Obj.formats(), QStringList{Mime});
    EXPECT_TRUE(Obj.hasFormat(Mime));
    EXPECT_FALSE(Obj.hasFormat(ClipboardFormatMimeType(ToolFormat2)));
    EXPECT_TRUE(Obj.data(ClipboardFormatMimeType(ToolFormat2)).isEmpty());
    TToolBlock Out;
    ASSERT_TRUE(DecodeToolBlock(Obj.data(Mime), Out));
    // The block names the main thread, so a receiver can tell a drag from this same process.
    EXPECT_EQ(Out.ThreadId, MainThreadID());
    EXPECT_EQ(Out.ToolsText, Obj.FToolsText);
    EXPECT_EQ(Out.FileNameW, QStringLiteral("/bars/b.bar"));
}

// ---- Drop effects ----

TEST(DropEffects, ByKindButtonAndKeys)
{
    constexpr Integer C = DROPEFFECT_COPY, M = DROPEFFECT_MOVE, K = DROPEFFECT_LINK;
    struct Case {
        const char *Name;
        bool CanDrop;
        TWhatNowDrag What;
        bool Left, Ctrl;
        Integer Enter, Over;
    };
    const Case Cases[] = {
        {"tools, left button", true, wndTools_NoGroup, true, false, M, M | K},
        {"tools, left button with Ctrl", true, wndTools_WithGroup, true, true, C, C | K},
        {"tools, right button", true, wndTools_NoGroup, false, false, C | M, C | M | K},
        {"files, left button", true, wndFiles, true, false, C, C | K},
        {"files, right button", true, wndFiles, false, false, C, C | K},
        {"read-only bar or no tools", false, wndTools_NoGroup, true, false, 0, 0},
        {"read-only bar, files", false, wndFiles, false, true, 0, 0},
    };
    for (const Case &X : Cases) {
        SCOPED_TRACE(X.Name);
        // The first argument picks DragEnter (true) or DragOver (false); over the bar, LINK is
        // added whenever a drop is allowed. For tools, the left button moves and Ctrl turns that
        // into a copy, while the right button offers both. Files are only ever copied.
        EXPECT_EQ(RibDragEffect(true, X.CanDrop, X.What, X.Left, X.Ctrl), X.Enter);
        EXPECT_EQ(RibDragEffect(false, X.CanDrop, X.What, X.Left, X.Ctrl), X.Over);
    }
    // With the left button, Ctrl alone picks copy or move, whatever effect is passed; with the
    // right button, the passed effect stands.
    EXPECT_EQ(ToolDropEffect(true, false, C), M);
    EXPECT_EQ(ToolDropEffect(true, true, M), C);
    EXPECT_EQ(ToolDropEffect(false, true, M), M); // the menu decides
    EXPECT_EQ(ToolDropEffect(false, false, 0), 0);
}
