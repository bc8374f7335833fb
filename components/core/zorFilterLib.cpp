/*
 * Compiles "*" and "?" masks once into a search type and, for masks with wildcards between or
 * behind literal parts, into a cut list that CutMatcher walks by backtracking. CompileFilters
 * splits a ";" list and hands each mask to CompileFileMask, which may split it at the last ".";
 * MatchFilters splits the file name the same way and accepts it when any filter matches. Masks are
 * lower-cased when compiled, texts when matched.
 */
#include "zorFilterLib.h"

#include "zorUni_LibArrStr.h"
#include "zorUni_Lib_Program.h"

#include <QStringList>

#include <limits>
#include <vector>

namespace {

bool IsWildcard(QChar C) { return C == u'*' || C == u'?'; }

// The backtracking search over the cuts of a mask. A floating search of a cut that failed from some position fails
// from every later one too, so each cut remembers the earliest such position and the search stays polynomial.
class CutMatcher {
public:
    // Every cut starts with no failed floating search. The matcher holds references, so it must
    // not outlive the text and cuts it was given.
    CutMatcher(const QString &LowText, const QList<TFilterCut> &Cuts)
        : FText(LowText), FCuts(Cuts), FFailedFrom(size_t(Cuts.size()), std::numeric_limits<qsizetype>::max())
    {
    }

    // E.g. cuts {"a", 1, fixed} and {"c", -1} on "abcd": "a" is found at 0, "c" must then stand at
    // 0 + 1 + 1 = 2 and does, and the trailing "*" accepts the rest.
    bool Match(qsizetype CutIndex, qsizetype Pos, bool IsFixed)
    {
        const QString &literal = FCuts[CutIndex].LowStrW;
        if (IsFixed) {
            return Pos <= FText.size() && QStringView(FText).mid(Pos).startsWith(literal) &&
                   MatchRest(CutIndex, Pos + literal.size());
        }
        // Occurrences at or after failedFrom were already tried by the earlier search that failed
        // from there, so the loop stops at it; a failure from here lowers it to this start.
        qsizetype &failedFrom = FFailedFrom[size_t(CutIndex)];
        const qsizetype from = Pos;
        while (Pos < failedFrom && Pos <= FText.size()) {
            const qsizetype at = FText.indexOf(literal, Pos);
            if (at < 0)
                break;
            if (MatchRest(CutIndex, at + literal.size()))
                return true;
            // Moving one past the hit, not past the whole literal, lets overlapping occurrences be
            // tried.
            Pos = at + 1;
        }
        failedFrom = qMin(failedFrom, from);
        return false;
    }

private:
    // The text behind a found literal part, End being its 0-based index.
    bool MatchRest(qsizetype CutIndex, qsizetype End)
    {
        const TFilterCut &cut = FCuts[CutIndex];
        if (cut.SpaceLenAfter == 0)
            return End == FText.size();
        if (CutIndex + 1 < FCuts.size()) {
            const bool counted = cut.SpaceLenAfter > 0;
            return Match(CutIndex + 1, End + (counted ? cut.SpaceLenAfter : 0), counted && cut.IsFixSpace);
        }
        // The last cut is followed by a trailing run: "*" alone accepts any rest, while "?" needs
        // exactly their count of characters left, or at least that many when a "*" was in the run.
        if (cut.SpaceLenAfter < 0)
            return true;
        const qsizetype left = FText.size() - End;
        return cut.IsFixSpace ? left == cut.SpaceLenAfter : left >= cut.SpaceLenAfter;
    }

    const QString &FText;
    const QList<TFilterCut> &FCuts;
    std::vector<qsizetype> FFailedFrom;
};

} // namespace

void CompileMask(const QString &Mask, TFilterData &Data, bool IsWhole)
{
    Data = TFilterData{};
    if (Mask.isEmpty()) {
        Data.SearchType = IsWhole ? stAll : stEqual;
        return;
    }
    // Lower-casing goes code unit by code unit, so the literal parts can be cut from the lower-cased mask.
    QString lowMask;
    LowerCaseTableW(lowMask, Mask);
    QString literal;
    bool endsWithRun = false;
    qsizetype i = 0;
    while (i < lowMask.size()) {
        if (!IsWildcard(lowMask[i])) {
            literal += lowMask[i++];
            endsWithRun = false;
            continue;
        }
        const qsizetype runStart = i;
        Integer questions = 0;
        bool hasStar = false;
        for (; i < lowMask.size() && IsWildcard(lowMask[i]); ++i) {
            if (lowMask[i] == u'?')
                ++questions;
            else
                hasStar = true;
        }
        // With "?" the run counts them, and a "*" among them turns that count into a minimum, e.g.
        // "?*?" gives 2, not fixed.
        const Integer count = questions == 0 ? -1 : questions;
        if (runStart == 0) {
            Data.StartCharInd = qMax(count, 0) + 1;
            Data.IsFixStart = !hasStar;
        } else {
            Data.Cuts.append({literal, count, !hasStar});
            literal.clear();
        }
        endsWithRun = true;
    }
    const bool beginsWithRun = IsWildcard(lowMask[0]);
    if (endsWithRun) {
        if (!Data.Cuts.isEmpty())
            Data.SearchType = stByArray;
        else
            Data.SearchType = Data.StartCharInd < 2 ? stAll : stMinLen;
    } else if (!Data.Cuts.isEmpty() || beginsWithRun) {
        // The trailing literal becomes the last cut, its 0 tying it to the end of the text.
        Data.Cuts.append({literal, 0, false});
        Data.SearchType = stByArray;
    } else {
        Data.SearchType = IsWhole ? stSimple : stEqual;
        Data.LowSimpleStrW = lowMask;
    }
}

void CompileFileMask(const QString &Mask, TFileNameFilterData &Data, bool SplitAtDot)
{
    Data = TFileNameFilterData{};
    // The last "." splits, so "a.b.txt" tests "a.b" and "txt". With IsWhole false a half without
    // wildcards must equal its part, and an empty half matches only an empty part.
    const qsizetype dot = Mask.lastIndexOf(u'.');
    if (SplitAtDot && dot >= 0) {
        Data.IsSplitFileName = true;
        CompileMask(Mask.left(dot), Data.NameData, false);
        CompileMask(Mask.mid(dot + 1), Data.ExtData, false);
    } else {
        CompileMask(Mask, Data.NameData, true);
    }
}

void CompileFilters(const QString &MaskList, TFilterDatas &Filters, bool SplitAtDot)
{
    Filters.Datas.clear();
    const QStringList masks = MaskList.split(u';');
    for (const QString &mask : masks) {
        if (mask.isEmpty())
            continue;
        CompileFileMask(mask, Filters.Datas.emplace_back(), SplitAtDot);
    }
    // Only empty masks were found, so masks.last() is empty and compiles to one filter that
    // matches everything; ";;" gives that too.
    if (Filters.Datas.isEmpty())
        CompileFileMask(masks.last(), Filters.Datas.emplace_back(), SplitAtDot);
}

void CompileFiltersOrClear(const QString &MaskList, TFilterDatas &Filters, bool SplitAtDot)
{
    if (MaskList.isEmpty())
        Filters.Datas.clear();
    else
        CompileFilters(MaskList, Filters, SplitAtDot);
}

bool MatchMask(const QString &Text, const TFilterData &Data)
{
    switch (Data.SearchType) {
    case stAll:
        return true;
    case stEqual:
        return EqualLowerW(Data.LowSimpleStrW, Text);
    case stSimple: {
        QString low;
        LowerCaseTableW(low, Text);
        return low.contains(Data.LowSimpleStrW);
    }
    case stMinLen:
        return Data.IsFixStart ? Text.size() + 1 == Data.StartCharInd : Text.size() + 1 >= Data.StartCharInd;
    case stByArray: {
        if (Data.Cuts.isEmpty())
            return false;
        QString low;
        LowerCaseTableW(low, Text);
        // StartCharInd is 1-based while CutMatcher counts positions from 0.
        return CutMatcher(low, Data.Cuts).Match(0, qMax<Integer>(Data.StartCharInd, 1) - 1, Data.IsFixStart);
    }
    }
    return false;
}

bool MatchFileName(const QString &FullName, const QString &NamePart, const QString &ExtPart,
                   const TFileNameFilterData &Data)
{
    if (!Data.IsSplitFileName)
        return MatchMask(FullName, Data.NameData);
    return MatchMask(NamePart, Data.NameData) && MatchMask(ExtPart, Data.ExtData);
}

bool MatchFilters(const QString &FileName, const TFilterDatas &Filters)
{
    QString name, ext;
    SplitAtLastDot(FileName, name, ext);
    for (const TFileNameFilterData &filter : Filters.Datas) {
        if (MatchFileName(FileName, name, ext, filter))
            return true;
    }
    return false;
}
