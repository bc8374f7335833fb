#pragma once
// Name masks with "*" and "?", compiled once and matched ignoring case. A list of masks is separated by ";"; file
// masks may test the name and the extension apart ("*.txt" does not match "a.txtx").
#include "WinTypes.h"

#include <QList>
#include <QString>

enum TSearchType { stAll, stEqual, stSimple, stMinLen, stByArray };

// A literal part of a mask and the wildcard run behind it.
struct TFilterCut {
    QString LowStrW;           // the literal part, lower-cased
    Integer SpaceLenAfter = 0; // "?" count of the run behind; -1 for a run of "*" only; 0 behind the last literal
    bool IsFixSpace = false;   // the run behind holds no "*", so its length is exact
};

struct TFilterData {
    TSearchType SearchType = stAll;
    QList<TFilterCut> Cuts;
    QString LowSimpleStrW;    // the lower-cased mask for stEqual and stSimple
    Integer StartCharInd = 1; // 1-based position where the first literal part may start
    bool IsFixStart = true;   // the leading run holds no "*", so the first literal part starts exactly there
};

struct TFileNameFilterData {
    bool IsSplitFileName = false; // name and extension are tested apart
    TFilterData NameData;         // the whole mask, or the part before its last "."
    TFilterData ExtData;          // the part behind the last "."
};

struct TFilterDatas {
    QList<TFileNameFilterData> Datas;
};

// IsWhole: a mask without wildcards finds its text anywhere (else only the equal text matches); an empty mask
// matches everything (else only an empty text).
void CompileMask(const QString &Mask, TFilterData &Data, bool IsWhole);
void CompileFileMask(const QString &Mask, TFileNameFilterData &Data, bool SplitAtDot);
// An empty list gives one filter that matches everything; CompileFiltersOrClear gives none for it.
void CompileFilters(const QString &MaskList, TFilterDatas &Filters, bool SplitAtDot);
void CompileFiltersOrClear(const QString &MaskList, TFilterDatas &Filters, bool SplitAtDot);

bool MatchMask(const QString &Text, const TFilterData &Data);
bool MatchFileName(const QString &FullName, const QString &NamePart, const QString &ExtPart,
                   const TFileNameFilterData &Data);
// FileName is split at its last "." and tested against each filter; False for an empty filter list.
bool MatchFilters(const QString &FileName, const TFilterDatas &Filters);
