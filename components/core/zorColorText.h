#pragma once
// Colour-text mark-up: a text with pieces "[f" format ";" text "]" becomes a list of cuts, each a run of
// text in one format with a flag that a line ends after it; the cuts are laid out line by line in a
// rectangle (word wrap, alignment, one baseline per line) and drawn or only measured.
//
// Escapes: "^" before "[", "]", ";" or "^" makes it literal; a "[" or "]" is escaped when an odd number
// of "^" stands right before it. Positions are 1-based; 0 means "not found".
#include "Classes.h"
#include "Graphics.h"
#include "WinGeometry.h"
#include "WinTypes.h"
#include "zorClasses_Lists.h"
#include "zorUtilsLib_TextDevice.h"
#include "zorVek_Types.h"

#include <QString>

#include <memory>

class TColorCuts;

class TColorCut : public TFCollectionItem {
public:
    explicit TColorCut(TFCollection *Collection);

    // Layout results of the line being measured: the width of the part on that line plus the added
    // size, and the font's full height and descent.
    Integer FHeight = 0;
    Integer FCharDescent = 0;
    Integer FWidth = 0;

    QString TextCut; // unescaped, without line breaks
    TCutTextProp Prop;
    bool IsBreakLine = false; // a line ends after this cut

    // The canvas font's name, size and style from the cut's format over the collection's default.
    // Every size is kept to MinMarkupFontPoints..MaxMarkupFontPoints.
    void SetCanvasSizeProps(TCanvas &iCanvas) const;
};

// A character index that stands for the end of a cut.
inline constexpr Integer EndOfCut = 2147483647;

class TColorCuts : public TFCollection {
public:
    TColorCuts();

    TColorCut *GetItem(Integer Index) const;

    // Appends the cuts of one run of text in one format: the text is unescaped; CR, LF and CR LF end
    // lines. A break at the start of the run (or a second break in a row) ends the previous cut's line
    // when that cut has none yet, else it makes an empty line.
    void AddColorCutW(const QString &iFormatW, QString &iText);

    // Lays the cuts out in iR from its top, line by line while lines start above iR.Bottom (without word
    // wrap only the first line), and draws them; with IsCalcRect only measures and returns the used
    // rectangle in iR (a Right or Bottom of 0 then allows 2048 pixels). iAddSize is added to the width
    // of every non-empty cut (room for an effect). Disabled text is drawn embossed in shades of
    // iColorFont_ForDisabled. A cut without a colour of its own is drawn in iDefFontColor.
    void DrawColorText(TCanvas &iCanvas, TRect &iR, bool iWordWrap, bool iEnabled, TColor iColorFont_ForDisabled,
                       TColor iDefFontColor, const QString &iDefFontName, Integer iDefFontSize,
                       TFontStyles iDefFontStyle, TTextEffect aEffect, TColor aCloudColor, Integer aCloudOpaque,
                       TAlignment iAlignment, Integer iAddSize, bool IsCalcRect);

    // Measures the line that starts at character FromChar of cut FromCut within MaxWidth pixels: sets
    // FCurLineWidth, FMaxCharDescent, the line's end (FToCut, FToChar) and the next line's start, and
    // each cut's FWidth, FHeight and FCharDescent. Returns the line's height (largest ascent plus
    // largest descent); 0 and FNextLineFromCut -1 when FromCut is past the last cut.
    Integer MeasureLine(TCanvas &Canvas, Integer MaxWidth, Integer FromCut, Integer FromChar, Integer AddSize);
    // Ends the line that starts at (FromCut, FromChar) in cut Cut, whose character Index is the first
    // that did not fit (0: all fit). With word wrap the line breaks at the last blank (code 32 or
    // below) of this line up to Index; a word longer than the line is split, at least one character
    // staying on the line. False when Cut starts the next line instead (no blank in it, and it is not
    // the line's first cut).
    bool FindLineEnd(Integer FromCut, Integer FromChar, Integer Cut, Integer Index);

    // The device that measures and draws (the default one unless set; not owned).
    const TTextDevice &Device() const { return *FDevice; }
    void SetDevice(const TTextDevice *Device) { FDevice = Device ? Device : &DefaultTextDevice(); }

    // Layout state of the current DrawColorText or MeasureLine call.
    TCutTextProp FDefaultProp; // Size in points
    Integer FToCut = 0;
    Integer FToChar = 0;          // EndOfCut: to the end of the cut
    Integer FNextLineFromCut = 0; // -1: no further line
    Integer FNextLineFromChar = 1;
    Integer FMaxCharDescent = 0;
    Integer FCurLineWidth = 0;
    bool FWordWrap = false;

private:
    void SetNextLineStart(Integer Cut, Integer Char);

    const TTextDevice *FDevice = &DefaultTextDevice();
};

// All cuts of Text; text that forms no piece stays plain text in the default format.
std::unique_ptr<TColorCuts> ParseColorText(const QString &Text);

// In place: "^" becomes "^^", then "[", "]" and ";" get a "^" before them.
void EscapeColorText(QString &Text);
// In place: removes each "^" that stands before "[", "]", ";" or "^" (the inverse of EscapeColorText).
void UnescapeColorText(QString &Text);
// True when Text holds an unescaped "[f"; when it holds only escaped ones, Text is unescaped in place.
bool HasColorMarkup(QString &Text);
// The next unescaped "[f" at or after FromIndex (below 1 counts as 1), 0 when none.
Integer FindMarkupStart(const QString &Text, Integer FromIndex);

// Parses Text, draws or measures it as TColorCuts::DrawColorText does, and frees the cuts.
void DrawColorTextEx(const QString &Text, TCanvas &iCanvas, TRect &iR, bool iWordWrap, bool iEnabled,
                     TColor iColorFont_ForDisabled, TColor iDefFontColor, const QString &iDefFontName,
                     Integer iDefFontSize, TFontStyles iDefFontStyle, TTextEffect aEffect, TColor aCloudColor,
                     Integer aCloudOpaque, TAlignment iAlignment, Integer iAddSize, bool IsCalcRect);
// In the canvas font, enabled, without effect or added size, left aligned.
void DrawColorTextSimple(const QString &Text, TCanvas &Canvas, TRect &Rect, bool WordWrap, TColor DefFontColor,
                         bool IsCalcRect);
void DrawColorTextAligned(const QString &Text, TCanvas &Canvas, TRect &Rect, bool WordWrap, TColor DefFontColor,
                          TAlignment Alignment, bool IsCalcRect);
// The rectangle the text uses from Rect's top-left, measured in the canvas font.
void CalcColorTextRect(const QString &Text, TCanvas &Canvas, bool WordWrap, TRect &Rect);
// Width and height of the text word-wrapped in (0, 0, 100000, 100000).
void GetColorTextSize(const QString &Text, TCanvas &Canvas, TSize &Size);
