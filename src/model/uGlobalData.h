// uGlobalData: the vocabulary every unit shares — the block record and its kinds and
// flags, source positions, the per-line record, the text runs, the one record of the
// loaded source, and the fatal errors that end the program.
//
// Records are plain data; the tree lives in the chunked store of uBlock. Failures that
// the program cannot go on from travel as EFatal up to an entry point, which hands them
// to FatalError; tools and tests catch EFatal and go on with the next input.
#pragma once

#include "model/uLargePages.h"
#include "model/uSourceLines.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <climits>
#include <cstdint>
#include <functional>
#include <stdexcept>
#include <type_traits>
#include <vector>

constexpr int32_t MaxInt = INT32_MAX;

struct tSourcePos {
  int32_t ze = 0;  // line index into SourceDoc.Lines
  int32_t sp = 0;  // column index within that line
  friend bool operator==(const tSourcePos&, const tSourcePos&) = default;
  friend bool operator<(const tSourcePos& a, const tSourcePos& b) {
    return a.ze < b.ze || (a.ze == b.ze && a.sp < b.sp);
  }
  friend bool operator<=(const tSourcePos& a, const tSourcePos& b) { return !(b < a); }
};

// "ze:sp", the way the tree dump and the parsers' reasons write a position.
QString PosText(const tSourcePos& P);

enum tBlockTyp : uint8_t {
  btNil,
  btFree,
  btSubViewFix,
  btSubViewAuto,
  btSubViewTmp,
  btClass,
  btMain,
  btUnit,
  btProc,
  btInitial,
  btFinal,
  btBegin,
  btAsm,
  btTry,
  btExcept,
  btFinally,
  btOn,
  btExceptElse,
  btStm,
  btDummy,
  btDummyAbs,
  btComment,
  btIf,
  btThen,
  btElse,
  btFor,
  btWhile,
  btWith,
  btRepeat,
  btUntil,
  btCase,
  btCaseSel,
  btCaseElse,
  btDblPoint,
  btCaseStm,
  btCaseEnd,
  btEnd,
  btSemi,
  btClose
};
constexpr int BlockTypCount = btClose + 1;

inline bool IsSubViewTyp(tBlockTyp t) {
  return t == btSubViewFix || t == btSubViewAuto || t == btSubViewTmp;
}

// Sets of flags are one byte, member n at bit 1 shl n.
template <typename E>
struct tFlagSet {
  static constexpr uint8_t Bit(E e) { return uint8_t(1u << unsigned(e)); }
  uint8_t Bits = 0;
  constexpr tFlagSet() = default;
  constexpr tFlagSet(E e) : Bits(Bit(e)) {}
  constexpr bool has(E e) const { return Bits & Bit(e); }
  constexpr void include(E e) { Bits |= Bit(e); }
  constexpr void exclude(E e) { Bits &= uint8_t(~Bit(e)); }
  constexpr bool empty() const { return Bits == 0; }
  friend constexpr bool operator==(tFlagSet, tFlagSet) = default;
};
constexpr int FlagSetSize = 8;  // members of a one-byte set

enum tBlockFlags : uint8_t {
  flCompound,
  fl_AutoSubFix,
  flAnonymProc,
  flDoubleBegin,
  flEmptyThen,
  flEmptyElse,
  flConstTypeVar,
  fl_7
};
constexpr int BlockFlagCount = fl_7 + 1;
static_assert(BlockFlagCount <= FlagSetSize);
using tBlockFlagSet = tFlagSet<tBlockFlags>;

enum tBlockFlagsRun : uint8_t { flHighlight, flVisible, fl_r2, fl_r3, fl_r4, fl_r5, fl_r6, fl_r7 };
static_assert(fl_r7 + 1 <= FlagSetSize);
using tBlockFlagSetRun = tFlagSet<tBlockFlagsRun>;

struct tBlockInfo;
using pBlockInfo = tBlockInfo*;

struct tCursorBlock {
  pBlockInfo pStart = nullptr;
  pBlockInfo pEnde = nullptr;
  friend bool operator==(const tCursorBlock&, const tCursorBlock&) = default;
};

struct TRect {
  int32_t Left = 0, Top = 0, Right = 0, Bottom = 0;
  friend bool operator==(const TRect&, const TRect&) = default;
};

struct tBlockInfo {
  uint32_t Nr;
  uint16_t Level;
  tBlockTyp Typ;
  tBlockFlagSet Flags;
  pBlockInfo Next;  // next sibling
  pBlockInfo Prev;  // the parent, not the previous sibling
  pBlockInfo Sub;   // first child
  tSourcePos TxtStart;
  tSourcePos TxtEnde;  // inclusive
  int32_t TxtZeilen;
  int32_t SubZeilen;
  int32_t ThenBreite;  // 0..100 percent, or a negated pixel width fixed by the user
  // Placed here rather than beside Flags, which the two-byte Level fills up to the first
  // pointer: here it takes a byte of the tail padding.
  tBlockFlagSetRun FlagsRun;
  // Kept by the store: which of its view fields are the block's (SubInfo in uBlock), as
  // their index plus one, 0 for none. Three bytes of the tail padding hold it.
  uint32_t SubInfoSlot : 24;
};
// Half a million records for a large unit: the store is most of a parse's memory. What only
// views need (tSubInfo) and the layout's rectangle, which a parse never writes, are kept
// beside it (SubInfo and Rect in uBlock), and a record takes 64 bytes. Plain data, so a
// record is cleared by one fill as the store hands it out.
static_assert(sizeof(tBlockInfo) == 64);
static_assert(std::is_trivially_copyable_v<tBlockInfo>);

// What a view block keeps besides its record: where its view was scrolled, its cursor and
// its header. The store holds one per block that uses it (SubInfo in uBlock).
struct tSubInfo {
  int32_t ScrollPos = 0;
  tCursorBlock Cursor;
  QString Header;
};

// The store's chunks: a record's number is its chunk's index times the size plus its index
// in the chunk.
constexpr int BlockListChunkSize = 1024;

struct tLineInfo {
  int32_t NonBlank1 = 0;
  uint8_t Content = 0;  // what the scan saw on the line, in the bits below
};
// Bits of tLineInfo.Content; a directive line has exactly ContentDirectiveLine.
constexpr uint8_t ContentStatement = 1;    // statement text
constexpr uint8_t ContentComment = 2;      // comment text
constexpr uint8_t ContentLineComment = 4;  // a line comment or a directive
constexpr uint8_t ContentDirectiveLine = ContentComment | ContentLineComment;

enum tLanguage : uint8_t { lgUnknown, lgPascal, lgPascal86, lgC, lgJava, lgBasic, lgBatch };

inline bool IsPascalLike(tLanguage l) { return l == lgPascal || l == lgPascal86; }

enum tTextArt : uint8_t { artUnknown, artStatement, artComment, artKeyword, artSearch };
constexpr int TextArtCount = artSearch + 1;

// Record k ends run k: run k spans from the Pos of record k-1 up to (not including) its own Pos.
struct tTextRecord {
  tSourcePos Pos;
  tTextArt Art = artUnknown;
  friend bool operator==(const tTextRecord&, const tTextRecord&) = default;
};

extern tLargeVector<tTextRecord> TextRuns;
extern int32_t TextRunCount;

struct tSourceDoc {
  QString Name;
  QString Proc;
  QString Caption;
  QDateTime Date;
  tLanguage Lang = lgUnknown;
  tSourceLines Lines;
  tLargeVector<tLineInfo> LineInfo;
  int32_t StartLine = 0;
  int32_t EndLine = 0;
};
extern tSourceDoc SourceDoc;

// Indices into ErrorMessages.
enum : uint8_t {
  errFileNotFound,
  errNotSupported,
  errParser,
  errProcNotFound,
  errLineNoProc,
  errOutOfMemory
};
constexpr int ErrorMessageCount = errOutOfMemory + 1;
extern const char* const ErrorMessages[ErrorMessageCount];

// The process exit code that every end of the program uses.
extern int ExitCode;
constexpr int ExitParseError = 7;
constexpr int ExitFailure = 1;

QString FormatFatal(uint8_t Index, const QString& Arg);

// A condition from which the program cannot go on; FatalError shows it at the edge.
class EFatal : public std::runtime_error {
 public:
  EFatal(uint8_t index, QString arg, int exitCode = ExitFailure, QString reason = QString());
  uint8_t Index;
  QString Arg;
  int Exit;
  // For a parse failure, what the parser knew of its cause (what was open and where it
  // began, or what the text ended inside); tools show it on request beside the message.
  QString Reason;
  QString Message() const { return FormatFatal(Index, Arg); }
};

// Shows the message and ends the process with ExitCode; does not return.
[[noreturn]] void FatalError(uint8_t Index, const QString& Arg);
[[noreturn]] void FatalError(const EFatal& e);

// Where messages go. The window routes them into dialogs; batch mode, tools and tests
// leave the default (standard error) or capture them.
struct tMessageHooks {
  std::function<void(const QString&)> ShowMessage;  // a modal message that ends no command
  std::function<void(const QString&)> ShowFatal;    // the message of FatalError
  std::function<void(int)> Exit;                    // ends the process; must not return
};
extern tMessageHooks MessageHooks;
void ShowMessage(const QString& Text);
