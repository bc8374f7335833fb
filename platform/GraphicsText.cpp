// Fonts, text metrics and text drawing of the canvas.
#include "Graphics.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QGlyphRun>
#include <QHash>
#include <QMutex>
#include <QPainter>
#include <QPainterPath>
#include <QRawFont>
#include <QTextLayout>
#include <QThread>
#include <QVarLengthArray>
#include <QtEndian>

#include <algorithm>
#include <array>
#include <atomic>
#include <climits>
#include <cmath>
#include <memory>
#include <optional>
#include <string_view>
#include <tuple>
#include <unordered_map>
#include <vector>

// ---- The form font ----

namespace {

// Big-endian reads that stay inside a face's data: -1 past its end, INT64_MIN for the signed read.
struct TFaceData {
    const QByteArray &Data;
    qint64 U16(qint64 at) const
    {
        return at >= 0 && at + 2 <= Data.size() ? qint64(qFromBigEndian<quint16>(Data.constData() + at)) : -1;
    }
    qint64 U32(qint64 at) const
    {
        return at >= 0 && at + 4 <= Data.size() ? qint64(qFromBigEndian<quint32>(Data.constData() + at)) : -1;
    }
    qint64 I16(qint64 at) const
    {
        const qint64 v = U16(at);
        return v < 0 ? INT64_MIN : v - (v >= 0x8000 ? 0x10000 : 0);
    }
    // Where a table starts; -1 when the face has none of that tag or it does not fit in the data.
    qint64 Table(const char (&tag)[5], qint64 minLength) const
    {
        const qint64 tables = U16(4);
        for (qint64 i = 0; i < tables; ++i) {
            const qint64 record = 12 + 16 * i;
            if (record + 16 > Data.size())
                return -1;
            const qint64 offset = U32(record + 8), length = U32(record + 12);
            if (QByteArrayView(Data.constData() + record, 4) == QByteArrayView(tag, 4))
                return length >= minLength && offset + length <= Data.size() ? offset : -1;
        }
        return -1;
    }
};

// The glyph of a character below U+10000 by the face's Unicode map of format 4, or by its symbol map, which
// keeps the characters at U+F000 on; 0 when there is none. A face has a map or two of each kind; only the
// first few records are looked at, so that a file listing one map many times costs no more than a real one.
qint64 GlyphOf(const TFaceData &F, char16_t ch)
{
    constexpr qint64 MaxMapRecords = 16;
    const qint64 cmap = F.Table("cmap", 4);
    if (cmap < 0)
        return 0;
    const qint64 maps = std::min(F.U16(cmap + 2), MaxMapRecords);
    for (qint64 i = 0; i < maps; ++i) {
        const qint64 platform = F.U16(cmap + 4 + 8 * i), encoding = F.U16(cmap + 6 + 8 * i);
        const qint64 offset = F.U32(cmap + 8 + 8 * i), sub = cmap + offset;
        const bool symbol = platform == 3 && encoding == 0;
        if (!(platform == 0 || (platform == 3 && encoding == 1) || symbol) || offset < 0 || F.U16(sub) != 4)
            continue;
        const qint64 c = symbol ? 0xF000 + ch : ch;
        const qint64 segments = F.U16(sub + 6) / 2;
        const qint64 ends = sub + 14, starts = ends + 2 * segments + 2, deltas = starts + 2 * segments,
                     ranges = deltas + 2 * segments;
        for (qint64 k = 0; k < segments; ++k) {
            const qint64 end = F.U16(ends + 2 * k), start = F.U16(starts + 2 * k);
            if (end < 0 || start < 0 || end < c)
                continue;
            if (start > c)
                break;
            const qint64 delta = F.U16(deltas + 2 * k), range = F.U16(ranges + 2 * k);
            if (delta < 0 || range < 0)
                return 0;
            if (range == 0)
                return (c + delta) & 0xFFFF;
            const qint64 glyph = F.U16(ranges + 2 * k + range + 2 * (c - start));
            return glyph > 0 ? (glyph + delta) & 0xFFFF : 0;
        }
    }
    return 0;
}

// The width of a face's "l", that is of its stems, in ems: the box of the glyph's outline as its glyf entry
// records it. 0 when the face's tables cannot be read.
qreal StemWidth(const QByteArray &face)
{
    const TFaceData F{face};
    const qint64 head = F.Table("head", 54), loca = F.Table("loca", 4), glyf = F.Table("glyf", 10);
    const qint64 glyph = GlyphOf(F, u'l');
    if (head < 0 || loca < 0 || glyf < 0 || glyph <= 0)
        return 0;
    const qint64 unitsPerEm = F.U16(head + 18);
    const bool longOffsets = F.U16(head + 50) == 1;
    const qint64 from = longOffsets ? F.U32(loca + 4 * glyph) : 2 * F.U16(loca + 2 * glyph);
    const qint64 to = longOffsets ? F.U32(loca + 4 * glyph + 4) : 2 * F.U16(loca + 2 * glyph + 2);
    if (unitsPerEm <= 0 || from < 0 || to < from + 10)
        return 0; // no outline
    const qint64 xMin = F.I16(glyf + from + 2), xMax = F.I16(glyf + from + 6);
    return xMin == INT64_MIN || xMax == INT64_MIN || xMax <= xMin ? 0 : qreal(xMax - xMin) / qreal(unitsPerEm);
}

// Marks a face as semi-bold rather than bold (OS/2 weight class, the bold bits of OS/2 and head), so that Qt
// thickens its glyphs for bold text; False when its tables are not where a TrueType file keeps them.
bool MarkSemiBold(QByteArray &face)
{
    const TFaceData F{face};
    const qint64 head = F.Table("head", 46), os2 = F.Table("OS/2", 64);
    if (head < 0 || os2 < 0)
        return false;
    qToBigEndian<quint16>(quint16(F.U16(head + 44) & ~0x0001), face.data() + head + 44); // macStyle: bold
    qToBigEndian<quint16>(quint16(F.U16(os2 + 62) & ~0x0020), face.data() + os2 + 62);   // fsSelection: bold
    qToBigEndian<quint16>(600, face.data() + os2 + 4);                                   // usWeightClass
    return true;
}

// The bold face beside the regular one gives bold text its own, wider, advances. One whose stems are no thicker
// than the regular face's (as in the metric-compatible Tahoma this system uses) would make bold text look
// regular: Qt is then asked to thicken it.
void RegisterBoldFace(const QString &regularFile, const QString &boldFile)
{
    QFile regular(regularFile), bold(boldFile);
    constexpr qint64 MaxFontBytes = 16 * 1024 * 1024;
    if (!regular.open(QIODevice::ReadOnly) || !bold.open(QIODevice::ReadOnly) || regular.size() > MaxFontBytes ||
        bold.size() > MaxFontBytes)
        return;
    // Only a few tables of the regular face are read, so it is mapped rather than copied.
    const uchar *regularBytes = regular.map(0, regular.size());
    QByteArray face = bold.read(bold.size());
    const qreal boldStem = StemWidth(face);
    const qreal regularStem =
        regularBytes ? StemWidth(QByteArray::fromRawData(reinterpret_cast<const char *>(regularBytes), regular.size()))
                     : 0;
    if (boldStem > 0 && boldStem < regularStem * 1.3 && !MarkSemiBold(face))
        return;
    QFontDatabase::addApplicationFontFromData(face);
}

} // namespace

namespace {
// Counts the registrations of the form font: a family may stand for another face after one, so the faces'
// metrics and the fonts resolved and measured before it are made anew.
std::atomic<int> FontsRegistered{0};
} // namespace

QString RegisterFormFont(const QString &fontFile)
{
    const int id = QFontDatabase::addApplicationFont(fontFile);
    const QFileInfo regular(fontFile);
    RegisterBoldFace(fontFile, regular.path() + "/" + regular.completeBaseName() + "bd." + regular.suffix());
    const QStringList families = id >= 0 ? QFontDatabase::applicationFontFamilies(id) : QStringList();
    QString family = FormFontName;
    if (!families.contains(FormFontName, Qt::CaseInsensitive)) {
        family = QFontDatabase::systemFont(QFontDatabase::GeneralFont).family();
        QFont::insertSubstitution(FormFontName, family);
    }
    FontsRegistered.fetch_add(1, std::memory_order_relaxed);
    return family;
}

// ---- Fonts ----

namespace {

std::u16string_view View(QStringView s) { return {reinterpret_cast<const char16_t *>(s.utf16()), size_t(s.size())}; }

// QHash's seeded string hash costs several times the lookup on some processors; the standard one does not. Both
// take views too, so that a part of a text is looked up without a string of its own.
struct TTextHash {
    using is_transparent = void;
    size_t operator()(QStringView s) const { return std::hash<std::u16string_view>{}(View(s)); }
};
struct TTextEqual {
    using is_transparent = void;
    bool operator()(QStringView a, QStringView b) const { return View(a) == View(b); }
};

// Sizes from a face's tables, in font units. The GDI takes a font's cell from the Windows ascent and descent of
// the OS/2 table, which Qt does not use; without the table the Qt metrics stand in.
struct TFaceMetrics {
    bool Valid = false;
    int UnitsPerEm = 0;
    int WinAscent = 0;
    int WinDescent = 0;
    int AveCharWidth = 0;
};

TFaceMetrics FaceMetrics(const QFont &font)
{
    static QMutex mutex;
    static QHash<QString, TFaceMetrics> cache;
    const QString key = QString::number(FontsRegistered.load(std::memory_order_relaxed)) + QChar('|') + font.family() +
                        QChar('|') + QString::number(font.bold()) + QString::number(font.italic());
    QMutexLocker lock(&mutex);
    const auto found = cache.constFind(key);
    if (found != cache.constEnd())
        return *found;
    TFaceMetrics m;
    const QRawFont raw = QRawFont::fromFont(font);
    const QByteArray os2 = raw.isValid() ? raw.fontTable("OS/2") : QByteArray();
    if (os2.size() >= 78 && raw.unitsPerEm() > 0) {
        const TFaceData OS2{os2};
        m.UnitsPerEm = int(raw.unitsPerEm());
        m.AveCharWidth = int(OS2.I16(2));
        m.WinAscent = int(OS2.U16(74));
        m.WinDescent = int(OS2.U16(76));
        m.Valid = m.WinAscent + m.WinDescent > 0;
    }
    cache.insert(key, m);
    return m;
}

} // namespace

struct TFont::TResolved {
    int Registrations = FontsRegistered.load(std::memory_order_relaxed); // of the form font, when this was made
    QFont Font;
    QFontMetrics Measure;
    QFontMetricsF MeasureF;
    TTextMetric Metric;
    // What is known of the texts measured or drawn so far (see TFont::TextAdvance and TFont::DrawText).
    struct TText {
        qreal Advance = -1;                     // until measured
        std::optional<QList<QGlyphRun>> Glyphs; // until shaped, positioned from the left end of the baseline
    };
    mutable QMutex TextsLock;
    mutable std::unordered_map<QString, TText, TTextHash, TTextEqual> Texts;
    mutable qsizetype TextsChars = 0;
    TText &Known(QStringView text, const QString *whole = nullptr) const;
    // The texts drawn once by Qt's drawText, each by a hash in a slot of its own: most new texts are drawn once,
    // and an entry in Texts would cost each of them an allocation and the cache lines it keeps. Two texts
    // sharing a slot cost one of them a shaping too early or too late, never another picture.
    static constexpr size_t DrawnOnceSlots = 4096;
    mutable std::unique_ptr<std::array<uint32_t, DrawnOnceSlots>> DrawnOnce; // from the first text drawn
    // True when the text was drawn once before; remembered as drawn otherwise.
    bool DrawnBefore(QStringView text) const;

    explicit TResolved(const TFont &f) : Font(Make(f)), Measure(Font), MeasureF(Font)
    {
        const TFaceMetrics face = FaceMetrics(Font);
        const int ppem = Font.pixelSize();
        if (face.Valid) {
            // A positive height is the cell itself; a negative one the character height (the em).
            const double em =
                f.FHeight > 0 ? double(f.FHeight) * face.UnitsPerEm / (face.WinAscent + face.WinDescent) : ppem;
            auto scaled = [&](int units) { return Integer(std::lround(units * em / face.UnitsPerEm)); };
            Metric.tmAscent = scaled(face.WinAscent);
            Metric.tmDescent = f.FHeight > 0 ? f.FHeight - Metric.tmAscent : scaled(face.WinDescent);
            Metric.tmAveCharWidth = scaled(face.AveCharWidth);
        } else {
            Metric.tmAscent = Measure.ascent();
            Metric.tmDescent = Measure.descent();
            Metric.tmAveCharWidth = Measure.averageCharWidth();
        }
        Metric.tmHeight = Metric.tmAscent + Metric.tmDescent;
        Metric.tmInternalLeading = std::max(0, Metric.tmHeight - ppem);
        Metric.tmMaxCharWidth = Measure.maxWidth();
    }

    static QFont Make(const TFont &f)
    {
        QFont font(f.FName);
        font.setKerning(false); // the GDI does not kern unless asked
        font.setBold(f.FStyle.Contains(fsBold));
        font.setItalic(f.FStyle.Contains(fsItalic));
        font.setUnderline(f.FStyle.Contains(fsUnderline));
        font.setStrikeOut(f.FStyle.Contains(fsStrikeOut));
        int ppem = f.FHeight < 0 ? -f.FHeight : f.FHeight > 0 ? f.FHeight : -FormFontHeight;
        if (f.FHeight > 0) {
            // A positive height is the cell: find the character height whose ascent and descent fill it.
            font.setPixelSize(100);
            const TFaceMetrics face = FaceMetrics(font);
            if (face.Valid)
                ppem = int(std::lround(double(f.FHeight) * face.UnitsPerEm / (face.WinAscent + face.WinDescent)));
        }
        font.setPixelSize(std::max(ppem, 1));
        return font;
    }
};

namespace {
// What a font's resolution depends on: its name, height and styles (not its colour).
struct TFontKey {
    QString Name;
    Integer Height;
    Byte Style;
    friend bool operator==(const TFontKey &a, const TFontKey &b)
    {
        return a.Height == b.Height && a.Style == b.Style && View(a.Name) == View(b.Name);
    }
};
struct TFontKeyHash {
    size_t operator()(const TFontKey &k) const { return TTextHash{}(k.Name) ^ (size_t(k.Height) << 8) ^ k.Style; }
};
constexpr size_t MaxSharedResolutions = 256;

bool OnApplicationThread()
{
    const QCoreApplication *app = QCoreApplication::instance();
    return app && app->thread() == QThread::currentThread();
}
} // namespace

const TFont::TResolved &TFont::Resolved() const
{
    const int registrations = FontsRegistered.load(std::memory_order_relaxed);
    if (FResolved && FResolved->Registrations == registrations)
        return *FResolved;
    // The application's thread shares one resolution among its fonts of the same name, height and styles: a
    // control paints on a canvas of its own each time, whose font would otherwise be resolved, and its texts
    // measured, anew. The shared ones go as the application does, before Qt's font caches.
    using TShared = std::unordered_map<TFontKey, std::shared_ptr<const TResolved>, TFontKeyHash>;
    static TShared *shared = nullptr;
    if (!OnApplicationThread()) {
        FResolved = std::make_shared<const TResolved>(*this);
        return *FResolved;
    }
    if (!shared) {
        shared = new TShared;
        qAddPostRoutine([] {
            delete shared;
            shared = nullptr;
        });
    }
    std::shared_ptr<const TResolved> &entry = (*shared)[TFontKey{FName, FHeight, FStyle.Bits()}];
    if (!entry || entry->Registrations != registrations) {
        if (shared->size() > MaxSharedResolutions) {
            shared->clear();
            return Resolved();
        }
        entry = std::make_shared<const TResolved>(*this);
    }
    FResolved = entry;
    return *FResolved;
}

const QFont &TFont::QtFont() const { return Resolved().Font; }
const QFontMetrics &TFont::QtMetrics() const { return Resolved().Measure; }
const TTextMetric &TFont::Metrics() const { return Resolved().Metric; }

namespace {
// Longer texts are measured each time; a font remembers up to MaxRememberedChars characters of texts and
// starts again when they are full.
constexpr qsizetype MaxRememberedText = 256;
constexpr qsizetype MaxRememberedChars = 32 * 1024;
} // namespace

// Text known to a font: locked by its owner, so that the one resolution of the application's thread can be
// measured from other threads too. A new text is remembered as whole, the string it is, where given.
TFont::TResolved::TText &TFont::TResolved::Known(QStringView text, const QString *whole) const
{
    auto found = Texts.find(text);
    if (found != Texts.end())
        return found->second;
    if (TextsChars + text.size() > MaxRememberedChars) {
        Texts.clear();
        TextsChars = 0;
    }
    TextsChars += text.size();
    return Texts.try_emplace(whole ? *whole : text.toString()).first->second;
}

bool TFont::TResolved::DrawnBefore(QStringView text) const
{
    if (!DrawnOnce)
        DrawnOnce = std::make_unique<std::array<uint32_t, DrawnOnceSlots>>();
    const size_t hash = TTextHash{}(text);
    uint32_t &slot = (*DrawnOnce)[hash % DrawnOnceSlots];
    const uint32_t mark = uint32_t(hash >> 32) | 1; // 0 is an empty slot
    const bool before = slot == mark;
    slot = mark;
    return before;
}

qreal TFont::TextAdvance(QStringView text) const
{
    const TResolved &r = Resolved();
    // Qt measures a string; the text's own characters are lent to one for the measuring.
    const auto measure = [&] { return r.MeasureF.horizontalAdvance(QString::fromRawData(text.data(), text.size())); };
    if (text.size() > MaxRememberedText)
        return measure();
    QMutexLocker lock(&r.TextsLock);
    TResolved::TText &known = r.Known(text);
    if (known.Advance < 0)
        known.Advance = measure();
    return known.Advance;
}

void TFont::DrawText(QPainter &painter, QPoint baseline, const QString &text) const
{
    const TResolved &r = Resolved();
    // Qt's own line layout places glyphs as drawText does, pixel for pixel, but it draws underlines and
    // strike-outs its own way, ends its line at a line or paragraph separator and may place invisible format
    // characters (soft hyphens, zero-width spaces) apart; glyphs shaped on one thread are drawn on that one only.
    const auto laysOutApart = [](QChar c) {
        if (c.unicode() < 0x80)
            return false; // none of them in ASCII
        const QChar::Category k = c.category();
        return k == QChar::Other_Format || k == QChar::Separator_Line || k == QChar::Separator_Paragraph;
    };
    if (text.size() > MaxRememberedText || r.Font.underline() || r.Font.strikeOut() ||
        painter.layoutDirection() != Qt::LayoutDirectionAuto || !OnApplicationThread() ||
        std::any_of(text.begin(), text.end(), laysOutApart)) {
        painter.drawText(baseline, text);
        return;
    }
    QMutexLocker lock(&r.TextsLock);
    const auto found = r.Texts.find(QStringView(text));
    if ((found == r.Texts.end() || !found->second.Glyphs) && !r.DrawnBefore(text)) {
        // Shaping to keep costs about twice Qt's drawText: a text drawn once, as most new ones are, is not worth it.
        lock.unlock();
        painter.drawText(baseline, text);
        return;
    }
    TResolved::TText &known = found != r.Texts.end() ? found->second : r.Known(text, &text);
    if (!known.Glyphs) {
        QTextLayout layout(text, r.Font);
        QTextOption option;
        option.setTextDirection(Qt::LayoutDirectionAuto);
        option.setWrapMode(QTextOption::NoWrap);
        layout.setTextOption(option);
        layout.beginLayout();
        const QTextLine line = layout.createLine();
        layout.endLayout();
        QList<QGlyphRun> runs = line.isValid() ? line.glyphRuns() : QList<QGlyphRun>();
        for (QGlyphRun &run : runs) {
            QList<QPointF> at = run.positions();
            for (QPointF &p : at)
                p.ry() -= line.ascent();
            run.setPositions(at);
        }
        known.Glyphs = std::move(runs);
    }
    const QList<QGlyphRun> runs = *known.Glyphs;
    lock.unlock();
    for (const QGlyphRun &run : runs)
        painter.drawGlyphRun(baseline, run);
}

// QFontMetrics rounds the same advance (26.6 fixed point, exact in a qreal) half up.
Integer TFont::TextWidth(const QString &text) const { return qRound(TextAdvance(text)); }

void TFont::SetName(const QString &name)
{
    // An empty name keeps the font's own (the callers' records leave it empty for "as it is"); fontconfig would
    // match any face for it.
    if (!name.isEmpty() && name != FName) {
        FName = name;
        FResolved.reset();
    }
}

void TFont::SetHeight(Integer height)
{
    if (height != FHeight) {
        FHeight = height;
        FResolved.reset();
    }
}

namespace {
// Windows' MulDiv: the product in 64 bits, the quotient rounded half away from zero.
Integer MulDivRounded(Integer a, Integer b, Integer c) { return Integer(std::lround(double(int64_t(a) * b) / c)); }
} // namespace

Integer TFont::Size() const { return -MulDivRounded(FHeight, 72, ScreenPixelsPerInch); }
void TFont::SetSize(Integer points) { SetHeight(-MulDivRounded(points, ScreenPixelsPerInch, 72)); }

void TFont::SetStyle(TFontStyles style)
{
    if (style != FStyle) {
        FStyle = style;
        FResolved.reset();
    }
}

// ---- Text on the canvas ----

TSize TCanvas::TextExtent(const QString &text) const { return {Font.TextWidth(text), Font.Metrics().tmHeight}; }

TABC TCanvas::CharABCWidths(QChar ch) const
{
    const QFontMetrics &m = Font.QtMetrics();
    TABC abc;
    abc.abcA = m.leftBearing(ch);
    abc.abcC = m.rightBearing(ch);
    abc.abcB = m.horizontalAdvance(ch) - abc.abcA - abc.abcC;
    return abc;
}

TPoint TCanvas::PenPos() const
{
    if (FPenAfter) {
        FPenPos.X += FPenAfter->Font.TextWidth(FPenAfter->Text);
        FPenAfter.reset();
    }
    return FPenPos;
}

namespace {

// Texts drawn one after another on the same pixels, as a control draws its captions, share a painter kept for
// them: beginning a painter and resolving its font for each text cost a third of drawing a short one. The
// application's thread keeps one for each of the last few images it drew texts on, from the third text on: a
// painter on a view of the pixels, not on the image, which stays free for other painters, to be copied, resized
// or freed. A kept painter draws only while the image still has the same pixels, unshared, in the same form; it
// never touches them otherwise. A view and its paint engine cost more than beginning one painter, so an image
// drawn on once or twice gets none.
class TKeptTextPainters {
public:
    // A painter on the image's pixels with the font and pen colour, or nullptr where none is kept for them yet.
    QPainter *For(QImage &image, const QFont &font, const QColor &color)
    {
        if (image.isNull())
            return nullptr;
        // A shared image is copied here, as beginning a painter on it does.
        const TForm form{image.bits(),   image.width(),         image.height(),        image.bytesPerLine(),
                         image.format(), image.dotsPerMeterX(), image.dotsPerMeterY(), image.devicePixelRatio()};
        auto found = std::find_if(FPixels.begin(), FPixels.end(), [&](const TPixels &p) { return p.Form == form; });
        if (found == FPixels.end()) {
            found = FPixels.end() - 1; // the least recently drawn on makes room
            *found = TPixels();
            found->Form = form;
        }
        std::rotate(FPixels.begin(), found, found + 1);
        TPixels &p = FPixels.front();
        if (!p.Kept && ++p.Texts < KeptFromText)
            return nullptr;
        if (!p.Kept) {
            p.Kept = std::make_unique<TKept>(image);
            if (!p.Kept->Painter.isActive()) {
                p.Kept.reset();
                return nullptr;
            }
        }
        TKept &k = *p.Kept;
        if (!k.FontSet || !(k.Font == font)) {
            k.Painter.setFont(font);
            k.Font = font;
            k.FontSet = true;
        }
        if (k.Painter.pen().color() != color)
            k.Painter.setPen(color);
        return &k.Painter;
    }

private:
    static constexpr int KeptFromText = 3;
    struct TKept {
        explicit TKept(QImage &image) : View(ViewOf(image)), Painter(&View) {}
        // The image's pixels, seen at its resolution.
        static QImage ViewOf(QImage &image)
        {
            QImage view(image.bits(), image.width(), image.height(), image.bytesPerLine(), image.format());
            view.setDotsPerMeterX(image.dotsPerMeterX());
            view.setDotsPerMeterY(image.dotsPerMeterY());
            view.setDevicePixelRatio(image.devicePixelRatio());
            return view;
        }
        // Declared after its view, the painter ends before the view goes.
        QImage View;
        QPainter Painter;
        QFont Font;
        bool FontSet = false;
    };
    // The pixels of an image, their form and resolution: what a painter kept on them depends on.
    using TForm = std::tuple<const uchar *, int, int, qsizetype, QImage::Format, int, int, qreal>;
    struct TPixels {
        TForm Form;
        int Texts = 0;
        std::unique_ptr<TKept> Kept;
    };
    std::array<TPixels, 4> FPixels; // the most recently drawn on first
};

// The application thread's kept painter for the image, or nullptr (see TKeptTextPainters).
QPainter *KeptTextPainter(QImage &image, const QFont &font, const QColor &color)
{
    if (!OnApplicationThread())
        return nullptr;
    // Freed with the application, while its fonts still are.
    static TKeptTextPainters *kept = nullptr;
    if (!kept) {
        kept = new TKeptTextPainters;
        qAddPostRoutine([] {
            delete kept;
            kept = nullptr;
        });
    }
    return kept->For(image, font, color);
}

} // namespace

void TCanvas::TextOut(Integer x, Integer y, const QString &text)
{
    if (IsTextTransparent()) {
        MoveTo(x, y);
        FPenAfter = TPenAfterText{text, Font};
    } else {
        const Integer width = TextWidth(text);
        FillSpan({x, y, x + width, y + Font.Metrics().tmHeight}, TBrush{Brush.Color, bsSolid, nullptr});
        MoveTo(x + width, y);
    }
    const QPoint baseline(x, y + Font.Metrics().tmAscent);
    const QColor color = ColorToQColor(Font.Color());
    if (QPainter *kept = KeptTextPainter(*FImage, Font.QtFont(), color)) {
        Font.DrawText(*kept, baseline, text);
        return;
    }
    QPainter painter(FImage);
    painter.setFont(Font.QtFont());
    painter.setPen(color);
    Font.DrawText(painter, baseline, text);
}

// ---- Text in a rectangle ----

namespace {

// One line of laid-out text; Marks flags the characters that a prefix "&" underlines, and is empty where none is.
struct TTextLine {
    QString Text;
    QList<bool> Marks;
    Integer Width = -1; // until measured
    TTextLine Slice(qsizetype from, qsizetype to) const
    {
        return {Text.mid(from, to - from), Marks.mid(from, to - from)};
    }
};
// A text's lines: most texts drawn or measured have one or a few, kept without an allocation.
using TTextLines = QVarLengthArray<TTextLine, 4>;

class TTextLayout {
public:
    TTextLayout(const TFont &font, bool expandTabs)
        : FFont(font), FTabWidth(std::max(8 * font.Metrics().tmAveCharWidth, 1)), FExpandTabs(expandTabs)
    {
    }

    Integer Width(const QString &s) const
    {
        Integer x = 0;
        ForEachRun(s, [&](Integer at, const QString &run) { x = at + FFont.TextWidth(run); });
        return x;
    }
    qreal Advance(QStringView s) const { return FFont.TextAdvance(s); }

    // Calls draw(x, run) for each run of text between tab stops, x measured from the line's start.
    template <typename F>
    void ForEachRun(const QString &s, F &&draw) const
    {
        if (!FExpandTabs) {
            draw(0, s);
            return;
        }
        Integer x = 0;
        const QStringList runs = s.split(QChar('\t'));
        for (qsizetype i = 0; i < runs.size(); ++i) {
            draw(x, runs[i]);
            x += FFont.TextWidth(runs[i]);
            if (i + 1 < runs.size())
                x = (x / FTabWidth + 1) * FTabWidth;
        }
    }

    Integer CharWidth(QChar c) const { return FFont.QtMetrics().horizontalAdvance(c); }

private:
    const TFont &FFont;
    Integer FTabWidth;
    bool FExpandTabs;
};

bool IsBlank(QChar c) { return c == QChar(' ') || c == QChar('\t'); }

// Removes the prefix characters: "&&" stands for "&", "&x" for an underlined x, a lone last "&" for nothing.
TTextLine StripPrefixes(const QString &text)
{
    if (!text.contains(QChar('&')))
        return {text, {}};
    TTextLine out;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] != QChar('&')) {
            out.Text += text[i];
            out.Marks << false;
        } else if (i + 1 < text.size()) {
            ++i;
            out.Text += text[i];
            out.Marks << (text[i] != QChar('&'));
        }
    }
    return out;
}

bool IsBreak(QChar c) { return c == QChar('\r') || c == QChar('\n'); }

TTextLines SplitParagraphs(const TTextLine &all, bool singleLine)
{
    const QString &text = all.Text;
    TTextLines result;
    if (singleLine) {
        // Breaks take no room on a single line.
        TTextLine line;
        for (qsizetype from = 0, to; from < text.size(); from = to + 1) {
            to = std::find_if(text.begin() + from, text.end(), IsBreak) - text.begin();
            const TTextLine part = all.Slice(from, to);
            line.Text += part.Text;
            line.Marks += part.Marks;
        }
        if (!line.Text.isEmpty())
            result << line;
        return result;
    }
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (!IsBreak(text[i]))
            continue;
        result << all.Slice(start, i);
        if (text[i] == QChar('\r') && i + 1 < text.size() && text[i + 1] == QChar('\n'))
            ++i;
        start = i + 1;
    }
    if (start < text.size())
        result << all.Slice(start, text.size()); // a final break opens no further line
    return result;
}

// Greedy breaks at blanks; the blanks at a break belong to no line, a word wider than maxWidth keeps its own line.
// A candidate line grows by one blank run and word at a time, and its width by their advance, measured once and
// remembered by the font: measuring each longer candidate whole would take time in the square of the line's
// length. Qt measures a text as the sum of its glyphs' advances, and no glyph joins its neighbours across the
// start of a blank run, so the runs measured apart add up to the line measured whole; not so for tabs, whose
// widths depend on where they stand, and Qt's length-variant separator, which ends a measured text: a
// paragraph with either has each candidate measured whole.
void WrapParagraph(const TTextLine &p, Integer maxWidth, const TTextLayout &layout, TTextLines &lines)
{
    const QString &text = p.Text;
    const QStringView view(text);
    const qsizetype n = text.size();
    const bool piecewise = !text.contains(QChar('\t')) && !text.contains(QChar(0x9C));
    // The end of the next word from i on, or -1 when only blanks are left.
    const auto nextWordEnd = [&](qsizetype i) -> qsizetype {
        while (i < n && IsBlank(text[i]))
            ++i;
        if (i == n)
            return -1;
        while (i < n && !IsBlank(text[i]))
            ++i;
        return i;
    };
    // The paragraph's runs, each word with the blanks before it and the blanks after the last word, with their
    // advances in a piecewise paragraph: measured once for the whole paragraph and for its lines.
    struct TRun {
        qsizetype End;
        bool HasWord;
        qreal Advance;
    };
    std::vector<TRun> runs;
    qreal advance = 0;
    for (qsizetype i = 0; i < n; i = runs.back().End) {
        const qsizetype end = nextWordEnd(i), to = end < 0 ? n : end;
        runs.push_back({to, end >= 0, piecewise ? layout.Advance(view.mid(i, to - i)) : 0});
        advance += runs.back().Advance;
    }
    const Integer whole = piecewise ? qRound(advance) : layout.Width(text);
    if (whole <= maxWidth) {
        lines << p;
        lines.back().Width = whole;
        return;
    }
    qsizetype start = 0;
    for (size_t first = 0;; ++first) {
        while (first < runs.size() && runs[first].End <= start)
            ++first;
        if (first == runs.size() || !runs[first].HasWord)
            break; // only blanks are left
        qsizetype fitEnd = -1;
        qreal lineAdvance = 0, fitAdvance = 0; // of text[start, end) and of the line, in a piecewise paragraph
        for (size_t j = first; j < runs.size() && runs[j].HasWord; ++j) {
            const qsizetype end = runs[j].End;
            // A line's first run is its first word, without the blanks before it.
            if (piecewise)
                lineAdvance += j == first && (j > 0 ? runs[j - 1].End : 0) != start
                                   ? layout.Advance(view.mid(start, end - start))
                                   : runs[j].Advance;
            if (fitEnd >= 0 &&
                (piecewise ? qRound(lineAdvance) : layout.Width(text.mid(start, end - start))) > maxWidth)
                break;
            fitEnd = end;
            fitAdvance = lineAdvance;
        }
        lines << p.Slice(start, fitEnd);
        if (piecewise)
            lines.back().Width = qRound(fitAdvance);
        start = fitEnd;
        while (start < n && IsBlank(text[start]))
            ++start;
    }
}

// The longest start of the line that fits in maxWidth together with "...".
TTextLine EndEllipsis(const TTextLine &line, Integer maxWidth, const TTextLayout &layout)
{
    const QString dots = QStringLiteral("...");
    qsizetype lo = 0, hi = line.Text.size() - 1;
    while (lo < hi) {
        const qsizetype mid = (lo + hi + 1) / 2;
        if (layout.Width(line.Text.left(mid) + dots) <= maxWidth)
            lo = mid;
        else
            hi = mid - 1;
    }
    TTextLine out = line.Slice(0, lo);
    out.Text += dots;
    if (!out.Marks.isEmpty())
        out.Marks << false << false << false;
    return out;
}

} // namespace

Integer DrawTextW(TCanvas &canvas, const QString &text, TRect &rect, UINT format)
{
    const bool singleLine = format & DT_SINGLELINE;
    const TTextLayout layout(canvas.Font, format & DT_EXPANDTABS);
    const Integer maxWidth = rect.Width();

    const TTextLine all = format & DT_NOPREFIX ? TTextLine{text, {}} : StripPrefixes(text);
    TTextLines lines;
    for (const TTextLine &p : SplitParagraphs(all, singleLine)) {
        if ((format & DT_WORDBREAK) && !singleLine)
            WrapParagraph(p, maxWidth, layout, lines);
        else
            lines << p;
    }
    Integer textWidth = 0;
    for (TTextLine &line : lines) {
        if (line.Width < 0)
            line.Width = layout.Width(line.Text);
        if ((format & DT_END_ELLIPSIS) && line.Width > maxWidth) {
            line = EndEllipsis(line, maxWidth, layout);
            line.Width = layout.Width(line.Text);
        }
        textWidth = std::max(textWidth, line.Width);
    }
    const TTextMetric &tm = canvas.Font.Metrics();
    const Integer textHeight = Integer(lines.size()) * tm.tmHeight;

    if (format & DT_CALCRECT) {
        rect.Right = rect.Left + textWidth;
        rect.Bottom = rect.Top + textHeight;
        return textHeight;
    }

    Integer y = rect.Top;
    if (singleLine && (format & DT_VCENTER))
        y = (rect.Top + rect.Bottom - textHeight) / 2;
    else if (singleLine && (format & DT_BOTTOM))
        y = rect.Bottom - textHeight;
    const Integer result = (format & (DT_VCENTER | DT_BOTTOM)) ? y + textHeight - rect.Top : textHeight;

    const bool clip = !(format & DT_NOCLIP);
    if (lines.isEmpty() || (clip && (rect.Right <= rect.Left || rect.Bottom <= rect.Top)))
        return result;
    QPainter painter(&canvas.Image());
    if (clip)
        painter.setClipRect(rect.toQRect());
    painter.setFont(canvas.Font.QtFont());
    const QColor textColor = ColorToQColor(canvas.Font.Color());
    painter.setPen(textColor);
    for (const TTextLine &line : lines) {
        Integer x = rect.Left;
        if (format & DT_CENTER)
            x = (rect.Left + rect.Right - line.Width) / 2;
        else if (format & DT_RIGHT)
            x = rect.Right - line.Width;
        if (!canvas.IsTextTransparent())
            painter.fillRect(QRect(x, y, line.Width, tm.tmHeight), ColorToQColor(canvas.Brush.Color));
        layout.ForEachRun(line.Text, [&](Integer at, const QString &run) {
            canvas.Font.DrawText(painter, QPoint(x + at, y + tm.tmAscent), run);
        });
        for (qsizetype i = 0; i < line.Marks.size(); ++i)
            if (line.Marks[i])
                painter.fillRect(
                    QRect(x + layout.Width(line.Text.left(i)), y + tm.tmAscent + 1, layout.CharWidth(line.Text[i]), 1),
                    textColor);
        y += tm.tmHeight;
    }
    return result;
}
